// The run's shared state: the settings record and the small shared tables. All of it is
// plain global data, zero-filled before start-up and living for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cs {

inline constexpr int kPatternCount = 69;

struct SettingsRecord {
    std::uint8_t Pattern = 0;  // 0 to 68
    std::uint8_t Delay = 0;    // milliseconds before each drawn line
    std::uint8_t Timer = 0;    // minutes per pattern
    std::uint8_t Mirror = 0;   // mirror mode 1 to 9
    std::uint8_t Static = 0;   // static level
    std::uint16_t LPS = 0;     // lines drawn per palette shift, 1 to 159
    std::string Res;           // "High", "Medium", "Low"
    std::string Palette;       // "Simple", "Tricolor", "Bars"
    std::string Quotes;        // "On", "Off"
};

extern SettingsRecord Settings;
// 1 = the display cycle may choose the pattern.
extern std::array<std::uint8_t, kPatternCount> PatternEnabled;
// Entry i is (5 * i) div 8: a distance along half the screen width turned into the
// proportional distance down half its height.
extern std::array<std::uint8_t, 160> ColumnToRow;
extern char LastKey;
extern std::string OptionError;  // "No", or "Yes" once a command-line option was wrong

// Back to the zero-filled state the run starts from (also for tests).
void ResetSharedState();
// Step 5 of start-up: the defaults of every setting but Pattern, and OptionError "No".
void SetDefaultSettings();
// Entry i := i / 1.6 truncated.
void FillColumnToRow();

}  // namespace cs
