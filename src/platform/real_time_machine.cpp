#include "platform/real_time_machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/local_time.h"

namespace platform {

namespace {

// Until the display says its rate, the machine only runs in text mode, which never waits for
// a refresh: the rate is only a sensible stand-in.
constexpr double kRefreshRateUntilOpened = 60;
// Pauses at most this far apart are one schedule: a drawn line or an animation step lies
// between them, no other wait.
constexpr auto kPausesInARow = std::chrono::milliseconds(1);
// A schedule that fell further behind than this (the program was busy, not pausing) starts
// again from now rather than making up the time with pauses of nothing.
constexpr auto kLongestCatchUp = std::chrono::milliseconds(100);

double RateOrDefault(double refreshes_per_second) {
    return refreshes_per_second > 0 ? refreshes_per_second : kRefreshRateUntilOpened;
}

}  // namespace

SteadyTime SteadyNow() {
    return std::chrono::steady_clock::now();
}

RealTimeMachine::RealTimeMachine(const MachineOptions& options, const RealTimeOptions& real_time)
    : Machine(options),
      real_time_(real_time),
      started_(real_time.time_source()),
      clock_(started_, kRefreshRateUntilOpened),
      pacer_(options.fps) {
    if (real_time_.frame_log_line != nullptr) return;
    if (const char* path = std::getenv("CHROMASWIRLER_FRAME_LOG"); path && *path) {
        frame_log_ = std::fopen(path, "w");
    }
}

RealTimeMachine::~RealTimeMachine() {
    if (Logging()) LogLine("made " + std::to_string(FramesShown()));
    if (frame_log_ != nullptr) std::fclose(frame_log_);
}

void RealTimeMachine::Pause(unsigned milliseconds) {
    const SteadyTime now = CurrentTime();
    if (!real_time_.pauses_keep_one_schedule) {
        WaitUntil(now + std::chrono::milliseconds(milliseconds));
        return;
    }
    if (now - pause_ended_ > kPausesInARow || pause_schedule_ < now - kLongestCatchUp) {
        pause_schedule_ = now;
    }
    pause_schedule_ += std::chrono::milliseconds(milliseconds);
    WaitUntil(pause_schedule_);
    pause_ended_ = CurrentTime();
}

void RealTimeMachine::WaitRetrace() {
    WaitForRefresh(clock_.RefreshAt(CurrentTime()) + 1);
}

TimeOfDay RealTimeMachine::Now() {
    return LocalTimeOfDay();
}

std::uint64_t RealTimeMachine::ClockMicroseconds() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(CurrentTime().time_since_epoch())
            .count());
}

void RealTimeMachine::CloseDisplay() {
    if (display_ != DisplayState::Open) return;
    if (ReleaseDisplay()) display_ = DisplayState::Released;
}

void RealTimeMachine::PresentNow() {
    if (display_ != DisplayState::Open) return;
    const IndexedView view = mode_view_.Of(Mode(), PictureBytes(), Text(), RegisterValues());
    if (!picture_on_screen_.SameAs(view) && Present(view)) picture_on_screen_.Remember(view);
}

void RealTimeMachine::DisplayAlreadyOpen(double refreshes_per_second) {
    display_ = DisplayState::Open;
    clock_ = RefreshClock(CurrentTime(), RateOrDefault(refreshes_per_second));
}

void RealTimeMachine::SetRefreshRate(double refreshes_per_second) {
    clock_ = RefreshClock(CurrentTime(), RateOrDefault(refreshes_per_second));
    // The new clock numbers its refreshes from now: the refresh that showed a picture last is
    // the one in progress, so no second picture goes into it.
    last_refresh_ = std::min(last_refresh_, clock_.RefreshAt(CurrentTime()));
}

void RealTimeMachine::RefreshBegan(SteadyTime start, Nanoseconds period) {
    start = std::min(start, CurrentTime());
    // The number the clock so far gives the refresh that starts nearest `start`, so that the
    // refreshes keep their numbers through small corrections.
    std::int64_t number = clock_.RefreshAt(start + clock_.Period() / 2);
    if (last_refresh_ != FramePacer::kNoRefreshShown) number = std::max(number, last_refresh_ + 1);
    clock_ = RefreshClock(start - number * period, period);
}

void RealTimeMachine::Poll() {
    Serve();
}

void RealTimeMachine::WaitForInput() {
    ThrowIfEndRequested();
    // Without a display no key can come: before graphics (only a run stopped by wrong options
    // reads a key there) or after the display was let go.
    if (display_ != DisplayState::Open) throw RunEnded();
    // Until a key comes or the next refresh is due, whichever is first.
    const SteadyTime next_refresh = clock_.NextStart(CurrentTime());
    if (next_refresh > CurrentTime()) SleepUntil(next_refresh, Wake::AtTimeOrInput);
    Serve();
}

void RealTimeMachine::PaceFrame() {
    const SteadyTime next = pacer_.NextFrameTime(CurrentTime(), clock_, last_refresh_);
    const std::int64_t refresh = clock_.RefreshAt(next);
    if (clock_.StartOf(refresh) == next) {
        WaitForRefresh(refresh);
    } else {
        WaitUntil(next);
    }
}

void RealTimeMachine::RestartPace() {
    pacer_.Restart();
}

void RealTimeMachine::ModeChanged() {
    if (display_ == DisplayState::NotOpened) {
        // The first switch to graphics is the program's move into graphics, after its options
        // were read and accepted: only now is the display opened. So wrong options are
        // reported the same with a display or without one.
        if (Mode() != VideoMode::Graphics) return;
        const double rate = OpenDisplay();
        display_ = DisplayState::Open;
        clock_ = RefreshClock(CurrentTime(), RateOrDefault(rate));
    }
    if (display_ != DisplayState::Open) return;
    picture_on_screen_.Forget();
    DisplayModeSwitched();
}

void RealTimeMachine::Serve() {
    ThrowIfEndRequested();
    if (display_ != DisplayState::Open) return;
    TakeEvents();
    if (end_) {
        RequestEnd();
        throw RunEnded();
    }
    const std::int64_t refresh = clock_.RefreshAt(CurrentTime());
    if ((refresh <= last_refresh_ && !present_at_once_) || !ReadyToPresent()) return;
    last_refresh_ = std::max(last_refresh_, refresh);
    present_at_once_ = false;
    const SteadyTime asked = CurrentTime();
    const IndexedView view = mode_view_.Of(Mode(), PictureBytes(), Text(), RegisterValues());
    if (picture_on_screen_.SameAs(view)) {
        // A refresh whose picture is the one on the screen already shows its frame too.
        LogPresent(asked, clock_.StartOf(refresh));
    } else if (Present(view)) {
        picture_on_screen_.Remember(view);
        LogPresent(asked, clock_.StartOf(refresh));
    }
}

void RealTimeMachine::WaitUntil(SteadyTime deadline) {
    for (;;) {
        Serve();
        const SteadyTime now = CurrentTime();
        if (now >= deadline) return;
        // In slices of at most one refresh, so that every refresh is served on time.
        SleepUntil(std::min(deadline, clock_.NextStart(now)), Wake::AtTime);
    }
}

void RealTimeMachine::WaitForRefresh(std::int64_t refresh) {
    for (;;) {
        Serve();
        const SteadyTime now = CurrentTime();
        if (clock_.RefreshAt(now) >= refresh) return;
        SleepUntil(clock_.NextStart(now), Wake::AtTime);
    }
}

void RealTimeMachine::LogPresent(SteadyTime asked, SteadyTime refresh_start) {
    if (!Logging()) return;
    const auto micro = [&](SteadyTime t) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::microseconds>(t - started_).count());
    };
    // Through std::to_string, not printf: the page's build then carries no printf (8 KB).
    LogLine(std::to_string(micro(CurrentTime())) + ' ' + std::to_string(FramesShown()) + ' ' +
            std::to_string(micro(asked)) + ' ' + std::to_string(micro(refresh_start)));
}

void RealTimeMachine::LogLine(std::string line) {
    if (real_time_.frame_log_line != nullptr) {
        real_time_.frame_log_line(line.c_str());
    } else {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), frame_log_);
    }
}

}  // namespace platform
