/*
 * Forwards plain procedure calls to the one machine whose pointer Install keeps. The services
 * reach it through TheMachine(), so Install has to come before the first of them; RandomBelow and
 * WriteNumber add a small step on top of Random and Write. The pointer to the colour registers is
 * kept apart, with external linkage, so that code outside can use it without going through the
 * machine.
 */
#include "platform/services.h"

#include <cassert>
#include <string>
#include <utility>

#include "platform/adapter.h"
#include "platform/machine.h"

namespace platform {

namespace {
Machine* g_installed_machine = nullptr;
}

Colour* g_installed_colour_registers = nullptr;

void Install(Machine* machine) {
    g_installed_machine = machine;
    // Asked for once, here: the machine's registers have to stay at this address while it is
    // installed. Uninstalling clears both pointers together.
    g_installed_colour_registers = machine != nullptr ? machine->ColourRegisters() : nullptr;
}

std::uint8_t* PictureMemoryBytes() {
    return TheMachine().Picture();
}
void SetGraphicsMode() {
    TheMachine().SetGraphicsMode();
}
void SetTextMode() {
    TheMachine().SetTextMode();
}
VideoMode CurrentVideoMode() {
    return TheMachine().Mode();
}
void WaitRetrace() {
    TheMachine().WaitRetrace();
}

Machine& TheMachine() {
    // A precondition, checked only in builds with assertions on: a machine is installed.
    assert(g_installed_machine != nullptr && "no machine installed");
    return *g_installed_machine;
}

void FrameShown() {
    TheMachine().FrameShown();
}

void FramesEnded() {
    TheMachine().FramesEnded();
}

void AddFrameObserver(FrameObserver* observer) {
    TheMachine().AddFrameObserver(observer);
}

void RemoveFrameObserver(FrameObserver* observer) {
    TheMachine().RemoveFrameObserver(observer);
}

void ClearScreen() {
    TheMachine().ClearText();
}

void SetTextColour(std::uint8_t colour) {
    TheMachine().SetTextColour(colour);
}

void Write(std::string_view utf8) {
    TheMachine().Write(utf8);
}

void EndLine() {
    TheMachine().EndLine();
}

bool KeyPressed() {
    return TheMachine().KeyPressed();
}

char ReadKey() {
    return TheMachine().ReadKey();
}

void Pause(unsigned milliseconds) {
    TheMachine().Pause(milliseconds);
}

TimeOfDay GetTime() {
    return TheMachine().Now();
}

std::uint64_t ClockMicroseconds() {
    return TheMachine().ClockMicroseconds();
}

void SeedFromTimeOfDay() {
    TheMachine().SeedFromTimeOfDay();
}

double Random() {
    return TheMachine().Random();
}

int RandomBelow(int n) {
    // With n = 10, a random 0.75 gives 7.5 and so 7. The result stays below n because Random()
    // stays below 1.
    return static_cast<int>(Random() * n);
}

ShownPicture CaptureShownPicture() {
    return TheMachine().CaptureShownPicture();
}

ShownPicture CurrentPicture() {
    return TheMachine().CurrentPicture();
}

void SetSnapshotHandler(SnapshotHandler handler) {
    TheMachine().SetSnapshotHandler(std::move(handler));
}

void CloseDisplay() {
    TheMachine().CloseDisplay();
}

// Decimal digits with a minus sign if negative, without padding or a line end.
void WriteNumber(long value) {
    Write(std::to_string(value));
}

}  // namespace platform
