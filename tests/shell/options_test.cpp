/*
 * Checks how keyword options such as "Delay:10" become settings, messages and the error mark, and
 * also tests the number reading, the defaults and the column table. The ReadOptions tests go
 * through Read, which resets the shared globals, applies the defaults, reads the arguments and
 * returns copies of what was left. The two table-driven option tests pass that result on to
 * ExpectTwinsReadTheSame, which sends the dashed spellings through ParseCommandLine and then
 * through Read again. Since Read rewrites the globals, a result has to be judged by its Outcome
 * and not by Settings.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "shell/command_line.h"

namespace cs {
namespace {

// The settings after the start-up defaults and then ReadOptions on `arguments`.
struct Outcome {
    SettingsRecord settings;
    // "No" after the defaults, "Yes" once an option was refused.
    std::string option_error;
    // The refusals in the order they were written, each ended by a newline; empty if nothing was
    // refused.
    std::string messages;
};

// Works on the shared globals, so the order matters: the reset clears what an earlier case left,
// and the defaults must come before the arguments or they would write over them.
Outcome Read(const std::vector<std::string>& arguments) {
    ResetSharedState();
    // The defaults leave Pattern alone, so the 33 is still there afterwards unless an option
    // changes it. It differs from 0, which "Pattern:x" gives, so the two outcomes can be told
    // apart.
    Settings.Pattern = 33;  // as if drawn at random before the defaults
    SetDefaultSettings();
    platform::StringOut messages;
    ReadOptions(arguments, messages);
    // Copies, because the next Read overwrites the globals while the caller still compares this
    // result with its twins.
    return {Settings, OptionError, messages.str()};
}

// The dashed twins of a keyword argument, as a settings dialog writes them: "Delay:10" is
// "--delay 10", "-delay 10" and "--delay=10" (the keyword in small letters, without its colon).
std::vector<std::vector<std::string>> TwinsOf(const std::string& argument) {
    // The argument must hold a colon: without one, name and value would both become the whole
    // text.
    const std::size_t colon = argument.find(':');
    std::string name = argument.substr(0, colon);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string value = argument.substr(colon + 1);
    // An empty value is kept: "Delay:" gives "--delay" followed by an empty argument, and
    // "--delay=" in the joined form.
    return {{"--" + name, value}, {"-" + name, value}, {"--" + name + "=" + value}};
}

// A twin goes through the same reading as its keyword: the same settings, the same messages.
void ExpectTwinsReadTheSame(const std::string& argument, const Outcome& keyword) {
    for (const std::vector<std::string>& twin : TwinsOf(argument)) {
        SCOPED_TRACE(twin[0]);
        std::string error;
        const auto command_line = ParseCommandLine(twin, error);
        // A failed ASSERT leaves just this helper; the calling test goes on with its own checks.
        // It also guards the use of command_line below, which is empty when parsing fails.
        ASSERT_TRUE(command_line) << error;
        const Outcome o = Read(command_line->options);
        // The settings are compared one by one, so a new keyword option needs its own line here.
        EXPECT_EQ(o.settings.Delay, keyword.settings.Delay);
        EXPECT_EQ(o.settings.LPS, keyword.settings.LPS);
        EXPECT_EQ(o.settings.Mirror, keyword.settings.Mirror);
        EXPECT_EQ(o.settings.Timer, keyword.settings.Timer);
        EXPECT_EQ(o.settings.Pattern, keyword.settings.Pattern);
        EXPECT_EQ(o.settings.Static, keyword.settings.Static);
        EXPECT_EQ(o.settings.Res, keyword.settings.Res);
        EXPECT_EQ(o.settings.Palette, keyword.settings.Palette);
        EXPECT_EQ(o.settings.Quotes, keyword.settings.Quotes);
        EXPECT_EQ(o.messages, keyword.messages);
        EXPECT_EQ(o.option_error, keyword.option_error);
    }
}

TEST(ReadNumberTest, AcceptsOnlyWholeDecimalNumbers) {
    struct Case {
        const char* text;
        long double value;
    };
    // The whole text has to be a number, fractions and exponents included; anything else gives 0,
    // so a caller cannot tell "abc" from "0". The comparison is exact, which is why 2e-1 is
    // expected as 0.2L: a double 0.2 can differ from the long double nearest to 0.2.
    const Case cases[] = {
        {"10", 10},  {"+7", 7},    {"-1", -1},     {"1e2", 100}, {"1E2", 100}, {"5.", 5},
        {".5", 0.5}, {"1.5", 1.5}, {"2e-1", 0.2L}, {"-0", 0},    {"", 0},      {"abc", 0},
        {"10x", 0},  {".", 0},     {"+", 0},       {"1e", 0},    {"e5", 0},    {"1e+", 0},
        {" 1", 0},   {"0x10", 0},  {"1.2.3", 0},   {"12", 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

// The text is first cut to the option's length, then read as a number, then held against the
// range. "Delay:1000" is cut to "100" and passes, while "Delay:256" fits the three characters but
// exceeds 255. Text that is no number reads as 0, so "Delay:abc" passes silently and "LPS:abc" is
// refused, as LPS starts at 1.
TEST(ReadOptionsTest, NumberOptionsTakeOnlyTheirCharactersAndTheirRange) {
    struct Case {
        const char* argument;
        // All six are checked in each case, so an option that disturbed a neighbouring setting
        // would show.
        int delay, lps, mirror, timer, pattern, stat;
        const char* message;  // "" for none
    };
    // Defaults: Delay 0, LPS 100, Mirror 1, Timer 1, Pattern 33 (drawn), Static 0.
    const Case cases[] = {
        {"Delay:10", 10, 100, 1, 1, 33, 0, ""},
        {"Delay:1000", 100, 100, 1, 1, 33, 0, ""},  // only three characters are read
        {"Delay:abc", 0, 100, 1, 1, 33, 0, ""},
        {"Delay:", 0, 100, 1, 1, 33, 0, ""},
        {"Delay:10x", 0, 100, 1, 1, 33, 0, ""},
        {"Delay:1e2", 100, 100, 1, 1, 33, 0, ""},
        {"Delay:-0", 0, 100, 1, 1, 33, 0, ""},
        {"Delay:255", 255, 100, 1, 1, 33, 0, ""},
        {"Delay:256", 0, 100, 1, 1, 33, 0, "The delay value is incorrect\n"},
        {"Delay:1.5", 0, 100, 1, 1, 33, 0, "The delay value is incorrect\n"},
        {"Delay:-1", 0, 100, 1, 1, 33, 0, "The delay value is incorrect\n"},
        {"LPS:159", 0, 159, 1, 1, 33, 0, ""},
        {"LPS:1", 0, 1, 1, 1, 33, 0, ""},
        {"LPS:160", 0, 100, 1, 1, 33, 0, "The LPS value is incorrect\n"},
        {"LPS:1e99", 0, 100, 1, 1, 33, 0, "The LPS value is incorrect\n"},
        {"LPS:abc", 0, 100, 1, 1, 33, 0, "The LPS value is incorrect\n"},
        {"LPS:0", 0, 100, 1, 1, 33, 0, "The LPS value is incorrect\n"},
        {"Mirror:12", 0, 100, 1, 1, 33, 0, ""},  // only "1" is read
        {"Mirror:9", 0, 100, 9, 1, 33, 0, ""},
        {"Mirror:0", 0, 100, 1, 1, 33, 0, "The mirrors value is incorrect\n"},
        {"Mirror:x", 0, 100, 1, 1, 33, 0, "The mirrors value is incorrect\n"},
        {"Timer:0", 0, 100, 1, 0, 33, 0, ""},
        {"Timer:255", 0, 100, 1, 255, 33, 0, ""},
        {"Timer:300", 0, 100, 1, 1, 33, 0, "The timer value is incorrect\n"},
        {"Pattern:68", 0, 100, 1, 1, 68, 0, ""},
        {"Pattern:0", 0, 100, 1, 1, 0, 0, ""},
        {"Pattern:x", 0, 100, 1, 1, 0, 0, ""},  // not a number reads as 0, which is good
        {"Pattern:69", 0, 100, 1, 1, 33, 0, "The pattern value is incorrect\n"},
        {"Pattern:-1", 0, 100, 1, 1, 33, 0, "The pattern value is incorrect\n"},
        {"Static:255", 0, 100, 1, 1, 33, 255, ""},
        {"Static:256", 0, 100, 1, 1, 33, 0, "The static value is incorrect\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const Outcome o = Read({c.argument});
        ExpectTwinsReadTheSame(c.argument, o);
        EXPECT_EQ(o.settings.Delay, c.delay);
        EXPECT_EQ(o.settings.LPS, c.lps);
        EXPECT_EQ(o.settings.Mirror, c.mirror);
        EXPECT_EQ(o.settings.Timer, c.timer);
        EXPECT_EQ(o.settings.Pattern, c.pattern);
        EXPECT_EQ(o.settings.Static, c.stat);
        EXPECT_EQ(o.messages, c.message);
        // The first character of an empty message is the terminating zero, so a case without a
        // message expects "No".
        EXPECT_EQ(o.option_error, *c.message ? "Yes" : "No");
    }
}

// Unlike a refused number, a refused word is still stored: "Res:high" writes its message and
// leaves "high" in Res, not the default "High". Words are cut before they are compared, so
// "Offline" becomes "Off" and passes, while "On1" fits in three characters and is refused.
TEST(ReadOptionsTest, WordOptionsCompareWholeAndCaseSensitive) {
    struct Case {
        const char* argument;
        const char* res;
        const char* palette;
        const char* quotes;
        const char* message;
    };
    const Case cases[] = {
        {"Res:Low", "Low", "Tricolor", "On", ""},
        {"Res:Mediumish", "Medium", "Tricolor", "On", ""},  // six characters are read
        {"Res:high", "high", "Tricolor", "On", "The res value is incorect\n"},
        {"Res:", "", "Tricolor", "On", "The res value is incorect\n"},
        {"Palette:Tricolor", "High", "Tricolor", "On", ""},
        {"Palette:Bars", "High", "Bars", "On", ""},
        {"Palette:Simple", "High", "Simple", "On", ""},
        {"Palette:tricolor", "High", "tricolor", "On", "The palette value is incorect\n"},
        {"Quotes:Offline", "High", "Tricolor", "Off", ""},
        {"Quotes:On", "High", "Tricolor", "On", ""},
        {"Quotes:On1", "High", "Tricolor", "On1", "The quote value is incorect\n"},
        {"Quotes:", "High", "Tricolor", "", "The quote value is incorect\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const Outcome o = Read({c.argument});
        ExpectTwinsReadTheSame(c.argument, o);
        EXPECT_EQ(o.settings.Res, c.res);
        EXPECT_EQ(o.settings.Palette, c.palette);
        EXPECT_EQ(o.settings.Quotes, c.quotes);
        EXPECT_EQ(o.messages, c.message);
    }
}

// A refusal does not stop the reading: Res:Low is still taken after three wrong options.
// "delay:7", "Colour:3" and "/?" match no keyword and leave no trace.
TEST(ReadOptionsTest, EveryArgumentIsReadAndMessagesComeInArgumentOrder) {
    const Outcome o = Read({"Static:300", "Delay:5", "delay:7", "Colour:3", "/?", "Mirror:0",
                            "Delay:300", "Res:Low", "Palette:x"});
    EXPECT_EQ(o.messages,
              "The static value is incorrect\n"
              "The mirrors value is incorrect\n"
              "The delay value is incorrect\n"
              "The palette value is incorect\n");
    EXPECT_EQ(o.option_error, "Yes");
    EXPECT_EQ(o.settings.Delay, 5);  // the last good value counts
    EXPECT_EQ(o.settings.Res, "Low");
}

// The parser has to keep twins and keywords in one common order. Were the twins gathered behind
// the keywords, Delay would end as 7 from "--delay 7" and not as 6. The window flag and its value
// in between must not reach the options.
TEST(ReadOptionsTest, TwinsAreReadInArgumentOrderWithTheKeywordOptions) {
    std::string error;
    const auto command_line =
        ParseCommandLine({"--static", "300", "Delay:5", "-mirror", "0", "--delay=300", "Res:Low",
                          "--palette", "x", "--delay", "7", "-window-id", "5", "Delay:6"},
                         error);
    ASSERT_TRUE(command_line) << error;
    const Outcome o = Read(command_line->options);
    EXPECT_EQ(o.messages,
              "The static value is incorrect\n"
              "The mirrors value is incorrect\n"
              "The delay value is incorrect\n"
              "The palette value is incorect\n");
    EXPECT_EQ(o.settings.Delay, 6);  // the last good value counts, twin or keyword
    EXPECT_EQ(o.settings.Res, "Low");
}

// A keyword counts with its exact capitals and its colon, so "delay:5" and a bare "Delay" are both
// passed over.
TEST(ReadOptionsTest, UnknownArgumentsAreIgnoredWithoutAMessage) {
    const Outcome o = Read({"delay:5", "Colour:3", "/?", "Delay", "LPS", "X:1"});
    EXPECT_EQ(o.messages, "");
    EXPECT_EQ(o.option_error, "No");
    EXPECT_EQ(o.settings.Delay, 0);
    EXPECT_EQ(o.settings.LPS, 100);
}

// The refused 300 leaves the earlier 5 in place and does not fall back to the default 0.
TEST(ReadOptionsTest, OneWrongAndOneRightOptionWriteOnlyTheWrongOnesMessage) {
    const Outcome o = Read({"Delay:5", "Delay:300"});
    EXPECT_EQ(o.settings.Delay, 5);
    EXPECT_EQ(o.messages, "The delay value is incorrect\n");
    EXPECT_EQ(o.option_error, "Yes");
}

// The reset leaves OptionError empty; it is the defaults that set it to "No".
TEST(SettingsTest, DefaultsAndColumnToRow) {
    ResetSharedState();
    EXPECT_EQ(LastKey, '\0');
    EXPECT_EQ(OptionError, "");
    SetDefaultSettings();
    EXPECT_EQ(Settings.Delay, 0);
    EXPECT_EQ(Settings.Timer, 1);
    EXPECT_EQ(Settings.Mirror, 1);
    EXPECT_EQ(Settings.Static, 0);
    EXPECT_EQ(Settings.LPS, 100);
    EXPECT_EQ(Settings.Res, "High");
    EXPECT_EQ(Settings.Palette, "Tricolor");
    EXPECT_EQ(Settings.Quotes, "On");
    EXPECT_EQ(OptionError, "No");

    FillColumnToRow();
    const std::uint8_t first_ten[] = {0, 0, 1, 1, 2, 3, 3, 4, 5, 5};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ColumnToRow[i], first_ten[i]) << i;
    EXPECT_EQ(ColumnToRow[159], 99);
    for (int i = 0; i < 160; ++i) {
        // i / 1.6 truncated: the largest k with 1.6 k <= i, i.e. 8k <= 5i.
        EXPECT_LE(8 * ColumnToRow[i], 5 * i);
        // Whole numbers keep rounding out of the check. For column 159 and row 99, 792 <= 795 and
        // 800 > 795; for column 8, 8 * 5 equals 5 * 8, the exact case where a slightly low
        // quotient would give row 4.
        EXPECT_GT(8 * (ColumnToRow[i] + 1), 5 * i);
    }
}

}  // namespace
}  // namespace cs
