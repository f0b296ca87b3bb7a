// The SDL window that shows the machine's picture, with the presenter that draws into it.
// Where the picture is scaled on the processor anyway (no graphics card, or OpenGL emulated by
// the processor) it is written straight into the window's pixels (sdl_surface_presenter.h);
// elsewhere an SDL renderer lets the graphics card scale it (sdl_texture_presenter.h). It
// knows nothing of time or keys (the real-time machine decides when to present, and
// sdl_machine.cpp takes in the events).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/presenter.h"
#include "platform/sdl/sdl_host_window.h"

struct SDL_Window;

namespace platform {

struct DisplayOptions {
    // Full screen on the desktop; false opens a resizable window.
    bool fullscreen = true;
    // "surface" (our own scaling into the window's pixels) or an SDL render driver name
    // ("software", "opengl", ...); empty picks an accelerated renderer where there is a
    // graphics card, else the surface (never an emulated OpenGL).
    std::string renderer;
    // Size of the window when not full screen; 0 picks one that suits the desktop.
    int window_width = 0;
    int window_height = 0;
    // Draw into a window that another program owns (a screensaver daemon's): no window of
    // our own, no keys, and the run ends quietly when the owner destroys the window.
    std::optional<HostWindowRequest> host;
    // The monitor of a full-screen start, or the one a window opens in the middle of, as
    // xrandr --listmonitors numbers them; none: the primary. One the screen does not have
    // makes Open throw DisplayRequestRefused.
    std::optional<int> monitor;
};

class SdlWindow {
  public:
    // Starts SDL's video and creates the window, hidden, with its presenter, so that a missing
    // display is known before the program starts. Refuses SDL's offscreen and dummy video
    // drivers (a window nobody can see) unless SDL_VIDEODRIVER names them. On failure returns
    // nullptr with the cause in `error`, and SDL is shut down again. A monitor the screen
    // does not have throws DisplayRequestRefused instead (SDL shut down as well).
    static std::unique_ptr<SdlWindow> Open(const DisplayOptions& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Shows the window (full screen or not, as opened). Until then nothing is presented. A
    // host window is never shown or raised: it only starts to be drawn into.
    void Show();
    bool InHostWindow() const { return host_ != 0; }
    bool Shown() const { return shown_; }
    void ToggleFullScreen();

    // Shows the picture through its registers. Returns whether it presented: false before
    // Show, or while the window has no room.
    bool Present(const IndexedView& view);
    // The window lost what it showed (exposed, resized): the next Present draws the borders
    // again.
    void Invalidate() { presenter_->Invalidate(); }

    // The display's refresh rate, or 60 if it does not say.
    double RefreshRate() const;

  private:
    SdlWindow() = default;
    bool OpenHostWindow(const HostWindowRequest& request, std::string& error);
    bool ChoosePresenter(const DisplayOptions& options, std::string& error);
    // Our own presenter if the window's pixels can take it, else SDL's software renderer.
    bool PresentOnTheProcessor(std::string& error);

    SDL_Window* window_ = nullptr;
    void* x11_display_ = nullptr;  // SDL's connection, when it runs on X11
    std::unique_ptr<Presenter> presenter_;
    bool fullscreen_ = true;
    // The window's own place and size while it is full screen, if it had them before.
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Place> windowed_;
    bool shown_ = false;
    unsigned long host_ = 0;  // the X11 window drawn into, if another program owns it
};

}  // namespace platform
