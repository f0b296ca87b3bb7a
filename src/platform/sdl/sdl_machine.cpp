#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/real_time_machine.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_watch.h"
#include "platform/snapshot_keys.h"

namespace platform {

namespace {

SnapshotKey SnapshotKeyOf(SDL_Keycode key) {
    if (key == SDLK_PRINTSCREEN) return SnapshotKey::PrintScreen;
    if (key == SDLK_s) return SnapshotKey::LetterS;
    return SnapshotKey::Other;
}

KeyModifiers ModifiersOf(std::uint16_t mod) {
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
            (mod & KMOD_GUI) != 0};
}

// The machine in an SDL window: the real-time machine's loop (real_time_machine.h) on SDL's
// events, SDL's window and a sleep of the standard library's, which wakes more precisely than
// SDL's event wait when only the time matters.
class SdlMachine final : public RealTimeMachine {
  public:
    explicit SdlMachine(const SdlOptions& options)
        : RealTimeMachine(options.machine), display_options_(options.display) {}

    ~SdlMachine() override { window_.reset(); }

  private:
    double OpenDisplay() override {
        std::string error;
        window_ = SdlWindow::Open(display_options_, error);
        if (!window_) throw DisplayUnavailable(error);
        // In a host window the keys are its owner's (a locker reads the password from them).
        if (!window_->InHostWindow()) SDL_StartTextInput();
        return window_->RefreshRate();
    }

    void DisplayModeSwitched() override {
        window_->Show();
        window_->Invalidate();
    }

    void TakeEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        // A window destroyed from outside is a window closed; a host window taken away
        // ends the run quietly as well.
        if (X11WindowLost()) EndRun();
        if (window_->InHostWindow() && HostWindowGone()) EndRun();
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

    bool ReadyToPresent() const override { return window_->Shown(); }

    bool Present(const IndexedView& view) override { return window_->Present(view); }

    bool ReleaseDisplay() override {
        window_.reset();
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
                if (window_->InHostWindow()) break;
                const SDL_Keysym& key = event.key.keysym;
                if (IsFullScreenToggle(key.sym, key.mod)) {
                    if (!event.key.repeat) {
                        window_->ToggleFullScreen();
                        Invalidate();
                    }
                    break;
                }
                if (const auto snapshot =
                        SnapshotOfKey(SnapshotKeyOf(key.sym), ModifiersOf(key.mod))) {
                    // The PC kept PrintScreen for printing the screen; here it and Ctrl+S save
                    // the picture (with Shift, start or stop a recording), and never reach the
                    // program.
                    if (!event.key.repeat) RequestSnapshot(*snapshot);
                    break;
                }
                const std::string_view characters = PcCharactersOfKey(key.sym, key.mod);
                if (!characters.empty()) Keys().Press(characters);
                break;
            }
            case SDL_TEXTINPUT:
                if (window_->InHostWindow()) break;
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
        window_->Invalidate();
    }

    DisplayOptions display_options_;
    std::unique_ptr<SdlWindow> window_;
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
