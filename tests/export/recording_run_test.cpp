// The WebP and MP4 recordings, run as a user runs them and read back by decoders that are not
// the program's: the Python Imaging Library for the WebP, ffprobe and ffmpeg for the MP4.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export/mp4_encoder.h"
#include "export/webp_encoder.h"
#include "folder_names.h"
#include "run_command.h"
#include "spawned_program.h"

namespace cs {
namespace {

using namespace std::chrono_literals;

constexpr const char* kBanner = "Chromaswirler v5\n\n";
// Clip A of the benchmarks: smooth, 10 s at 25 frames a second.
constexpr const char* kClipA = "--seed 3 --fps 25 --frames 250 Pattern:35 Mirror:2 Res:Low";

std::string Temp(const std::string& name) {
    return testing::TemporaryPath("recording_run_" + name);
}

std::string Pil(const std::string& arguments) {
    const auto run =
        testing::RunCommand(std::string("/usr/bin/python3 ") + CHROMASWIRLER_SOURCE_DIR +
                            "/tests/export/pil_recording_check.py " + arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
}

// Runs the program headless with Quotes:Off and these arguments; expects a clean run.
void RunHeadless(const std::string& arguments) {
    const auto run = testing::RunCommand(testing::Binary() + " --headless Quotes:Off " + arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// One value of ffprobe's report of the video stream (or of the file, for "format=").
std::string Probe(const std::string& path, const std::string& entries) {
    const auto run =
        testing::RunCommand("ffprobe -v error -select_streams v:0 -show_entries " + entries +
                            " -of default=noprint_wrappers=1:nokey=1 " + path);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::string out = run.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class WebPRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!WebPAvailable()) GTEST_SKIP() << "this build records no WebP";
    }
};

class Mp4RunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Mp4Available()) GTEST_SKIP() << "this build has no video";
    }
};

// Frame N of the display is the --png of a run of N frames: the frame the WebP shows at
// frame N's moment is that picture, colour for colour.
TEST_F(WebPRunTest, TheFrameShownAtEachMomentIsThePngOfThatFrame) {
    struct Case {
        const char* settings;
        unsigned fps;
        std::vector<int> frames;
    };
    const std::vector<Case> cases = {
        {"--seed 8 Mirror:4 Res:Medium Palette:Bars", 30, {1, 17, 40}},
        {"--seed 2 Mirror:2 Res:High Palette:Tricolor", 60, {1, 2, 29, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string settings = std::string(c.settings) + " --fps " + std::to_string(c.fps);
        const std::string webp = Temp("frames.webp");
        RunHeadless(settings + " --frames " + std::to_string(c.frames.back()) + " --webp " + webp);
        // The pacer's period, rounded up to the microsecond; a frame starts at the nearest
        // millisecond of its moment.
        const std::uint64_t period_us = (1000000 + c.fps - 1) / c.fps;
        std::string pairs;
        std::string expected;
        for (int n : c.frames) {
            const std::string png = Temp("frame" + std::to_string(n) + ".png");
            RunHeadless(settings + " --frames " + std::to_string(n) + " --png " + png);
            const std::uint64_t ms = (static_cast<std::uint64_t>(n - 1) * period_us + 500) / 1000;
            // (Appended piece by piece: g++ 12 warns wrongly about " " + std::to_string.)
            pairs.append(1, ' ').append(std::to_string(ms)).append(1, ' ').append(png);
            expected += "at " + std::to_string(ms) + " same\n";
        }
        const std::vector<std::string> lines = Lines(Pil("frames " + webp + pairs));
        ASSERT_EQ(lines.size(), 2 + c.frames.size());
        EXPECT_EQ(lines[0], "frames " + std::to_string(c.frames.back()) + " loop 0");
        std::string shown;
        for (std::size_t i = 2; i < lines.size(); ++i) shown += lines[i] + "\n";
        EXPECT_EQ(shown, expected);
    }
}

// Milliseconds keep every frame: 600 frames at 60 a second are 600 frames of 10.000 s (the
// GIF keeps 500).
TEST_F(WebPRunTest, SixtyFramesASecondAreAllKept) {
    const std::string webp = Temp("sixty.webp");
    RunHeadless("--seed 5 --frames 600 Mirror:9 --webp " + webp);
    EXPECT_EQ(Pil("frames " + webp), "frames 600 loop 0\nlength 10000\n");
    const auto info = testing::RunCommand("webpmux -info " + webp);
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("Canvas size: 320 x 200"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Number of frames: 600"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("lossy"), std::string::npos) << "every frame lossless";
}

TEST(RecordingRunTest, TheSameSeedMakesTheSameFile) {
    std::vector<std::string> formats;
    if (WebPAvailable()) formats.push_back("webp");
    if (Mp4Available()) formats.push_back("mp4");
    if (formats.empty()) GTEST_SKIP() << "this build has neither WebP nor video";
    for (const std::string& format : formats) {
        SCOPED_TRACE(format);
        const std::string a = Temp("same_a." + format);
        const std::string b = Temp("same_b." + format);
        for (const std::string& path : {a, b}) {
            RunHeadless("--seed 21 --frames 45 Mirror:6 Palette:Simple --" + format + " " + path);
        }
        const std::string bytes = testing::ReadWholeFile(a);
        EXPECT_GT(bytes.size(), 1000u);
        EXPECT_EQ(bytes, testing::ReadWholeFile(b));
    }
}

// Clip A as video: every frame made is a frame of the file, the file lasts the display's
// 10 s, its pixels are tagged 5:6 and its colours BT.709 in limited range, the index is at
// the front, a keyframe comes at least every 2 s, and the pictures are close to the exact
// ones.
TEST_F(Mp4RunTest, ClipAIsEveryFrameAtTheShapeAndColoursOfTheScreen) {
    const std::string mp4 = Temp("clip_a.mp4");
    const std::string webp = Temp("clip_a.webp");
    RunHeadless(std::string(kClipA) + " --mp4 " + mp4 + " --webp " + webp);
    EXPECT_EQ(Probe(mp4, "stream=codec_name,profile,pix_fmt,width,height"),
              "h264\nHigh\n640\n400\nyuv420p");
    EXPECT_EQ(Probe(mp4, "stream=sample_aspect_ratio,display_aspect_ratio"), "5:6\n4:3");
    EXPECT_EQ(Probe(mp4, "stream=color_range,color_space,color_transfer,color_primaries"),
              "tv\nbt709\nbt709\nbt709");
    EXPECT_EQ(Probe(mp4, "stream=nb_frames"), "250");
    EXPECT_NEAR(std::stod(Probe(mp4, "format=duration")), 10.0, 0.1);
    const std::string bytes = testing::ReadWholeFile(mp4);
    ASSERT_NE(bytes.find("moov"), std::string::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "the index is not at the front";

    // The decoded frames: their times and which are keyframes.
    const auto frames = testing::RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time,key_frame "
        "-of csv=p=0 " +
        mp4);
    ASSERT_EQ(frames.exit_code, 0) << frames.err;
    std::string moments;
    int count = 0;
    int since_key = 0;
    int longest_run = 0;
    for (const std::string& line : Lines(frames.out)) {
        if (line.empty()) continue;
        const auto comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        const bool key = line.substr(0, comma) == "1";
        const double at = std::stod(line.substr(comma + 1));
        since_key = key ? 1 : since_key + 1;
        longest_run = std::max(longest_run, since_key);
        moments.append(1, ' ').append(std::to_string(static_cast<long>(at * 1000 + 0.5)));
        ++count;
    }
    EXPECT_EQ(count, 250);
    EXPECT_LE(longest_run, 50) << "more than 2 s without a keyframe";

    // The exact pictures at those moments, from the lossless WebP (checked against the PNGs
    // above), repeated as the video repeats them; ffmpeg's PSNR over red, green and blue.
    const std::string raw = Temp("clip_a.rgb");
    EXPECT_EQ(Pil("exact " + webp + " 2 " + raw + moments), "wrote 250\n");
    const auto psnr = testing::RunCommand(
        "ffmpeg -nostdin -v info -f rawvideo -pix_fmt rgb24 -s 640x400 -r 25 -i " + raw + " -i " +
        mp4 + " -lavfi '[1:v]format=rgb24[v];[0:v][v]psnr' -f null -");
    std::remove(raw.c_str());
    std::smatch average;
    ASSERT_TRUE(std::regex_search(psnr.err, average, std::regex("average:([0-9.]+)"))) << psnr.err;
    EXPECT_GE(std::stod(average[1].str()), 36.0) << psnr.err;
}

// At 60 frames a second the last frame is kept too (it needs its packet's duration), and
// --video-scale repeats the pixels 4 times.
TEST_F(Mp4RunTest, EveryFrameAndEveryScaleIsKept) {
    struct Case {
        std::string arguments;
        std::string frames;
        double seconds;
        std::string size;
    };
    const std::vector<Case> cases = {
        {"--seed 5 --frames 120 Mirror:9", "120", 2.0, "640\n400"},
        {"--seed 4 --fps 30 --frames 45 --video-scale 4", "45", 1.5, "1280\n800"},
        {"--seed 4 --fps 50 --frames 2", "2", 0.04, "640\n400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string mp4 = Temp("scale.mp4");
        RunHeadless(c.arguments + " --mp4 " + mp4);
        EXPECT_EQ(Probe(mp4, "stream=nb_frames"), c.frames);
        EXPECT_NEAR(std::stod(Probe(mp4, "format=duration")), c.seconds, c.seconds / 100);
        EXPECT_EQ(Probe(mp4, "stream=width,height"), c.size);
        EXPECT_EQ(Probe(mp4, "stream=sample_aspect_ratio"), "5:6");
        // ffmpeg decodes every frame without a complaint.
        const auto decode =
            testing::RunCommand("ffmpeg -nostdin -v error -i " + mp4 + " -f null -");
        EXPECT_EQ(decode.exit_code, 0);
        EXPECT_EQ(decode.err, "");
    }
}

// The formats this build has, for the fault tests.
std::vector<std::string> Formats() {
    std::vector<std::string> formats;
    if (WebPAvailable()) formats.push_back("webp");
    if (Mp4Available()) formats.push_back("mp4");
    return formats;
}

class RecordingFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (Formats().empty()) GTEST_SKIP() << "this build has neither WebP nor video";
        folder_ = ::testing::TempDir() + "recording_fault_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(folder_.c_str(), 0755);
    }
    void TearDown() override {
        if (folder_.empty()) return;
        ::umount(folder_.c_str());
        for (const std::string& name : testing::NamesIn(folder_)) {
            ::unlink((folder_ + "/" + name).c_str());
        }
        ::rmdir(folder_.c_str());
        ::unlink((folder_ + ".out").c_str());
        ::unlink((folder_ + ".err").c_str());
    }
    bool Mount(const std::string& options) {
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    std::string folder_;
};

TEST_F(RecordingFaultTest, AFullDeviceIsToldInOneLine) {
    for (const std::string& format : Formats()) {
        SCOPED_TRACE(format);
        const auto run = testing::RunCommand(
            testing::Binary() + " --headless --frames 30 Quotes:Off --" + format + " /dev/full");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, kBanner);
        EXPECT_EQ(run.err, "chromaswirler: cannot write /dev/full: No space left on device\n");
    }
}

TEST_F(RecordingFaultTest, AFileThatCannotBeCreatedStopsTheRunBeforeAnyGraphics) {
    for (const std::string& format : Formats()) {
        for (const std::string& path : {"/nonexistent/x." + format, folder_}) {
            SCOPED_TRACE(format + " " + path);
            const auto run = testing::RunCommand(
                testing::Binary() + " --headless --frames 100 Delay:255 --" + format + " " + path);
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find("chromaswirler: cannot write " + path), std::string::npos)
                << run.err;
        }
    }
    EXPECT_TRUE(testing::NamesIn(folder_).empty());
}

// A folder that cannot be written (a read-only file system: root writes into any folder
// whatever its mode) is known before the run.
TEST_F(RecordingFaultTest, AnUnwritableFolderStopsTheRunBeforeAnyGraphics) {
    if (!Mount("size=64k,mode=0555") ||
        ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    for (const std::string& format : Formats()) {
        SCOPED_TRACE(format);
        const std::string path = folder_ + "/x." + format;
        const auto run = testing::RunCommand(testing::Binary() + " --headless --frames 30 --" +
                                             format + " " + path);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "");
        // One line that names the file and the reason (the safe file words the rest).
        EXPECT_EQ(run.err.rfind("chromaswirler: cannot write " + path + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Read-only file system"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// A small file system that fills up: the earlier file stays as it was, no temporary is left.
TEST_F(RecordingFaultTest, AFullDiskLeavesTheEarlierFileAndNoTemporary) {
    if (!Mount("size=64k")) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    for (const std::string& format : Formats()) {
        SCOPED_TRACE(format);
        const std::string path = folder_ + "/x." + format;
        {
            std::FILE* earlier = std::fopen(path.c_str(), "wb");
            ASSERT_NE(earlier, nullptr);
            std::fputs("earlier", earlier);
            std::fclose(earlier);
        }
        const auto run = testing::RunCommand(testing::Binary() +
                                             " --headless --frames 90 Res:High Quotes:Off --" +
                                             format + " " + path);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, kBanner);
        EXPECT_EQ(run.err, "chromaswirler: cannot write " + path + ": No space left on device\n");
        EXPECT_EQ(testing::ReadWholeFile(path), "earlier");
        EXPECT_EQ(testing::NamesIn(folder_), std::set<std::string>{"x." + format});
        ::unlink(path.c_str());
    }
}

// An ending signal in the middle of a recording: a whole file that plays, exit 0.
TEST_F(RecordingFaultTest, AnEndingSignalLeavesAWholePlayableFile) {
    for (const std::string& format : Formats()) {
        SCOPED_TRACE(format);
        const std::string path = folder_ + "/x." + format;
        testing::SpawnedProgram program({testing::Binary(), "--headless", "--keys",
                                         std::string(3000, 'a'), "Quotes:Off", "--" + format, path},
                                        folder_ + ".out", folder_ + ".err");
        ASSERT_TRUE(program.Started());
        std::this_thread::sleep_for(500ms);
        ASSERT_FALSE(program.WaitForExit(0ms)) << "the run ended before the signal";
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(30s), 0);
        EXPECT_EQ(testing::ReadWholeFile(folder_ + ".err"), "");
        EXPECT_EQ(testing::NamesIn(folder_), std::set<std::string>{"x." + format});
        if (format == "webp") {
            const std::vector<std::string> lines = Lines(Pil("frames " + path));
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_TRUE(std::regex_match(lines[0], std::regex("frames [1-9][0-9]* loop 0")))
                << lines[0];
        } else {
            const auto decode =
                testing::RunCommand("ffmpeg -nostdin -v error -i " + path + " -f null -");
            EXPECT_EQ(decode.exit_code, 0);
            EXPECT_EQ(decode.err, "");
            EXPECT_GT(std::stoi(Probe(path, "stream=nb_frames")), 0);
        }
        ::unlink(path.c_str());
    }
}

}  // namespace
}  // namespace cs
