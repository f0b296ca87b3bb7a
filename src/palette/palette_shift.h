// Palette shifting: how the colours flow through the registers while a picture is drawn.
#pragma once

namespace cs {

// One shift step of the palette type in Settings.Palette.
void ShiftPalette();
// The shift of "Simple" and "Bars": every register takes the colour of the one above it,
// register 255 the old colour of register 0.
void RotateColourRegisters();
// The shift of "Tricolor": loads the registers from the tables, then turns the tables.
void ShiftTricolor();
void RotateTricolorTables();

}  // namespace cs
