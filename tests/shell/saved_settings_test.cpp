#include "shell/saved_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    platform::StringOut messages;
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

// Files as people write them, each read to the options it means, with the lines that are
// not used named.
TEST(SavedSettingsTest, ReadsTheFileAsAPersonWroteIt) {
    using namespace std::string_literals;
    struct Case {
        std::string what;
        std::string bytes;
        std::vector<std::string> options;
        std::vector<std::size_t> problem_lines;  // counted from 1
    };
    const Case cases[] = {
        {"a blank after the colon", "Timer: 5\r\n", {"Timer:5"}, {}},
        {"blanks and tabs around both words",
         " \tTimer \t:\t 5 \t\r\nRes :Low\t\n",
         {"Timer:5", "Res:Low"},
         {}},
        {"a tab after the value", "Delay:7\t\r\n", {"Delay:7"}, {}},
        {"leading blanks", "   Mirror:4\r\n", {"Mirror:4"}, {}},
        {"LF line ends and a last line without one",
         "Delay:3\nMirror:2",
         {"Delay:3", "Mirror:2"},
         {}},
        {"lone CR line ends", "Delay:3\rMirror:2\r", {"Delay:3", "Mirror:2"}, {}},
        {"a UTF-8 byte order mark",
         "\xEF\xBB\xBFTimer:5\r\nMirror:3\r\n",
         {"Timer:5", "Mirror:3"},
         {}},
        {"UTF-16 LE after its mark (Notepad's Unicode)",
         "\xFF\xFET\0i\0m\0e\0r\0:\0 \0\x35\0\r\0\n\0M\0i\0r\0r\0o\0r\0:\0\x33\0"s,
         {"Timer:5", "Mirror:3"},
         {}},
        {"UTF-16 BE after its mark", "\xFE\xFF\0T\0i\0m\0e\0r\0:\0\x35\0\r\0\n"s, {"Timer:5"}, {}},
        {"comments and blank lines",
         "# my saver\r\n\r\n  # indented note\r\nPalette:Bars\r\n",
         {"Palette:Bars"},
         {}},
        {"wrong values, each its own line",
         "Mirror:0\r\nPalette:bars\r\nDelay:999\r\nLPS:5\r\n",
         {"LPS:5"},
         {1, 2, 3}},
        {"a number that is no number", "Timer:five\r\nStatic:\r\nDelay:2\r\n", {"Delay:2"}, {1, 2}},
        // As the keyword options skip such words, without a message.
        {"a line that names no keyword",
         "Mirorr:3\r\ntimer:5\r\nQuotes:Off\r\n",
         {"Quotes:Off"},
         {}},
        {"a value read as its keyword option reads it",
         "Delay:1000\r\nRes:Mediumish\r\n",
         {"Delay:1000", "Res:Mediumish"},
         {}},
        {"the same keyword twice", "Mirror:2\r\nMirror:5\r\n", {"Mirror:2", "Mirror:5"}, {}},
        {"nothing at all", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SavedSettings saved = ParseSavedSettings(c.bytes);
        EXPECT_EQ(saved.Options(), c.options);
        std::vector<std::size_t> problem_lines;
        for (std::size_t i = 0; i < saved.lines.size(); ++i) {
            if (!saved.lines[i].problem.empty()) problem_lines.push_back(i + 1);
        }
        EXPECT_EQ(problem_lines, c.problem_lines);
        EXPECT_EQ(saved.Problems().size(), c.problem_lines.size());
    }
}

// Each problem says its line, the line as written, why, and what is taken instead.
TEST(SavedSettingsTest, AProblemNamesItsLineAndTheDefaultTakenInstead) {
    struct Case {
        std::string line;
        std::string problem;
    };
    const Case cases[] = {
        {"Mirror:0",
         "line 2, 'Mirror:0', The mirrors value is incorrect; the default 1 is used instead."},
        {"Palette:bars",
         "line 2, 'Palette:bars', The palette value is incorect; the default Tricolor is used "
         "instead."},
        {"Timer:x", "line 2, 'Timer:x', is no number; the default 1 is used instead."},
        {"LPS:", "line 2, 'LPS:', has no value; the default 100 is used instead."},
        {"Pattern:69",
         "line 2, 'Pattern:69', The pattern value is incorrect; a random pattern is shown "
         "instead."},
    };
    ResetSharedState();
    SetDefaultSettings();
    Settings.Mirror = 7;  // the check leaves the run's settings as they were
    for (const Case& c : cases) {
        const SavedSettings saved = ParseSavedSettings("# mine\r\n" + c.line + "\r\n");
        ASSERT_EQ(saved.Problems().size(), 1u) << c.line;
        EXPECT_EQ(saved.Problems()[0], c.problem);
    }
    EXPECT_EQ(Settings.Mirror, 7);
    EXPECT_EQ(OptionError, "No");
}

// The configuration's message names the file once, then one problem a line; a good file has
// none.
TEST(SavedSettingsTest, TheMessageNamesTheFileAndEachProblemOnALine) {
    const std::filesystem::path file = std::filesystem::path("C:") / "settings.txt";
    EXPECT_EQ(ProblemsMessage(file, ParseSavedSettings("Timer: 5\r\n# note\r\n")), "");
    EXPECT_EQ(ProblemsMessage(file, ParseSavedSettings("Mirror:0\r\nTimer:5\r\nDelay:999\r\n")),
              file.string() +
                  ":\nline 1, 'Mirror:0', The mirrors value is incorrect; the default 1 is used "
                  "instead.\nline 3, 'Delay:999', The delay value is incorrect; the default 0 is "
                  "used instead.");
}

// What the configuration writes back: the user's lines kept, each setting line made right
// with the value now in force, and only settings the user set or changed.
TEST(SavedSettingsTest, WritesBackTheUsersLinesAndOnlyWhatTheyChoseOrChanged) {
    SettingsRecord start;
    start.Pattern = 17;  // chosen at random: no line names it
    start.Delay = 0;
    start.Timer = 5;
    start.Mirror = 1;
    start.Static = 0;
    start.LPS = 100;
    start.Res = "High";
    start.Palette = "Tricolor";
    start.Quotes = "On";
    struct Case {
        std::string what;
        std::string file;
        void (*change)(SettingsRecord&);
        std::string written;
    };
    const Case cases[] = {
        {"nothing changed, no pattern chosen", "Timer: 5\r\n", [](SettingsRecord&) {},
         "Timer:5\r\n"},
        {"an empty file and nothing changed", "", [](SettingsRecord&) {}, ""},
        {"a change of a setting the file names", "# slow\r\nTimer:5\r\n",
         [](SettingsRecord& s) { s.Timer = 9; }, "# slow\r\nTimer:9\r\n"},
        {"a change of one it does not name, added at the end", "Timer:5\n",
         [](SettingsRecord& s) { s.Mirror = 4; }, "Timer:5\r\nMirror:4\r\n"},
        {"a pattern chosen on the screen", "", [](SettingsRecord& s) { s.Pattern = 20; },
         "Pattern:20\r\n"},
        {"wrong lines made right with the default in force", "Mirror:0\r\nPalette:bars\r\n",
         [](SettingsRecord&) {}, "Mirror:1\r\nPalette:Tricolor\r\n"},
        {"a wrong pattern line stays random", "Pattern:99\r\nTimer:5\r\n", [](SettingsRecord&) {},
         "Timer:5\r\n"},
        {"a wrong pattern line, then a pattern chosen", "Pattern:99\r\n",
         [](SettingsRecord& s) { s.Pattern = 3; }, "Pattern:3\r\n"},
        {"comments, blank and unknown lines kept as written",
         "  # Notepad note é\r\n\r\nColour:3\r\nTimer:5\r\n",
         [](SettingsRecord& s) { s.Quotes = "Off"; },
         "  # Notepad note é\r\n\r\nColour:3\r\nTimer:5\r\nQuotes:Off\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsRecord now = start;
        c.change(now);
        EXPECT_EQ(SavedSettingsText(ParseSavedSettings(c.file), start, now), c.written);
    }
}

// The configuration's whole round: a file in each form, read, changed, written back, is in
// the same form with the user's lines, and gives the changed settings when read again.
TEST(SavedSettingsTest, AFileIsWrittenBackInTheFormItWasReadIn) {
    using namespace std::string_literals;
    std::filesystem::remove_all(Folder());
    const std::filesystem::path file = Folder() / "Chromaswirler" / "settings.txt";
    const std::string forms[] = {
        "# nota bene \xC3\xA9\r\nTimer: 5\r\n",
        "\xEF\xBB\xBF# nota bene \xC3\xA9\r\nTimer: 5\r\n",
        "\xFF\xFE#\0 \0\xE9\0\r\0\n\0T\0i\0m\0e\0r\0:\0 \0\x35\0\r\0\n\0"s,
        "\xFE\xFF\0#\0 \0\xE9\0\r\0\n\0T\0i\0m\0e\0r\0:\0 \0\x35\0\r\0\n"s,
    };
    for (const std::string& bytes : forms) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        const SavedSettings saved = ReadSavedSettings(file);
        ASSERT_EQ(saved.Options(), std::vector<std::string>{"Timer:5"});
        SettingsRecord start = Unusual();
        start.Timer = 5;
        SettingsRecord now = start;
        now.Timer = 8;
        std::string error;
        ASSERT_TRUE(WriteSavedSettings(file, saved, start, now, error)) << error;
        const SavedSettings again = ReadSavedSettings(file);
        EXPECT_EQ(again.form, saved.form);
        ASSERT_EQ(again.lines.size(), 2u);
        EXPECT_EQ(again.lines[0].text, saved.lines[0].text);
        EXPECT_EQ(again.Options(), std::vector<std::string>{"Timer:8"});
    }
    std::filesystem::remove_all(Folder());
}

// A settings file marked read-only is not replaced: the write says so, and the file stays.
TEST(SavedSettingsTest, AReadOnlyFileIsReportedAndLeftAsItIs) {
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    const std::filesystem::path file = Folder() / "settings.txt";
    std::ofstream(file, std::ios::binary) << "Timer:5\r\n";
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const SavedSettings saved = ReadSavedSettings(file);
    SettingsRecord start = Unusual();
    SettingsRecord now = start;
    now.Timer = 9;
    std::string error;
    EXPECT_FALSE(WriteSavedSettings(file, saved, start, now, error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_NE(error.find("settings.txt"), std::string::npos) << error;
    {
        // Closed before the folder goes: Windows removes no file that is open.
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Timer:5\r\n");
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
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
