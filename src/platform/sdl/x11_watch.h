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

// The program's window (an X11 Window id): errors about it are the ones that say it is gone.
void WatchX11Window(unsigned long window);

// Whether an error said that the window is gone.
bool X11WindowLost();

// Waits until the server has answered every request sent so far, so that their errors reach
// our handler. Called before SDL closes its connection: SDL puts libX11's fatal default back
// first, and destroying a window that is already gone would meet it. `display` is SDL's
// connection (an X11 Display*).
void SettleX11Errors(void* display);

}  // namespace platform
