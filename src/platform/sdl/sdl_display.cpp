#include "platform/sdl/sdl_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/sdl/x11_watch.h"
#include "platform/window_title.h"

namespace platform {

namespace {

constexpr const char* kTitle = kWindowTitle;

std::string Lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Whether SDL_VIDEODRIVER (a name or a comma-separated list) names the driver.
bool VideoDriverAskedFor(std::string_view driver) {
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (wanted == nullptr) return false;
    const std::string list = Lowercase(wanted);
    const std::string name = Lowercase(driver);
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (list.compare(start, comma - start, name) == 0) return true;
        start = comma + 1;
    }
    return false;
}

// SDL tries its Wayland driver even where no Wayland compositor can be reached, and the
// Wayland library then writes a complaint about XDG_RUNTIME_DIR to stderr of its own accord,
// before SDL goes on to the next driver: a second, misleading line beside the program's own
// message when there is no display at all. Where no socket can be found (no WAYLAND_DISPLAY,
// no WAYLAND_SOCKET, no XDG_RUNTIME_DIR to look in), SDL is given its own list of drivers,
// in its own order, without Wayland. A driver that the user names is left alone.
void SkipUnreachableWayland() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return;
    for (const char* variable : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"}) {
        if (SDL_getenv(variable) != nullptr) return;
    }
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name == nullptr || std::string_view(name) == "wayland") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// Without a session bus to reach, SDL's first use of D-Bus makes libdbus start one of its own
// (dbus-launch --autolaunch), which outlives the program: a screensaver daemon that starts and
// kills the program every few minutes would leave one bus daemon behind each time. Nothing of
// the program needs a bus that nobody else uses, so there is none to start.
void NoBusToAutolaunch() {
    if (SDL_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
    if (const char* runtime = SDL_getenv("XDG_RUNTIME_DIR")) {
        const std::string bus = std::string(runtime) + "/bus";
        if (access(bus.c_str(), F_OK) == 0) return;  // the user's bus, which libdbus finds
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// SDL falls back to these when there is no screen; their windows are seen by nobody.
bool IsInvisibleVideoDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// The window size when not full screen: the largest multiple of 320 x 240 that leaves some
// of the desktop free, so that the picture's pixels are as even as a 4:3 window allows.
void DefaultWindowSize(int& width, int& height) {
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    for (int scale = 4; scale >= 1; --scale) {
        width = 320 * scale;
        height = 240 * scale;
        if (width * 10 <= usable.w * 9 && height * 10 <= usable.h * 9) return;
    }
}

// Whether SDL's video is X11 on a server without a window manager (a kiosk, a bare X
// server, Xvfb): then no one answers SDL's request for full screen, and SDL waits a tenth of a
// second for the answer each time it asks. Asked on a connection of our own, before SDL's
// window exists: a window manager names its check window on the root window.
bool OnX11WithoutWindowManager() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    bool without = true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            without = count == 0;
        }
        if (data != nullptr) XFree(data);
    }
    XCloseDisplay(display);
    return without;
}

// Full screen, the window starts as large as the display: a window manager makes it full
// screen anyway, and without one (a kiosk, a bare X server) it still covers the screen, as a
// window without borders that SDL never has to make full screen.
SDL_Window* CreateHiddenWindow(const DisplayOptions& options) {
    int width = options.window_width;
    int height = options.window_height;
    if (width <= 0 || height <= 0) DefaultWindowSize(width, height);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect bounds;
    if (options.fullscreen && SDL_GetDisplayBounds(0, &bounds) == 0) {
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

// An OpenGL renderer whose OpenGL is drawn by the processor (Mesa's llvmpipe, softpipe or
// swrast, as under Xvfb or in a virtual machine) costs several times what SDL's own software
// renderer does for the same picture.
bool IsEmulatedOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (std::string_view(info.name).rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = get_string(kGlRenderer);
    if (text == nullptr) return false;
    const std::string gl_renderer = Lowercase(reinterpret_cast<const char*>(text));
    for (const char* software :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"}) {
        if (gl_renderer.find(software) != std::string::npos) return true;
    }
    return false;
}

// Whether the window's display may have a graphics card behind it. Only the X11 server can
// say so without an OpenGL context: direct rendering (DRI2, DRI3, or NVIDIA's own GLX) is
// what a graphics card's OpenGL needs, and a server without it (Xvfb, Xvnc, most remote
// desktops) can only give OpenGL drawn by the processor. Elsewhere: perhaps.
bool MayHaveGraphicsCard(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) {
            return true;
        }
    }
    return false;
}

bool IsEightBitsAChannel(Uint32 format) {
    return SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_FOURCC(format) &&
           SDL_PIXELTYPE(format) == SDL_PIXELTYPE_PACKED32 &&
           SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888;
}

// The texture format: the window's own if the renderer takes it (then nothing is converted on
// the way to the screen), else the renderer's first 32-bit format.
Uint32 ChooseTextureFormat(SDL_Window* window, SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_ARGB8888;
    const Uint32 window_format = SDL_GetWindowPixelFormat(window);
    const auto begin = info.texture_formats;
    const auto end = info.texture_formats + info.num_texture_formats;
    if (IsEightBitsAChannel(window_format) && std::find(begin, end, window_format) != end) {
        return window_format;
    }
    const auto first = std::find_if(begin, end, IsEightBitsAChannel);
    return first != end ? *first : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
}

PixelLayout LayoutOf(Uint32 format) {
    PixelLayout layout;
    if (SDL_PixelFormat* f = SDL_AllocFormat(format)) {
        layout.red_shift = f->Rshift;
        layout.green_shift = f->Gshift;
        layout.blue_shift = f->Bshift;
        layout.fixed_bits = f->Amask;
        SDL_FreeFormat(f);
    }
    return layout;
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const DisplayOptions& options, std::string& error) {
    SkipUnreachableWayland();
    // The ending signals are the program's own (termination.h): they end the run wherever it
    // waits, a file being written included, which SDL's handlers alone would not.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The picture is no video that the user watches: SDL's default of keeping the screen saver
    // and the locker away while a window is shown would keep a screen from ever locking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    NoBusToAutolaunch();
    if (options.host) {
        // A window ID is an X11 window's: only SDL's X11 driver can draw into it.
        if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        std::unique_ptr<SdlDisplay> display(new SdlDisplay());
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
    std::unique_ptr<SdlDisplay> display(new SdlDisplay());
    display->fullscreen_ = options.fullscreen;
    display->window_ = CreateHiddenWindow(options);
    if (display->window_ == nullptr) {
        error = std::string("SDL cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!display->ChoosePresentation(options, error)) return nullptr;
    if (std::string_view(driver) == "x11") {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(display->window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            display->x11_display_ = info.info.x11.display;
            WatchX11Window(info.info.x11.window);
        }
    }
    if (display->renderer_ != nullptr) {
        display->pixel_format_ = ChooseTextureFormat(display->window_, display->renderer_);
        display->layout_ = LayoutOf(display->pixel_format_);
    }
    return display;
}

bool SdlDisplay::OpenHostWindow(const HostWindowRequest& request, std::string& error) {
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
    if (!PresentOnTheProcessor(error)) return false;
    if (renderer_ != nullptr) {
        pixel_format_ = ChooseTextureFormat(window_, renderer_);
        layout_ = LayoutOf(pixel_format_);
    }
    return true;
}

bool SdlDisplay::PresentOnTheProcessor(std::string& error) {
    // SDL's window pixels are the window system's own (an X11 shared-memory image) only if
    // SDL is not told to put an OpenGL texture behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SurfacePresenter::Supports(SDL_GetWindowPixelFormat(window_))) {
        surface_presenter_ = std::make_unique<SurfacePresenter>(window_);
        return true;
    }
    renderer_ = SDL_CreateRenderer(window_, RenderDriverIndex("software"), SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        error = std::string("SDL cannot draw in its window: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool SdlDisplay::ChoosePresentation(const DisplayOptions& options, std::string& error) {
    const auto software = [&] {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_CreateRenderer(window_, RenderDriverIndex("software"), SDL_RENDERER_SOFTWARE);
    };
    if (options.renderer == "surface") {
        return PresentOnTheProcessor(error);
    } else if (!options.renderer.empty()) {
        const int index = RenderDriverIndex(options.renderer);
        if (index < 0) {
            error = "SDL has no renderer '" + options.renderer + "' (it has surface, " +
                    RenderDriverNames() + ")";
            return false;
        }
        renderer_ =
            options.renderer == "software" ? software() : SDL_CreateRenderer(window_, index, 0);
    } else if (SDL_getenv("SDL_RENDER_DRIVER") != nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);  // SDL takes the one asked for
    } else if (!MayHaveGraphicsCard(window_)) {
        // Any OpenGL here would be drawn by the processor: no need to create one to find out.
        return PresentOnTheProcessor(error);
    } else {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ != nullptr && IsEmulatedOpenGl(renderer_)) {
            // Nobody pays for emulated OpenGL without asking: start again with a fresh window
            // (the OpenGL renderer made this one an OpenGL window) and the software renderer.
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = CreateHiddenWindow(options);
            if (window_ == nullptr) {
                error = std::string("SDL cannot open a window: ") + SDL_GetError();
                return false;
            }
        }
        if (renderer_ == nullptr) return PresentOnTheProcessor(error);
    }
    if (renderer_ == nullptr) {
        error = std::string("SDL cannot draw in its window: ") + SDL_GetError();
        return false;
    }
    return true;
}

SdlDisplay::~SdlDisplay() {
    ReleaseTextures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);  // a host window itself stays
    if (host_ != 0) FinishWithHostWindow();
    SettleX11Errors(x11_display_);
    SDL_Quit();
}

void SdlDisplay::ReleaseTextures() {
    for (SDL_Texture*& texture : textures_) {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = nullptr;
    }
}

void SdlDisplay::Show() {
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

void SdlDisplay::ToggleFullScreen() {
    if (host_ != 0) return;  // the window is its owner's
    fullscreen_ = !fullscreen_;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect bounds;
    if (fullscreen_) {
        // The size too, for an X server without a window manager to make it full screen.
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Back to a window of the usual size in the middle, not one as large as the screen.
        SDL_SetWindowFullscreen(window_, 0);
        int width = 0;
        int height = 0;
        DefaultWindowSize(width, height);
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    // In full screen the picture is all there is to see; in a window the pointer is needed.
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    Invalidate();
}

SDL_Texture* SdlDisplay::TextureFor(int width, int height) {
    const int slot = width == cs::kScreenWidth && height == cs::kScreenHeight ? 0 : 1;
    SDL_Texture*& texture = textures_[slot];
    if (texture != nullptr &&
        (texture_sizes_[slot][0] != width || texture_sizes_[slot][1] != height)) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (texture == nullptr) {
        texture =
            SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture == nullptr) return nullptr;
        // Every picture pixel a crisp block, however the window is sized.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        texture_sizes_[slot][0] = width;
        texture_sizes_[slot][1] = height;
    }
    return texture;
}

bool SdlDisplay::Present(const IndexedView& view) {
    if (!shown_ || shown_state_.SameAs(view)) return false;
    const bool presented =
        surface_presenter_ ? surface_presenter_->Present(view) : PresentWithRenderer(view);
    if (presented) shown_state_.Remember(view);
    return presented;
}

bool SdlDisplay::PresentWithRenderer(const IndexedView& view) {
    int output_width = 0;
    int output_height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &output_width, &output_height) != 0) return false;
    const DisplayRect rect = FourByThreeRect(output_width, output_height);
    if (rect.width <= 0 || rect.height <= 0) return false;  // minimised
    SDL_Texture* texture = TextureFor(view.width, view.height);
    if (texture == nullptr) return false;

    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    ConvertToPixels(view, BuildPixelLookup(*view.registers, layout_), pixels, pitch);
    SDL_UnlockTexture(texture);

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderCopy(renderer_, texture, nullptr, &target);
    SDL_RenderPresent(renderer_);
    return true;
}

double SdlDisplay::RefreshRate() const {
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

std::uint32_t SdlDisplay::WindowId() const {
    return SDL_GetWindowID(window_);
}

std::string SdlDisplay::RendererName() const {
    if (surface_presenter_) return "surface";
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "";
}

}  // namespace platform
