#include "platform/web/page_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "shell/options.h"
#include "test_machine.h"

namespace platform {
namespace {

using Arguments = std::vector<std::string>;

TEST(PageAddress, QueryBecomesKeywordOptionsAndFlags) {
    struct Case {
        const char* query;
        Arguments arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"?", {}},
        {"?Mirror=4&Palette=Bars&Timer=2&Pattern=27",
         {"Mirror:4", "Palette:Bars", "Timer:2", "Pattern:27"}},
        {"?seed=3&fps=30&Static=9", {"--seed", "3", "--fps", "30", "Static:9"}},
        // Percent-decoding and '+' as a blank; a bad escape stays as written.
        {"?Palette=%42ars&Res=Hi+gh&Quotes=%4", {"Palette:Bars", "Res:Hi gh", "Quotes:%4"}},
        // No value: the keyword with nothing after it, which its reading refuses.
        {"?Mirror&&Delay=", {"Mirror:", "Delay:"}},
        // Names are taken as they are (case matters, as on the command line) ...
        {"?mirror=4", {"mirror:4"}},
        // ... but never as flags of the native program.
        {"?--headless=1&-x=2&%2D%2Dkeys=q&Mirror=2", {"Mirror:2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ArgumentsOfQuery(c.query), c.arguments) << c.query;
}

// Through the program's own reading: the same settings and the same messages as the
// keyword options on the command line.
class PageSettingsTest : public cs::testing::MachineTest {};

TEST_F(PageSettingsTest, ReadsLikeTheCommandLine) {
    cs::SetDefaultSettings();
    std::ostringstream messages;
    cs::ReadOptions(ArgumentsOfQuery("?Mirror=4&Palette=Bars&Timer=2&Pattern=27"), messages);
    EXPECT_EQ(messages.str(), "");
    EXPECT_EQ(cs::Settings.Mirror, 4);
    EXPECT_EQ(cs::Settings.Palette, "Bars");
    EXPECT_EQ(cs::Settings.Timer, 2);
    EXPECT_EQ(cs::Settings.Pattern, 27);

    cs::SetDefaultSettings();
    cs::ReadOptions(ArgumentsOfQuery("?Mirror=0&Res=Huge"), messages);
    EXPECT_EQ(messages.str(), "The mirrors value is incorrect\nThe res value is incorect\n");
    EXPECT_EQ(cs::OptionError, "Yes");
}

}  // namespace
}  // namespace platform
