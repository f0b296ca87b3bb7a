// The program run: start-up, the main loop of display cycles and screens, and the shutdown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "export/file_recording.h"
#include "platform/text_out.h"

namespace cs {

struct RunRequest {
    // The keyword options (Delay:10 and the like), in the order given.
    std::vector<std::string> options;
    // Where to write the last picture the display showed, if anywhere.
    std::optional<std::string> png_path;
    // Where to record every frame the display shows, and in what form (--gif, --webp,
    // --mp4; any of them at once).
    struct Recording {
        std::string path;
        RecordingOptions options;
    };
    std::vector<Recording> recordings;
    // What the recording key of a window records (its format; it always keeps the pace).
    RecordingOptions key_recording;
    // A window: its screenshot keys save pictures and recordings.
    bool snapshot_keys = false;
    // The banner and the quotation at the end. A run in a screensaver's window leaves them
    // out: nobody reads them there, and the daemon would only log them at every activation.
    bool end_text = true;
    // Only the configuration screen, until the space bar leaves it or the run is ended; no
    // display cycle and nothing written at the end. The settings are then as the screen
    // left them.
    bool configuration_only = false;
    // If set, receives the settings as start-up left them (the defaults, the random pattern,
    // the options): what a configuration compares with to save only what was changed.
    SettingsRecord* settings_at_start = nullptr;
};

// Runs the program on the installed machine. Writes the end-of-run text (if asked) to `out` and the
// messages of wrong options (and export failures) to `err`. Returns the exit code: 0 for a
// normal end, 2 for wrong options, 1 if the picture or a recording could not be written. The
// PNG and the recordings' files are created (into their temporaries) right after the options
// were read, before any graphics: a file that cannot be written ends the run there with its
// line and exit code 1. At the end the files are completed first, then the end text; a failed
// write of the end text is no failure.
// While the run goes on, the emergency end (platform/termination.h) writes the same: a display
// lost for good still gets the file and the end text. A machine that finds no display at the
// move into graphics throws platform::DisplayUnavailable out of it, the file given up.
int RunProgram(const RunRequest& request, platform::TextOut& out, platform::TextOut& err);

// The same run without any file: the request's png_path, recordings and screenshot keys are
// left unused. A program that only ever runs this way (the page, whose pictures go to the
// browser's downloads) links none of the code that writes files (shell/run_files.h).
int RunProgramWithoutFiles(const RunRequest& request, platform::TextOut& out,
                           platform::TextOut& err);

}  // namespace cs
