#include "platform/win32/win32_machine.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/real_time_machine.h"
#include "platform/snapshot_keys.h"
#include "platform/win32/win32_band_presenter.h"
#include "platform/win32/win32_keys.h"
#include "platform/win32/win32_window.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {

namespace {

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

// The machine in a window of its own: the real-time machine's loop (real_time_machine.h) on
// the window's messages, a waitable timer that a message or the console's Ctrl+C also wakes,
// and the band presenter.
class Win32Machine final : public RealTimeMachine {
  public:
    explicit Win32Machine(const Win32Options& options)
        : RealTimeMachine(options.machine), options_(options) {}

    ~Win32Machine() override {
        LetWindowGo();
        if (timer_ != nullptr) CloseHandle(timer_);
        if (console_wake.load() == wake_) {
            SetConsoleCtrlHandler(OnConsoleControl, FALSE);
            console_wake.store(nullptr);
        }
        if (wake_ != nullptr) CloseHandle(wake_);
        if (coarse_timer_) timeEndPeriod(1);
    }

  private:
    double OpenDisplay() override {
        std::string error;
        if (!CreateTimer(error)) throw DisplayUnavailable(error);
        window_ = Win32Window::Create(options_, &Win32Machine::WindowProcedure, this, error);
        if (!window_) throw DisplayUnavailable(error);
        presenter_ = std::make_unique<BandPresenter>(window_->Handle());
        return window_->RefreshRate();
    }

    bool CreateTimer(std::string& error) {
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
        return true;
    }

    void DisplayModeSwitched() override {
        // The run's shutdown switches to text after the window was destroyed from outside.
        if (!window_ || window_->Shown()) return;
        window_->Show();
        GetCursorPos(&mouse_origin_);
    }

    void TakeEvents() override {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                EndRun();
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (options_.kind == Win32WindowKind::Preview && window_ &&
            !IsWindow(reinterpret_cast<HWND>(options_.parent))) {
            EndRun();
        }
    }

    // Sleeps until the time, a message for the window, or an end asked for from the console.
    void SleepUntil(SteadyTime until, Wake) override {
        const auto wait = until - CurrentTime();
        if (wait <= Nanoseconds::zero()) return;
        LARGE_INTEGER due;
        // Relative time in units of 100 ns: negative.
        due.QuadPart =
            -std::max<LONGLONG>(1, std::chrono::duration_cast<Nanoseconds>(wait).count() / 100);
        SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
        const HANDLE handles[] = {timer_, wake_};
        MsgWaitForMultipleObjectsEx(2, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    bool ReadyToPresent() const override { return window_ && window_->Shown(); }

    bool Present(const IndexedView& view) override { return presenter_->Present(view); }

    bool ReleaseDisplay() override {
        LetWindowGo();
        return true;
    }

    // The window stays, showing the last picture, until the process ends (win32_window.h);
    // from here on no message of it reaches this object.
    void LetWindowGo() {
        if (window_) SetWindowLongPtrW(window_->Handle(), GWLP_USERDATA, 0);
        window_.reset();
        presenter_.reset();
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

    static KeyModifiers Modifiers() {
        const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
        return {down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU), down(VK_LWIN) || down(VK_RWIN)};
    }

    void EndScreenSaver() {
        if (options_.kind == Win32WindowKind::ScreenSaver) EndRun();
    }

    LRESULT Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
        const bool saver = options_.kind == Win32WindowKind::ScreenSaver;
        switch (message) {
            case WM_CLOSE:
                EndRun();
                return 0;
            case WM_DESTROY:
                // Destroyed by somebody else (the preview's host went): the run ends.
                if (window_ && window_->Handle() == window) {
                    window_.reset();
                    presenter_.reset();
                    EndRun();
                }
                return 0;
            case WM_ERASEBKGND:
                return 1;  // the borders are drawn with the picture
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(window, &paint);
                EndPaint(window, &paint);
                PresentAgainAtOnce();
                return 0;
            }
            case WM_SIZE:
                ForgetShownPicture();
                return 0;
            case WM_SETCURSOR:
                if (LOWORD(l) == HTCLIENT && window_ && window_->HidesPointer()) {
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
                    EndRun();
                    return 0;
                }
                if (w == VK_RETURN && (l & (1 << 29))) {
                    const bool repeat = (l & (1 << 30)) != 0;
                    if (!repeat && options_.kind == Win32WindowKind::Window) {
                        window_->ToggleFullScreen();
                        ForgetShownPicture();
                    }
                    return 0;
                }
                if (w == VK_F10) {  // F10 is a system key to Windows, a plain key to the PC
                    Keys().Press(PcCharactersOfVirtualKey(VK_F10));
                    return 0;
                }
                break;
            case WM_KEYDOWN:
                if (saver) {
                    EndRun();
                    return 0;
                }
                if (w == 'S') {
                    if (const auto snapshot = SnapshotOfKey(SnapshotKey::LetterS, Modifiers())) {
                        // Its character (Ctrl+S types 0x13) is no key of the program either.
                        swallow_character_ = true;
                        if ((l & (1 << 30)) == 0) RequestSnapshot(*snapshot);
                        return 0;
                    }
                }
                if (const std::string_view keys =
                        PcCharactersOfVirtualKey(static_cast<unsigned>(w));
                    !keys.empty()) {
                    Keys().Press(keys);
                }
                return 0;
            case WM_CHAR:
                if (saver) return 0;
                if (swallow_character_) {
                    swallow_character_ = false;
                    return 0;
                }
                for (char c : characters_.Take(static_cast<char16_t>(w))) {
                    Keys().Press(std::string_view(&c, 1));
                }
                return 0;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                // Windows keeps PrintScreen's press for itself and tells a window only that it
                // was let go.
                if (w == VK_SNAPSHOT && !saver) {
                    if (const auto snapshot =
                            SnapshotOfKey(SnapshotKey::PrintScreen, Modifiers())) {
                        RequestSnapshot(*snapshot);
                    }
                    return 0;
                }
                break;
            case WM_SYSCHAR:
                return 0;  // Alt with a key: nothing for the program, and no beep
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
                EndScreenSaver();
                return 0;
            case WM_MOUSEMOVE:
                if (saver && window_ && window_->Shown()) {
                    POINT at{};
                    GetCursorPos(&at);
                    if (std::abs(at.x - mouse_origin_.x) > kMouseSlack ||
                        std::abs(at.y - mouse_origin_.y) > kMouseSlack) {
                        EndRun();
                    }
                }
                return 0;
            default:
                break;
        }
        return DefWindowProcW(window, message, w, l);
    }

    Win32Options options_;
    HANDLE timer_ = nullptr;
    HANDLE wake_ = nullptr;
    bool coarse_timer_ = false;
    std::unique_ptr<Win32Window> window_;
    std::unique_ptr<BandPresenter> presenter_;
    POINT mouse_origin_{};
    CharacterInput characters_;
    bool swallow_character_ = false;
};

}  // namespace

std::unique_ptr<Machine> CreateWin32Machine(const Win32Options& options) {
    return std::make_unique<Win32Machine>(options);
}

}  // namespace platform
