/*
 * Drives the configuration screen with scripted keys and checks what it leaves in the global
 * Settings and LastKey and on the test machine's text screen. A test first puts values into
 * Settings, then queues keys, then runs the screen, since the keys are consumed during the run.
 * Scripts without a space go through RunUntilTheScriptEnds; those with one call
 * ConfigurationScreen directly, because the space makes it return by itself. The key tests are
 * driven by tables that give a value before and after one press, and they also check that the
 * other settings stay put.
 */
#include "screens/configuration_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "screen_test.h"

namespace cs {
namespace {

class ConfigurationScreenTest : public testing::ScreenTest {};

// Most values here differ from those of the other tests, and several sit at the end of their
// range, so the number shown must come from the settings. The table holds each row's colour and
// full text, and the loop compares both.
TEST_F(ConfigurationScreenTest, WritesTheTwentyThreeLinesInTheirColours) {
    Settings.Delay = 0;
    Settings.LPS = 100;
    Settings.Pattern = 42;
    Settings.Res = "Medium";
    Settings.Palette = "Bars";
    Settings.Timer = 0;  // possible only from the command line, and shown as it is
    Settings.Mirror = 9;
    Settings.Static = 255;
    RunUntilTheScriptEnds(ConfigurationScreen);

    struct Line {
        std::uint8_t colour;
        std::string_view text;
    };
    // clang-format off
    const Line kLines[23] = {
        { 8, "╔═══════════════════════════ Chromaswirler Config ════════════════════════════╗"},
        { 9, "╚═════════════════════════════════════════════════════════════════════════════╝"},
        {10, "Current draw delay is-0ms (0 to 255)"},
        {11, "Current pallete shift delay is-100LPS (Lines Drawn Per Shift) (1 to 159)"},
        {12, "The pattern is-42 (0 to 68)"},
        {13, "Resolution is set to-Medium (High to Low)"},
        {14, "Palette type is set to-Bars (Bars,Tricolor or Simple)"},
        {15, "Pattern's switch every-0 mins (1 to 255)"},
        {14, "The current mirroring mode is-9 (1 to 9)"},
        {13, "Static level is now at-255 (0 to 255)"},
        {12, "╔═════════════════════════════════════════════════════════════════════════════╗"},
        {11, "║1/2-Delay down/up                                                            ║"},
        { 9, "║3/4-LPS down/up                                                              ║"},
        {10, "║5/6-Pattern down/up                                                          ║"},
        { 9, "║7/8-Resolution down/up                                                       ║"},
        { 8, "║9/0-Palette type down/up                                                     ║"},
        { 9, "║-/=-Time between pattern switching down/up                                   ║"},
        {10, "║[/]-Mirroring mode down/up                                                   ║"},
        {11, "║;/'-Static increase/decrease                                                 ║"},
        {12, "║                                                                             ║"},
        {13, "║Shift+# will move quickly                                                    ║"},
        {14, "║Space-Exit                                                                   ║"},
        {15, "╚═════════════════════════════════════════════════════════════════════════════╝"},
    };
    // clang-format on
    for (int row = 0; row < 23; ++row) {
        // Rows count from 0 on the machine, while a failure message counts lines from 1.
        SCOPED_TRACE(row + 1);
        EXPECT_EQ(machine().TextRow(row), kLines[row].text);
        // The width is counted in characters, not bytes: a frame character such as ═ takes three
        // bytes in UTF-8 but one cell on the screen.
        ExpectColour(row, 0, testing::CharacterCount(kLines[row].text), kLines[row].colour);
    }
    EXPECT_EQ(machine().TextRow(23), "");
    EXPECT_EQ(machine().TextRow(24), "");
    // Every line was ended, the last one included.
    EXPECT_EQ(machine().CursorRow(), 23);
    EXPECT_EQ(machine().CursorColumn(), 0);
}

TEST_F(ConfigurationScreenTest, TheScreenIsWrittenAgainWithTheNewValueAfterEachKey) {
    // From the starting delay of 0, '2' adds 1 and '@' adds 5, which makes 6. From the starting
    // LPS of 100, '4' and '$' make 106 in the same way.
    machine().ScriptKeys("2@4$");
    RunUntilTheScriptEnds(ConfigurationScreen);
    EXPECT_EQ(machine().TextRow(2), "Current draw delay is-6ms (0 to 255)");
    EXPECT_EQ(machine().TextRow(3),
              "Current pallete shift delay is-106LPS (Lines Drawn Per Shift) (1 to 159)");
    EXPECT_EQ(machine().TextRow(0),
              "╔═══════════════════════════ Chromaswirler Config ════════════════════════════╗");
    EXPECT_EQ(machine().TextRow(23), "");  // written from the top again, not below
}

// A setting of the record, for the tables of cases below.
struct NumberSetting {
    // NumberCase::setting must spell this name exactly. A name that matches no entry would set
    // nothing, and the case would then expect every setting to keep its middle value.
    std::string_view name;
    // Functions stand in for a pointer to the field because the fields differ in width: LPS has 16
    // bits, the others 8. The setters cast without a range check, so a table value must fit its
    // field.
    int (*get)();
    void (*set)(int);
};

// clang-format off
const NumberSetting kNumberSettings[] = {
    {"Delay",   [] { return int{Settings.Delay}; },   [](int v) { Settings.Delay = static_cast<std::uint8_t>(v); }},
    {"LPS",     [] { return int{Settings.LPS}; },     [](int v) { Settings.LPS = static_cast<std::uint16_t>(v); }},
    {"Pattern", [] { return int{Settings.Pattern}; }, [](int v) { Settings.Pattern = static_cast<std::uint8_t>(v); }},
    {"Timer",   [] { return int{Settings.Timer}; },   [](int v) { Settings.Timer = static_cast<std::uint8_t>(v); }},
    {"Mirror",  [] { return int{Settings.Mirror}; },  [](int v) { Settings.Mirror = static_cast<std::uint8_t>(v); }},
    {"Static",  [] { return int{Settings.Static}; },  [](int v) { Settings.Static = static_cast<std::uint8_t>(v); }},
};
// clang-format on

// Settings well inside every range, so that any key may act on them.
void SetMiddleSettings() {
    Settings.Delay = 100;
    Settings.LPS = 80;
    Settings.Pattern = 30;
    Settings.Timer = 100;
    Settings.Mirror = 5;
    Settings.Static = 100;
    // Both words are the middle one of their three, so a wrong step in either direction would
    // show.
    Settings.Res = "Medium";
    Settings.Palette = "Tricolor";
}

// One press of key while setting holds before. A shifted key moves by five or not at all; it does
// not clamp. '!' takes a Delay of 6 to 1 but leaves 5 alone, although 5 - 5 would still be in
// range. The limits differ from key to key: '%' does take a Pattern of 5 to 0, and '^' moves 58 to
// 63 but leaves 59, well short of the limit of 68.
struct NumberCase {
    char key;
    std::string_view setting;
    // May lie outside the range the screen states. A Timer of 0 is left alone by both keys that
    // lower it, while '=' takes it to 1 and '+' to 5.
    int before;
    int after;
};

// clang-format off
const NumberCase kNumberCases[] = {
    // key   setting   before after
    {'1',  "Delay",     0,    0}, {'1',  "Delay",     1,    0}, {'2',  "Delay",   254,  255},
    {'2',  "Delay",   255,  255}, {'!',  "Delay",     5,    5}, {'!',  "Delay",     6,    1},
    {'@',  "Delay",   250,  250}, {'@',  "Delay",   249,  254}, {'1',  "Delay",   100,   99},
    {'3',  "LPS",       1,    1}, {'#',  "LPS",       1,    1}, {'#',  "LPS",       5,    5},
    {'#',  "LPS",       6,    1}, {'$',  "LPS",     154,  154}, {'$',  "LPS",     153,  158},
    {'4',  "LPS",     159,  159}, {'4',  "LPS",     158,  159}, {'3',  "LPS",       2,    1},
    {'5',  "Pattern",   0,    0}, {'5',  "Pattern",   1,    0}, {'%',  "Pattern",   4,    4},
    {'%',  "Pattern",   5,    0}, {'^',  "Pattern",  59,   59}, {'^',  "Pattern",  58,   63},
    {'6',  "Pattern",  68,   68}, {'6',  "Pattern",  67,   68},
    {'-',  "Timer",     1,    1}, {'-',  "Timer",     2,    1}, {'=',  "Timer",   255,  255},
    {'=',  "Timer",   254,  255}, {'_',  "Timer",     6,    6}, {'_',  "Timer",     7,    2},
    {'+',  "Timer",   249,  249}, {'+',  "Timer",   248,  253},
    {'-',  "Timer",     0,    0}, {'_',  "Timer",     0,    0}, {'=',  "Timer",     0,    1},
    {'+',  "Timer",     0,    5},
    {'[',  "Mirror",    1,    1}, {'[',  "Mirror",    2,    1}, {']',  "Mirror",    9,    9},
    {']',  "Mirror",    8,    9},
    {';',  "Static",    0,    0}, {';',  "Static",    1,    0}, {'\'', "Static",  255,  255},
    {'\'', "Static",  254,  255}, {':',  "Static",    6,    6}, {':',  "Static",    7,    2},
    {'"',  "Static",  249,  249}, {'"',  "Static",  248,  253},
};
// clang-format on

TEST_F(ConfigurationScreenTest, EachNumberKeyStepsOnlyItsSettingAndOnlyWhileItsConditionHolds) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(std::string("key ") + c.key + " on " + std::string(c.setting) + " " +
                     std::to_string(c.before));
        // Settings is global and keeps the result of the previous case, so every case starts from
        // the middle values again.
        SetMiddleSettings();
        int middle[std::size(kNumberSettings)];
        for (std::size_t i = 0; i < std::size(kNumberSettings); ++i) {
            // The value is noted before the case's own one is set. The notes are what the other
            // five settings are compared with after the key.
            middle[i] = kNumberSettings[i].get();
            if (kNumberSettings[i].name == c.setting) kNumberSettings[i].set(c.before);
        }
        machine().ScriptKeys(std::string(1, c.key));
        RunUntilTheScriptEnds(ConfigurationScreen);

        // An ordinary key is left in LastKey as it was typed, even where its condition did not
        // hold and nothing changed.
        EXPECT_EQ(LastKey, c.key);
        for (std::size_t i = 0; i < std::size(kNumberSettings); ++i) {
            const NumberSetting& s = kNumberSettings[i];
            // The setting under test must have its value from the table, and each other one the
            // value noted before the press. A key that also moved a neighbour fails here under
            // that neighbour's name.
            EXPECT_EQ(s.get(), s.name == c.setting ? c.after : middle[i]) << s.name;
        }
        EXPECT_EQ(Settings.Res, "Medium");
        EXPECT_EQ(Settings.Palette, "Tricolor");
    }
}

// One press of key with both words given, since a key for one word must leave the other alone. The
// cases marked "one step" catch checks that run one after another on the changed word: High would
// become Medium and then, in the same press, Low.
struct WordCase {
    char key;
    std::string_view res_before, res_after;
    std::string_view palette_before, palette_after;
};

// clang-format off
const WordCase kWordCases[] = {
    // key   Res before  after      Palette before  after
    {'7',  "High",     "Medium",  "Tricolor",     "Tricolor"},  // one step, not on to "Low"
    {'7',  "Medium",   "Low",     "Tricolor",     "Tricolor"},
    {'7',  "Low",      "Low",     "Tricolor",     "Tricolor"},
    {'8',  "Low",      "Medium",  "Tricolor",     "Tricolor"},  // one step, not on to "High"
    {'8',  "Medium",   "High",    "Tricolor",     "Tricolor"},
    {'8',  "High",     "High",    "Tricolor",     "Tricolor"},
    {'9',  "Medium",   "Medium",  "Simple",       "Tricolor"},  // one step, not on to "Bars"
    {'9',  "Medium",   "Medium",  "Tricolor",     "Bars"},
    {'9',  "Medium",   "Medium",  "Bars",         "Bars"},
    {'0',  "Medium",   "Medium",  "Bars",         "Tricolor"},  // one step, not on to "Simple"
    {'0',  "Medium",   "Medium",  "Tricolor",     "Simple"},
    {'0',  "Medium",   "Medium",  "Simple",       "Simple"},
};
// clang-format on

TEST_F(ConfigurationScreenTest, EachWordKeyMovesItsWordOneStepAndStopsAtTheEnd) {
    for (const WordCase& c : kWordCases) {
        SCOPED_TRACE(std::string("key ") + c.key + " on " + std::string(c.res_before) + ", " +
                     std::string(c.palette_before));
        // Sets the numbers for the checks below; the two words are then replaced by the case's
        // own, so this call has to come first.
        SetMiddleSettings();
        Settings.Res = c.res_before;
        Settings.Palette = c.palette_before;
        machine().ScriptKeys(std::string(1, c.key));
        RunUntilTheScriptEnds(ConfigurationScreen);
        EXPECT_EQ(Settings.Res, c.res_after);
        EXPECT_EQ(Settings.Palette, c.palette_after);
        // These six numbers repeat those of SetMiddleSettings and must be changed together with
        // them.
        EXPECT_EQ(Settings.Delay, 100);
        EXPECT_EQ(Settings.LPS, 80);
        EXPECT_EQ(Settings.Pattern, 30);
        EXPECT_EQ(Settings.Timer, 100);
        EXPECT_EQ(Settings.Mirror, 5);
        EXPECT_EQ(Settings.Static, 100);
    }
}

TEST_F(ConfigurationScreenTest, CharactersWithoutARowChangeNothing) {
    SetMiddleSettings();
    // A copy of the whole record, taken before the run, so that the checks also cover Quotes,
    // which SetMiddleSettings does not set.
    const SettingsRecord middle = Settings;
    // Letters, the other punctuation, Enter, Escape, the zero of a cursor key.
    machine().ScriptKeys("aqOP~`,./<>?\\{}|&*()\r\x1b");
    // Built by count, because a string made from the literal "\0" would end at the zero and be
    // empty.
    machine().ScriptKeyPress(std::string(1, '\0'));
    RunUntilTheScriptEnds(ConfigurationScreen);
    EXPECT_EQ(Settings.Delay, middle.Delay);
    EXPECT_EQ(Settings.LPS, middle.LPS);
    EXPECT_EQ(Settings.Pattern, middle.Pattern);
    EXPECT_EQ(Settings.Timer, middle.Timer);
    EXPECT_EQ(Settings.Mirror, middle.Mirror);
    EXPECT_EQ(Settings.Static, middle.Static);
    EXPECT_EQ(Settings.Res, middle.Res);
    EXPECT_EQ(Settings.Palette, middle.Palette);
    EXPECT_EQ(Settings.Quotes, middle.Quotes);
    // The zero was queued last, so finding it here shows that the characters before it were read
    // too, and not left waiting.
    EXPECT_EQ(LastKey, '\0');
    EXPECT_EQ(machine().TextRow(2), "Current draw delay is-100ms (0 to 255)");
}

TEST_F(ConfigurationScreenTest, ATwoCharacterKeyActsAsTwoPresses) {
    SetMiddleSettings();
    // F1 delivers a zero and the code of ";", F3 a zero and the code of "="; Up a zero
    // and "H", which is no key here.
    machine().ScriptKeyPress(std::string("\0;", 2));
    machine().ScriptKeyPress(std::string("\0=", 2));
    machine().ScriptKeyPress(std::string("\0H", 2));
    RunUntilTheScriptEnds(ConfigurationScreen);
    // The ';' lowers Static from 100 to 99, and the '=' raises Timer from 100 to 101. The zeros in
    // front of them change nothing.
    EXPECT_EQ(Settings.Static, 99);
    EXPECT_EQ(Settings.Timer, 101);
    // The second character of the last press is recorded although no setting answers to it.
    EXPECT_EQ(LastKey, 'H');
    EXPECT_EQ(machine().TextRow(9), "Static level is now at-99 (0 to 255)");
}

TEST_F(ConfigurationScreenTest, TheSpaceClosesWithQAndTheLastPictureInGraphicsMode) {
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
        // The bytes run from 1 to 251 and then repeat. None is zero, so a blank screen cannot pass
        // for the picture, and neighbouring bytes differ, so a copy that is off by one place
        // fails.
        DrawTarget[i] = static_cast<std::uint8_t>(i % 251 + 1);
    }
    // '6' raises Pattern and '2' raises Delay, each from 0 to 1, and the space then ends the
    // screen. Both changes must outlast the closing.
    machine().ScriptKeys("62 ");
    ConfigurationScreen();
    // The caller finds 'q' here, not the space that was pressed.
    EXPECT_EQ(LastKey, 'q');
    EXPECT_EQ(Settings.Pattern, 1);
    EXPECT_EQ(Settings.Delay, 1);
    EXPECT_EQ(machine().Mode(), platform::VideoMode::Graphics);
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
        // Stops at the first wrong byte; going on could report a failure for every byte of the
        // screen.
        ASSERT_EQ(Screen[i], DrawTarget[i]) << "byte " << i;
    }
}

TEST_F(ConfigurationScreenTest, KeysAfterTheSpaceAreLeftWaiting) {
    machine().ScriptKeyPress(" 2");  // two characters typed ahead in one go
    ConfigurationScreen();
    // Had the screen gone on reading after the space, the '2' would have made this 1.
    EXPECT_EQ(Settings.Delay, 0);
    // Asked before ReadKey, which takes the waiting character away.
    EXPECT_TRUE(machine().KeyPressed());
    EXPECT_EQ(machine().ReadKey(), '2');
}

}  // namespace
}  // namespace cs
