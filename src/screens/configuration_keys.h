// What the keys of the configuration screen do to the settings.
#pragma once

namespace cs {

// Applies one character read on the configuration screen: the setting of its row of the key
// table changes by one step if the row's condition holds. A character without a row, and
// the space that closes the screen, change nothing.
void ApplyConfigurationKey(char key);

}  // namespace cs
