// The machine without a display: the same hardware in memory, a virtual clock and scripted
// keys. A headless run takes no wall time to pause and, for a given seed, does exactly the
// same thing every time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace platform {

struct HeadlessOptions {
    MachineOptions machine;
    // Time of day at which the virtual clock starts.
    TimeOfDay start_time{};
    // Ends the run by itself once the key script is used up: without a frame limit, the next
    // key test of the display finds a space bar pressed, so that a run with nothing (more) to
    // type never runs on for ever. With a frame limit the limit ends the run. (Off, the
    // display runs until its time or a key ends it, as tests of the timer need.)
    bool end_when_keys_run_out = false;
};

class HeadlessMachine final : public Machine {
  public:
    explicit HeadlessMachine(const HeadlessOptions& options = {});

    // Adds key presses to the script, one press per character.
    void ScriptKeys(std::string_view characters);
    // Adds one key press that delivers several characters, such as "\0P" for Down.
    void ScriptKeyPress(std::string characters);
    bool ScriptUsedUp() const { return script_.empty(); }

    // Virtual time in microseconds since midnight of the first day.
    std::uint64_t ClockMicroseconds() const override { return clock_us_; }
    void SetClock(const TimeOfDay& t);
    unsigned long RetracesWaited() const { return retraces_; }
    unsigned long long MillisecondsPaused() const { return paused_ms_; }
    unsigned long PauseCalls() const { return pause_calls_; }

    void Pause(unsigned milliseconds) override;
    void WaitRetrace() override;
    TimeOfDay Now() override;

    // The virtual display refreshes 60 times a second.
    static constexpr std::uint64_t kRefreshesPerSecond = 60;

  protected:
    void Poll() override;
    void WaitForInput() override;
    void PaceFrame() override;
    void RestartPace() override { shown_a_frame_ = false; }

  private:
    bool end_when_keys_run_out_;
    std::deque<std::string> script_;
    std::uint64_t clock_us_ = 0;
    std::uint64_t ideal_frame_us_ = 0;
    bool shown_a_frame_ = false;
    unsigned long retraces_ = 0;
    unsigned long long paused_ms_ = 0;
    unsigned long pause_calls_ = 0;
};

}  // namespace platform
