// The program run: start-up, the main loop of display cycles and screens, and the shutdown.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cs {

struct RunRequest {
    // The keyword options (Delay:10 and the like), in the order given.
    std::vector<std::string> options;
    // Where to write the last picture the display showed, if anywhere.
    std::optional<std::string> png_path;
};

// Runs the program on the installed machine. Writes the end-of-run text to `out` and the
// messages of wrong options (and export failures) to `err`. Returns the exit code: 0 for a
// normal end, 2 for wrong options, 1 if the picture could not be exported. A machine that
// finds no display at the move into graphics throws platform::DisplayUnavailable out of it.
int RunProgram(const RunRequest& request, std::ostream& out, std::ostream& err);

}  // namespace cs
