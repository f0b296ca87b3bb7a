// The display cycle: one pattern from its field computation to the key or minute that ends it.
#pragma once

namespace cs {

void RunDisplayCycle();

}  // namespace cs
