// The source field: the whole 320 x 200 picture of the current pattern with static added.
#pragma once

namespace cs {

// Computes SourceField column by column while a progress bar grows across rows 0 and 1 of
// the Screen; for mirror modes 4 to 7 copies the finished field into DrawTarget.
void ComputeSourceField();

}  // namespace cs
