// Chromaswirler: a full-screen animated colour-pattern display.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "export/gallery.h"
#include "export/safe_file.h"
#include "platform/headless/headless_machine.h"
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <sstream>

#include "core/settings.h"
#include "platform/win32/win32_machine.h"
#include "platform/win32/win32_system.h"
#include "shell/saved_settings.h"
#include "shell/screensaver_command.h"
#else
#include "platform/sdl/sdl_module.h"
#endif
#include "platform/services.h"
#include "platform/termination.h"
#include "shell/command_line.h"
#include "shell/program_run.h"

namespace {
constexpr const char* kVersion = "Chromaswirler v5";

#ifdef _WIN32
// The program as Windows runs a screensaver: /s over every monitor, /p in the display
// settings' preview, /c (or nothing) the configuration screen in a window, whose settings
// are saved for the others. Nothing is written anywhere but the settings file: a
// screensaver has no console.
int RunScreenSaver(const std::vector<std::string>& arguments) {
    using Action = cs::ScreenSaverCommand::Action;
    const auto command = cs::ParseScreenSaverCommand(arguments);
    if (!command) return 2;

    platform::Win32Options win32;
    win32.machine.fps = 60;
    switch (command->action) {
        case Action::Show:
            win32.kind = platform::Win32WindowKind::ScreenSaver;
            break;
        case Action::Preview:
            // The preview's window is the display settings' business: without it, quietly
            // nothing.
            if (command->window_malformed || !platform::IsLiveWindow(*command->window)) return 1;
            win32.kind = platform::Win32WindowKind::Preview;
            win32.parent = *command->window;
            win32.machine.fps = 30;
            break;
        case Action::Configure:
            if (command->window_malformed ||
                (command->window && !platform::IsLiveWindow(*command->window))) {
                platform::ShowMessage(
                    0, "Chromaswirler: there is no such window to configure for (" + arguments[0] +
                           ").");
                return 1;
            }
            win32.kind = platform::Win32WindowKind::Window;
            win32.fullscreen = false;
            break;
    }

    const std::filesystem::path settings_file = platform::ScreenSaverSettingsFile();
    cs::RunRequest request;
    if (!settings_file.empty()) request.options = cs::ReadSavedOptions(settings_file);
    request.configuration_only = command->action == Action::Configure;

    auto machine = platform::CreateWin32Machine(win32);
    platform::Install(machine.get());
    std::ostringstream out;
    std::ostringstream messages;
    int exit_code = 0;
    try {
        exit_code = cs::RunProgram(request, out, messages);
    } catch (const platform::DisplayUnavailable& unavailable) {
        platform::Install(nullptr);
        if (command->action != Action::Preview) {
            platform::ShowMessage(0, std::string("Chromaswirler: ") + unavailable.what());
        }
        return 1;
    }
    platform::Install(nullptr);
    machine.reset();

    if (exit_code == 2 && command->action == Action::Configure) {
        // A saved setting that is wrong (the file was edited by hand): say which.
        std::string first_line;
        std::getline(std::istringstream(messages.str()), first_line);
        platform::ShowMessage(0, "Chromaswirler: " + settings_file.string() + ": " + first_line);
        return exit_code;
    }
    if (exit_code == 0 && command->action == Action::Configure) {
        if (settings_file.empty()) {
            platform::ShowMessage(0,
                                  "Chromaswirler: APPDATA is not set; the settings are not saved.");
            return 1;
        }
        std::string error;
        if (!cs::WriteSavedOptions(settings_file, cs::SettingsAsOptions(cs::Settings), error)) {
            platform::ShowMessage(0, "Chromaswirler: " + error);
            return 1;
        }
    }
    return exit_code;
}
#endif
}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // What the program writes is written as it stands: a PNG on stdout, and lines that end in
    // a line feed alone, as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (platform::StartedAsScreenSaver()) {
        return RunScreenSaver(std::vector<std::string>(argv + 1, argv + argc));
    }
#endif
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
#ifdef _WIN32
        platform::Win32Options win32;
        win32.machine = options;
        win32.fullscreen = !command_line->window;
        if (command_line->window_id) {
            // Another program's window: the picture fills it as the screensaver's preview.
            win32.kind = platform::Win32WindowKind::Preview;
            win32.parent = static_cast<std::uintptr_t>(*command_line->window_id);
        } else if (command_line->root) {
            win32.kind = platform::Win32WindowKind::ScreenSaver;
        }
        machine = platform::CreateWin32Machine(win32);
#else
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
#endif
    }
    platform::Install(machine.get());

    cs::RunRequest request;
    request.options = command_line->options;
    request.png_path = command_line->png;
    // Headless, a recording waits for its encoder, so that the file is the same on every
    // run; a window keeps its pace.
    cs::RecordingOptions recording;
    recording.keep_pace = !command_line->headless;
    recording.fps = options.fps;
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
