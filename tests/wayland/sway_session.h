// A Wayland compositor of the test's own: headless sway drawing with pixman, no input
// devices, outputs made and removed at will, screenshots by grim and keys by wtype, as a
// desktop user would have them.
//
// Sway refuses to run as root, so a root test run starts it as a throwaway system user; the
// runtime directory (its sockets) is a fresh one of the test's own, and the clients (the
// program, grim, wtype, swaymsg) reach it by its path.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/x_session.h"

namespace cs::e2e {

// Where a surface is on the compositor's desktop, in its coordinates.
struct DesktopRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class SwaySession {
  public:
    SwaySession() = default;
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Starts sway with one output of the given size (and the lines of configuration given),
    // and a keyboard in its seat; false with the cause if it does not come up.
    bool Start(int width, int height, std::string& error,
               const std::vector<std::string>& configuration = {});
    // Starts sway nested in another one: its outputs are windows of `parent` (titled
    // "wlroots - WL-1" and so on), and closing one there unplugs that output here.
    bool StartNested(const SwaySession& parent, std::string& error);

    // The environment a client needs to reach this compositor (and no X server).
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;
    std::vector<std::string> ClientUnset() const { return {"DISPLAY", "XSCREENSAVER_WINDOW"}; }

    // Runs a client tool to its end (at most `timeout`); its stdout.
    ToolResult Run(const std::vector<std::string>& argv, Milliseconds timeout = 5000ms) const;
    // A sway command through swaymsg; whether sway took it.
    bool Command(const std::string& command) const;
    // The outputs' names, in sway's order.
    std::vector<std::string> Outputs() const;
    // The content rectangle of the window with that app_id, if it is mapped.
    std::optional<DesktopRect> WindowRect(const std::string& app_id) const;
    // Whether the window with that app_id is full screen.
    bool FullScreen(const std::string& app_id) const;
    // A screenshot of an output, or of a rectangle of the desktop.
    std::optional<Screenshot> CaptureOutput(const std::string& output) const;
    std::optional<Screenshot> Capture(const DesktopRect& rect) const;
    // What a command line needs in front to run as the session's own user, as the desktop's
    // programs do (Xwayland lets no other user in): empty when the tests do not run as root.
    std::vector<std::string> AsDesktopUser() const;
    // The X display of sway's Xwayland, as sway gives it to the programs it starts; empty if
    // it has none.
    std::string XwaylandDisplay() const;
    // Types keys through a virtual keyboard: wtype's arguments ("-k", "Return", "O", ...).
    bool Type(const std::vector<std::string>& arguments) const;

    const std::string& RuntimeDirectory() const { return runtime_; }
    // The compositor's socket, as WAYLAND_DISPLAY names it.
    const std::string& Socket() const { return socket_; }
    // Kills the compositor at once, as a crash would.
    void KillCompositor() {
        keyboard_.Kill();
        sway_.Kill();
    }

  private:
    bool StartWith(int width, int height, const SwaySession* parent, std::string& error,
                   const std::vector<std::string>& configuration);

    std::string runtime_;
    std::string socket_;
    std::string ipc_socket_;
    ChildProcess sway_;
    ChildProcess keyboard_;  // a keyboard held in the seat for the test's length
};

// The first `count` bytes of a P6 portable pixmap as a screenshot (grim -t ppm).
std::optional<Screenshot> DecodePpm(const std::string& bytes);

}  // namespace cs::e2e
