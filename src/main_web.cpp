// Chromaswirler in a web page. The page address is the command line (?Mirror=4&seed=3); the
// run is the program's own, on the machine of the page's canvas. Where the program would
// return to the shell, the page shows its end text as a text screen and starts again at the
// next key or click.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/frame_timing.h"
#include "export/gif_writer.h"
#include "export/png_uncompressed.h"
#include "launch/make_machine.h"
#include "platform/services.h"
#include "platform/text_out.h"
#include "platform/web/page_address.h"
#include "platform/web/web_machine.h"
#include "shell/command_line.h"
#include "shell/options.h"
#include "shell/program_run.h"

// clang-format off
// Hands an encoded PNG to the page under its file name: to Module.onPictureSaved if the page
// set it, else as a download. The name is a window's screenshot's, by the local time
// (chromaswirler-YYYYMMDD-HHMMSS.png, as FreeSnapshotName makes it); the browser's downloads
// add their own number to a name that is taken. (Made here: the C library's time formatting
// would weigh more than the rest of the saving.)
EM_JS(void, chromaswirler_offer_png, (const unsigned char* bytes, int size), {
    var png = HEAPU8.slice(bytes, bytes + size);
    var now = new Date();
    function two(n) { return (n < 10 ? "0" : "") + n; }
    var fileName = "chromaswirler-" + now.getFullYear() + two(now.getMonth() + 1) +
        two(now.getDate()) + "-" + two(now.getHours()) + two(now.getMinutes()) +
        two(now.getSeconds()) + ".png";
    if (Module["onPictureSaved"]) {
        Module["onPictureSaved"](png, fileName);
        return;
    }
    var link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([png], {type: "image/png"}));
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
});

// Hands a finished GIF recording to the page's recorder (recorder.js), which offers it.
EM_JS(void, chromaswirler_offer_gif, (const unsigned char* bytes, int size, unsigned long frames), {
    if (Module["onGifRecorded"]) Module["onGifRecorded"](HEAPU8.slice(bytes, bytes + size), frames);
});

// Puts the newest picture on the canvas now rather than at the next refresh, so that what is
// saved is what is shown.
EM_JS(void, chromaswirler_flush_picture, (), {
    if (Module["flushPicture"]) Module["flushPicture"]();
});

// Hands the page (index.html) the wrong settings: the messages as the command line gives them
// and, a line each, what the wrong options take; the page shows them with a way back to the
// defaults.
EM_JS(void, chromaswirler_show_settings_error, (const char* messages, const char* help), {
    if (Module["onSettingsError"]) Module["onSettingsError"](UTF8ToString(messages), UTF8ToString(help));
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

// For each option that one of the message lines is about, once, in their order: its name as
// the address writes it, the form of its value and what it takes ("Mirror=N: mirror mode, 1
// to 9 (default 1)").
std::string HelpOfMessages(const std::string& messages) {
    std::string help;
    std::vector<const KeywordOption*> named;
    std::string_view rest = messages;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const KeywordOption* k = OptionOfMessage(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!k || std::find(named.begin(), named.end(), k) != named.end()) continue;
        named.push_back(k);
        std::string usage(k->usage);
        usage[usage.find(':')] = '=';
        help += usage + ": " + std::string(k->help) + "\n";
    }
    return help;
}

// The text screen of the messages, and the page's own screen of them with the help.
void ShowSettingsError(platform::Machine& machine, const std::string& messages) {
    ShowText(machine, messages);
    chromaswirler_show_settings_error(messages.c_str(), HelpOfMessages(messages).c_str());
}

// The keyword options' messages of the arguments of a query whose seed or fps is wrong, so that
// the page names every wrong setting at once (the run would stop at the flags before them).
std::string KeywordMessages(const std::vector<std::string>& arguments) {
    std::vector<std::string> keyword_options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].starts_with("--")) {
            ++i;  // and its value
        } else {
            keyword_options.push_back(arguments[i]);
        }
    }
    platform::StringOut messages;
    ReadOptions(keyword_options, messages);
    return messages.str();
}

// The machine of a run that stopped (wrong settings) stays, showing the messages, for as
// long as the page is open.
std::unique_ptr<platform::Machine> g_run_machine;

// A GIF recording in the page: every frame the display shows, the Screen's indices exactly
// with the registers as their colour table, as --gif writes it, into memory. The frames are
// laid on the GIF's time line as a window's recording lays them (FrameTiming: whole
// hundredths, at least 2), on the browser's clock. A frame is written when the second frame
// kept after it comes: at the stop the last one may be left out (FrameTiming::Stopped), and
// the one before it then lasts to the stop.
class PageGifRecording final : public platform::FrameObserver {
  public:
    PageGifRecording()
        : writer_(
              [this](const std::uint8_t* bytes, std::size_t count) {
                  bytes_.insert(bytes_.end(), bytes, bytes + count);
                  return true;
              },
              GifShape::Exact()) {
        writer_.Begin();
    }

    void FrameShown(const platform::PictureMemory& picture,
                    const platform::Registers& registers) override {
        const FrameTiming::Placement placed = timing_.FrameShown(Microseconds());
        if (!placed.replaces_last) {
            if (held_) Write(*held_, last_->at);
            held_.swap(last_);
            if (!last_) last_.emplace();
            last_->at = placed.at;
        }
        last_->picture = picture;
        last_->registers = registers;
    }
    void FramesEnded() override { timing_.FramesEnded(Microseconds()); }

    // The recording starts with the frame on the screen at its start, from now: the next
    // frame may come a refresh or more later (later still on a busy machine), and the time
    // until then was shown too.
    void StartWith(const platform::PictureMemory& picture, const platform::Registers& registers) {
        FrameShown(picture, registers);
    }

    // The file, up to now; empty if the writer failed.
    std::vector<std::uint8_t> Finish() {
        if (const std::optional<FrameTiming::Stop> stop = timing_.Stopped(Microseconds())) {
            if (stop->drops_last) {
                Write(*held_, stop->end);
            } else {
                if (held_) Write(*held_, last_->at);
                Write(*last_, stop->end);
            }
        }
        writer_.Finish();
        if (writer_.Failed()) bytes_.clear();
        return std::move(bytes_);
    }
    unsigned long Frames() const { return frames_; }

  private:
    struct Frame {
        std::uint64_t at = 0;  // its start on the time line
        platform::PictureMemory picture{};
        platform::Registers registers{};
    };

    static std::uint64_t Microseconds() {
        return static_cast<std::uint64_t>(std::llround(emscripten_get_now() * 1000));
    }
    // A frame up to tick `end`; a delay longer than a GIF frame holds is the longest (the
    // page's recordings are of a running display).
    void Write(const Frame& frame, std::uint64_t end) {
        const std::uint64_t delay = std::min<std::uint64_t>(end - frame.at, kLongestGifDelay);
        writer_.AddFrame(frame.picture.data(), frame.registers, static_cast<unsigned>(delay));
        ++frames_;
    }

    std::vector<std::uint8_t> bytes_;
    GifWriter writer_;
    FrameTiming timing_{kGifTimeLine};
    // The last frame kept and the one kept before it, not yet written (each 64 KB, kept for
    // the whole recording rather than made anew at every frame).
    std::optional<Frame> last_;
    std::optional<Frame> held_;
    unsigned long frames_ = 0;
};

std::unique_ptr<PageGifRecording> g_gif;

// The frame the display cycle shows now, while it shows frames: what a recording starts with.
class StandingFrame final : public platform::FrameObserver {
  public:
    void FrameShown(const platform::PictureMemory& picture,
                    const platform::Registers& registers) override {
        picture_ = picture;
        registers_ = registers;
        standing_ = true;
    }
    void FramesEnded() override { standing_ = false; }

    void StartWithIt(PageGifRecording& recording) const {
        if (standing_) recording.StartWith(picture_, registers_);
    }

  private:
    bool standing_ = false;
    platform::PictureMemory picture_{};
    platform::Registers registers_{};
};

StandingFrame g_standing;

}  // namespace
}  // namespace cs

using cs::g_run_machine;
using cs::ShowText;

int main() {
    const std::string query = platform::PageQuery();
    const std::vector<std::string> arguments = platform::ArgumentsOfQuery(query);
    const std::vector<std::string> flag_errors = platform::FlagErrorsOfQuery(query);
    std::string error;
    const auto command_line = cs::ParseCommandLine(arguments, error);

    for (;;) {
        // A wrong command line still gets the page's machine, to show its messages on.
        std::string no_error;  // the page's machine always comes
        g_run_machine = cs::MakeMachine(command_line ? *command_line : cs::CommandLine{}, no_error);
        platform::Install(g_run_machine.get());
        cs::g_standing = {};  // a new run shows no frame yet
        g_run_machine->AddFrameObserver(&cs::g_standing);
        if (cs::g_gif) g_run_machine->AddFrameObserver(cs::g_gif.get());  // a recording goes on
        if (!flag_errors.empty() || !command_line) {
            std::string messages;
            for (const std::string& line : flag_errors) messages += line + "\n";
            if (flag_errors.empty()) messages = error + "\n";
            cs::ShowSettingsError(*g_run_machine, messages + cs::KeywordMessages(arguments));
            return 0;
        }
        cs::RunRequest request;
        request.options = command_line->options;
        platform::StringOut out;
        platform::StringOut err;
        if (cs::RunProgramWithoutFiles(request, out, err) != 0) {
            cs::ShowSettingsError(*g_run_machine, err.str());  // instead of a run
            return 0;
        }
        ShowText(*g_run_machine, out.str());
        platform::SetPageClicksPressKeys(true);
        platform::ReadKey();
        platform::Install(nullptr);
        g_run_machine.reset();
    }
}

// Called by the page (Ctrl+S): the picture shown last, as the indexed PNG that --png writes
// (its pixels the colour indices, its palette the registers).
extern "C" EMSCRIPTEN_KEEPALIVE void chromaswirler_save_picture() {
    if (!g_run_machine) return;
    // The registers may have changed since the last refresh (the text screens' ramp steps
    // every second one): the canvas shows the picture as it is now, not the refresh before.
    platform::PresentPageNow();
    chromaswirler_flush_picture();
    const std::vector<std::uint8_t> png =
        cs::EncodeIndexedPng(g_run_machine->CaptureShownPicture());
    chromaswirler_offer_png(png.data(), static_cast<int>(png.size()));
}

// Called by the page: the frames the display cycle has finished in this run, so that it can
// tell when the first whole picture is on the screen (a high Delay draws it for many seconds).
extern "C" EMSCRIPTEN_KEEPALIVE unsigned long chromaswirler_frames_shown() {
    return g_run_machine ? g_run_machine->FramesShown() : 0;
}

// Called by the page's recorder: starts a GIF recording of the frames shown from now on.
extern "C" EMSCRIPTEN_KEEPALIVE void chromaswirler_gif_start() {
    if (!g_run_machine || cs::g_gif) return;
    cs::g_gif = std::make_unique<cs::PageGifRecording>();
    cs::g_standing.StartWithIt(*cs::g_gif);
    g_run_machine->AddFrameObserver(cs::g_gif.get());
}

// Called by the page's recorder: ends the recording and hands the file to the page.
extern "C" EMSCRIPTEN_KEEPALIVE void chromaswirler_gif_stop() {
    if (!cs::g_gif) return;
    if (g_run_machine) g_run_machine->RemoveFrameObserver(cs::g_gif.get());
    const std::vector<std::uint8_t> gif = cs::g_gif->Finish();
    chromaswirler_offer_gif(gif.data(), static_cast<int>(gif.size()), cs::g_gif->Frames());
    cs::g_gif.reset();
}
