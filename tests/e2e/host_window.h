// A window that the test owns, as a screensaver daemon owns the window it hands to its
// program: created, mapped and shown with a background of its own, with the button presses
// and keys selected for itself (so that a second client asking for them gets BadAccess), and
// resized or destroyed under the program when the test says so.
#pragma once

#include <string>

struct _XDisplay;

namespace cs::e2e {

class HostWindow {
  public:
    HostWindow() = default;
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    enum class Kind { Shown, TakesInputOnly };
    // Opens a connection of its own to `display` and creates the mapped window; an InputOnly
    // one (which takes input and shows nothing) has no background.
    bool Create(const std::string& display, int width, int height, std::string& error,
                Kind kind = Kind::Shown);
    unsigned long Id() const { return window_; }
    void Resize(int width, int height);
    void Destroy();
    // Whether the server still answers this connection and the window is as it was left:
    // mapped, at its place, of its size (the program must not have moved or resized it).
    bool Unchanged(int width, int height);

  private:
    _XDisplay* connection_ = nullptr;
    unsigned long window_ = 0;
};

// The root window of the display's first screen, or 0.
unsigned long RootWindowOf(const std::string& display);

}  // namespace cs::e2e
