// The screensaver's settings between runs: keyword options (Delay:10, Res:Low, ...), one a
// line, in a small text file that the configuration writes and every run reads.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"

namespace cs {

// The lines of the file that are not blank, without their line ends; nothing if there is
// no file.
std::vector<std::string> ReadSavedOptions(const std::filesystem::path& file);

// Writes the options, one a line, creating the folder if needed. On failure returns false
// and says why in `error`.
bool WriteSavedOptions(const std::filesystem::path& file, const std::vector<std::string>& options,
                       std::string& error);

// The settings as keyword options that give them back when read.
std::vector<std::string> SettingsAsOptions(const SettingsRecord& settings);

}  // namespace cs
