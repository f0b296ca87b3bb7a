// Chromaswirler in a web page. The page address is the command line (?Mirror=4&seed=3); the
// run is the program's own, on the machine of the page's canvas. Where the program would
// return to the shell, the page shows its end text as a text screen and starts again at the
// next key or click.
#include <emscripten.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "export/png_uncompressed.h"
#include "platform/services.h"
#include "platform/web/page_address.h"
#include "platform/web/web_machine.h"
#include "shell/command_line.h"
#include "shell/program_run.h"

// clang-format off
// Hands an encoded PNG to the page: to Module.onPictureSaved if the page set it, else as a
// download of chromaswirler.png.
EM_JS(void, chromaswirler_offer_png, (const unsigned char* bytes, int size), {
    var png = HEAPU8.slice(bytes, bytes + size);
    if (Module["onPictureSaved"]) {
        Module["onPictureSaved"](png);
        return;
    }
    var link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([png], {type: "image/png"}));
    link.download = "chromaswirler.png";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
});
// clang-format on

// The page's helpers are of the program's namespace, as every function that waits must be:
// scripts/web.sh instruments those for Asyncify by their names.
namespace cs {
namespace {

// Writes the text onto the text screen, line by line, and draws it, and gives it to the
// page's message element as well.
void ShowText(platform::Machine& machine, const std::string& text) {
    machine.SetTextMode();
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        platform::Write(rest.substr(0, end));
        platform::EndLine();
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    machine.WaitRetrace();  // the machine draws at the refresh
    platform::ShowPageMessages(text);
}

// The machine of a run that stopped (wrong settings) stays, showing the messages, for as
// long as the page is open.
std::unique_ptr<platform::WebMachine> g_machine;

}  // namespace
}  // namespace cs

using cs::g_machine;
using cs::ShowText;

int main() {
    const std::vector<std::string> arguments = platform::ArgumentsOfQuery(platform::PageQuery());
    std::string error;
    const auto command_line = cs::ParseCommandLine(arguments, error);

    platform::MachineOptions options;
    options.keep_last_frame = true;  // for the picture saved by Ctrl+S
    if (command_line) {
        options.fps = command_line->fps;
        options.seed = command_line->seed;
    }
    for (;;) {
        g_machine = platform::CreateWebMachine(options);
        platform::Install(g_machine.get());
        if (!command_line) {
            ShowText(*g_machine, error + "\n");
            return 0;
        }
        cs::RunRequest request;
        request.options = command_line->options;
        std::ostringstream out;
        std::ostringstream err;
        if (cs::RunProgram(request, out, err) != 0) {
            ShowText(*g_machine,
                     err.str());  // the messages of the wrong settings, instead of a run
            return 0;
        }
        ShowText(*g_machine, out.str());
        g_machine->SetClicksPressKeys(true);
        platform::ReadKey();
        platform::Install(nullptr);
        g_machine.reset();
    }
}

// Called by the page (Ctrl+S): the picture shown last, as the indexed PNG that --png writes
// (its pixels the colour indices, its palette the registers).
extern "C" EMSCRIPTEN_KEEPALIVE void chromaswirler_save_picture() {
    if (!g_machine) return;
    const std::vector<std::uint8_t> png = cs::EncodeIndexedPng(g_machine->CaptureShownPicture());
    chromaswirler_offer_png(png.data(), static_cast<int>(png.size()));
}
