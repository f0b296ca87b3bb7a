// What the configuration screen shows: its 23 lines, each in its own text colour.
#pragma once

namespace cs {

// Clears the text screen and writes the layout from the top row down, with the settings as
// they stand now.
void WriteConfigurationLayout();

}  // namespace cs
