#include "screens/configuration_keys.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/settings.h"

namespace cs {

namespace {

using Record = SettingsRecord;

// A word setting with its words in the order that a change of +1 steps through them.
struct WordSetting {
    std::string Record::*field;
    std::array<std::string_view, 3> words;
};

const WordSetting kRes{&Record::Res, {"Low", "Medium", "High"}};
const WordSetting kPalette{&Record::Palette, {"Simple", "Tricolor", "Bars"}};

using Setting = std::variant<std::uint8_t Record::*, std::uint16_t Record::*, WordSetting>;

// When a key may act: its setting is above or below a number, or is not a word.
struct Condition {
    enum class Test { Above, Below, IsNot };
    Test test;
    int number = 0;
    std::string_view word = {};
};

constexpr Condition Above(int number) {
    return {Condition::Test::Above, number};
}
constexpr Condition Below(int number) {
    return {Condition::Test::Below, number};
}
constexpr Condition IsNot(std::string_view word) {
    return {Condition::Test::IsNot, 0, word};
}

// One key: the setting it changes, by how much (for a word: how many places along its
// words), and the condition under which it acts.
struct KeyRow {
    char key;
    Setting setting;
    int change;
    Condition condition;
};

// The shifted key of a one-step key moves five. The five-step conditions stop short of some
// range ends ("^" takes Pattern no higher than 63); the one-step keys reach them.
// clang-format off
const std::array<KeyRow, 26> kKeyTable = {{
    // key  setting           change  condition
    {'1',  &Record::Delay,    -1,     Above(0)},
    {'2',  &Record::Delay,    +1,     Below(255)},
    {'!',  &Record::Delay,    -5,     Above(5)},
    {'@',  &Record::Delay,    +5,     Below(250)},
    {'3',  &Record::LPS,      -1,     Above(1)},
    {'4',  &Record::LPS,      +1,     Below(159)},
    {'#',  &Record::LPS,      -5,     Above(5)},
    {'$',  &Record::LPS,      +5,     Below(154)},
    {'5',  &Record::Pattern,  -1,     Above(0)},
    {'6',  &Record::Pattern,  +1,     Below(68)},
    {'%',  &Record::Pattern,  -5,     Above(4)},
    {'^',  &Record::Pattern,  +5,     Below(59)},
    {'7',  kRes,              -1,     IsNot("Low")},
    {'8',  kRes,              +1,     IsNot("High")},
    {'9',  kPalette,          +1,     IsNot("Bars")},
    {'0',  kPalette,          -1,     IsNot("Simple")},
    {'-',  &Record::Timer,    -1,     Above(1)},
    {'=',  &Record::Timer,    +1,     Below(255)},
    {'_',  &Record::Timer,    -5,     Above(6)},
    {'+',  &Record::Timer,    +5,     Below(249)},
    {'[',  &Record::Mirror,   -1,     Above(1)},
    {']',  &Record::Mirror,   +1,     Below(9)},
    {';',  &Record::Static,   -1,     Above(0)},
    {'\'', &Record::Static,   +1,     Below(255)},
    {':',  &Record::Static,   -5,     Above(6)},
    {'"',  &Record::Static,   +5,     Below(249)},
}};
// clang-format on

bool Holds(const Condition& condition, int value) {
    switch (condition.test) {
        case Condition::Test::Above:
            return value > condition.number;
        case Condition::Test::Below:
            return value < condition.number;
        case Condition::Test::IsNot:
            break;
    }
    return false;
}

bool Holds(const Condition& condition, std::string_view word) {
    return condition.test == Condition::Test::IsNot && word != condition.word;
}

// Carries out one row on the settings.
struct ApplyRow {
    const KeyRow& row;

    template <typename Number>
    void operator()(Number Record::*field) const {
        Number& value = Settings.*field;
        if (Holds(row.condition, value)) value = static_cast<Number>(value + row.change);
    }

    void operator()(const WordSetting& setting) const {
        std::string& word = Settings.*setting.field;
        if (!Holds(row.condition, word)) return;
        // One step from where the word stands, never further: "7" on "High" gives "Medium".
        const auto* at = std::find(setting.words.begin(), setting.words.end(), word);
        if (at == setting.words.end()) return;
        const auto to = (at - setting.words.begin()) + row.change;
        if (to >= 0 && to < static_cast<long>(setting.words.size())) {
            word = setting.words[static_cast<std::size_t>(to)];
        }
    }
};

}  // namespace

void ApplyConfigurationKey(char key) {
    const auto* row = std::find_if(kKeyTable.begin(), kKeyTable.end(),
                                   [key](const KeyRow& r) { return r.key == key; });
    if (row != kKeyTable.end()) std::visit(ApplyRow{*row}, row->setting);
}

}  // namespace cs
