// What SDL would do of its own accord on the machines the program meets, and what it cannot
// find out by itself: taken in hand before SDL starts, and asked of the window system apart
// from SDL. Each answer says why SDL's own way is wrong for a picture nobody asked to be
// watched as a video.
#pragma once

#include <string_view>

struct SDL_Window;
struct SDL_Renderer;

namespace platform {

// Sets what SDL must be told before its video starts: no signal handlers of its own, the
// screen saver allowed, no Wayland driver tried where no compositor can be reached, and no
// D-Bus session bus started for it.
void TameSdlEnvironment();

// Whether SDL_VIDEODRIVER (a name or a comma-separated list) names the driver.
bool VideoDriverAskedFor(std::string_view driver);

// SDL falls back to these when there is no screen; their windows are seen by nobody.
bool IsInvisibleVideoDriver(std::string_view driver);

// Whether SDL's video is X11 on a server without a window manager (a kiosk, a bare X
// server, Xvfb): then no one answers SDL's request for full screen, and SDL waits a tenth of a
// second for the answer each time it asks.
bool OnX11WithoutWindowManager();

// Whether the renderer is OpenGL drawn by the processor (Mesa's llvmpipe and the like), which
// costs several times what SDL's own software renderer does for the same picture.
bool IsEmulatedOpenGl(SDL_Renderer* renderer);

// Whether the window's display may have a graphics card behind it (false only where the X
// server says it has no direct rendering).
bool MayHaveGraphicsCard(SDL_Window* window);

}  // namespace platform
