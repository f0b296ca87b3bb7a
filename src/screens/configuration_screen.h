// The text-mode screen on which every setting is stepped up and down.
#pragma once

namespace cs {

void ConfigurationScreen();

}  // namespace cs
