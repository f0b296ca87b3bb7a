// How a run ends from inside the machine: the exceptions its waiting and polling calls throw.
#pragma once

#include <exception>
#include <stdexcept>

namespace platform {

// Thrown out of a waiting or polling call when the run has to end now: the window was
// closed, SIGINT or SIGTERM arrived, or a headless script ran out while the program waits
// for a key that can never come. The program run catches it and goes through its normal
// shutdown.
class RunEnded : public std::exception {
  public:
    const char* what() const noexcept override { return "the run was ended"; }
};

// Thrown by the switch to graphics when a back end that shows a window finds no display to
// open it on; what() says why. The run cannot go on, and nothing of it was shown.
class DisplayUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The display is there, but what the command line asked of it is not (a monitor it does not
// have): a wrong value of a flag, found only once the display is open.
class DisplayRequestRefused : public DisplayUnavailable {
  public:
    using DisplayUnavailable::DisplayUnavailable;
};

}  // namespace platform
