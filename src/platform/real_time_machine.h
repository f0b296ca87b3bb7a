// The machine of every back end that shows the picture in real time (an SDL window, a Win32
// window, the page's canvas, a Wayland surface): one loop that keeps the display refreshed
// while the program waits, written once.
//
// The program never asks for a present: what it writes to the picture memory or the
// registers has to show by itself (the PC's display read the memory at every refresh). So
// every call that waits or polls (a pause, a retrace wait, a key test, a key read, the pace
// between frames) serves the display on its way: it takes in the back end's events and, when
// a refresh of the display is due and the picture changed since the last one, presents it.
// That loop, the refresh clock, the pace of the frames and its every-frame-seen rule, the
// picture last shown and the frame log belong here; a back end supplies only what differs
// between systems, through the hooks below:
//
//   OpenDisplay        open the window at the first switch to graphics, say its refresh rate
//   DisplayModeSwitched show it (the first time) after a mode switch
//   TakeEvents         take in what arrived: keys, a closed window, an exposed one
//   SleepUntil         sleep until a time (or until input arrives)
//   ReadyToPresent     whether the display can take a picture now
//   Present            turn a picture of colour indices into what the display shows
//   ReleaseDisplay     let the display go at the end of the run
//   and RealTimeOptions::time_source, the steady clock, if the system has a better one.
//
// Everything runs on one thread, the program's: a hook is only ever called from inside one of
// the machine's own calls, never behind the program's back. A back end's event handling (a
// window procedure, an event callback) only records what happened (Keys().Press, EndRun,
// ForgetShownPicture, RequestSnapshot); the machine acts on it at its next serve.
//
// The frame log: with CHROMASWIRLER_FRAME_LOG naming a file (on the page: with Module.frameLog
// an array, see RealTimeOptions::frame_log_line), the machine writes one line for
// every refresh that shows a picture, presented or unchanged on the screen: "done frames
// asked refresh", the time the present was done (the display system has the picture), the
// number of display-cycle frames finished by then (the frame shown), the time the present
// began and the start of its refresh, all in microseconds since the machine was made; and at
// the end "made N", the frames the display cycle finished. bench/pacing.sh reads it: frames
// made equal to frames shown is the every-frame-seen rule at work.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/presentation.h"
#include "platform/refresh_clock.h"

namespace platform {

// The steady clock of the standard library: the time source of a back end that has no
// better one.
SteadyTime SteadyNow();

struct RealTimeOptions {
    // The back end's steady clock: monotonic, in real time. A plain function rather than a
    // hook, since the machine reads it while it is being made, before a back end's hooks can
    // be called.
    SteadyTime (*time_source)() = &SteadyNow;
    // Pauses that follow each other closely (the per-line pauses of a frame, the steps of a
    // screen's animation) run on one schedule: a pause that overslept shortens the next, so
    // that many short pauses take their sum. For a system that wakes a sleeper no sooner
    // than it likes (a browser: a few milliseconds at best). Off, every pause is its own.
    bool pauses_keep_one_schedule = false;
    // Where the frame log's lines go, each without its line end, for a system without an
    // environment or files of its own (the page): then every line is handed over, and the
    // function drops it if nobody asked for the log. Unset, the log is the file that
    // CHROMASWIRLER_FRAME_LOG names, if it names one.
    void (*frame_log_line)(const char* line) = nullptr;
};

class RealTimeMachine : public Machine {
  public:
    // Writes the frame log's last line ("made N") and closes it. A back end's destructor has
    // let its display go already.
    ~RealTimeMachine() override;

    // ---- Machine's timing, the same for every back end. Each serves the display on its way.
    // Waits the milliseconds (on one schedule with the pauses before it, if the options say).
    void Pause(unsigned milliseconds) final;
    // Returns at the start of the next refresh of the display's clock.
    void WaitRetrace() final;
    // The computer's local time of day.
    TimeOfDay Now() final;
    // The time source, in microseconds.
    std::uint64_t ClockMicroseconds() const final;
    // Lets the display go (ReleaseDisplay); it is never opened again.
    void CloseDisplay() final;

    // Puts the picture on the display now, without waiting for the next refresh, if the
    // display does not show it yet: the registers or the picture changed after the last
    // refresh (the text screens' colour ramp steps right after one). For whoever reads the
    // display and the picture at one moment, such as the page's save, which saves what the
    // canvas shows. Called while the program sleeps (the page runs its scripts only then).
    void PresentNow();

  protected:
    explicit RealTimeMachine(const MachineOptions& options, const RealTimeOptions& real_time = {});

    // ======== What a back end supplies ========

    // Opens the display (the window, hidden, with what presents into it) and returns its
    // refresh rate in refreshes a second (0 if it does not say: then 60). Called once, at the
    // first switch to graphics (the program's move into graphics, after its options were
    // accepted), so that a run stopped by wrong options needs no display; never again after
    // ReleaseDisplay. Throws DisplayUnavailable, saying why, if there is no display to open
    // the window on. Not called at all for a display that is there from the start
    // (DisplayAlreadyOpen).
    virtual double OpenDisplay() = 0;

    // Called after every mode switch while the display is open, the first time right after
    // OpenDisplay, once the picture and the registers are reset: shows the window if it is
    // not shown yet (full screen or not, as asked), and raises it. The machine has forgotten
    // the picture shown already, so the next refresh presents the new mode. Also called when
    // the run's shutdown switches to text after EndRun: a window destroyed from outside may be
    // gone by then.
    virtual void DisplayModeSwitched() {}

    // Takes in everything that has arrived, without blocking: key presses into Keys(), the
    // screenshot keys through RequestSnapshot, a window closed or destroyed through EndRun, a
    // window exposed, resized or switched through ForgetShownPicture. Called at every serve
    // while the display is open: at the start of every wait and poll, and after every sleep.
    // A back end whose system only delivers input while it has control (the page) hands it
    // control here when it has not had it for a while.
    virtual void TakeEvents() = 0;

    enum class Wake {
        // The sleep serves a deadline (a pause, the pace): input may wake it early, but need
        // not, and a precise wake-up matters more.
        AtTime,
        // The program waits for a key: the sleep should end as soon as input arrives, so that
        // the key is taken in at once.
        AtTimeOrInput,
    };
    // Sleeps until the time, at the latest; earlier if input arrives (always allowed, and
    // asked for by Wake::AtTimeOrInput) or an end was requested from another thread. An
    // event that ends the sleep may be taken in right there, as TakeEvents would. Called
    // only with a time in the future, and never further ahead than the next refresh: the
    // machine sleeps in slices and serves the display after each. A back end whose clock
    // follows its display's refreshes (RefreshBegan) may end a sleep until the next refresh
    // at the display's own next refresh instead, a little before or after.
    virtual void SleepUntil(SteadyTime until, Wake wake) = 0;

    // Whether the display can take a picture now. False while the window is not shown yet,
    // or while the system has not asked for the next picture (a Wayland frame callback
    // outstanding, a covered surface): the refresh is then skipped and asked for again at the
    // next serve. Called when a refresh is due, before the picture is made.
    virtual bool ReadyToPresent() const { return true; }

    // Shows the picture through its registers, 4:3 with black borders, as the display's
    // whole content. Called at most once a refresh (besides PresentAgainAtOnce), and only
    // when the picture differs from the one shown last or that one was forgotten. Returns
    // whether the display took it (false: minimised, no room, no buffer free; the machine
    // then presents it again at the next refresh). The view is valid during the call only.
    virtual bool Present(const IndexedView& view) = 0;

    // Lets the display go at the end of the run (CloseDisplay), so that the terminal the
    // program was started from shows what the run writes last. Returns whether the display is
    // gone: then no key can come any more, and a key read ends the run. A display that stays
    // for as long as the program (the page's canvas) returns false. Called at most once.
    virtual bool ReleaseDisplay() = 0;

    // ======== What the machine offers a back end ========

    // For a display that is there before the program starts (the page's canvas): called from
    // the back end's constructor, with its refresh rate; OpenDisplay is then never called, and
    // the display shows the text mode from the start.
    void DisplayAlreadyOpen(double refreshes_per_second);
    // The display's refresh rate became known or changed (the window moved to another
    // monitor): the refreshes go on at the new rate from now.
    void SetRefreshRate(double refreshes_per_second);
    // The display says that one of its refreshes began at `start`, and that they come
    // `period` apart (a browser's requestAnimationFrame): the refresh clock follows it from
    // now, so that the refreshes served are the display's own, in step with it however its
    // clock and ours drift. The refresh that began is a new one, never one that has shown a
    // picture already. A start after the current time counts as now.
    void RefreshBegan(SteadyTime start, Nanoseconds period);
    // The window was closed or destroyed: the run ends at the machine's next serve, through
    // the program's normal shutdown.
    void EndRun() { end_ = true; }
    // The display lost what it showed (exposed, resized, switched to or from full screen, a
    // device reset): the next refresh presents the picture even if it did not change.
    void ForgetShownPicture() { picture_on_screen_.Forget(); }
    // As ForgetShownPicture, and the next serve presents at once, without waiting for the
    // next refresh (a system that asked to have the window painted now).
    void PresentAgainAtOnce() {
        picture_on_screen_.Forget();
        present_at_once_ = true;
    }
    bool DisplayOpen() const { return display_ == DisplayState::Open; }
    SteadyTime CurrentTime() const { return real_time_.time_source(); }
    const RefreshClock& Clock() const { return clock_; }

  private:
    enum class DisplayState { NotOpened, Open, Released };

    // Machine's hooks, served the same way for every back end.
    void Poll() final;
    void WaitForInput() final;
    void PaceFrame() final;
    void RestartPace() final;
    void ModeChanged() final;

    // Takes in the events, ends the run if it has to end, and presents the picture if a
    // refresh is due and the picture changed since the last one.
    void Serve();
    // Waits until the time, serving every refresh and every event on the way.
    void WaitUntil(SteadyTime deadline);
    // Waits until the refresh of that number has begun, serving as WaitUntil does. Not a
    // time: a clock that follows the display's own refreshes (RefreshBegan) may move a
    // refresh's start meanwhile, and a frame let go at a refresh goes at that refresh.
    void WaitForRefresh(std::int64_t refresh);
    void LogPresent(SteadyTime asked, SteadyTime refresh_start);
    bool Logging() const { return frame_log_ != nullptr || real_time_.frame_log_line != nullptr; }
    void LogLine(std::string line);

    RealTimeOptions real_time_;
    const SteadyTime started_;
    RefreshClock clock_;
    FramePacer pacer_;
    DisplayState display_ = DisplayState::NotOpened;
    // The last refresh that showed a picture: no second picture goes into it, and a frame
    // due in it waits for the next one (FramePacer).
    std::int64_t last_refresh_ = FramePacer::kNoRefreshShown;
    bool present_at_once_ = false;
    bool end_ = false;
    ModeView mode_view_;
    // What the display shows, so that an unchanged picture is not presented again.
    ShownState picture_on_screen_;
    SteadyTime pause_schedule_{};
    SteadyTime pause_ended_{};
    std::FILE* frame_log_ = nullptr;
};

}  // namespace platform
