#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "export/mp4_encoder.h"
#include "export/webp_encoder.h"
#include "shell/options.h"

namespace cs {
namespace {

std::vector<std::string> HelpLines() {
    std::vector<std::string> lines;
    std::istringstream in(UsageText());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(UsageTextTest, FitsAnEightyColumnTerminal) {
    for (const std::string& line : HelpLines()) {
        EXPECT_LE(line.size(), 79u) << line;
    }
}

TEST(UsageTextTest, NamesTheKeysOfAWindowAndBothFormsOfTheSnapshotKeys) {
    // Desktops often take PrintScreen for their own screenshots: the Ctrl forms are named
    // beside it, each with what it does.
    std::string help = UsageText();
    for (char& c : help) {
        if (c == '\n') c = ' ';
    }
    for (const char* said :
         {"O opens the configuration screen", "the space bar ends the program",
          "Alt+Enter toggles full screen", "PrintScreen or Ctrl+S saves the picture",
          "Shift+PrintScreen or Ctrl+Shift+S starts and stops a recording"}) {
        EXPECT_NE(help.find(said), std::string::npos) << said;
    }
}

TEST(UsageTextTest, EveryFlagItListsIsOneTheParserTakes) {
    int flags = 0;
    for (const std::string& line : HelpLines()) {
        if (line.rfind("  --", 0) != 0) continue;
        ++flags;
        std::istringstream words(line);
        std::string name, argument;
        words >> name >> argument;
        // A flag whose help shows a value name (all capitals, maybe with [:SS]) is given one.
        const bool takes_value = !argument.empty() && argument[0] >= 'A' && argument[0] <= 'Z';
        std::vector<std::string> arguments = {name};
        if (takes_value) arguments.push_back("1");
        std::string error;
        ParseCommandLine(arguments, error);
        EXPECT_EQ(error.find("unknown flag"), std::string::npos) << line;
        if (!takes_value) {
            arguments = {name + "=1"};
            EXPECT_FALSE(ParseCommandLine(arguments, error)) << line;
            EXPECT_EQ(error, "chromaswirler: " + name + " takes no value");
        }
    }
    EXPECT_GE(flags, 12);
}

// The help of each build speaks only of what that build does: the Windows one has no SDL,
// no X11 and no X11 screensaver daemons.
TEST(UsageTextTest, ListsOnlyWhatThisBuildHas) {
#ifdef _WIN32
    constexpr bool kWindows = true;
#else
    constexpr bool kWindows = false;
#endif
    struct Case {
        std::string text;
        bool on_linux;
        bool on_windows;
    };
    const Case cases[] = {
        {"  --renderer NAME", true, false},
        {"SDL", true, false},
        {"X11", true, false},
        {"XSCREENSAVER_WINDOW", true, false},
        {"  --install", true, false},
        {"  --visual NAME", true, false},
        {"ignored", true, false},
        {"  --window-id ID", true, true},
        {"  --root", true, true},
        {"  --png FILE", true, true},
        {"screensaver's preview", false, true},
    };
    const std::string help = UsageText();
    for (const Case& c : cases) {
        const bool expected = kWindows ? c.on_windows : c.on_linux;
        EXPECT_EQ(help.find(c.text) != std::string::npos, expected) << c.text;
    }
    // The daemons' switches are still taken everywhere: a script written for them runs.
    std::string error;
    EXPECT_TRUE(ParseCommandLine({"-install", "-visual", "default", "-mono"}, error)) << error;
}

TEST(UsageTextTest, KeywordLinesStateTheRangesAndWordsTheOptionsAccept) {
    const std::string help = UsageText();
    for (const KeywordOption& k : KeywordOptions()) {
        const auto line_start = help.find("\n  " + std::string(k.keyword));
        ASSERT_NE(line_start, std::string::npos) << k.keyword;
        const std::string line =
            help.substr(line_start + 1, help.find('\n', line_start + 1) - line_start - 1);
        if (k.kind == OptionKind::Number) {
            const std::string range = std::to_string(static_cast<int>(k.low)) + " to " +
                                      std::to_string(static_cast<int>(k.high));
            EXPECT_NE(line.find(range), std::string::npos) << line;
        } else {
            for (std::string_view word : k.words) {
                if (!word.empty()) {
                    EXPECT_NE(line.find(word), std::string::npos) << line;
                }
            }
        }
    }
}

TEST(CommandLineTest, WrongFlagsAndValuesGiveOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--bogus"}, "chromaswirler: unknown flag --bogus (see --help)"},
        {{"--bogus=1"}, "chromaswirler: unknown flag --bogus (see --help)"},
        {{"--fps"}, "chromaswirler: --fps needs a value"},
        {{"--fps", "1001"}, "chromaswirler: --fps: invalid value '1001'"},
        {{"--frames=0"}, "chromaswirler: --frames: invalid value '0'"},
        {{"--time", "24:00"}, "chromaswirler: --time: invalid value '24:00'"},
        {{"--png="}, "chromaswirler: --png: invalid value ''"},
        {{"--window=yes"}, "chromaswirler: --window takes no value"},
        {{"--keys", "ab"}, "chromaswirler: --keys works only with --headless"},
        // Flags that cannot go together, in either order.
        {{"--window", "--headless"}, "chromaswirler: --window cannot be used with --headless"},
        {{"--headless", "--window"}, "chromaswirler: --window cannot be used with --headless"},
#ifndef _WIN32
        {{"--headless", "--renderer", "software"},
         "chromaswirler: --renderer cannot be used with --headless"},
#else
        // Windows has no SDL render drivers to choose from.
        {{"--renderer", "software"}, "chromaswirler: unknown flag --renderer (see --help)"},
#endif
        {{"--time", "12:00"}, "chromaswirler: --time works only with --headless"},
        {{"--png", "a.png", "--gallery", "b.png"},
         "chromaswirler: --gallery cannot be used with --png"},
        {{"--headless", "--gallery=b.png", "--png=a.png"},
         "chromaswirler: --gallery cannot be used with --png"},
        {{"--gif-scale", "2"}, "chromaswirler: --gif-scale works only with --gif"},
        {{"--gif", "a.gif", "--gif-scale", "0"}, "chromaswirler: --gif-scale: invalid value '0'"},
        {{"--gif", "a.gif", "--gif-scale", "5"}, "chromaswirler: --gif-scale: invalid value '5'"},
        {{"--gif="}, "chromaswirler: --gif: invalid value ''"},
        {{"--gallery", "b.png", "--gif", "a.gif"},
         "chromaswirler: --gif cannot be used with --gallery"},
        {{"--video-scale", "2"}, "chromaswirler: --video-scale works only with --mp4"},
        {{"--mp4", "a.mp4", "--video-scale", "1"},
         "chromaswirler: --video-scale: invalid value '1'"},
        {{"--mp4", "a.mp4", "--video-scale", "5"},
         "chromaswirler: --video-scale: invalid value '5'"},
        {{"--webp="}, "chromaswirler: --webp: invalid value ''"},
        {{"--gallery", "b.png", "--mp4", "a.mp4"},
         "chromaswirler: --mp4 cannot be used with --gallery"},
        {{"--record-format", "png"}, "chromaswirler: --record-format: invalid value 'png'"},
        {{"--record-format", "GIF"}, "chromaswirler: --record-format: invalid value 'GIF'"},
        // A bad value is shown short, and only as printable text.
        {{"--fps", std::string(100000, '9')},
         "chromaswirler: --fps: invalid value '" + std::string(60, '9') + "...' (100000 bytes)"},
        {{"--seed=\x1b[31m\xff"}, "chromaswirler: --seed: invalid value '\\x1B[31m\\xFF'"},
        {{"--delay"}, "chromaswirler: --delay needs a value"},
        {{"-window-id", "12", "--headless"},
         "chromaswirler: --window-id cannot be used with --headless"},
        {{"--root", "--window"}, "chromaswirler: --root cannot be used with --window"},
        {{"-root=1"}, "chromaswirler: -root takes no value"},
#ifndef _WIN32
        // A wallpaper has no window of its own and draws into nobody else's.
        {{"--wallpaper", "--headless"},
         "chromaswirler: --wallpaper cannot be used with --headless"},
        {{"--window", "--wallpaper"}, "chromaswirler: --wallpaper cannot be used with --window"},
        {{"--wallpaper", "--root"}, "chromaswirler: --wallpaper cannot be used with --root"},
        {{"-window-id", "7", "--wallpaper"},
         "chromaswirler: --wallpaper cannot be used with --window-id"},
        {{"--wallpaper=1"}, "chromaswirler: --wallpaper takes no value"},
        // A monitor is a number 0 to 63, and only for a window or full screen of our own.
        {{"--monitor", "-1"}, "chromaswirler: --monitor: invalid value '-1'"},
        {{"--monitor", "64"}, "chromaswirler: --monitor: invalid value '64'"},
        {{"--monitor=x"}, "chromaswirler: --monitor: invalid value 'x'"},
        {{"--monitor"}, "chromaswirler: --monitor needs a value"},
        {{"--headless", "--monitor", "1"},
         "chromaswirler: --monitor cannot be used with --headless"},
        {{"--monitor", "1", "--root"}, "chromaswirler: --root cannot be used with --monitor"},
        {{"-window-id", "12", "--monitor=0"},
         "chromaswirler: --window-id cannot be used with --monitor"},
        {{"--wallpaper", "--monitor", "0"},
         "chromaswirler: --wallpaper cannot be used with --monitor"},
#else
        // The desktop's live wallpaper is a Wayland or X11 thing.
        {{"--wallpaper"}, "chromaswirler: unknown flag --wallpaper (see --help)"},
        // Windows places its full screen by its own rules.
        {{"--monitor", "1"}, "chromaswirler: unknown flag --monitor (see --help)"},
#endif
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.arguments, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(CommandLineTest, FlagsAndKeywordOptionsInAnyOrder) {
    std::string error;
    const auto cl = ParseCommandLine({"Delay:5", "--fps=30", "--seed", "7", "--headless", "--time",
                                      "23:59:30", "Mirror:2", "--frames", "4"},
                                     error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->options, (std::vector<std::string>{"Delay:5", "Mirror:2"}));
    EXPECT_EQ(cl->fps, 30u);
    EXPECT_EQ(cl->seed, 7u);
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->start_time.hours, 23);
    EXPECT_EQ(cl->start_time.minutes, 59);
    EXPECT_EQ(cl->start_time.seconds, 30);
    EXPECT_EQ(cl->frames, 4u);
    EXPECT_FALSE(cl->window);
    EXPECT_FALSE(cl->monitor);
#ifndef _WIN32  // Windows places its full screen by its own rules: it has no --monitor
    for (const auto& [arguments, monitor] :
         {std::pair<std::vector<std::string>, int>{{"--monitor", "0"}, 0},
          {{"--window", "--monitor=1"}, 1},
          {{"--monitor", "63"}, 63}}) {
        const auto with = ParseCommandLine(arguments, error);
        ASSERT_TRUE(with) << error;
        EXPECT_EQ(with->monitor, monitor);
    }
#endif
}

TEST(CommandLineTest, RecordingsInEveryFormatAtOnce) {
    std::string error;
    const auto cl = ParseCommandLine({"--mp4=v.mp4", "--webp", "w.webp", "--gif", "g.gif",
                                      "--video-scale", "4", "--record-format", "webp"},
                                     error);
    if (!WebPAvailable() || !Mp4Available()) {
        // The one line of a build without one of them.
        EXPECT_FALSE(cl);
        EXPECT_NE(error.find(": this build has no "), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->mp4, "v.mp4");
    EXPECT_EQ(cl->webp, "w.webp");
    EXPECT_EQ(cl->gif, "g.gif");
    EXPECT_EQ(cl->video_scale, 4u);
    EXPECT_EQ(cl->record_format, RecordingFormat::WebP);
    const auto plain = ParseCommandLine({}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->video_scale, 2u);
    EXPECT_EQ(plain->record_format, RecordingFormat::Gif);
}

TEST(CommandLineTest, ScreensaverDaemonSwitchesWithOneOrTwoDashes) {
    std::string error;
    auto cl = ParseCommandLine({"-root", "-install", "-visual", "default", "-mono", "--noinstall",
                                "-x", "Mirror:2", "-", "--quotes", "Off"},
                               error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->root);
    EXPECT_FALSE(cl->window_id);
    EXPECT_FALSE(cl->fps_given);
    // A one-dash word that is no switch stays an argument, which no keyword takes.
    EXPECT_EQ(cl->options, (std::vector<std::string>{"-x", "Mirror:2", "-", "Quotes:Off"}));

    cl = ParseCommandLine({"--root", "-window-id", "0x2a", "--fps", "60"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_FALSE(cl->root);  // the last of the two counts
    EXPECT_EQ(cl->window_id, 42u);
    EXPECT_TRUE(cl->fps_given);
    // Only the daemons' switches and the twins have a one-dash form; our other flags written
    // with one dash are refused (below), not taken.
    cl = ParseCommandLine({"-headless", "-fps"}, error);
    EXPECT_FALSE(cl);
    EXPECT_EQ(error, "chromaswirler: -headless is written with two dashes: --headless");
}

// A flag of ours written with one dash is refused with the flag's name; with it skipped as an
// unknown word, "-headless --frames 1 --png x.png" would open the full screen.
TEST(CommandLineTest, OurFlagsWrittenWithOneDashAreRefusedWithTheirName) {
    struct Case {
        std::vector<std::string> arguments;
        std::string meant;
    };
    const Case cases[] = {
        {{"-headless", "--frames", "1", "--png", "x.png"}, "--headless"},
        {{"--headless", "-frames", "1"}, "--frames"},
        {{"-png", "x.png"}, "--png"},
        {{"-gif=x.gif"}, "--gif"},
        {{"-seed", "3"}, "--seed"},
        {{"--headless", "-keys", "abc"}, "--keys"},
        {{"-window"}, "--window"},
        {{"-gif-scale", "2"}, "--gif-scale"},
        {{"-help"}, "--help"},
        {{"Mirror:2", "-version"}, "--version"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.arguments, error)) << c.meant;
        EXPECT_EQ(error, "chromaswirler: -" + c.meant.substr(2) +
                             " is written with two dashes: " + c.meant);
    }
    // Every flag of --help that has no one-dash form of its own is such a near miss.
    int near_misses = 0;
    for (const std::string& line : HelpLines()) {
        if (line.rfind("  --", 0) != 0) continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        bool twin = false;  // the lines of the dashed twins, which take one dash
        for (const KeywordOption& k : KeywordOptions()) twin = twin || k.twin == name;
        if (twin) continue;
        std::string error;
        const auto cl = ParseCommandLine({name.substr(1), "1"}, error);
        const bool refused = !cl && error.find("two dashes: " + name) != std::string::npos;
        const bool daemons_switch = name == "--window-id" || name == "--root" ||
                                    name == "--install" || name == "--noinstall" ||
                                    name == "--mono" || name == "--visual";
        EXPECT_NE(refused, daemons_switch) << name;
        near_misses += refused;
    }
    EXPECT_GE(near_misses, 12);
}

// Every other word stays an argument that the keyword options read or skip without a word,
// and the daemons' switches and the twins keep their one-dash forms.
TEST(CommandLineTest, OtherOneDashWordsStayArgumentsAndTheDaemonsSwitchesWork) {
    std::string error;
    const auto cl = ParseCommandLine(
        {"-x", "-", "/?", "Colour:3", "delay:5", "-Headless", "-headlessly", "-root", "-install",
         "-noinstall", "-mono", "-visual", "default", "-mirror", "4", "-palette=Bars"},
        error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->root);
    EXPECT_FALSE(cl->headless);
    EXPECT_EQ(cl->options,
              (std::vector<std::string>{"-x", "-", "/?", "Colour:3", "delay:5", "-Headless",
                                        "-headlessly", "Mirror:4", "Palette:Bars"}));
    const auto id = ParseCommandLine({"-window-id", "0123"}, error);
    ASSERT_TRUE(id) << error;
    EXPECT_EQ(id->window_id, 83u);  // octal after a 0, as C's strtoul reads it
}

}  // namespace
}  // namespace cs
