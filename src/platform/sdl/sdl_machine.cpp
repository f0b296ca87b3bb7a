#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "platform/local_time.h"
#include "platform/refresh_clock.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/x11_watch.h"
#include "platform/text_render.h"

namespace platform {

namespace {

// The machine in a window, single-threaded: every call that waits or polls also takes in the
// window's events and, when a refresh of the display is due, shows the picture as it stands.
// So the picture shows by itself however the program spends its time (a 41-second frame of
// per-line pauses, a screen waiting for a key), and the window can be moved, resized or
// closed at any moment. Long waits sleep in slices of at most one refresh.
class SdlMachine final : public Machine {
  public:
    explicit SdlMachine(const SdlOptions& options)
        : Machine(options.machine),
          display_options_(DisplayOptionsOf(options)),
          clock_(std::chrono::steady_clock::now(), kRefreshRateUntilOpened),
          pacer_(options.machine.fps),
          frames_per_second_(options.machine.fps) {
        if (const char* path = std::getenv("CHROMASWIRLER_FRAME_LOG"); path && *path) {
            frame_log_ = std::fopen(path, "w");
        }
    }

    ~SdlMachine() override {
        if (frame_log_ != nullptr) {
            std::fprintf(frame_log_, "made %lu\n", FramesShown());
            std::fclose(frame_log_);
        }
    }

    void Pause(unsigned milliseconds) override {
        WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
    }

    void WaitRetrace() override { WaitUntil(clock_.NextStart(std::chrono::steady_clock::now())); }

    TimeOfDay Now() override { return LocalTimeOfDay(); }

    void CloseDisplay() override { display_.reset(); }

  protected:
    void Poll() override { Serve(); }

    void WaitForInput() override {
        ThrowIfEndRequested();
        if (!display_) throw RunEnded();  // the window is gone: no key can come
        // Sleep until an event comes or the next refresh is due, whichever is first.
        const auto now = std::chrono::steady_clock::now();
        const auto until_refresh =
            std::chrono::ceil<std::chrono::milliseconds>(clock_.NextStart(now) - now);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event,
                                 static_cast<int>(std::max<long>(1, until_refresh.count())))) {
            HandleEvent(event);
        }
        Serve();
    }

    void PaceFrame() override {
        SteadyTime due = pacer_.NextFrameTime(std::chrono::steady_clock::now(), clock_);
        // Up to the refresh rate every frame is seen. A frame that comes late (after a slow
        // present, a resize, a new pattern's field) might be due in a refresh that has shown
        // the picture before it already; it waits for the next refresh instead of being
        // drawn over unseen.
        if (frames_per_second_ != 0 && frames_per_second_ <= refreshes_per_second_ &&
            clock_.RefreshAt(due) <= last_refresh_) {
            due = clock_.StartOf(last_refresh_ + 1);
        }
        WaitUntil(due);
    }

    void RestartPace() override { pacer_.Restart(); }

    void ModeChanged() override {
        // The first switch to graphics is the program's move into graphics, after its options
        // were read and accepted: only now is the display opened and the window shown. So
        // wrong options are reported the same with a display or without one.
        if (!display_) {
            if (display_opened_ || Mode() != VideoMode::Graphics) return;
            OpenDisplay();
        }
        display_->Show();
        display_->Invalidate();
    }

  private:
    // Until the display says its rate, the machine only starts up in text mode, which never
    // waits for a refresh; the rate is only a sensible stand-in.
    static constexpr double kRefreshRateUntilOpened = 60;

    static DisplayOptions DisplayOptionsOf(const SdlOptions& options) {
        DisplayOptions display;
        display.fullscreen = options.fullscreen;
        display.renderer = options.renderer;
        display.window_width = options.window_width;
        display.window_height = options.window_height;
        display.host = options.host;
        return display;
    }

    void OpenDisplay() {
        display_opened_ = true;
        std::string error;
        display_ = SdlDisplay::Open(display_options_, error);
        if (!display_) throw DisplayUnavailable(error);
        refreshes_per_second_ = display_->RefreshRate();
        clock_ = RefreshClock(std::chrono::steady_clock::now(), refreshes_per_second_);
        // In a host window the keys are its owner's (a locker reads the password from them).
        if (!display_->InHostWindow()) SDL_StartTextInput();
    }

    // Takes in the events, ends the run if it has to end, and shows the picture if a refresh
    // is due and the picture changed since the last one.
    void Serve() {
        ThrowIfEndRequested();
        if (!display_) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        // A window destroyed from outside is a window closed; a host window taken away
        // ends the run quietly as well.
        if (X11WindowLost()) end_ = true;
        if (display_->InHostWindow() && HostWindowGone()) end_ = true;
        if (end_) {
            RequestEnd();
            throw RunEnded();
        }
        const std::int64_t refresh = clock_.RefreshAt(std::chrono::steady_clock::now());
        if (refresh > last_refresh_ && display_->Shown()) {
            last_refresh_ = refresh;
            const SteadyTime asked = std::chrono::steady_clock::now();
            const IndexedView view = CurrentView();
            // A refresh whose picture is the one on screen already shows its frame too.
            if (display_->Present(view) || (frame_log_ != nullptr && display_->Shows(view))) {
                LogPresent(asked, clock_.StartOf(refresh));
            }
        }
    }

    // With CHROMASWIRLER_FRAME_LOG set, one line a refresh that shows a picture (presented,
    // or unchanged on screen): the time the present was done (the window system has the
    // picture), the number of display-cycle frames finished by then (the frame shown), the
    // time the present began and the start of its refresh, all in microseconds since the
    // machine started.
    void LogPresent(SteadyTime asked, SteadyTime refresh_start) {
        if (frame_log_ == nullptr) return;
        const auto micro = [&](SteadyTime t) {
            return static_cast<long long>(
                std::chrono::duration_cast<std::chrono::microseconds>(t - started_).count());
        };
        std::fprintf(frame_log_, "%lld %lu %lld %lld\n", micro(std::chrono::steady_clock::now()),
                     FramesShown(), micro(asked), micro(refresh_start));
    }

    // Waits until the time, serving every refresh and every event on the way.
    void WaitUntil(SteadyTime deadline) {
        for (;;) {
            Serve();
            const SteadyTime now = std::chrono::steady_clock::now();
            if (now >= deadline) return;
            std::this_thread::sleep_until(std::min(deadline, clock_.NextStart(now)));
        }
    }

    void HandleEvent(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:  // the last window closed
                end_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    end_ = true;
                } else {
                    // Exposed, resized, restored: the picture has to be drawn again.
                    display_->Invalidate();
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                display_->Invalidate();
                break;
            case SDL_SYSWMEVENT:  // only asked for in a host window
                if (HostWindowGone(event)) end_ = true;
                break;
            case SDL_KEYDOWN: {
                if (display_->InHostWindow()) break;
                const SDL_Keysym& key = event.key.keysym;
                if (IsFullScreenToggle(key.sym, key.mod)) {
                    if (!event.key.repeat) display_->ToggleFullScreen();
                    break;
                }
                if (key.sym == SDLK_PRINTSCREEN) {
                    // The PC kept this key for printing the screen; here it saves the picture
                    // (with Shift, starts or stops a recording) and never reaches the program.
                    if (!event.key.repeat) {
                        RequestSnapshot((key.mod & KMOD_SHIFT) ? Snapshot::Recording
                                                               : Snapshot::Picture);
                    }
                    break;
                }
                const std::string_view characters = PcCharactersOfKey(key.sym, key.mod);
                if (!characters.empty()) Keys().Press(characters);
                break;
            }
            case SDL_TEXTINPUT:
                if (display_->InHostWindow()) break;
                for (char c : PcCharactersOfText(event.text.text)) {
                    Keys().Press(std::string_view(&c, 1));
                }
                break;
            default:
                break;
        }
    }

    IndexedView CurrentView() { return mode_view_.Of(*this); }

    DisplayOptions display_options_;
    std::unique_ptr<SdlDisplay> display_;
    bool display_opened_ = false;  // once closed, the display is not opened again
    const SteadyTime started_ = std::chrono::steady_clock::now();
    std::FILE* frame_log_ = nullptr;
    RefreshClock clock_;
    FramePacer pacer_;
    unsigned frames_per_second_;
    double refreshes_per_second_ = kRefreshRateUntilOpened;
    std::int64_t last_refresh_ = std::numeric_limits<std::int64_t>::min();
    bool end_ = false;
    ModeView mode_view_;
};

}  // namespace

std::unique_ptr<Machine> CreateSdlMachine(const SdlOptions& options) {
    return std::make_unique<SdlMachine>(options);
}

}  // namespace platform

// The module's entry point (platform/sdl/sdl_module.h).
extern "C" __attribute__((visibility("default"))) platform::Machine*
chromaswirler_create_sdl_machine(const platform::SdlOptions& options) {
    return platform::CreateSdlMachine(options).release();
}
