#include "shell/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "export/png_compressed.h"
#include "run_command.h"
#include "shell/quotations.h"
#include "test_machine.h"

namespace cs {
namespace {

class ProgramRunTest : public testing::MachineTest {
  protected:
    int Run(std::vector<std::string> options, const std::string& keys) {
        machine().ScriptKeys(keys);
        RunRequest request;
        request.options = std::move(options);
        out_.Clear();
        err_.Clear();
        return RunProgram(request, out_, err_);
    }
    platform::StringOut out_;
    platform::StringOut err_;
};

TEST_F(ProgramRunTest, SpaceDuringTheFirstCycleEndsWithTheBannerAndNoScreen) {
    EXPECT_EQ(Run({"Quotes:Off"}, " "), 0);
    EXPECT_EQ(out_.str(), "Chromaswirler v5\n\n");
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(LastKey, ' ');
    EXPECT_GE(machine().FramesShown(), 1u);  // the cycle showed a frame before it saw the key
    EXPECT_EQ(machine().Mode(), platform::VideoMode::Text);
}

TEST_F(ProgramRunTest, WithQuotesOnOneQuotationFollowsTheEmptyLine) {
    EXPECT_EQ(Run({}, " "), 0);
    const std::string text = out_.str();
    ASSERT_EQ(text.rfind("Chromaswirler v5\n\n", 0), 0u);
    const std::string quotation = text.substr(18);
    bool found = false;
    for (const Quotation& entry : Quotations()) {
        std::string lines;
        for (std::string_view line : entry) (lines += line) += '\n';
        found = found || lines == quotation;
    }
    EXPECT_TRUE(found) << quotation;
}

TEST_F(ProgramRunTest, ARunWithoutEndTextWritesNothingWhateverTheQuotes) {
    // A screensaver's run (a host window) asks for no end text: none after the space bar,
    // with quotations on or off, and none after a wrong option, whose message still comes.
    struct Case {
        std::vector<std::string> options;
        std::string keys;
        int code;
    };
    const Case cases[] = {
        {{}, " ", 0},
        {{"Quotes:On"}, "a ", 0},
        {{"Quotes:Off"}, " ", 0},
        {{"Delay:256"}, " ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "defaults" : c.options[0]);
        machine().ScriptKeys(c.keys);
        RunRequest request;
        request.options = c.options;
        request.end_text = false;
        out_.Clear();
        err_.Clear();
        EXPECT_EQ(RunProgram(request, out_, err_), c.code);
        EXPECT_EQ(out_.str(), "");
        if (c.code == 2) {
            EXPECT_NE(err_.str(), "");
        }
        if (c.code == 0) {
            EXPECT_EQ(err_.str(), "");
            EXPECT_EQ(machine().Mode(), platform::VideoMode::Text);
        }
    }
}

TEST_F(ProgramRunTest, TheKeyThatEndedACycleOpensItsScreenAndASpaceOnAScreenOnlyClosesIt) {
    struct Case {
        const char* keys;
        int delay;      // the configuration screen ran if "2" or "@" counted
        int pattern_0;  // the pattern selection screen ran if "x" flipped pattern 0
    };
    const Case cases[] = {
        {"O2  ", 1, 1}, {"o@  ", 5, 1}, {"Px  ", 0, 0},
        {"px  ", 0, 0}, {"a2 ", 0, 1},  // any other key: a new pattern and no screen
        {"q2x ", 0, 1},                 // neither is "q", which the screens leave behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Restart({});
        EXPECT_EQ(Run({"Quotes:Off"}, c.keys), 0);
        EXPECT_EQ(Settings.Delay, c.delay);
        EXPECT_EQ(PatternEnabled[0], c.pattern_0);
        // Only the space after the last display cycle ended the run.
        EXPECT_TRUE(machine().ScriptUsedUp());
        EXPECT_EQ(LastKey, ' ');
        EXPECT_EQ(machine().Mode(), platform::VideoMode::Text);
        EXPECT_EQ(out_.str(), "Chromaswirler v5\n\n");
    }
}

TEST_F(ProgramRunTest, WrongOptionsStopBeforeTheGraphicsWithTheirMessages) {
    EXPECT_EQ(Run({"Delay:5", "Mirror:0", "Res:Mediumish", "LPS:0"}, " "), 2);
    EXPECT_EQ(err_.str(), "The mirrors value is incorrect\nThe LPS value is incorrect\n");
    EXPECT_EQ(out_.str(), "");  // no banner, no quotation
    EXPECT_EQ(machine().Mode(), platform::VideoMode::Text);
    EXPECT_EQ(machine().FramesShown(), 0u);
    EXPECT_EQ(OptionError, "Yes");
}

TEST_F(ProgramRunTest, StartUpSetsDefaultsAndSwitchesAllPatternsOn) {
    // (Timer 0 would read the space only in a cycle whose one frame ends in another minute
    // than it began: thousands of one-frame cycles later.)
    EXPECT_EQ(Run({"Timer:5", "Quotes:Off"}, " "), 0);
    EXPECT_EQ(Settings.Timer, 5);
    EXPECT_EQ(Settings.LPS, 100);
    for (std::uint8_t flag : PatternEnabled) EXPECT_EQ(flag, 1);
    EXPECT_EQ(ColumnToRow[159], 99);
}

TEST_F(ProgramRunTest, TheStartPatternIsTheFirstDraw) {
    // With the same seed, the first random real decides the pattern: int(r * 69).
    platform::HeadlessOptions options;
    options.machine.seed = 99;
    Restart(options);
    platform::HeadlessMachine probe(options);
    probe.SeedFromTimeOfDay();
    const auto expected = static_cast<int>(probe.Random() * 69);
    machine().ScriptKeys("O");  // keeps the pattern through the first cycle
    RunRequest request;
    request.options = {"Quotes:Off"};
    RunProgram(request, out_, err_);
    EXPECT_EQ(Settings.Pattern, expected);
}

// A configuration learns the settings that start-up left, the random pattern with them, to
// tell what its screen changed.
TEST_F(ProgramRunTest, AConfigurationIsToldTheSettingsStartUpLeft) {
    machine().ScriptKeys("] ");  // Mirror up, then leave the screen
    RunRequest request;
    request.options = {"Timer:5", "Mirror:3"};
    request.configuration_only = true;
    SettingsRecord at_start;
    at_start.Pattern = 200;  // no pattern's number: written over by the start
    request.settings_at_start = &at_start;
    EXPECT_EQ(RunProgram(request, out_, err_), 0);
    EXPECT_EQ(at_start.Timer, 5);
    EXPECT_EQ(at_start.Mirror, 3);
    EXPECT_EQ(at_start.Res, "High");
    EXPECT_LT(at_start.Pattern, kPatternCount);
    EXPECT_EQ(at_start.Pattern, Settings.Pattern);
    EXPECT_EQ(Settings.Mirror, 4);
    EXPECT_EQ(out_.str(), "");
}

// The run without files (the page's) is the same run with the request's files left alone:
// the same text and exit code, and no file where the run with files writes two.
TEST_F(ProgramRunTest, ARunWithoutFilesLeavesTheFilesAskedForUnwritten) {
    const std::string png = testing::TemporaryPath("without_files.png");
    const std::string gif = testing::TemporaryPath("without_files.gif");
    RunRequest request;
    request.options = {"Quotes:Off"};
    request.png_path = png;
    request.recordings.push_back({gif, {}});
    for (const bool with_files : {false, true}) {
        std::filesystem::remove(png);
        std::filesystem::remove(gif);
        machine().ScriptKeys(" ");
        out_.Clear();
        err_.Clear();
        const int code = with_files ? RunProgram(request, out_, err_)
                                    : RunProgramWithoutFiles(request, out_, err_);
        EXPECT_EQ(code, 0) << with_files;
        EXPECT_EQ(out_.str(), "Chromaswirler v5\n\n") << with_files;
        EXPECT_EQ(err_.str(), "") << with_files;
        EXPECT_EQ(std::filesystem::exists(png), with_files);
        EXPECT_EQ(std::filesystem::exists(gif), with_files);
    }
    std::filesystem::remove(png);
    std::filesystem::remove(gif);
}

TEST_F(ProgramRunTest, ARunEndedOnATextScreenStillShutsDownNormally) {
    // "O" opens the configuration screen; the script then runs out while it waits.
    EXPECT_EQ(Run({"Quotes:Off"}, "O"), 0);
    EXPECT_EQ(out_.str(), "Chromaswirler v5\n\n");
}

TEST_F(ProgramRunTest, FrameLimitEndsTheRunAfterThatFrame) {
    platform::HeadlessOptions options;
    options.machine.frame_limit = 5;
    Restart(options);
    EXPECT_EQ(Run({"Quotes:Off", "Mirror:9"}, ""), 0);
    EXPECT_EQ(machine().FramesShown(), 5u);
    EXPECT_EQ(LastKey, ' ');
    EXPECT_EQ(out_.str(), "Chromaswirler v5\n\n");
}

TEST(CommandLineRunTest, FlagsHelpVersionAndErrors) {
    using testing::RunCommand;
    const auto help = RunCommand(testing::Binary() + " --help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    const auto version = RunCommand(testing::Binary() + " --version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "Chromaswirler v5\n");
    const auto unknown = RunCommand(testing::Binary() + " --bogus Delay:1");
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_EQ(unknown.err, "chromaswirler: unknown flag --bogus (see --help)\n");
    EXPECT_EQ(unknown.out, "");
    const auto wrong = RunCommand(testing::Binary() + " --headless Delay:300 Timer:x");
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_EQ(wrong.err, "The delay value is incorrect\n");
    EXPECT_EQ(wrong.out, "");
}

// The headless export meant with a one-dash flag stops with its line, before any display and
// without a file; an unknown word of another shape is still skipped without a word.
TEST(CommandLineRunTest, AOneDashFlagOfOursStopsTheRunWithItsName) {
    const std::string png = testing::TemporaryPath("near_miss.png");
    const auto refused = testing::RunCommand(testing::WithoutDisplay(
        testing::Binary() + " -headless --frames 1 Quotes:Off --png " + png));
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.err, "chromaswirler: -headless is written with two dashes: --headless\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(std::filesystem::exists(png));
    const auto skipped =
        testing::RunCommand(testing::Binary() + " --headless -x /? Colour:3 --frames 1 Quotes:Off");
    EXPECT_EQ(skipped.exit_code, 0);
    EXPECT_EQ(skipped.err, "");
    EXPECT_EQ(skipped.out, "Chromaswirler v5\n\n");
}

TEST(CommandLineRunTest, WrongOptionsAreReportedWithoutAnyDisplay) {
    // The options are read before a display is opened, so having none changes nothing.
    const auto run = testing::RunCommand(
        testing::WithoutDisplay(testing::Binary() + " Mirror:0 --window LPS:abc Quotes:Off"));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "The mirrors value is incorrect\nThe LPS value is incorrect\n");
    EXPECT_EQ(run.out, "");
}

TEST(CommandLineRunTest, HeadlessExportWritesTheLastFrameAsIndexedPng) {
    const std::string png = testing::TemporaryPath("last_frame.png");
    std::remove(png.c_str());
    const auto run = testing::RunCommand(testing::Binary() +
                                         " --headless --seed 3 --frames 2 Quotes:Off --png " + png);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "Chromaswirler v5\n\n");
    platform::ShownPicture picture;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, picture, error)) << error;
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    EXPECT_EQ(picture.indices.size(), 64000u);
}

TEST(CommandLineRunTest, AFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
    const auto run = testing::RunCommand(
        testing::Binary() + " --headless --frames 1 Quotes:Off --png /nonexistent/x.png");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");  // no run, so no end text
    EXPECT_EQ(run.err,
              "chromaswirler: cannot write /nonexistent/x.png: No such file or directory\n");
}

TEST(CommandLineRunTest, SameSeedSameRun) {
    const std::string a = testing::TemporaryPath("seed_a.png");
    const std::string b = testing::TemporaryPath("seed_b.png");
    const std::string args = " --headless --seed 11 --frames 3 Mirror:2 Palette:Bars --png ";
    const auto run_a = testing::RunCommand(testing::Binary() + args + a);
    const auto run_b = testing::RunCommand(testing::Binary() + args + b);
    EXPECT_EQ(run_a.exit_code, 0);
    EXPECT_EQ(run_a.out, run_b.out);  // the same quotation
    EXPECT_EQ(testing::ReadWholeFile(a), testing::ReadWholeFile(b));
}

}  // namespace
}  // namespace cs
