// The PC that the program runs on: picture memory, colour registers, text mode, keyboard,
// pause, clock and chance.
//
// The rest of the program talks to the hardware only through the free functions of
// services.h and adapter.h, which forward to the installed machine. Each back end implements
// it in a folder of its own: a headless machine with a virtual clock (headless/), and the
// real-time machine of real_time_machine.h under an SDL window (sdl/), a Win32 window
// (win32/), the page's canvas (web/) and a Wayland surface (wayland/). Nothing above this
// folder can tell which one runs.
//
// The hardware state itself (picture memory, registers, text cells, type-ahead buffer) is
// plain memory owned here, exactly as on the PC: a byte written to the picture memory or a
// register changed is what the display shows at its next refresh, without anybody asking for
// a present. The back ends only decide when the display refreshes, where keys come from and
// how time passes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_capture.h"
#include "platform/frame_limit.h"
#include "platform/key_buffer.h"
#include "platform/picture.h"
#include "platform/run_end.h"
#include "platform/snapshot_keys.h"
#include "platform/time_of_day.h"

namespace platform {

struct MachineOptions {
    // Frames a second that FrameShown paces the display cycle to; 0 means unpaced.
    unsigned fps = 60;
    // Ends the run after this many frames shown, as if the space bar had been pressed.
    std::optional<unsigned long> frame_limit;
    // Seed of the random generator; without it the time of day seeds it.
    std::optional<std::uint64_t> seed;
    // Keep a copy of every frame shown, so that the last one can be exported.
    bool keep_last_frame = false;
};

class Machine {
  public:
    explicit Machine(const MachineOptions& options);
    virtual ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- Picture memory and colour registers: plain memory, shown as it stands.
    std::uint8_t* Picture() { return picture_.data(); }
    const PictureMemory& PictureBytes() const { return picture_; }
    Colour* ColourRegisters() { return registers_.data(); }
    const Registers& RegisterValues() const { return registers_; }

    // ---- Video modes. A switch clears the picture (or the text) and loads the adapter's
    // default colours into the registers, as the BIOS mode set did.
    VideoMode Mode() const { return mode_; }
    void SetGraphicsMode();
    void SetTextMode();

    // ---- Text console of the 80 x 25 text mode. Writes go at the cursor in the current
    // text colour; a line end at the bottom row scrolls the screen up by one row.
    void ClearText();
    void SetTextColour(std::uint8_t colour) { text_colour_ = colour & 15; }
    std::uint8_t TextColour() const { return text_colour_; }
    void Write(std::string_view utf8);
    void EndLine();
    const TextCells& Text() const { return text_; }
    int CursorRow() const { return cursor_row_; }
    int CursorColumn() const { return cursor_column_; }
    // The text of one row without trailing blanks, as UTF-8 (for tests and tools).
    std::string TextRow(int row) const;

    // ---- Keyboard. Characters as the PC delivered them; a cursor or function key is a zero
    // character followed by its scan code. Both calls give the back end a chance to take in
    // input and may throw RunEnded.
    bool KeyPressed();
    // Reads one character, waiting for one if none is there.
    char ReadKey();
    KeyBuffer& Keys() { return keys_; }

    // ---- Time. Each may throw RunEnded.
    // Pauses for the given number of milliseconds.
    virtual void Pause(unsigned milliseconds) = 0;
    // Returns at the start of the next display refresh: one return per refreshed frame.
    virtual void WaitRetrace() = 0;
    // The display cycle calls this right after it copied a finished frame onto the Screen.
    // It counts the frame, shows it to the frame observers, ends the run at the frame limit
    // and paces the frames to the configured rate.
    void FrameShown();
    // The display cycle calls this when it leaves its frame loop (FrameObserver::FramesEnded).
    void FramesEnded();
    // Adds a watcher of every frame shown (kept by the caller, for as long as the machine or
    // until it is removed).
    void AddFrameObserver(FrameObserver* observer) { frame_observers_.push_back(observer); }
    void RemoveFrameObserver(FrameObserver* observer);
    virtual TimeOfDay Now() = 0;
    // A clock that never goes back, in microseconds from an arbitrary start: real time in a
    // window, the virtual clock of a headless machine. Recordings time their frames by it.
    virtual std::uint64_t ClockMicroseconds() const;

    // ---- Chance: uniform reals in [0, 1) from one generator.
    void Seed(std::uint64_t seed) { generator_.seed(seed); }
    double Random() {
        // 53 random bits scaled by 2^-53: exactly uniform on the doubles of [0, 1), and never 1.
        return static_cast<double>(generator_() >> 11) * 0x1.0p-53;
    }
    // Seeds from the option's seed if there is one, else from the time of day.
    void SeedFromTimeOfDay();

    // ---- The last picture the display showed, for export. Called when the run ends,
    // before the shutdown leaves graphics: in text mode it is the text screen rendered as the
    // window shows it (640 x 400), else the last frame shown by the display cycle (or the
    // picture memory as it stands, if no frame was shown yet).
    ShownPicture CaptureShownPicture() const;
    // The picture on the screen right now: the text screen rendered (text mode) or the
    // picture memory through the registers as they stand.
    ShownPicture CurrentPicture() const;

    // ---- The screenshot keys of a window (snapshot_keys.h): the back end passes them to the
    // handler instead of the keyboard buffer, since the PC never gave them to programs.
    using Snapshot = platform::Snapshot;
    using SnapshotHandler = platform::SnapshotHandler;
    void SetSnapshotHandler(SnapshotHandler handler) { snapshot_handler_ = std::move(handler); }

    // Closes the display at the end of the run, so that the terminal the program was started
    // from shows what the run writes last.
    virtual void CloseDisplay() {}

    unsigned long FramesShown() const { return frames_shown_; }
    const MachineOptions& Options() const { return options_; }

    // Asks the run to end at the next waiting or polling call (signals, window close). A
    // signal caught by termination.h counts as an end request.
    static void RequestEnd();
    static bool EndRequested();
    static void ClearEndRequest();

  protected:
    // Takes in whatever input has arrived (keys into the buffer, a closed window) and shows
    // the picture if a refresh is due. Throws RunEnded when the run must end.
    virtual void Poll() = 0;
    // Called by ReadKey while the buffer is empty: blocks until input may have arrived.
    // Throws RunEnded when the run must end or when no key can ever come.
    virtual void WaitForInput() = 0;
    // Waits until the next frame may be shown, at the paced rate.
    virtual void PaceFrame() = 0;
    // The display cycle left its frame loop: the next frame, whenever it comes, starts the
    // pace afresh (FramePacer::Restart).
    virtual void RestartPace() = 0;
    // Called after every mode switch, once the picture and registers are reset; a window
    // back end opens its display at the first switch to graphics, so that a run stopped by
    // wrong options needs none (and throws DisplayUnavailable there if it finds none).
    virtual void ModeChanged() {}
    // Throws RunEnded if an end was requested.
    void ThrowIfEndRequested() const;
    // A screenshot key was pressed; false if nobody takes it.
    bool RequestSnapshot(Snapshot what);

  private:
    void PutCharacter(char32_t c);

    MachineOptions options_;
    PictureMemory picture_{};
    Registers registers_{};
    TextCells text_{};
    VideoMode mode_ = VideoMode::Text;
    std::uint8_t text_colour_ = 7;
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    KeyBuffer keys_;
    std::mt19937_64 generator_;
    unsigned long frames_shown_ = 0;
    FrameLimit frame_limit_;
    std::optional<LastFrameCapture> last_frame_;
    std::vector<FrameObserver*> frame_observers_;
    SnapshotHandler snapshot_handler_;
};

// The adapter's default colours after a mode switch.
Registers DefaultGraphicsRegisters();
Registers DefaultTextRegisters();

}  // namespace platform
