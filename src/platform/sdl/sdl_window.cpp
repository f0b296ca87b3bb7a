#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <string_view>

#include "platform/run_end.h"
#include "platform/sdl/sdl_environment.h"
#include "platform/sdl/sdl_surface_presenter.h"
#include "platform/sdl/sdl_texture_presenter.h"
#include "platform/sdl/x11_watch.h"
#include "platform/window_title.h"

namespace platform {

namespace {

constexpr const char* kTitle = kWindowTitle;

// The window size when not full screen: the largest multiple of 320 x 240 that leaves some
// of the desktop free, so that the picture's pixels are as even as a 4:3 window allows.
void DefaultWindowSize(int monitor, int& width, int& height) {
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(monitor, &usable);
    for (int scale = 4; scale >= 1; --scale) {
        width = 320 * scale;
        height = 240 * scale;
        if (width * 10 <= usable.w * 9 && height * 10 <= usable.h * 9) return;
    }
}

// Full screen, the window starts as large as the display: a window manager makes it full
// screen anyway, and without one (a kiosk, a bare X server) it still covers the screen, as a
// window without borders that SDL never has to make full screen.
// SDL numbers the monitors as xrandr --listmonitors does, the primary first; without a
// choice the window goes there.
SDL_Window* CreateHiddenWindow(const DisplayOptions& options) {
    const int monitor = options.monitor.value_or(0);
    int width = options.window_width;
    int height = options.window_height;
    if (width <= 0 || height <= 0) DefaultWindowSize(monitor, width, height);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(monitor);
    int y = SDL_WINDOWPOS_CENTERED_DISPLAY(monitor);
    SDL_Rect bounds;
    if (options.fullscreen && SDL_GetDisplayBounds(monitor, &bounds) == 0) {
        flags |=
            OnX11WithoutWindowManager() ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_FULLSCREEN_DESKTOP;
        x = bounds.x;
        y = bounds.y;
        width = bounds.w;
        height = bounds.h;
    }
    return SDL_CreateWindow(kTitle, x, y, width, height, flags);
}

std::string RenderDriverNames() {
    std::string names;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
        if (!names.empty()) names += ", ";
        names += info.name;
    }
    return names;
}

int RenderDriverIndex(const std::string& name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
    }
    return -1;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const DisplayOptions& options, std::string& error) {
    TameSdlEnvironment();
    if (options.host) {
        // A window ID is an X11 window's: only SDL's X11 driver can draw into it.
        if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        std::unique_ptr<SdlWindow> display(new SdlWindow());
        if (!display->OpenHostWindow(*options.host, error)) return nullptr;
        return display;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL cannot start its video: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (IsInvisibleVideoDriver(driver) && !VideoDriverAskedFor(driver))) {
        error = std::string("there is no screen to open a window on (SDL found only its '") +
                (driver ? driver : "?") + "' video driver; is DISPLAY set?)";
        SDL_Quit();
        return nullptr;
    }
    if (std::string_view(driver) == "x11") WatchX11Connection();
    // A window that minimises when another gets the focus would vanish from a second monitor.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (const int monitors = SDL_GetNumVideoDisplays();
        options.monitor && *options.monitor >= monitors) {
        // A wrong value of a flag, found only now that the screen is known: said as one.
        const char* name = std::string_view(driver) == "x11" ? SDL_getenv("DISPLAY") : nullptr;
        std::string message = "--monitor " + std::to_string(*options.monitor) + ": the display";
        if (name != nullptr) message += std::string(" '") + name + "'";
        message += monitors == 1 ? std::string(" has only monitor 0")
                                 : " has monitors 0 to " + std::to_string(monitors - 1);
        SDL_Quit();
        throw DisplayRequestRefused(message);
    }
    std::unique_ptr<SdlWindow> display(new SdlWindow());
    display->fullscreen_ = options.fullscreen;
    display->window_ = CreateHiddenWindow(options);
    if (display->window_ == nullptr) {
        error = std::string("SDL cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!display->ChoosePresenter(options, error)) return nullptr;
    if (std::string_view(driver) == "x11") {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(display->window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            display->x11_display_ = info.info.x11.display;
            WatchX11Window(info.info.x11.window);
        }
    }
    return display;
}

bool SdlWindow::OpenHostWindow(const HostWindowRequest& request, std::string& error) {
    // The window is looked for before SDL takes it: SDL reads a missing window's attributes
    // without asking whether that worked.
    const std::optional<unsigned long> host = FindHostWindow(request, error);
    if (!host) return false;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL cannot start its video: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") {
        error = "drawing into a window by its ID needs SDL's x11 video driver";
        SDL_Quit();
        return false;
    }
    // A lost X server ends a host-window run as it ends a window's: what is owed is written.
    WatchX11Connection();
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(*host));
    if (window_ == nullptr) {
        error = std::string("SDL cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    host_ = *host;
    WatchHostWindow(window_, host_);
    fullscreen_ = false;
    // Scaled by the processor into the window's pixels, which SDL hands to the X server
    // through shared memory; an OpenGL renderer would change the window's own state, which
    // is not ours to change.
    return PresentOnTheProcessor(error);
}

bool SdlWindow::PresentOnTheProcessor(std::string& error) {
    // SDL's window pixels are the window system's own (an X11 shared-memory image) only if
    // SDL is not told to put an OpenGL texture behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SurfacePresenter::Supports(SDL_GetWindowPixelFormat(window_))) {
        presenter_ = std::make_unique<SurfacePresenter>(window_);
        return true;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window_, RenderDriverIndex("software"), SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        error = std::string("SDL cannot draw in its window: ") + SDL_GetError();
        return false;
    }
    presenter_ = std::make_unique<TexturePresenter>(window_, renderer);
    return true;
}

bool SdlWindow::ChoosePresenter(const DisplayOptions& options, std::string& error) {
    const auto software = [&] {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_CreateRenderer(window_, RenderDriverIndex("software"), SDL_RENDERER_SOFTWARE);
    };
    SDL_Renderer* renderer = nullptr;
    if (options.renderer == "surface") {
        return PresentOnTheProcessor(error);
    } else if (!options.renderer.empty()) {
        const int index = RenderDriverIndex(options.renderer);
        if (index < 0) {
            error = "SDL has no renderer '" + options.renderer + "' (it has surface, " +
                    RenderDriverNames() + ")";
            return false;
        }
        renderer =
            options.renderer == "software" ? software() : SDL_CreateRenderer(window_, index, 0);
    } else if (SDL_getenv("SDL_RENDER_DRIVER") != nullptr) {
        renderer = SDL_CreateRenderer(window_, -1, 0);  // SDL takes the one asked for
    } else if (!MayHaveGraphicsCard(window_)) {
        // Any OpenGL here would be drawn by the processor: no need to create one to find out.
        return PresentOnTheProcessor(error);
    } else {
        renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer != nullptr && IsEmulatedOpenGl(renderer)) {
            // Nobody pays for emulated OpenGL without asking: start again with a fresh window
            // (the OpenGL renderer made this one an OpenGL window) and the software renderer.
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            SDL_DestroyWindow(window_);
            window_ = CreateHiddenWindow(options);
            if (window_ == nullptr) {
                error = std::string("SDL cannot open a window: ") + SDL_GetError();
                return false;
            }
        }
        if (renderer == nullptr) return PresentOnTheProcessor(error);
    }
    if (renderer == nullptr) {
        error = std::string("SDL cannot draw in its window: ") + SDL_GetError();
        return false;
    }
    presenter_ = std::make_unique<TexturePresenter>(window_, renderer);
    return true;
}

SdlWindow::~SdlWindow() {
    presenter_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);  // a host window itself stays
    if (host_ != 0) FinishWithHostWindow();
    SettleX11Errors(x11_display_);
    SDL_Quit();
}

void SdlWindow::Show() {
    if (shown_) return;
    if (host_ != 0) {
        shown_ = true;
        Invalidate();
        return;
    }
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    shown_ = true;
    Invalidate();
}

void SdlWindow::ToggleFullScreen() {
    if (host_ != 0) return;  // the window is its owner's
    fullscreen_ = !fullscreen_;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect bounds;
    if (fullscreen_) {
        // The window as the user left it, to give it back so.
        Place own;
        SDL_GetWindowPosition(window_, &own.x, &own.y);
        SDL_GetWindowSize(window_, &own.width, &own.height);
        windowed_ = own;
        // The size too, for an X server without a window manager to make it full screen.
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        if (windowed_) {
            // The window it was, at its own size and place.
            SDL_SetWindowSize(window_, windowed_->width, windowed_->height);
            SDL_SetWindowPosition(window_, windowed_->x, windowed_->y);
        } else {
            // Started full screen: a window of the usual size in the middle of that monitor,
            // not one as large as the screen.
            int width = 0;
            int height = 0;
            DefaultWindowSize(display, width, height);
            SDL_SetWindowSize(window_, width, height);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                  SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        }
    }
    // In full screen the picture is all there is to see; in a window the pointer is needed.
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    Invalidate();
}

bool SdlWindow::Present(const IndexedView& view) {
    return shown_ && presenter_->Present(view);
}

double SdlWindow::RefreshRate() const {
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

}  // namespace platform
