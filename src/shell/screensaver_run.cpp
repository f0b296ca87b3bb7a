/*
 * Turns a screensaver command line into one program run and an exit code. The command is parsed
 * and its window checked first, then the saved settings become the run's options, and a machine is
 * made and installed around RunProgram. Only a configuration that ends with code 0 writes the
 * settings back, after the machine is gone.
 */
#include "shell/screensaver_run.h"

#include "core/settings.h"
#include "platform/services.h"
#include "platform/text_out.h"
#include "shell/program_run.h"
#include "shell/saved_settings.h"

namespace cs {

int RunScreenSaver(const std::vector<std::string>& arguments, const ScreenSaverSystem& system) {
    using Action = ScreenSaverCommand::Action;
    const auto command = ParseScreenSaverCommand(arguments);
    if (!command) return 2;

    platform::MachineOptions options;
    options.fps = 60;
    switch (command->action) {
        case Action::Show:
            break;
        // "/p" without a handle arrives with window_malformed set, so the test stops before it
        // dereferences an empty window.
        case Action::Preview:
            // The preview's window is the display settings' business: without it, quietly
            // nothing.
            if (command->window_malformed || !system.is_live_window(*command->window)) return 1;
            options.fps = 30;
            break;
        case Action::Configure:
            // Here an empty window is valid: "/c", "/c:0" and no arguments at all configure
            // without an owner. The message can use arguments[0] because an empty argument list
            // never gets this far.
            if (command->window_malformed ||
                (command->window && !system.is_live_window(*command->window))) {
                system.show_message("Chromaswirler: there is no such window to configure for (" +
                                    arguments[0] + ").");
                return 1;
            }
            break;
    }

    // A wrong line of the file (edited by hand) costs only its own setting, which keeps its
    // default: the screensaver still runs, and the configuration says so once, then opens.
    const std::filesystem::path& settings_file = system.settings_file;
    const SavedSettings saved =
        settings_file.empty() ? SavedSettings{} : ReadSavedSettings(settings_file);
    RunRequest request;
    request.options = saved.Options();
    request.configuration_only = command->action == Action::Configure;
    SettingsRecord at_start;
    request.settings_at_start = &at_start;
    if (request.configuration_only && !saved.Problems().empty()) {
        system.show_message("Chromaswirler: " + ProblemsMessage(settings_file, saved));
    }

    auto machine = system.make_machine(*command, options);
    // Install gets a bare pointer while `machine` keeps ownership, so both ways out below install
    // nullptr before the machine is destroyed.
    platform::Install(machine.get());
    platform::StringOut out;
    platform::StringOut messages;
    int exit_code = 0;
    try {
        exit_code = RunProgram(request, out, messages);
    } catch (const platform::DisplayUnavailable& unavailable) {
        platform::Install(nullptr);
        if (command->action != Action::Preview) {
            system.show_message(std::string("Chromaswirler: ") + unavailable.what());
        }
        return 1;
    }
    platform::Install(nullptr);
    machine.reset();

    if (exit_code == 0 && command->action == Action::Configure) {
        if (settings_file.empty()) {
            system.show_message(
                "Chromaswirler: there is no application data folder; the settings are not saved.");
            return 1;
        }
        std::string error;
        // `saved` goes back in so that the file keeps its own lines and text form.
        if (!WriteSavedSettings(settings_file, saved, at_start, Settings, error)) {
            system.show_message("Chromaswirler: " + error);
            return 1;
        }
    }
    return exit_code;
}

}  // namespace cs
