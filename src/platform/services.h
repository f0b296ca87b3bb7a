// The machine's services as plain procedures, the way the rest of the program calls them.
// They forward to the one installed Machine.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace platform {

// Installs the machine that the services below use (nullptr uninstalls it). The caller
// keeps it alive while it is installed.
void Install(Machine* machine);
Machine& TheMachine();

// Picture memory and registers.
inline std::uint8_t* PictureMemoryBytes() {
    return TheMachine().Picture();
}
inline Colour* ColourRegisterTable() {
    return TheMachine().ColourRegisters();
}
inline void SetGraphicsMode() {
    TheMachine().SetGraphicsMode();
}
inline void SetTextMode() {
    TheMachine().SetTextMode();
}
inline VideoMode CurrentVideoMode() {
    return TheMachine().Mode();
}
inline void WaitRetrace() {
    TheMachine().WaitRetrace();
}
inline void FrameShown() {
    TheMachine().FrameShown();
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
inline double Random() {
    return TheMachine().Random();
}

}  // namespace platform
