// Chromaswirler: a full-screen animated colour-pattern display.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "export/gallery.h"
#include "export/safe_file.h"
#include "platform/headless/headless_machine.h"
#include "platform/sdl/sdl_module.h"
#include "platform/services.h"
#include "platform/termination.h"
#include "shell/command_line.h"
#include "shell/program_run.h"

namespace {
constexpr const char* kVersion = "Chromaswirler v5";
}

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto command_line = cs::ParseCommandLine(arguments, error);
    if (!command_line) {
        std::cerr << error << '\n';
        return 2;
    }
    if (command_line->help) {
        std::cout << cs::UsageText();
        return 0;
    }
    if (command_line->version) {
        std::cout << kVersion << '\n';
        return 0;
    }
    // From here on the run always ends through its own shutdown: an ending signal (also one
    // that comes while a file waits for its reader) ends it, and a closed stdout only fails
    // the write that meets it.
    platform::CatchTerminationSignals();
    if (command_line->gallery) {
        // The file first: a path that cannot be written is refused before the sheet is drawn.
        cs::SafeFile sheet;
        if (!sheet.Open(*command_line->gallery) || !cs::WritePatternGallery(sheet)) {
            std::cerr << "chromaswirler: " << sheet.Error() << '\n';
            return 1;
        }
        return 0;
    }

    platform::MachineOptions options;
    const bool in_host_window = command_line->window_id || command_line->root;
    // A host window is a screensaver's: half the pace costs half, and still flows smoothly.
    options.fps = in_host_window && !command_line->fps_given ? 30 : command_line->fps;
    options.frame_limit = command_line->frames;
    options.seed = command_line->seed;
    options.keep_last_frame = command_line->png.has_value();

    std::unique_ptr<platform::Machine> machine;
    if (command_line->headless) {
        platform::HeadlessOptions headless;
        headless.machine = options;
        headless.start_time = command_line->start_time;
        headless.end_when_keys_run_out = true;
        auto h = std::make_unique<platform::HeadlessMachine>(headless);
        if (command_line->keys) {
            for (const std::string& press : *command_line->keys) h->ScriptKeyPress(press);
        }
        machine = std::move(h);
    } else {
        platform::SdlOptions sdl;
        sdl.machine = options;
        sdl.fullscreen = !command_line->window;
        sdl.renderer = command_line->renderer;
        if (in_host_window) {
            sdl.host = platform::HostWindowRequest{command_line->root,
                                                   command_line->window_id.value_or(0)};
        }
        machine = platform::LoadSdlMachine(sdl, error);
        if (!machine) {
            std::cerr << "chromaswirler: " << error << '\n';
            return 1;
        }
    }
    platform::Install(machine.get());

    cs::RunRequest request;
    request.options = command_line->options;
    request.png_path = command_line->png;
    request.gif_path = command_line->gif;
    if (command_line->gif_scale) {
        request.gif.shape = cs::GifShape::FourThree(static_cast<int>(*command_line->gif_scale));
    }
    // Headless, the recording waits for its encoder, so that the file is the same on every
    // run; a window keeps its pace.
    request.gif.wait_when_behind = command_line->headless;
    request.snapshot_keys = !command_line->headless;
    int exit_code = 0;
    try {
        exit_code = cs::RunProgram(request, std::cout, std::cerr);
    } catch (const platform::DisplayUnavailable& unavailable) {
        // The options were read and accepted before the display was needed: only now does
        // a missing display stop the run, and nothing was written yet. A host window that is
        // not there is said as it is: another window would not help.
        if (in_host_window) {
            std::cerr << "chromaswirler: " << unavailable.what() << '\n';
        } else {
            std::cerr << "chromaswirler: no display: " << unavailable.what()
                      << " (try --headless to run without one)\n";
        }
        exit_code = 1;
    }

    platform::Install(nullptr);
    return exit_code;
}
