// The text-mode screen on which patterns are switched on and off.
#pragma once

namespace cs {

void PatternSelectionScreen();

}  // namespace cs
