// PLACEHOLDER until palette shifting is built.
#include "palette/palette_shift.h"

namespace cs {

void ShiftPalette() {}
void RotateColourRegisters() {}
void ShiftTricolor() {}
void RotateTricolorTables() {}

}  // namespace cs
