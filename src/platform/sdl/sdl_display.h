// The SDL window that shows the machine's picture. Where the picture is scaled on the
// processor anyway (no graphics card, or OpenGL emulated by the processor) it is written
// straight into the window's pixels (sdl_surface_presenter.h); elsewhere an SDL renderer with
// a streaming texture per picture size lets the graphics card scale it. It knows nothing of
// time or keys (sdl_machine.cpp decides when to present and takes in the events); it only
// turns a picture of colour indices and the registers into what the window shows, 4:3 and
// letterboxed with crisp pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/presentation.h"
#include "platform/sdl/sdl_host_window.h"
#include "platform/sdl/sdl_surface_presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

struct DisplayOptions {
    bool fullscreen = true;
    // SDL render driver name, or "surface" for our own writing into the window's pixels;
    // empty picks one (never an emulated OpenGL).
    std::string renderer;
    // Size of the window when not full screen; 0 picks one from the desktop.
    int window_width = 0;
    int window_height = 0;
    // Draw into a window that another program owns instead (see sdl_host_window.h).
    std::optional<HostWindowRequest> host;
};

class SdlDisplay {
  public:
    // Starts SDL's video and creates the window, hidden, with its renderer, so that a missing
    // display is known before the program starts. Refuses SDL's offscreen and dummy video
    // drivers (a window nobody can see) unless SDL_VIDEODRIVER names them. On failure returns
    // nullptr with the cause in `error`, and SDL is shut down again.
    static std::unique_ptr<SdlDisplay> Open(const DisplayOptions& options, std::string& error);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Shows the window (full screen or not, as opened). Until then nothing is presented. A
    // host window is never shown or raised: it only starts to be drawn into.
    void Show();
    bool InHostWindow() const { return host_ != 0; }
    bool Shown() const { return shown_; }
    void ToggleFullScreen();

    // Shows the picture through its registers (the machine asks only when it changed).
    // Returns whether it presented: false before Show, or while the window has no room.
    bool Present(const IndexedView& view);
    // The window lost what it showed (exposed, resized): the next Present draws the borders
    // again.
    void Invalidate() {
        if (surface_presenter_) surface_presenter_->Invalidate();
    }

    // The display's refresh rate, or 60 if it does not say.
    double RefreshRate() const;
    std::uint32_t WindowId() const;
    // The way the picture is shown: "surface", or the SDL render driver ("software", ...).
    std::string RendererName() const;

  private:
    SdlDisplay() = default;
    bool OpenHostWindow(const HostWindowRequest& request, std::string& error);
    bool ChoosePresentation(const DisplayOptions& options, std::string& error);
    // Our own presenter if the window's pixels can take it, else SDL's software renderer.
    bool PresentOnTheProcessor(std::string& error);
    bool PresentWithRenderer(const IndexedView& view);
    SDL_Texture* TextureFor(int width, int height);
    void ReleaseTextures();

    SDL_Window* window_ = nullptr;
    void* x11_display_ = nullptr;  // SDL's connection, when it runs on X11
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SurfacePresenter> surface_presenter_;
    // One texture for the graphics mode's 320 x 200, one for the text mode's 640 x 400.
    SDL_Texture* textures_[2] = {nullptr, nullptr};
    int texture_sizes_[2][2] = {{0, 0}, {0, 0}};
    std::uint32_t pixel_format_ = 0;
    PixelLayout layout_;
    bool fullscreen_ = true;
    bool shown_ = false;
    unsigned long host_ = 0;  // the X11 window drawn into, if another program owns it
};

}  // namespace platform
