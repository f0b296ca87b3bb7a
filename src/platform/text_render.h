// The text mode as the display shows it: each character cell drawn with the text font.
#pragma once

#include "platform/picture.h"

namespace platform {

// The text screen rendered at 8 x 16 pixels a cell (640 x 400), each pixel the register index
// of its cell's text colour, or 0 for the background; the registers go with it.
ShownPicture RenderTextScreen(const TextCells& text, const Registers& registers);

}  // namespace platform
