#include "platform/win32/win32_machine.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/picture_scaler.h"
#include "platform/presentation.h"
#include "platform/refresh_clock.h"
#include "platform/win32/win32_keys.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"Chromaswirler";
constexpr wchar_t kTitle[] = L"Chromaswirler";
// A screensaver ignores the pointer's jitter: it ends on a movement of more than this.
constexpr int kMouseSlack = 4;

// Set by the console's Ctrl+C (or Ctrl+Break, or its window closing), which Windows delivers
// on a thread of its own: the waiting thread is woken by the event.
std::atomic<HANDLE> console_wake{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            Machine::RequestEnd();
            if (HANDLE wake = console_wake.load()) SetEvent(wake);
            return TRUE;
        default:
            return FALSE;
    }
}

// A 32-bit top-down bitmap as wide as the picture's place in the window, into which a band of
// the picture's rows is converted and scaled here, so that Windows only copies it 1:1.
class BandBitmap {
  public:
    BandBitmap(HDC reference, int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(reference);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = bits;
        if (bitmap_ != nullptr) old_ = SelectObject(dc_, bitmap_);
    }
    ~BandBitmap() {
        if (old_ != nullptr) SelectObject(dc_, old_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    BandBitmap(const BandBitmap&) = delete;
    BandBitmap& operator=(const BandBitmap&) = delete;

    bool Valid() const { return bits_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    HDC Dc() const { return dc_; }
    void* Bits() const { return bits_; }

  private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

RECT MonitorRectOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

// The window's picture area when not full screen: the largest multiple of 320 x 240 that
// leaves some of the desktop free.
SIZE DefaultClientSize() {
    RECT work{0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int usable_w = work.right - work.left;
    const int usable_h = work.bottom - work.top;
    for (int scale = 4; scale > 1; --scale) {
        if (320 * scale * 10 <= usable_w * 9 && 240 * scale * 10 <= usable_h * 9) {
            return {320 * scale, 240 * scale};
        }
    }
    return {320, 240};
}

// A 32-bit bitmap pixel: 0x00RRGGBB.
constexpr PixelLayout kBitmapLayout{16, 8, 0, 0};

// The size of the bitmap that the picture goes through, a band of rows at a time: well
// inside the second-level cache of today's processors.
constexpr int kBandBytes = 128 * 1024;

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kPopupStyle = WS_POPUP;

class Win32Machine final : public Machine {
  public:
    explicit Win32Machine(const Win32Options& options)
        : Machine(options.machine),
          options_(options),
          clock_(std::chrono::steady_clock::now(), 60),
          pacer_(options.machine.fps) {}

    ~Win32Machine() override {
        DestroyDisplay();
        if (timer_ != nullptr) CloseHandle(timer_);
        if (console_wake.load() == wake_) {
            SetConsoleCtrlHandler(OnConsoleControl, FALSE);
            console_wake.store(nullptr);
        }
        if (wake_ != nullptr) CloseHandle(wake_);
        if (coarse_timer_) timeEndPeriod(1);
    }

  private:
    bool Open(std::string& error) {
        wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
        if (timer_ == nullptr) {
            // Before Windows 10 1803 (and under wine) a plain timer, with the system's tick
            // made as fine as it goes.
            timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
            coarse_timer_ = timeBeginPeriod(1) == TIMERR_NOERROR;
        }
        if (wake_ == nullptr || timer_ == nullptr) {
            error = "cannot create a timer";
            return false;
        }
        console_wake.store(wake_);
        SetConsoleCtrlHandler(OnConsoleControl, TRUE);

        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = &Win32Machine::WindowProcedure;
        window_class.hInstance = instance;
        // A device context of the window's own, kept: fetching it for every frame is cheap.
        window_class.style = CS_OWNDC;
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        window_class.lpszClassName = kClassName;
        if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            error = "cannot register the window class";
            return false;
        }

        DWORD style = kWindowStyle;
        DWORD extended = 0;
        HWND parent = nullptr;
        int x = CW_USEDEFAULT;
        int y = CW_USEDEFAULT;
        int width = CW_USEDEFAULT;
        int height = CW_USEDEFAULT;
        switch (options_.kind) {
            case Win32WindowKind::Window: {
                SIZE client = DefaultClientSize();
                if (options_.window_width > 0 && options_.window_height > 0) {
                    client = {options_.window_width, options_.window_height};
                }
                RECT frame{0, 0, client.cx, client.cy};
                AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
                width = frame.right - frame.left;
                height = frame.bottom - frame.top;
                RECT work{0, 0, 1024, 768};
                SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
                x = work.left + std::max(0L, (work.right - work.left - width) / 2);
                y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
                fullscreen_ = options_.fullscreen;
                break;
            }
            case Win32WindowKind::ScreenSaver:
                style = kPopupStyle;
                extended = WS_EX_TOPMOST;
                x = GetSystemMetrics(SM_XVIRTUALSCREEN);
                y = GetSystemMetrics(SM_YVIRTUALSCREEN);
                width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
                height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
                break;
            case Win32WindowKind::Preview: {
                parent = reinterpret_cast<HWND>(options_.parent);
                RECT host{};
                if (parent == nullptr || !IsWindow(parent) || !GetClientRect(parent, &host)) {
                    error = "the preview's host window is gone";
                    return false;
                }
                style = WS_CHILD;
                x = 0;
                y = 0;
                width = host.right;
                height = host.bottom;
                break;
            }
        }
        window_ = CreateWindowExW(extended, kClassName, kTitle, style, x, y, width, height, parent,
                                  nullptr, instance, this);
        if (window_ == nullptr) {
            error = "cannot open a window";
            return false;
        }
        HDC dc = GetDC(window_);
        const int refresh = GetDeviceCaps(dc, VREFRESH);
        ReleaseDC(window_, dc);
        // 0 and 1 mean the hardware's default rate.
        if (refresh > 1) clock_ = RefreshClock(std::chrono::steady_clock::now(), refresh);
        return true;
    }

    void Pause(unsigned milliseconds) override {
        WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
    }

    void WaitRetrace() override { WaitUntil(clock_.NextStart(std::chrono::steady_clock::now())); }

    TimeOfDay Now() override {
        SYSTEMTIME local{};
        GetLocalTime(&local);
        TimeOfDay t;
        t.hours = local.wHour;
        t.minutes = local.wMinute;
        t.seconds = std::min<WORD>(local.wSecond, 59);
        t.hundredths = static_cast<std::uint16_t>(local.wMilliseconds / 10);
        return t;
    }

    void CloseDisplay() override { DestroyDisplay(); }

  protected:
    void Poll() override { Serve(); }

    void WaitForInput() override {
        ThrowIfEndRequested();
        if (window_ == nullptr) throw RunEnded();  // the window is gone: no key can come
        SleepUntil(clock_.NextStart(std::chrono::steady_clock::now()));
        Serve();
    }

    void PaceFrame() override {
        WaitUntil(pacer_.NextFrameTime(std::chrono::steady_clock::now(), clock_));
    }

    void RestartPace() override { pacer_.Restart(); }

    void ModeChanged() override {
        // The window opens at the program's move into graphics, after its options were
        // accepted; once closed, it stays closed.
        if (!opened_ && Mode() == VideoMode::Graphics) {
            opened_ = true;
            std::string error;
            if (!Open(error)) throw DisplayUnavailable(error);
        }
        if (window_ == nullptr) return;
        if (!shown_) Show();
        shown_state_.Forget();
    }

    void Show() {
        shown_ = true;
        if (options_.kind == Win32WindowKind::Window && fullscreen_) {
            fullscreen_ = false;
            ToggleFullScreen();
        }
        ShowWindow(window_, SW_SHOW);
        if (options_.kind != Win32WindowKind::Preview) {
            SetForegroundWindow(window_);
            SetFocus(window_);
        }
        GetCursorPos(&mouse_origin_);
        shown_state_.Forget();
    }

    void ToggleFullScreen() {
        fullscreen_ = !fullscreen_;
        if (fullscreen_) {
            placement_.length = sizeof(placement_);
            has_placement_ = GetWindowPlacement(window_, &placement_) != 0;
            const RECT monitor = MonitorRectOf(window_);
            SetWindowLongPtrW(
                window_, GWL_STYLE,
                (GetWindowLongPtrW(window_, GWL_STYLE) & ~kWindowStyle) | kPopupStyle);
            SetWindowPos(window_, HWND_TOP, monitor.left, monitor.top, monitor.right - monitor.left,
                         monitor.bottom - monitor.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        } else {
            SetWindowLongPtrW(
                window_, GWL_STYLE,
                (GetWindowLongPtrW(window_, GWL_STYLE) & ~kPopupStyle) | kWindowStyle);
            if (has_placement_) {
                SetWindowPlacement(window_, &placement_);
                SetWindowPos(
                    window_, nullptr, 0, 0, 0, 0,
                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
            } else {
                const SIZE client = DefaultClientSize();
                RECT frame{0, 0, client.cx, client.cy};
                AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
                SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left,
                             frame.bottom - frame.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
            }
        }
        shown_state_.Forget();
    }

    bool HidesPointer() const {
        return options_.kind == Win32WindowKind::ScreenSaver ||
               (options_.kind == Win32WindowKind::Window && fullscreen_);
    }

    // The window is not destroyed but let go: it stays, showing the last picture, until the
    // process ends a moment later, and Windows then removes it at once. (Destroyed first, it
    // costs two seconds under wine on an X server without a window manager, which waits in
    // vain for the window manager to confirm.) From here on no message reaches this object.
    void DestroyDisplay() {
        if (window_ != nullptr) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
        }
        band_.reset();
    }

    // Takes in the messages, ends the run if it has to end, and shows the picture if a
    // refresh is due and the picture changed since the last one.
    void Serve() {
        ThrowIfEndRequested();
        if (window_ == nullptr) return;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                end_ = true;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (options_.kind == Win32WindowKind::Preview && window_ != nullptr) {
            const HWND host = reinterpret_cast<HWND>(options_.parent);
            RECT host_client{};
            RECT own{};
            if (!IsWindow(host) || !GetClientRect(host, &host_client)) {
                end_ = true;
            } else if (GetClientRect(window_, &own) &&
                       (own.right != host_client.right || own.bottom != host_client.bottom)) {
                // A host that is resized tells only itself: the preview follows its size here.
                SetWindowPos(window_, nullptr, 0, 0, host_client.right, host_client.bottom,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        if (end_) {
            RequestEnd();
            throw RunEnded();
        }
        const std::int64_t refresh = clock_.RefreshAt(std::chrono::steady_clock::now());
        if (refresh > last_refresh_ && shown_) {
            last_refresh_ = refresh;
            Present(mode_view_.Of(*this));
        }
    }

    void Present(const IndexedView& view) {
        if (shown_state_.SameAs(view)) return;
        RECT client{};
        GetClientRect(window_, &client);
        const DisplayRect rect = FourByThreeRect(client.right, client.bottom);
        if (rect.width <= 0 || rect.height <= 0) return;  // minimised

        // The picture goes to the window in bands of rows, through a bitmap small enough to
        // stay in the processor's cache: the rows are scaled into it and copied out of it
        // without a trip to memory, where a bitmap of the whole picture would be written to
        // memory by us and read back by Windows. Under wine at 1280 x 960 this costs about
        // a tenth less than a bitmap of the whole picture.
        const ScaleRuns& rows = scaler_.Rows(view.height, rect.height);
        const int band_rows = std::max(rows.LongestRun(), kBandBytes / (rect.width * 4));
        HDC dc = GetDC(window_);
        if (!band_ || band_->Width() != rect.width || band_->Height() != band_rows) {
            band_.reset();
            band_ = std::make_unique<BandBitmap>(dc, rect.width, band_rows);
        }
        if (!band_->Valid()) {
            band_.reset();
            ReleaseDC(window_, dc);
            return;
        }
        const PixelLookup lookup = BuildPixelLookup(*view.registers, kBitmapLayout);
        for (int first = 0; first < view.height;) {
            int end = first + 1;
            while (end < view.height && rows.Start(end + 1) - rows.Start(first) <= band_rows) ++end;
            const int target_rows = rows.Start(end) - rows.Start(first);
            if (target_rows > 0) {
                GdiFlush();  // the band's last copy is done before it is written again
                scaler_.ScaleRows(view, lookup, band_->Bits(), rect.width * 4, rect.width,
                                  rect.height, first, end);
                BitBlt(dc, rect.x, rect.y + rows.Start(first), rect.width, target_rows, band_->Dc(),
                       0, 0, SRCCOPY);
            }
            first = end;
        }
        // The borders, drawn apart from the picture so that nothing flickers.
        const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        const RECT borders[] = {
            {0, 0, client.right, rect.y},
            {0, rect.y + rect.height, client.right, client.bottom},
            {0, rect.y, rect.x, rect.y + rect.height},
            {rect.x + rect.width, rect.y, client.right, rect.y + rect.height},
        };
        for (const RECT& border : borders) {
            if (border.right > border.left && border.bottom > border.top) {
                FillRect(dc, &border, black);
            }
        }
        ReleaseDC(window_, dc);
        shown_state_.Remember(view);
    }

    // Waits until the time, serving every refresh and every message on the way.
    void WaitUntil(SteadyTime deadline) {
        for (;;) {
            Serve();
            const SteadyTime now = std::chrono::steady_clock::now();
            if (now >= deadline) return;
            SleepUntil(std::min(deadline, clock_.NextStart(now)));
        }
    }

    // Sleeps until the time, a message for the window, or an end asked for from the console.
    void SleepUntil(SteadyTime until) {
        const auto wait = until - std::chrono::steady_clock::now();
        if (wait <= Nanoseconds::zero()) return;
        LARGE_INTEGER due;
        // Relative time in units of 100 ns: negative.
        due.QuadPart =
            -std::max<LONGLONG>(1, std::chrono::duration_cast<Nanoseconds>(wait).count() / 100);
        SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
        const HANDLE handles[] = {timer_, wake_};
        MsgWaitForMultipleObjectsEx(2, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Machine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr) return DefWindowProcW(window, message, w, l);
        return self->Handle(window, message, w, l);
    }

    void EndScreenSaver() {
        if (options_.kind == Win32WindowKind::ScreenSaver) end_ = true;
    }

    LRESULT Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
        const bool saver = options_.kind == Win32WindowKind::ScreenSaver;
        switch (message) {
            case WM_CLOSE:
                end_ = true;
                return 0;
            case WM_DESTROY:
                // Destroyed by somebody else (the preview's host went): the run ends.
                if (window_ == window) {
                    window_ = nullptr;
                    end_ = true;
                }
                return 0;
            case WM_ERASEBKGND:
                return 1;  // the borders are drawn with the picture
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(window, &paint);
                EndPaint(window, &paint);
                shown_state_.Forget();
                last_refresh_ = std::numeric_limits<std::int64_t>::min();
                return 0;
            }
            case WM_SIZE:
                shown_state_.Forget();
                return 0;
            case WM_SETCURSOR:
                if (LOWORD(l) == HTCLIENT && HidesPointer()) {
                    SetCursor(nullptr);
                    return TRUE;
                }
                break;
            case WM_SYSCOMMAND:
                // No second screensaver over this one, and no monitor power-down stopping it.
                if (saver && ((w & 0xFFF0) == SC_SCREENSAVE || (w & 0xFFF0) == SC_MONITORPOWER)) {
                    return 0;
                }
                break;
            case WM_SYSKEYDOWN:
                if (saver) {
                    end_ = true;
                    return 0;
                }
                if (w == VK_RETURN && (l & (1 << 29))) {
                    const bool repeat = (l & (1 << 30)) != 0;
                    if (!repeat && options_.kind == Win32WindowKind::Window) ToggleFullScreen();
                    return 0;
                }
                if (w == VK_F10) {  // F10 is a system key to Windows, a plain key to the PC
                    Keys().Press(PcCharactersOfVirtualKey(VK_F10));
                    return 0;
                }
                break;
            case WM_KEYDOWN:
                if (saver) {
                    end_ = true;
                    return 0;
                }
                if (const std::string_view keys =
                        PcCharactersOfVirtualKey(static_cast<unsigned>(w));
                    !keys.empty()) {
                    Keys().Press(keys);
                }
                return 0;
            case WM_CHAR:
                if (saver) return 0;
                for (char c : characters_.Take(static_cast<char16_t>(w))) {
                    Keys().Press(std::string_view(&c, 1));
                }
                return 0;
            case WM_SYSCHAR:
                return 0;  // Alt with a key: nothing for the program, and no beep
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
                EndScreenSaver();
                return 0;
            case WM_MOUSEMOVE:
                if (saver && shown_) {
                    POINT at{};
                    GetCursorPos(&at);
                    if (std::abs(at.x - mouse_origin_.x) > kMouseSlack ||
                        std::abs(at.y - mouse_origin_.y) > kMouseSlack) {
                        end_ = true;
                    }
                }
                return 0;
            default:
                break;
        }
        return DefWindowProcW(window, message, w, l);
    }

    Win32Options options_;
    RefreshClock clock_;
    FramePacer pacer_;
    HANDLE timer_ = nullptr;
    HANDLE wake_ = nullptr;
    bool coarse_timer_ = false;
    HWND window_ = nullptr;
    std::unique_ptr<BandBitmap> band_;
    PictureScaler scaler_;
    bool opened_ = false;
    bool shown_ = false;
    bool fullscreen_ = false;
    bool end_ = false;
    WINDOWPLACEMENT placement_{};
    bool has_placement_ = false;
    POINT mouse_origin_{};
    CharacterInput characters_;
    ModeView mode_view_;
    ShownState shown_state_;
    std::int64_t last_refresh_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace

std::unique_ptr<Machine> CreateWin32Machine(const Win32Options& options) {
    return std::make_unique<Win32Machine>(options);
}

}  // namespace platform
