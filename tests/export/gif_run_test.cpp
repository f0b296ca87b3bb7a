// The program's recordings, run as a user runs them: headless, with --seed and --frames.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "export/gif_decode.h"
#include "export/png_compressed.h"
#include "folder_names.h"
#include "run_command.h"

namespace cs {
namespace {

using testing::DecodedGif;
using testing::DecodeGif;

std::string Temp(const std::string& name) {
    return testing::TemporaryPath("gif_run_" + name);
}

DecodedGif Record(const std::string& arguments, const std::string& path) {
    std::remove(path.c_str());
    const auto run = testing::RunCommand(testing::Binary() + " --headless Quotes:Off " + arguments +
                                         " --gif " + path);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return DecodeGif(testing::ReadWholeFile(path));
}

// Every frame, the first of a run and the first after a screen included, is shown for one
// period (the last one, ended by the frame limit, held like the others).
TEST(GifRunTest, TheRecordingRunsAsLongAsTheDisplayRan) {
    struct Case {
        const char* arguments;
        std::size_t frames;
        long hundredths;
        std::vector<int> delays;  // the delays that may occur
    };
    const std::vector<Case> cases = {
        // 40 frames at 30 a second: 40 periods of 33,334 us, 1.33 s; all 40 frames kept,
        // 3.33 hundredths each as 3 or 4.
        {"--seed 5 --fps 30 --frames 40", 40, 133, {3, 4}},
        // 600 frames at 60 a second: 600 periods of 16,667 us, 10.00 s. Faster than 50 a
        // second, so every frame lasts 2 hundredths: five of every six, 500 frames.
        {"--seed 5 --frames 600 Mirror:9", 500, 1000, {2}},
        // 50 a second: 20 periods of 20 ms.
        {"--seed 2 --fps 50 --frames 20 Mirror:4 Res:Low Palette:Simple", 20, 40, {2}},
        // The configuration screen opens after the first frame and closes at once. Its text
        // animation passes time, which the recording leaves out; the frame after the screen
        // starts the pace afresh and is shown for its period like the first of the run: all
        // 40 frames are seen, 40 periods, 1.33 s.
        {"--seed 5 --fps 30 --frames 40 --keys o\\\\s", 40, 133, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const DecodedGif gif = Record(c.arguments, Temp("timing.gif"));
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_TRUE(gif.loops_forever);
        EXPECT_EQ(gif.frames.size(), c.frames);
        EXPECT_EQ(gif.TotalDelay(), c.hundredths);
        for (const auto& frame : gif.frames) {
            EXPECT_NE(std::find(c.delays.begin(), c.delays.end(), frame.delay), c.delays.end())
                << frame.delay;
        }
    }
}

TEST(GifRunTest, AFrameOfTheRecordingIsThePngOfThatFrame) {
    // All frames kept at 30 a second; frame N of the display is frame N - 1 of the file.
    const std::string settings = "--seed 8 --fps 30 Mirror:4 Res:Medium Palette:Bars";
    const std::string gif_path = Temp("frames.gif");
    const DecodedGif gif = Record(settings + " --frames 40", gif_path);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 40u);
    std::string pil_pairs;
    for (int n : {1, 17, 40}) {
        SCOPED_TRACE(n);
        const std::string png = Temp("frame" + std::to_string(n) + ".png");
        const auto run =
            testing::RunCommand(testing::Binary() + " --headless Quotes:Off " + settings +
                                " --frames " + std::to_string(n) + " --png " + png);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        platform::ShownPicture picture;
        std::string error;
        ASSERT_TRUE(ReadIndexedPng(png, picture, error)) << error;
        const auto& frame = gif.frames[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(frame.indices, picture.indices);
        EXPECT_EQ(frame.colours, testing::ExpectedColours(picture.registers));
        pil_pairs += " " + std::to_string(n - 1) + " " + png;
    }
    // The same seen by a decoder that is not ours: every frame as colours, against the PNG.
    const auto pil =
        testing::RunCommand(std::string("/usr/bin/python3 ") + CHROMASWIRLER_SOURCE_DIR +
                            "/tests/export/pil_gif_info.py " + gif_path + pil_pairs);
    ASSERT_EQ(pil.exit_code, 0) << pil.err;
    EXPECT_EQ(pil.out,
              "frames 40 loop 0\n"
              "delays 3 4 3 3 4 3 3 4 3 3 4 3 3 4 3 3 4 3 3 4 3 3 4 3 3 4 3 3 4 3 3 4 3 3 4 "
              "3 3 4 3 3\n"
              "frame 0 same\nframe 16 same\nframe 39 same\n");
}

TEST(GifRunTest, GifsicleReadsTheFileAsTheDisplayRan) {
    const std::string path = Temp("gifsicle.gif");
    const DecodedGif gif = Record("--seed 3 --frames 120 Mirror:2", path);
    ASSERT_TRUE(gif.ok) << gif.error;
    const auto info = testing::RunCommand("gifsicle --info " + path);
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("loop forever"), std::string::npos);
    EXPECT_NE(info.out.find("logical screen 320x200"), std::string::npos);
    // 120 periods of 1/60 s: 2.00 s as 100 frames of 2 hundredths.
    EXPECT_NE(info.out.find(" 100 images"), std::string::npos) << info.out;
    const std::regex delay("delay ([0-9.]+)s");
    int delays = 0;
    for (auto it = std::sregex_iterator(info.out.begin(), info.out.end(), delay);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].str(), "0.02");
        ++delays;
    }
    EXPECT_EQ(delays, 100);
    EXPECT_EQ(std::count(info.out.begin(), info.out.end(), '+'), 100);  // "+ image #k"
}

TEST(GifRunTest, TheSameSeedMakesTheSameFile) {
    for (const char* arguments : {"--seed 21 --frames 30 Mirror:6 Palette:Simple Static:40",
                                  "--seed 4 --frames 12 --gif-scale 2"}) {
        SCOPED_TRACE(arguments);
        const DecodedGif a = Record(std::string(arguments), Temp("same_a.gif"));
        const DecodedGif b = Record(std::string(arguments), Temp("same_b.gif"));
        ASSERT_TRUE(a.ok) << a.error;
        EXPECT_FALSE(a.frames.empty());
        EXPECT_EQ(testing::ReadWholeFile(Temp("same_a.gif")),
                  testing::ReadWholeFile(Temp("same_b.gif")));
    }
    const DecodedGif wide = DecodeGif(testing::ReadWholeFile(Temp("same_a.gif")));
    EXPECT_EQ(wide.width, 640);
    EXPECT_EQ(wide.height, 480);
}

TEST(GifRunTest, AFileThatCannotBeCreatedStopsTheRunBeforeAnyGraphics) {
    const std::string folder = Temp("a_folder");
    ::mkdir(folder.c_str(), 0755);
    for (const std::string& path : {std::string("/nonexistent/x.gif"), folder}) {
        SCOPED_TRACE(path);
        // With Delay 255 a run of even one frame would take minutes of its virtual clock.
        const auto run = testing::RunCommand(testing::Binary() +
                                             " --headless --frames 100 Delay:255 --gif " + path);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "");  // no run, so no banner
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("chromaswirler: cannot write " + path), std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(testing::NamesIn(folder).empty());
    ::rmdir(folder.c_str());
}

TEST(GifRunTest, AFullDiskEndsTheRecordingWithOneLineAndNoBrokenFile) {
    // A device that is always full: nothing to leave behind, but the failure is told.
    const auto full = testing::RunCommand(testing::Binary() +
                                          " --headless --frames 30 Quotes:Off --gif /dev/full");
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_EQ(full.out, "Chromaswirler v5\n\n");  // the run went on to its end
    EXPECT_EQ(full.err, "chromaswirler: cannot write /dev/full: No space left on device\n");

    // A small file system that fills up during the run: the earlier FILE stays as it was
    // and no temporary is left beside it.
    const std::string folder = Temp("small_disk");
    ::mkdir(folder.c_str(), 0755);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
        ::rmdir(folder.c_str());
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    const std::string path = folder + "/x.gif";
    {
        std::FILE* earlier = std::fopen(path.c_str(), "wb");
        ASSERT_NE(earlier, nullptr);
        std::fputs("earlier", earlier);
        std::fclose(earlier);
    }
    const auto run =
        testing::RunCommand(testing::Binary() + " --headless --frames 60 Quotes:Off --gif " + path);
    const std::string left = testing::ReadWholeFile(path);
    const std::set<std::string> files = testing::NamesIn(folder);
    ::umount(folder.c_str());
    ::rmdir(folder.c_str());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "Chromaswirler v5\n\n");
    EXPECT_EQ(run.err, "chromaswirler: cannot write " + path + ": No space left on device\n");
    EXPECT_EQ(left, "earlier");
    EXPECT_EQ(files, std::set<std::string>{"x.gif"});
}

}  // namespace
}  // namespace cs
