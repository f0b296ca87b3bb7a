#include "platform/wayland/wayland_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/real_time_machine.h"
#include "platform/termination.h"
#include "platform/wayland/wayland_keys.h"

namespace platform {

namespace {

class WaylandMachine final : public RealTimeMachine {
  public:
    explicit WaylandMachine(const WaylandOptions& options)
        : RealTimeMachine(options.machine), display_options_(options.display) {}

    ~WaylandMachine() override { display_.reset(); }

  protected:
    double OpenDisplay() override {
        std::string error;
        display_ = WaylandDisplay::Open(display_options_, error);
        if (!display_) throw DisplayUnavailable(error);
        display_->SetKeyHandler([this](const WaylandKey& key) { KeyPressed(key); });
        return display_->RefreshRate();
    }

    void TakeEvents() override {
        if (!display_->Dispatch() && display_->Broken()) LostCompositor();
        if (display_->Closed()) {
            EndRun();
            return;
        }
        // A surface that missed the last picture (its frame callback came late, a new
        // output's wallpaper) is given it again.
        if (display_->TakeStale()) ForgetShownPicture();
    }

    void SleepUntil(SteadyTime until, Wake) override {
        // The compositor's frame callback is this display's refresh: while no surface is seen
        // (each has waited long for its callback, as a hidden or covered surface does for
        // good), no refresh comes, and the machine sleeps until the compositor speaks (a
        // callback, a key, a configure) or an ending signal comes, not by the clock: a
        // covered wallpaper neither draws nor wakes. A surface that is seen gets its callback
        // within a refresh, and the sleep keeps its time, so that the per-line pauses of a
        // frame stay as long as they are.
        if (display_->Unseen(CurrentTime())) {
            display_->WaitForEventOrSignal();
        } else {
            display_->WaitForEvent(until);
        }
    }

    bool ReadyToPresent() const override { return display_->ReadyForPicture(); }

    bool Present(const IndexedView& view) override { return display_->Present(view); }

    bool ReleaseDisplay() override {
        display_.reset();
        return true;
    }

  private:
    // The compositor is gone for good: as with a lost X server, what the run owes (its end
    // text and files) is written from memory, then one line, and the program ends with 1.
    [[noreturn]] static void LostCompositor() {
        RunEmergencyEnd();
        const char* name = std::getenv("WAYLAND_DISPLAY");
        const std::string line = std::string(
                                     "chromaswirler: the connection to the Wayland "
                                     "compositor ") +
                                 (name != nullptr ? name : "") + " was lost\n";
        // stderr may be closed or a broken pipe: nothing more to do about that.
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
        ::_exit(1);
    }

    void KeyPressed(const WaylandKey& key) {
        if (IsFullScreenToggle(key.keysym, key.alt)) {
            if (!key.repeat) display_->ToggleFullScreen();
            return;
        }
        if (IsPrintScreen(key.keysym)) {
            // The PC kept this key for printing the screen; here it saves the picture (with
            // Shift, starts or stops a recording) and never reaches the program.
            if (!key.repeat) {
                RequestSnapshot(key.shift ? Snapshot::Recording : Snapshot::Picture);
            }
            return;
        }
        const std::string characters = PcCharactersOfKeySym(key.keysym, key.text);
        if (!characters.empty()) Keys().Press(characters);
    }

    WaylandDisplayOptions display_options_;
    std::unique_ptr<WaylandDisplay> display_;
};

}  // namespace

bool InWaylandSession() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0';
}

std::unique_ptr<Machine> CreateWaylandMachine(const WaylandOptions& options) {
    return std::make_unique<WaylandMachine>(options);
}

}  // namespace platform
