#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/real_time_machine.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/x11_watch.h"

namespace platform {

namespace {

// The machine in an SDL window: the real-time machine's loop (real_time_machine.h) on SDL's
// events, SDL's window and a sleep of the standard library's, which wakes more precisely than
// SDL's event wait when only the time matters.
class SdlMachine final : public RealTimeMachine {
  public:
    explicit SdlMachine(const SdlOptions& options)
        : RealTimeMachine(options.machine), display_options_(DisplayOptionsOf(options)) {}

    ~SdlMachine() override { display_.reset(); }

  private:
    static DisplayOptions DisplayOptionsOf(const SdlOptions& options) {
        DisplayOptions display;
        display.fullscreen = options.fullscreen;
        display.renderer = options.renderer;
        display.window_width = options.window_width;
        display.window_height = options.window_height;
        display.host = options.host;
        return display;
    }

    double OpenDisplay() override {
        std::string error;
        display_ = SdlDisplay::Open(display_options_, error);
        if (!display_) throw DisplayUnavailable(error);
        // In a host window the keys are its owner's (a locker reads the password from them).
        if (!display_->InHostWindow()) SDL_StartTextInput();
        return display_->RefreshRate();
    }

    void DisplayModeSwitched() override {
        display_->Show();
        display_->Invalidate();
    }

    void TakeEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        // A window destroyed from outside is a window closed; a host window taken away
        // ends the run quietly as well.
        if (X11WindowLost()) EndRun();
        if (display_->InHostWindow() && HostWindowGone()) EndRun();
    }

    void SleepUntil(SteadyTime until, Wake wake) override {
        if (wake == Wake::AtTime) {
            std::this_thread::sleep_until(until);
            return;
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - CurrentTime());
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long>(1, wait.count())))) {
            HandleEvent(event);
        }
    }

    bool ReadyToPresent() const override { return display_->Shown(); }

    bool Present(const IndexedView& view) override { return display_->Present(view); }

    bool ReleaseDisplay() override {
        display_.reset();
        return true;
    }

    void HandleEvent(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:  // the last window closed
                EndRun();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    EndRun();
                } else {
                    // Exposed, resized, restored: the picture has to be drawn again.
                    Invalidate();
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                Invalidate();
                break;
            case SDL_SYSWMEVENT:  // only asked for in a host window
                if (HostWindowGone(event)) EndRun();
                break;
            case SDL_KEYDOWN: {
                if (display_->InHostWindow()) break;
                const SDL_Keysym& key = event.key.keysym;
                if (IsFullScreenToggle(key.sym, key.mod)) {
                    if (!event.key.repeat) {
                        display_->ToggleFullScreen();
                        Invalidate();
                    }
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

    // The window shows nothing of what it showed: the machine presents again, and the
    // presenter draws the borders again.
    void Invalidate() {
        ForgetShownPicture();
        display_->Invalidate();
    }

    DisplayOptions display_options_;
    std::unique_ptr<SdlDisplay> display_;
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
