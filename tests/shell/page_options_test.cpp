// The page's address through the program's own reading of the keyword options.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/web/page_address.h"
#include "shell/command_line.h"
#include "shell/options.h"
#include "test_machine.h"

namespace cs {
namespace {

using platform::ArgumentsOfQuery;

// Through the program's own reading: the same settings and the same messages as the
// keyword options on the command line.
class PageSettingsTest : public testing::MachineTest {};

TEST_F(PageSettingsTest, ReadsLikeTheCommandLine) {
    SetDefaultSettings();
    platform::StringOut messages;
    ReadOptions(ArgumentsOfQuery("?Mirror=4&Palette=Bars&Timer=2&Pattern=27"), messages);
    EXPECT_EQ(messages.str(), "");
    EXPECT_EQ(Settings.Mirror, 4);
    EXPECT_EQ(Settings.Palette, "Bars");
    EXPECT_EQ(Settings.Timer, 2);
    EXPECT_EQ(Settings.Pattern, 27);

    SetDefaultSettings();
    ReadOptions(ArgumentsOfQuery("?Mirror=0&Res=Huge"), messages);
    EXPECT_EQ(messages.str(), "The mirrors value is incorrect\nThe res value is incorect\n");
    EXPECT_EQ(OptionError, "Yes");
}

// The page's words for a wrong seed or fps come from a reading of its own: it must take exactly
// what the command line takes, or the page would show an error for a run that could go, or
// the command line's words for one it missed.
TEST(PageFlags, WrongExactlyWhenTheCommandLineRefusesThem) {
    const char* values[] = {"0",
                            "7",
                            "1000",
                            "1001",
                            "18446744073709551615",
                            "18446744073709551616",
                            "",
                            "-1",
                            "+1",
                            "1e3",
                            "1.0",
                            " 1",
                            "x",
                            "09"};
    for (const char* name : {"seed", "fps"}) {
        for (const char* value : values) {
            const std::string query = std::string("?") + name + "=" + value;
            std::string error;
            const bool taken = ParseCommandLine(ArgumentsOfQuery(query), error).has_value();
            EXPECT_EQ(platform::FlagErrorsOfQuery(query).empty(), taken) << query << ": " << error;
        }
    }
}

// Each of the nine messages leads back to its own option, so that the page can say what the
// option takes; other lines lead nowhere.
TEST(PageSettings, EveryMessageNamesItsOption) {
    for (const KeywordOption& k : KeywordOptions()) {
        EXPECT_EQ(OptionOfMessage(k.message), &k) << k.message;
    }
    EXPECT_EQ(OptionOfMessage("The mirrors value is incorrect")->keyword, "Mirror:");
    EXPECT_EQ(OptionOfMessage("The res value is incorect")->keyword, "Res:");
    EXPECT_EQ(OptionOfMessage("The res value is incorrect"), nullptr);
    EXPECT_EQ(OptionOfMessage("The mirrors value is incorrect\n"), nullptr);
    EXPECT_EQ(OptionOfMessage(""), nullptr);
}

}  // namespace
}  // namespace cs
