// The machine's services as plain procedures: the one way the program reaches the installed
// Machine.
//
// Everything above the platform calls these procedures and nothing else: no part of the
// program holds a Machine or calls TheMachine(), which is for the back ends, main and the
// tests that set up a machine. The display adapter's own services (picture memory, colour
// registers, video modes, retrace) are apart in platform/adapter.h, and only the video layer
// opens that one: the rest of the program speaks of them in the video layer's words,
// SetGraphicsMode, SetTextMode, SetColour, GetColour, WaitRetrace and the Screen, so each
// operation has one name. tools/check_layers.sh holds both rules.
//
// The procedures are inline forwarders: a colour register is set 256 times a frame, and a
// call through an out-of-line function for each would cost more than the store itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/machine.h"

namespace platform {

// Installs the machine that the services use (nullptr uninstalls it). The caller keeps it
// alive while it is installed.
void Install(Machine* machine);
// The installed machine. Only for the platform itself, main and the tests.
Machine& TheMachine();

// The display cycle tells the machine of each finished frame on the Screen.
inline void FrameShown() {
    TheMachine().FrameShown();
}
// ... and when it leaves its frames for a field computation or a screen.
inline void FramesEnded() {
    TheMachine().FramesEnded();
}
// Watchers of the frames shown (recordings, the capture for export).
inline void AddFrameObserver(FrameObserver* observer) {
    TheMachine().AddFrameObserver(observer);
}
inline void RemoveFrameObserver(FrameObserver* observer) {
    TheMachine().RemoveFrameObserver(observer);
}

// Text console.
inline void ClearScreen() {
    TheMachine().ClearText();
}
inline void SetTextColour(std::uint8_t colour) {
    TheMachine().SetTextColour(colour);
}
inline void Write(std::string_view utf8) {
    TheMachine().Write(utf8);
}
void WriteNumber(long value);
inline void EndLine() {
    TheMachine().EndLine();
}

// Keyboard, time and chance.
inline bool KeyPressed() {
    return TheMachine().KeyPressed();
}
inline char ReadKey() {
    return TheMachine().ReadKey();
}
inline void Pause(unsigned milliseconds) {
    TheMachine().Pause(milliseconds);
}
inline TimeOfDay GetTime() {
    return TheMachine().Now();
}
// The machine's steady clock (real or virtual), for timing recordings.
inline std::uint64_t ClockMicroseconds() {
    return TheMachine().ClockMicroseconds();
}
inline void SeedFromTimeOfDay() {
    TheMachine().SeedFromTimeOfDay();
}
inline double Random() {
    return TheMachine().Random();
}
// A whole number from 0 to n - 1: a fresh random real times n, the fraction cut off. Every
// draw of a whole number in the program is made this one way.
inline int RandomBelow(int n) {
    return static_cast<int>(Random() * n);
}

// The end of the run: the picture the display showed last, then the display closed.
inline ShownPicture CaptureShownPicture() {
    return TheMachine().CaptureShownPicture();
}
// The picture on the screen right now, and who takes the screenshot keys of a window.
inline ShownPicture CurrentPicture() {
    return TheMachine().CurrentPicture();
}
inline void SetSnapshotHandler(Machine::SnapshotHandler handler) {
    TheMachine().SetSnapshotHandler(std::move(handler));
}
inline void CloseDisplay() {
    TheMachine().CloseDisplay();
}

}  // namespace platform
