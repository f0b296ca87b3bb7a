#include "screens/configuration_layout.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/settings.h"
#include "platform/services.h"

namespace cs {

namespace {

// Frame and box lines are 79 characters: two edge characters around 77 inner ones.
constexpr std::size_t kInnerWidth = 77;

std::string DoubleBars(std::size_t count) {
    std::string bars;
    for (std::size_t i = 0; i < count; ++i) bars += "═";
    return bars;
}

std::string FrameLine(std::string_view left_corner, std::string_view right_corner) {
    return std::string(left_corner) + DoubleBars(kInnerWidth) + std::string(right_corner);
}

// The title stands after 27 bars and is followed by the rest, 28 for this title, so it sits
// one bar left of the middle.
std::string TitledFrameLine(std::string_view title) {
    constexpr std::size_t kBarsBeforeTitle = 27;
    assert(kBarsBeforeTitle + title.size() <= kInnerWidth);
    return "╔" + DoubleBars(kBarsBeforeTitle) + std::string(title) +
           DoubleBars(kInnerWidth - kBarsBeforeTitle - title.size()) + "╗";
}

// The command texts are plain ASCII, so their length in bytes is their width on screen.
std::string BoxLine(std::string_view text) {
    assert(text.size() <= kInnerWidth);
    return "║" + std::string(text) + std::string(kInnerWidth - text.size(), ' ') + "║";
}

using Record = SettingsRecord;

// The setting that a line shows, if any: a number is written in decimal in as many digits as
// it needs, a word as it stands.
using ShownSetting = std::variant<std::monostate, std::uint8_t Record::*, std::uint16_t Record::*,
                                  std::string Record::*>;

// One line of the layout: its text colour and its text; a line that shows a setting has it
// written between `text` and `tail`, with nothing added around it.
struct LayoutRow {
    std::uint8_t colour;
    std::string text;
    ShownSetting setting = {};
    std::string tail = {};
};

// clang-format off
const std::array<LayoutRow, 23> kLayout = {{
    // colour, text (or the text before the setting), setting, text after it
    { 8, TitledFrameLine(" Chromaswirler Config ")},
    { 9, FrameLine("╚", "╝")},
    {10, "Current draw delay is-",              &Record::Delay,   "ms (0 to 255)"},
    {11, "Current pallete shift delay is-",     &Record::LPS,     "LPS (Lines Drawn Per Shift) (1 to 159)"},
    {12, "The pattern is-",                     &Record::Pattern, " (0 to 68)"},
    {13, "Resolution is set to-",               &Record::Res,     " (High to Low)"},
    {14, "Palette type is set to-",             &Record::Palette, " (Bars,Tricolor or Simple)"},
    {15, "Pattern's switch every-",             &Record::Timer,   " mins (1 to 255)"},
    {14, "The current mirroring mode is-",      &Record::Mirror,  " (1 to 9)"},
    {13, "Static level is now at-",             &Record::Static,  " (0 to 255)"},
    {12, FrameLine("╔", "╗")},
    {11, BoxLine("1/2-Delay down/up")},
    { 9, BoxLine("3/4-LPS down/up")},
    {10, BoxLine("5/6-Pattern down/up")},
    { 9, BoxLine("7/8-Resolution down/up")},
    { 8, BoxLine("9/0-Palette type down/up")},
    { 9, BoxLine("-/=-Time between pattern switching down/up")},
    {10, BoxLine("[/]-Mirroring mode down/up")},
    {11, BoxLine(";/'-Static increase/decrease")},
    {12, BoxLine("")},
    {13, BoxLine("Shift+# will move quickly")},
    {14, BoxLine("Space-Exit")},
    {15, FrameLine("╚", "╝")},
}};
// clang-format on

struct WriteSetting {
    void operator()(std::monostate) const {}
    void operator()(std::string Record::*word) const { platform::Write(Settings.*word); }
    template <typename Number>
    void operator()(Number Record::*number) const {
        platform::WriteNumber(Settings.*number);
    }
};

}  // namespace

void WriteConfigurationLayout() {
    platform::ClearScreen();
    for (const LayoutRow& row : kLayout) {
        // Only the text colour is set; the background stays as the text mode has it.
        platform::SetTextColour(row.colour);
        platform::Write(row.text);
        std::visit(WriteSetting{}, row.setting);
        platform::Write(row.tail);
        platform::EndLine();
    }
}

}  // namespace cs
