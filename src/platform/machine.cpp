#include "platform/machine.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/termination.h"
#include "platform/text_render.h"
#include "platform/utf8.h"

namespace platform {

namespace {

std::atomic<bool> g_end_requested{false};

}  // namespace

Registers DefaultTextRegisters() {
    // The 64 colours of the text mode's palette: each index is six bits rgbRGB, the upper
    // three adding a third of full intensity and the lower three two thirds. Text colours 0
    // to 15 land on the standard sixteen through the registers of TextColourRegister; index
    // 20 (the sixth text colour) is brown because its low green bit is off.
    Registers r{};
    for (int i = 0; i < 64; ++i) {
        const auto level = [i](int high_bit, int low_bit) {
            return static_cast<std::uint8_t>(42 * ((i >> high_bit) & 1) +
                                             21 * ((i >> low_bit) & 1));
        };
        r[i] = {level(2, 5), level(1, 4), level(0, 3)};
    }
    return r;
}

Registers DefaultGraphicsRegisters() {
    // Our own VGA-like default: the sixteen text colours, a grey ramp, then hue wheels of
    // falling intensity, and black at the top.
    Registers r{};
    const Registers text = DefaultTextRegisters();
    for (int c = 0; c < 16; ++c) r[c] = text[TextColourRegister(static_cast<std::uint8_t>(c))];
    for (int i = 0; i < 16; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 63 / 15);
        r[16 + i] = {v, v, v};
    }
    // 24 hues a wheel (red to yellow to green to cyan to blue to magenta), nine wheels.
    int index = 32;
    for (int wheel = 0; wheel < 9; ++wheel) {
        const int intensity = 63 - (wheel / 3) * 21;    // 63, 42, 21
        const int floor = (wheel % 3) * intensity / 3;  // saturation: full, 2/3, 1/3
        for (int hue = 0; hue < 24; ++hue) {
            const int sector = hue / 4;
            const int ramp = floor + (intensity - floor) * (hue % 4) / 4;
            const int fall = intensity - (ramp - floor);
            int red = floor, green = floor, blue = floor;
            switch (sector) {
                case 0:
                    red = intensity;
                    green = ramp;
                    break;
                case 1:
                    red = fall;
                    green = intensity;
                    break;
                case 2:
                    green = intensity;
                    blue = ramp;
                    break;
                case 3:
                    green = fall;
                    blue = intensity;
                    break;
                case 4:
                    red = ramp;
                    blue = intensity;
                    break;
                default:
                    red = intensity;
                    blue = fall;
                    break;
            }
            r[index++] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                          static_cast<std::uint8_t>(blue)};
        }
    }
    return r;  // registers 248 to 255 stay black
}

Machine::Machine(const MachineOptions& options)
    : options_(options), frame_limit_(options.frame_limit) {
    registers_ = DefaultTextRegisters();
    if (options_.keep_last_frame) AddFrameObserver(&last_frame_.emplace());
}

Machine::~Machine() = default;

void Machine::SetGraphicsMode() {
    mode_ = VideoMode::Graphics;
    picture_.fill(0);
    registers_ = DefaultGraphicsRegisters();
    ModeChanged();
}

void Machine::SetTextMode() {
    mode_ = VideoMode::Text;
    registers_ = DefaultTextRegisters();
    text_colour_ = 7;
    ClearText();
    ModeChanged();
}

void Machine::ClearText() {
    text_.fill(TextCell{U' ', text_colour_});
    cursor_row_ = 0;
    cursor_column_ = 0;
}

void Machine::PutCharacter(char32_t c) {
    if (cursor_column_ >= kTextColumns) EndLine();
    text_[cursor_row_ * kTextColumns + cursor_column_] = TextCell{c, text_colour_};
    ++cursor_column_;
}

void Machine::Write(std::string_view utf8) {
    std::size_t pos = 0;
    while (pos < utf8.size()) PutCharacter(NextCodePoint(utf8, pos));
}

void Machine::EndLine() {
    cursor_column_ = 0;
    if (cursor_row_ + 1 < kTextRows) {
        ++cursor_row_;
        return;
    }
    // At the bottom row the screen scrolls up by one row; the new row is blank.
    std::copy(text_.begin() + kTextColumns, text_.end(), text_.begin());
    std::fill(text_.end() - kTextColumns, text_.end(), TextCell{U' ', text_colour_});
}

std::string Machine::TextRow(int row) const {
    std::string out;
    int last = kTextColumns - 1;
    while (last >= 0 && text_[row * kTextColumns + last].character == U' ') --last;
    for (int column = 0; column <= last; ++column) {
        AppendUtf8(out, text_[row * kTextColumns + column].character);
    }
    return out;
}

bool Machine::KeyPressed() {
    ThrowIfEndRequested();
    Poll();
    return !keys_.Empty();
}

char Machine::ReadKey() {
    ThrowIfEndRequested();
    Poll();
    while (keys_.Empty()) {
        WaitForInput();
        ThrowIfEndRequested();
        Poll();
    }
    return keys_.Take();
}

void Machine::FrameShown() {
    ThrowIfEndRequested();
    if (frame_limit_.Reached()) {
        // The space that ended the run after the last frame was not read (the end minute came
        // in the same frame): the frame limit still ends the run, without another frame.
        throw RunEnded();
    }
    ++frames_shown_;
    for (FrameObserver* observer : frame_observers_) observer->FrameShown(picture_, registers_);
    if (frame_limit_.EndAfter(frames_shown_, keys_)) return;
    PaceFrame();
}

void Machine::FramesEnded() {
    for (FrameObserver* observer : frame_observers_) observer->FramesEnded();
    RestartPace();
}

void Machine::RemoveFrameObserver(FrameObserver* observer) {
    std::erase(frame_observers_, observer);
}

std::uint64_t Machine::ClockMicroseconds() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

bool Machine::RequestSnapshot(Snapshot what) {
    if (!snapshot_handler_) return false;
    snapshot_handler_(what);
    return true;
}

void Machine::SeedFromTimeOfDay() {
    if (options_.seed) {
        Seed(*options_.seed);
        return;
    }
    const TimeOfDay t = Now();
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    Seed(static_cast<std::uint64_t>(now) ^
         ((static_cast<std::uint64_t>(t.hours) << 48) |
          (static_cast<std::uint64_t>(t.minutes) << 32) |
          (static_cast<std::uint64_t>(t.seconds) << 16) | t.hundredths));
}

ShownPicture Machine::CaptureShownPicture() const {
    if (mode_ == VideoMode::Text) return RenderTextScreen(text_, registers_);
    if (last_frame_ && last_frame_->LastFrame()) return *last_frame_->LastFrame();
    return CurrentPicture();
}

ShownPicture Machine::CurrentPicture() const {
    if (mode_ == VideoMode::Text) return RenderTextScreen(text_, registers_);
    ShownPicture shown;
    shown.width = cs::kScreenWidth;
    shown.height = cs::kScreenHeight;
    shown.indices.assign(picture_.begin(), picture_.end());
    shown.registers = registers_;
    return shown;
}

void Machine::RequestEnd() {
    g_end_requested.store(true);
}
bool Machine::EndRequested() {
    return g_end_requested.load() || TerminationSignalArrived();
}
void Machine::ClearEndRequest() {
    g_end_requested.store(false);
    ClearTerminationSignal();
}

void Machine::ThrowIfEndRequested() const {
    if (EndRequested()) throw RunEnded();
}

}  // namespace platform
