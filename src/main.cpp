// Chromaswirler: a full-screen animated colour-pattern display.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export/gallery.h"
#include "export/safe_file.h"
#include "launch/make_machine.h"
#ifdef _WIN32
#include "platform/win32/win32_entry.h"
#include "platform/win32/win32_system.h"
#include "shell/screensaver_run.h"
#endif
#include "platform/services.h"
#include "platform/termination.h"
#include "platform/text_out.h"
#include "shell/command_line.h"
#include "shell/program_run.h"

namespace {
constexpr const char* kVersion = "Chromaswirler v5";

#ifdef _WIN32
// What a screensaver needs of Windows besides its window.
cs::ScreenSaverSystem WindowsScreenSaverSystem() {
    cs::ScreenSaverSystem system;
    system.is_live_window = &platform::IsLiveWindow;
    system.show_message = [](const std::string& text) { platform::ShowMessage(0, text); };
    system.settings_file = platform::ScreenSaverSettingsFile();
    system.make_machine = &cs::MakeScreenSaverMachine;
    return system;
}
#endif
}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    const std::vector<std::string> arguments = platform::Utf8Arguments();
    if (platform::StartedAsScreenSaver()) {
        return cs::RunScreenSaver(arguments, WindowsScreenSaverSystem());
    }
    // Without a console (started from Explorer or a shortcut) what the user must read is
    // shown in a box, and the end text goes nowhere.
    platform::Win32Output output;
    platform::TextOut& out = output.Out();
    platform::TextOut& err = output.Err();
    const auto show = [&](int exit_code) { return output.End(exit_code, true); };
    const auto end = [&](int exit_code) { return output.End(exit_code, false); };
#else
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    platform::FileOut out(stdout);
    platform::FileOut err(stderr);
    const auto show = [](int exit_code) { return exit_code; };
    const auto end = show;
#endif
    std::string error;
    const auto command_line = cs::ParseCommandLine(arguments, error);
    if (!command_line) {
        err << error << '\n';
        return show(2);
    }
    if (command_line->help) {
        out << cs::UsageText();
        return show(0);
    }
    if (command_line->version) {
        out << kVersion << '\n';
        return show(0);
    }
    // From here on the run always ends through its own shutdown: an ending signal (also one
    // that comes while a file waits for its reader) ends it, and a closed stdout only fails
    // the write that meets it.
    platform::CatchTerminationSignals();
    if (command_line->gallery) {
        // The file first: a path that cannot be written is refused before the sheet is drawn.
        cs::SafeFile sheet;
        if (!sheet.Open(*command_line->gallery) || !cs::WritePatternGallery(sheet)) {
            err << "chromaswirler: " << sheet.Error() << '\n';
            return end(1);
        }
        return end(0);
    }

    const bool in_host_window = cs::InHostWindow(*command_line);
    std::unique_ptr<platform::Machine> machine = cs::MakeMachine(*command_line, error);
    if (!machine) {
        err << "chromaswirler: " << error << '\n';
        return end(1);
    }
    platform::Install(machine.get());

    cs::RunRequest request;
    request.options = command_line->options;
    request.png_path = command_line->png;
    // Headless, a recording waits for its encoder, so that the file is the same on every
    // run; a window keeps its pace.
    cs::RecordingOptions recording;
    recording.keep_pace = !command_line->headless;
    recording.fps = machine->Options().fps;  // the pace the machine was made with
    recording.video_scale = static_cast<int>(command_line->video_scale);
    request.key_recording = recording;
    request.key_recording.format = command_line->record_format;
    if (command_line->gif_scale) {
        recording.gif_shape = cs::GifShape::FourThree(static_cast<int>(*command_line->gif_scale));
    }
    for (const auto& [path, format] : {std::pair{command_line->gif, cs::RecordingFormat::Gif},
                                       std::pair{command_line->webp, cs::RecordingFormat::WebP},
                                       std::pair{command_line->mp4, cs::RecordingFormat::Mp4}}) {
        if (!path) continue;
        recording.format = format;
        request.recordings.push_back({*path, recording});
    }
    request.snapshot_keys = !command_line->headless;
    request.end_text = !in_host_window;
    int exit_code = 0;
    try {
        exit_code = cs::RunProgram(request, out, err);
    } catch (const platform::DisplayRequestRefused& refused) {
        // As a wrong flag value is: one line, and the exit code of one.
        err << "chromaswirler: " << refused.what() << '\n';
        exit_code = 2;
    } catch (const platform::DisplayUnavailable& unavailable) {
        // The options were read and accepted before the display was needed: only now does
        // a missing display stop the run, and nothing was written yet. A host window that is
        // not there is said as it is: another window would not help.
        if (in_host_window || command_line->wallpaper) {
            err << "chromaswirler: " << unavailable.what();
#ifndef _WIN32
            // A screensaver's X window that is not there, in a Wayland session: the live
            // wallpaper is what the session can show.
            const char* session = std::getenv("WAYLAND_DISPLAY");
            if (in_host_window && session != nullptr && *session != '\0') {
                err << "; this is a Wayland session: for a live wallpaper use --wallpaper";
            }
#endif
            err << '\n';
        } else {
            err << "chromaswirler: no display: " << unavailable.what()
                << " (try --headless to run without one)\n";
        }
        exit_code = 1;
    }

    platform::Install(nullptr);
    return end(exit_code);
}
