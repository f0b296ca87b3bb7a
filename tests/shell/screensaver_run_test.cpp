// The screensaver's policy with the system's part played by the test: which window is asked
// for at what pace, what is said when a window is not there, and the saved settings written
// after the configuration screen. (The real thing runs under wine in tests/wine.)
#include "shell/screensaver_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "test_machine.h"

namespace cs {
namespace {

class ScreenSaverRunTest : public testing::MachineTest {
  protected:
    // A system in which only `live` is a window, whose machines are headless and type `keys`.
    ScreenSaverSystem System(std::uintptr_t live, std::string keys) {
        ScreenSaverSystem system;
        system.is_live_window = [live](std::uintptr_t w) { return w == live; };
        system.show_message = [this](const std::string& text) { messages_.push_back(text); };
        system.settings_file = settings_file_;
        system.make_machine = [this, keys](const ScreenSaverCommand& command,
                                           const platform::MachineOptions& options) {
            asked_ = command;
            fps_ = options.fps;
            platform::HeadlessOptions headless;
            headless.machine = options;
            headless.end_when_keys_run_out = true;
            auto machine = std::make_unique<platform::HeadlessMachine>(headless);
            machine->ScriptKeys(keys);
            return machine;
        };
        return system;
    }
    void TearDown() override {
        if (!settings_file_.empty()) std::filesystem::remove(settings_file_);
        testing::MachineTest::TearDown();
    }
    std::vector<std::string> messages_;
    std::optional<ScreenSaverCommand> asked_;
    unsigned fps_ = 0;
    std::filesystem::path settings_file_;
};

TEST_F(ScreenSaverRunTest, EachCommandAsksForItsWindowAtItsPaceOrSaysWhyNot) {
    using Action = ScreenSaverCommand::Action;
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::optional<Action> window;  // the window asked for, if any
        unsigned fps;
        const char* message;  // the one message box, if any
    };
    const Case cases[] = {
        {{"/s"}, 0, Action::Show, 60, nullptr},
        {{"/p", "77"}, 0, Action::Preview, 30, nullptr},
        // A preview without its window is the display settings' business: nothing is said.
        {{"/p", "78"}, 1, std::nullopt, 0, nullptr},
        {{"/p:x"}, 1, std::nullopt, 0, nullptr},
        {{"/c:78"},
         1,
         std::nullopt,
         0,
         "Chromaswirler: there is no such window to configure for (/c:78)."},
        {{"/a"}, 2, std::nullopt, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        messages_.clear();
        asked_.reset();
        fps_ = 0;
        // The space bar ends a shown screensaver at its first key test.
        EXPECT_EQ(RunScreenSaver(c.arguments, System(77, " ")), c.exit_code);
        EXPECT_EQ(asked_.has_value(), c.window.has_value());
        if (asked_ && c.window) {
            EXPECT_EQ(asked_->action, *c.window);
            EXPECT_EQ(fps_, c.fps);
        }
        if (c.message) {
            EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        } else {
            EXPECT_TRUE(messages_.empty());
        }
    }
}

TEST_F(ScreenSaverRunTest, TheConfigurationScreenSavesItsSettingsOrSaysWhereThereIsNoPlace) {
    // "=" raises the first setting (Delay) by one, the space bar closes the screen.
    EXPECT_EQ(RunScreenSaver({"/c"}, System(0, "= ")), 1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Chromaswirler: APPDATA is not set; the settings are not saved.");

    messages_.clear();
    settings_file_ = std::filesystem::temp_directory_path() /
                     ("screensaver_settings_" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
    EXPECT_EQ(RunScreenSaver({"/c"}, System(0, "= ")), 0);
    EXPECT_TRUE(messages_.empty());
    std::ifstream in(settings_file_);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("Delay:"), std::string::npos) << saved.str();
}

}  // namespace
}  // namespace cs
