// Drawing into an X11 window that another program owns: a screensaver daemon's window, the
// preview pane of its settings dialog, or the root window.
//
// The owner keeps the window and its input. The program never shows, raises, moves, resizes
// or grabs it, and never selects the input that the owner holds (a second client that asks
// for button presses on a window gets BadAccess): it asks only for what it needs to draw,
// the window's structure changes and exposures, on the connection it draws with. When the
// owner destroys the window, the run ends quietly.
#pragma once

#include <optional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace platform {

struct HostWindowRequest {
    // The window in XSCREENSAVER_WINDOW if that is set, else the screen's root window.
    bool root = false;
    unsigned long id = 0;  // the window, when not `root`
    // The live wallpaper: the root window itself, whatever XSCREENSAVER_WINDOW says, and only
    // where no compositing manager runs (under one the root window is hidden, or drawn over
    // every window).
    bool wallpaper = false;
};

// Finds the window that the request names on the X display in DISPLAY, through a connection
// of its own: the ID, or nothing with a one-line cause in `error` (no X display, a malformed
// XSCREENSAVER_WINDOW, no such window, a compositing manager under a wallpaper).
std::optional<unsigned long> FindHostWindow(const HostWindowRequest& request, std::string& error);

// From here on, the X errors that say the host window is gone (BadWindow, BadDrawable about
// it) mark it gone instead of ending the program; every other X error goes to the handler
// that was in place. Then selects the window's structure changes and exposures on the
// connection that `window` (SDL's window over the host) draws with, and asks SDL to pass on
// the X events, so that DestroyNotify is seen.
void WatchHostWindow(SDL_Window* window, unsigned long host);

// Whether the host window is gone: destroyed (its DestroyNotify is `event`) or found gone by
// an X error.
bool HostWindowGone(const SDL_Event& event);
bool HostWindowGone();

// Sends what is still queued for the host window and takes in its errors; called after SDL's
// window over it is destroyed and before SDL, as it shuts down, puts its own X error handler
// back (which ends the program on any error).
void FinishWithHostWindow();

}  // namespace platform
