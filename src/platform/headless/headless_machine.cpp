#include "platform/headless/headless_machine.h"

namespace platform {

namespace {
constexpr std::uint64_t kMicrosecondsPerDay = 24ULL * 60 * 60 * 1000000;
}

HeadlessMachine::HeadlessMachine(const HeadlessOptions& options)
    : Machine(options.machine), end_when_keys_run_out_(options.end_when_keys_run_out) {
    SetClock(options.start_time);
}

void HeadlessMachine::ScriptKeys(std::string_view characters) {
    for (char c : characters) script_.emplace_back(1, c);
}

void HeadlessMachine::ScriptKeyPress(std::string characters) {
    script_.push_back(std::move(characters));
}

void HeadlessMachine::SetClock(const TimeOfDay& t) {
    clock_us_ =
        ((static_cast<std::uint64_t>(t.hours) * 60 + t.minutes) * 60 + t.seconds) * 1000000 +
        static_cast<std::uint64_t>(t.hundredths) * 10000;
}

void HeadlessMachine::Pause(unsigned milliseconds) {
    ThrowIfEndRequested();
    clock_us_ += static_cast<std::uint64_t>(milliseconds) * 1000;
    paused_ms_ += milliseconds;
    ++pause_calls_;
}

void HeadlessMachine::WaitRetrace() {
    ThrowIfEndRequested();
    // Jump to the start of the next refresh (a refresh in progress does not count).
    const std::uint64_t tick = clock_us_ * kRefreshesPerSecond / 1000000 + 1;
    clock_us_ = (tick * 1000000 + kRefreshesPerSecond - 1) / kRefreshesPerSecond;
    ++retraces_;
}

TimeOfDay HeadlessMachine::Now() {
    const std::uint64_t us = clock_us_ % kMicrosecondsPerDay;
    TimeOfDay t;
    t.hours = static_cast<std::uint16_t>(us / 3600000000ULL);
    t.minutes = static_cast<std::uint16_t>(us / 60000000ULL % 60);
    t.seconds = static_cast<std::uint16_t>(us / 1000000ULL % 60);
    t.hundredths = static_cast<std::uint16_t>(us / 10000ULL % 100);
    return t;
}

void HeadlessMachine::Poll() {
    // A scripted key arrives when the program next looks at an empty keyboard, so a display
    // cycle shows its first frame before it sees the key.
    if (Keys().Empty() && !script_.empty()) {
        Keys().Press(script_.front());
        script_.pop_front();
    }
    if (Keys().Empty() && script_.empty()) {
        // A text screen polls for its key forever; with nothing left to type the run is over.
        if (Mode() == VideoMode::Text) throw RunEnded();
        // The display would run on for ever: it ends as after the space bar, through the
        // normal shutdown (a frame limit ends it at its frame instead).
        if (end_when_keys_run_out_ && !Options().frame_limit) Keys().Press(" ");
    }
}

void HeadlessMachine::WaitForInput() {
    if (script_.empty()) throw RunEnded();  // no key can ever come
}

void HeadlessMachine::PaceFrame() {
    const unsigned fps = Options().fps;
    if (fps == 0) return;
    // As in a window: every frame, the first of a run included, stays on the screen for its
    // frame period, counted on the ideal pace, so that a frame drawn slower than the pace is
    // followed at once by the next instead of the pace hurrying to catch up.
    if (!shown_a_frame_) {
        shown_a_frame_ = true;
        ideal_frame_us_ = clock_us_;
    }
    ideal_frame_us_ += (1000000 + fps - 1) / fps;
    if (ideal_frame_us_ <= clock_us_) {
        ideal_frame_us_ = clock_us_;
    } else {
        clock_us_ = ideal_frame_us_;
    }
}

}  // namespace platform
