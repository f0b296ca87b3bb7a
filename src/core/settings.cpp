/*
 * Holds the run's shared globals and puts them into known states. SetDefaultSettings leaves
 * Pattern, LastKey and both tables alone, and ResetSharedState wipes everything, so a reset
 * belongs before the defaults.
 */
#include "core/settings.h"

namespace cs {

SettingsRecord Settings;
std::array<std::uint8_t, kPatternCount> PatternEnabled{};
std::array<std::uint8_t, 160> ColumnToRow{};
char LastKey = '\0';
std::string OptionError;

void ResetSharedState() {
    Settings = SettingsRecord{};
    PatternEnabled.fill(0);
    ColumnToRow.fill(0);
    LastKey = '\0';
    OptionError.clear();
}

void SetDefaultSettings() {
    Settings.Delay = 0;
    Settings.LPS = 100;
    Settings.Mirror = 1;
    Settings.Res = "High";
    Settings.Palette = "Tricolor";
    Settings.Timer = 1;
    Settings.Quotes = "On";
    OptionError = "No";
    Settings.Static = 0;
}

void FillColumnToRow() {
    // The last entry is 5 * 159 / 8 = 99, so every entry fits a byte.
    for (int i = 0; i < 160; ++i) {
        // i / 1.6 in exact arithmetic is 5i / 8; the integer form truncates the same way.
        ColumnToRow[i] = static_cast<std::uint8_t>(5 * i / 8);
    }
}

}  // namespace cs
