// The page's address through the program's own reading of the keyword options.
#include <gtest/gtest.h>

#include <sstream>

#include "core/settings.h"
#include "platform/web/page_address.h"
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
    std::ostringstream messages;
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

}  // namespace
}  // namespace cs
