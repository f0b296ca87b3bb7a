// A second Wayland compositor of the test's own: KDE's KWin on its virtual back end, at a
// fractional output scale, which sway does not offer. Its pictures are read back through
// KWin's own screenshot service on the session bus (KWin has no wlr-screencopy, so grim
// cannot), and its windows are moved, sized and closed by KWin scripts sent on the same bus,
// as a desktop's own tools do.
//
// The session has a bus and a runtime directory of its own; KWin's settings live there too,
// so that nothing of the machine's user is read or written.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/x_session.h"

namespace cs::e2e {

class KWinSession {
  public:
    KWinSession() = default;
    ~KWinSession();
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;

    // Starts KWin with `outputs` outputs of `width` x `height` in the desktop's coordinates
    // at the output scale `scale` ("1.25"), so `width` * scale device pixels wide; false with
    // the cause if it does not come up.
    bool Start(int width, int height, const std::string& scale, std::string& error,
               int outputs = 1);

    // The environment a client needs to reach this compositor (and no X server).
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;
    std::vector<std::string> ClientUnset() const { return {"DISPLAY", "XSCREENSAVER_WINDOW"}; }

    // What an output shows, every device pixel of it: "Virtual-0", "Virtual-1", ...
    std::optional<Screenshot> CaptureOutput(const std::string& output) const;
    // A rectangle of device pixels of an output's picture.
    std::optional<Screenshot> CaptureOutput(const std::string& output, int x, int y, int width,
                                            int height) const;
    // Runs a KWin script (JavaScript, KWin's scripting interface) to its end; false with the
    // cause if KWin would not take it.
    bool RunScript(const std::string& script, std::string& error) const;
    // Moves the window with that app_id to (x, y) and gives it that size, in the desktop's
    // coordinates, as a user dragging its edges would.
    bool PlaceWindow(const std::string& app_id, int x, int y, int width, int height) const;
    // Moves the window with that app_id to (x, y), keeping its size.
    bool MoveWindow(const std::string& app_id, int x, int y) const;
    // Closes the window with that app_id as its close button does.
    bool CloseWindow(const std::string& app_id) const;
    // Minimises the window with that app_id, or gives it back.
    bool MinimizeWindow(const std::string& app_id, bool minimized) const;
    // Types evdev key codes into the window that has the keyboard focus: "24" presses and
    // releases O, "+56" holds Left Alt down, "-56" lets it go. Whether all went.
    bool Type(const std::vector<std::string>& keys) const;

    // The compositor's socket, as WAYLAND_DISPLAY names it.
    const std::string& Socket() const { return socket_; }
    const std::string& RuntimeDirectory() const { return runtime_; }

  private:
    std::string BusAddress() const { return "unix:path=" + runtime_ + "/bus"; }

    std::string runtime_;
    std::string socket_;
    std::string log_path_;
    ChildProcess bus_;
    ChildProcess kwin_;
};

}  // namespace cs::e2e
