/*
 * Opens a hidden window whose style, place and size follow from the requested kind, then shows it
 * and switches it between a framed window and a borderless one filling its monitor. Create hands
 * back an object only once the window exists, and a wish for full screen is merely recorded until
 * Show carries it out. The full-screen flag steers both the switch and the hiding of the pointer,
 * and the placement saved on the way in brings the window back on the way out.
 */
#include "platform/win32/win32_window.h"

#include <algorithm>

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"Chromaswirler";
constexpr wchar_t kTitle[] = L"Chromaswirler";

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kPopupStyle = WS_POPUP;

RECT MonitorRectOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // Falls back to the primary monitor if the window touches none. The rectangle includes the
    // taskbar, and its left or top can be negative on a second monitor.
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

// The window's picture area when not full screen: the largest multiple of 320 x 240 that
// leaves some of the desktop free.
SIZE DefaultClientSize() {
    // These values stand if the query below fails.
    RECT work{0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int usable_w = work.right - work.left;
    const int usable_h = work.bottom - work.top;
    for (int scale = 4; scale > 1; --scale) {
        // Takes at most nine tenths of the work area each way: on 1920 x 1040, scale 4 fails on
        // height (9600 > 9360) and scale 3 gives 960 x 720.
        if (320 * scale * 10 <= usable_w * 9 && 240 * scale * 10 <= usable_h * 9) {
            return {320 * scale, 240 * scale};
        }
    }
    return {320, 240};
}

bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    // A device context of the window's own, kept: fetching it for every frame is cheap.
    window_class.style = CS_OWNDC;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.lpszClassName = kClassName;
    // A class left by an earlier call counts as success, but keeps the procedure it was first
    // registered with.
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::unique_ptr<Win32Window> Win32Window::Create(const Win32Options& options, WNDPROC procedure,
                                                 void* owner, std::string& error) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(instance, procedure)) {
        error = "cannot register the window class";
        return nullptr;
    }
    DWORD style = kWindowStyle;
    DWORD extended = 0;
    HWND parent = nullptr;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    switch (options.kind) {
        case Win32WindowKind::Window: {
            SIZE client = DefaultClientSize();
            // One size without the other is ignored.
            if (options.window_width > 0 && options.window_height > 0) {
                client = {options.window_width, options.window_height};
            }
            RECT frame{0, 0, client.cx, client.cy};
            // Grows the picture area by borders and caption, which makes left and top negative, so
            // the outer size is a difference.
            AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
            width = frame.right - frame.left;
            height = frame.bottom - frame.top;
            RECT work{0, 0, 1024, 768};
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            // Centred, but never left of or above the work area, so an oversized window keeps its
            // title bar in reach: 1040 - 1100 halves to -30, and 0 is used.
            x = work.left + std::max(0L, (work.right - work.left - width) / 2);
            y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
            break;
        }
        case Win32WindowKind::ScreenSaver:
            style = kPopupStyle;
            extended = WS_EX_TOPMOST;
            // The virtual screen's origin is negative when a monitor lies left of or above the
            // primary one.
            x = GetSystemMetrics(SM_XVIRTUALSCREEN);
            y = GetSystemMetrics(SM_YVIRTUALSCREEN);
            width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
            height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
            break;
        case Win32WindowKind::Preview: {
            parent = reinterpret_cast<HWND>(options.parent);
            RECT host{};
            // The host can vanish between the two calls, so both are checked. A client rectangle
            // starts at 0, 0, so right and bottom are its size.
            if (parent == nullptr || !IsWindow(parent) || !GetClientRect(parent, &host)) {
                error = "the preview's host window is gone";
                return nullptr;
            }
            style = WS_CHILD;
            x = 0;
            y = 0;
            width = host.right;
            height = host.bottom;
            break;
        }
    }
    // The procedure already receives messages during this call, so `owner` must be ready for them
    // before a Win32Window exists.
    const HWND window = CreateWindowExW(extended, kClassName, kTitle, style, x, y, width, height,
                                        parent, nullptr, instance, owner);
    if (window == nullptr) {
        error = "cannot open a window";
        return nullptr;
    }
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<Win32Window>(new Win32Window(options, window));
}

int Win32Window::RefreshRate() const {
    HDC dc = GetDC(window_);
    const int refresh = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(window_, dc);
    // 0 and 1 mean the hardware's default rate.
    return refresh > 1 ? refresh : 0;
}

void Win32Window::Show() {
    // Set first, because ShowWindow sends messages whose handlers may ask Shown().
    shown_ = true;
    if (kind_ == Win32WindowKind::Window && fullscreen_) {
        // The window is still framed here; clearing the flag makes the toggle enter full screen,
        // not leave it.
        fullscreen_ = false;
        ToggleFullScreen();
    }
    ShowWindow(window_, SW_SHOW);
    if (kind_ != Win32WindowKind::Preview) {
        SetForegroundWindow(window_);
        SetFocus(window_);
    }
}

void Win32Window::ToggleFullScreen() {
    // Flipped before the calls below, which send messages at once, so their handlers see the new
    // mode.
    fullscreen_ = !fullscreen_;
    if (fullscreen_) {
        placement_.length = sizeof(placement_);
        // Must precede the style and size changes, or the full-screen rectangle would be saved.
        has_placement_ = GetWindowPlacement(window_, &placement_) != 0;
        const RECT monitor = MonitorRectOf(window_);
        // Swaps only the frame bits, so others such as WS_VISIBLE survive.
        SetWindowLongPtrW(window_, GWL_STYLE,
                          (GetWindowLongPtrW(window_, GWL_STYLE) & ~kWindowStyle) | kPopupStyle);
        // SWP_FRAMECHANGED makes Windows recompute the frame, which a style change alone does not.
        SetWindowPos(window_, HWND_TOP, monitor.left, monitor.top, monitor.right - monitor.left,
                     monitor.bottom - monitor.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        SetWindowLongPtrW(window_, GWL_STYLE,
                          (GetWindowLongPtrW(window_, GWL_STYLE) & ~kPopupStyle) | kWindowStyle);
        if (has_placement_) {
            // Restores position, size and a maximized state; the call after it only refreshes the
            // frame.
            SetWindowPlacement(window_, &placement_);
            SetWindowPos(
                window_, nullptr, 0, 0, 0, 0,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        } else {
            // Without a saved placement only the size is reset.
            const SIZE client = DefaultClientSize();
            RECT frame{0, 0, client.cx, client.cy};
            AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
            SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        }
    }
}

bool Win32Window::HidesPointer() const {
    // The kind is tested too, since the flag defaults to true even for a preview.
    return kind_ == Win32WindowKind::ScreenSaver ||
           (kind_ == Win32WindowKind::Window && fullscreen_);
}

}  // namespace platform
