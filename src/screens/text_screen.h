// What the two text screens share: the colour ramp of their text and the way back to the
// graphics display.
#pragma once

namespace cs {

// Writes the red-to-blue ramp into registers 57 to 94.
void StartTextRamp();
// Moves the ramp one register down, so the colours travel through text colours 15 to 8.
void StepTextRamp();
// "q" into LastKey, graphics mode, a freshly built palette of the current type and the last
// picture back on the Screen.
void ReturnToGraphics();

}  // namespace cs
