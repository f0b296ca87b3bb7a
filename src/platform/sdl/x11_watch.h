// What SDL's X11 video driver leaves to libX11's defaults, taken over: a broken connection to
// the X server, and errors about a window that someone else destroyed.
//
// libX11 ends the program when the connection breaks (the server died or was killed), after
// its own line and without any shutdown; our handler runs the emergency end (termination.h:
// the end text and the files owed, from memory), writes one line of our own and exits with
// code 1. It never returns: libX11 would exit at once if it did.
//
// A window destroyed from outside (xdotool windowclose, a window manager's kill) makes every
// later drawing call fail with BadWindow or BadDrawable, which libX11 would treat as fatal;
// they are noted instead, and the machine ends the run as if the window had been closed.
#pragma once

namespace platform {

// Installs both handlers; call once SDL has connected to the X server (SDL's own handler,
// installed when it connects, is replaced and still serves every other error).
void WatchX11Connection();

// Whether an error said that a window or drawable of ours is gone.
bool X11WindowLost();

}  // namespace platform
