#include "shell/saved_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "shell/options.h"

namespace cs {
namespace {

// A folder of each test's own: ctest runs them side by side.
std::filesystem::path Folder() {
    return std::filesystem::path(::testing::TempDir()) /
           (std::string("saved_settings_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Settings far from the defaults, in every field.
SettingsRecord Unusual() {
    SettingsRecord s;
    s.Pattern = 68;
    s.Delay = 255;
    s.Timer = 0;
    s.Mirror = 9;
    s.Static = 200;
    s.LPS = 159;
    s.Res = "Low";
    s.Palette = "Bars";
    s.Quotes = "Off";
    return s;
}

bool SameSettings(const SettingsRecord& a, const SettingsRecord& b) {
    return a.Pattern == b.Pattern && a.Delay == b.Delay && a.Timer == b.Timer &&
           a.Mirror == b.Mirror && a.Static == b.Static && a.LPS == b.LPS && a.Res == b.Res &&
           a.Palette == b.Palette && a.Quotes == b.Quotes;
}

// Saved, read back from the file and given to the program as its options, the settings are
// what they were, without a message.
TEST(SavedSettingsTest, SettingsWrittenAndReadBackAreTheSameSettings) {
    std::filesystem::remove_all(Folder());
    const std::filesystem::path file = Folder() / "Chromaswirler" / "settings.txt";
    std::string error;
    ASSERT_TRUE(WriteSavedOptions(file, SettingsAsOptions(Unusual()), error)) << error;
    // Written again over the first: the file is replaced, not appended to.
    ASSERT_TRUE(WriteSavedOptions(file, SettingsAsOptions(Unusual()), error)) << error;

    ResetSharedState();
    SetDefaultSettings();
    std::ostringstream messages;
    ReadOptions(ReadSavedOptions(file), messages);
    EXPECT_EQ(messages.str(), "");
    EXPECT_EQ(OptionError, "No");
    EXPECT_TRUE(SameSettings(Settings, Unusual()));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
    std::filesystem::remove_all(Folder());
}

TEST(SavedSettingsTest, ReadsLinesWithoutTheirEndsAndSkipsBlankOnes) {
    std::filesystem::create_directories(Folder());
    const std::filesystem::path file = Folder() / "hand_written.txt";
    std::ofstream(file, std::ios::binary) << "Delay:3\r\n\r\nRes:Low \nMirror:2";
    EXPECT_EQ(ReadSavedOptions(file), (std::vector<std::string>{"Delay:3", "Res:Low", "Mirror:2"}));
    EXPECT_TRUE(ReadSavedOptions(Folder() / "missing.txt").empty());
    std::filesystem::remove_all(Folder());
}

// A folder that cannot be made is named in UTF-8, whatever its script: a Windows profile may
// be called "Снимок ä", and its AppData folder with it.
TEST(SavedSettingsTest, AFolderThatCannotBeMadeIsNamedInItsOwnLetters) {
    std::filesystem::create_directories(Folder());
    const std::filesystem::path blocker = Folder() / "blocker";
    std::ofstream(blocker, std::ios::binary) << "a file where a folder would go";
    const std::string name = "Снимок ä";
    const std::filesystem::path file =
        blocker / std::u8string(name.begin(), name.end()) / "settings.txt";
    std::string error;
    EXPECT_FALSE(WriteSavedOptions(file, {"Delay:3"}, error));
    EXPECT_EQ(error.rfind("cannot create ", 0), 0u) << error;
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
    const bool named = error.find("/" + name + ": ") != std::string::npos ||
                       error.find("\\" + name + ": ") != std::string::npos;
    EXPECT_TRUE(named) << error;
    std::filesystem::remove_all(Folder());
}

}  // namespace
}  // namespace cs
