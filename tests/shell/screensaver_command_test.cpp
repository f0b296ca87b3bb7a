/*
 * Feeds argument lists to ParseScreenSaverCommand and checks the action, window and malformed flag
 * that come back. A switch it knows with a bad window number still gives a command, flagged as
 * malformed; a switch it does not know gives no command at all.
 */
#include "shell/screensaver_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace cs {
namespace {

using Action = ScreenSaverCommand::Action;

TEST(ScreenSaverCommandTest, ReadsTheArgumentsWindowsStartsAScreenSaverWith) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::optional<std::uintptr_t> window;
        // Tells an unreadable or needed number from one simply not given: "/c" and "/c:0x10" both
        // leave the window empty, but only the second sets this.
        bool malformed;
    };
    // The number may follow a colon or be the next argument. The 23-digit one exceeds 64 bits and
    // must be refused, not wrapped.
    const Case cases[] = {
        {{}, Action::Configure, std::nullopt, false},  // double-clicked
        {{"/s"}, Action::Show, std::nullopt, false},
        {{"/S"}, Action::Show, std::nullopt, false},
        {{"-s"}, Action::Show, std::nullopt, false},
        {{"/c"}, Action::Configure, std::nullopt, false},
        {{"/c:1234"}, Action::Configure, 1234, false},
        {{"/C:66052"}, Action::Configure, 66052, false},
        {{"/c:0"}, Action::Configure, std::nullopt, false},  // no owner
        {{"/c", "0"}, Action::Configure, std::nullopt, false},
        {{"/p:0"}, Action::Preview, 0, false},  // no live window: the run refuses it
        {{"/p", "65552"}, Action::Preview, 65552, false},
        {{"/p:65552"}, Action::Preview, 65552, false},
        {{"-P", "7"}, Action::Preview, 7, false},
        {{"/p"}, Action::Preview, std::nullopt, true},  // a preview needs its window
        {{"/p", "12abc"}, Action::Preview, std::nullopt, true},
        {{"/p:"}, Action::Preview, std::nullopt, true},
        {{"/p", "-3"}, Action::Preview, std::nullopt, true},
        {{"/c:0x10"}, Action::Configure, std::nullopt, true},
        {{"/p", "99999999999999999999999"}, Action::Preview, std::nullopt, true},
    };
    for (const Case& c : cases) {
        // The empty list has no first argument to name in a failure.
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        const auto command = ParseScreenSaverCommand(c.args);
        // Stops here on failure, as the checks below dereference the result.
        ASSERT_TRUE(command) << shown;
        EXPECT_EQ(command->action, c.action) << shown;
        EXPECT_EQ(command->window, c.window) << shown;
        EXPECT_EQ(command->window_malformed, c.malformed) << shown;
    }
}

TEST(ScreenSaverCommandTest, OtherArgumentsAreNoScreenSaverCommand) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/a"}, {"s"}, {"/"}, {"/sx"}, {"--window"}}) {
        // "/sx" shows that a known letter with more behind it does not match.
        EXPECT_FALSE(ParseScreenSaverCommand(args)) << args[0];
    }
}

}  // namespace
}  // namespace cs
