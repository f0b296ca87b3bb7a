// How the program's runs end, tried on the program itself: signals at any moment (a FIFO
// without a reader included), a closed stdout, a full disk, a file that cannot be written, a
// headless run with nothing to type, flags that do not go together.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "export/png_compressed.h"
#include "folder_names.h"
#include "run_command.h"
#include "spawned_program.h"

namespace cs {
namespace {

using namespace std::chrono_literals;
using testing::NamesIn;
using testing::ReadWholeFile;
using testing::SpawnedProgram;
using Clock = std::chrono::steady_clock;

constexpr const char* kBanner = "Chromaswirler v5\n\n";

bool IsIndexedPng(const std::string& path) {
    platform::ShownPicture picture;
    std::string error;
    return ReadIndexedPng(path, picture, error) && picture.width > 0;
}

// Keys enough for a headless run of many seconds: each ends a display cycle after its first
// frame, and each cycle computes a new field first.
std::string ManyKeys() {
    return std::string(3000, 'a');
}

class RunEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "run_end_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(folder_.c_str(), 0755);
        output_ = folder_ + "_output";
    }
    void TearDown() override {
        ::unlink((output_ + ".out").c_str());
        ::unlink((output_ + ".err").c_str());
        ::umount(folder_.c_str());  // the full-disk test's file system, if it has one
        for (const std::string& name : NamesIn(folder_)) {
            const std::string path = folder_ + "/" + name;
            if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
        }
        ::rmdir(folder_.c_str());
    }
    std::string In(const std::string& name) const { return folder_ + "/" + name; }

    // Starts the program with these arguments; its output in files of the folder.
    std::unique_ptr<SpawnedProgram> Start(std::vector<std::string> arguments,
                                          SpawnedProgram::Stdout out = SpawnedProgram::Stdout::File,
                                          const std::vector<std::string>& environment = {}) {
        arguments.insert(arguments.begin(), testing::Binary());
        auto program = std::make_unique<SpawnedProgram>(arguments, output_ + ".out",
                                                        output_ + ".err", out, environment);
        EXPECT_TRUE(program->Started());
        return program;
    }
    std::string Out() const { return ReadWholeFile(output_ + ".out"); }
    std::string Err() const { return ReadWholeFile(output_ + ".err"); }
    std::set<std::string> Files() const { return NamesIn(folder_); }

    std::string folder_;
    std::string output_;  // stdout and stderr, beside the folder (which may be a full disk)
};

TEST_F(RunEndTest, AClosedStdoutStillGetsTheFileWrittenAndExitCodeZero) {
    auto program = Start({"--headless", "--seed", "2", "--frames", "2", "--png", In("out.png")},
                         SpawnedProgram::Stdout::Closed);
    EXPECT_EQ(program->WaitForExit(60s), 0);  // not 141, the death by SIGPIPE
    EXPECT_TRUE(IsIndexedPng(In("out.png")));
    EXPECT_EQ(Err(), "");  // a lost end text is nothing to complain about
}

TEST_F(RunEndTest, AnEndingSignalMidRunEndsItNormallyWithTheEndTextAndTheFile) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        ::unlink(In("out.png").c_str());
        auto program =
            Start({"--headless", "--keys", ManyKeys(), "Quotes:Off", "--png", In("out.png")});
        std::this_thread::sleep_for(300ms);
        ASSERT_FALSE(program->WaitForExit(0ms)) << "the run ended before the signal: " << Err();
        program->Signal(signal_number);
        EXPECT_EQ(program->WaitForExit(30s), 0);
        EXPECT_EQ(Out(), kBanner);
        EXPECT_EQ(Err(), "");
        EXPECT_TRUE(IsIndexedPng(In("out.png")));
        EXPECT_EQ(Files(), std::set<std::string>{"out.png"});  // no temporary left
    }
}

TEST_F(RunEndTest, AnEndingSignalEndsTheWaitForAFifoReaderAtOnce) {
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        auto program = Start({"--headless", "--frames", "2", "Quotes:Off", "--png", In("fifo")});
        // The run itself takes milliseconds; then it waits for a reader that never comes.
        std::this_thread::sleep_for(500ms);
        ASSERT_FALSE(program->WaitForExit(0ms)) << "it did not wait: " << Err();
        const auto signalled = Clock::now();
        program->Signal(signal_number);
        const auto code = program->WaitForExit(10s);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled);
        ASSERT_TRUE(code) << "the signal did not end the wait";
        // A bound of behaviour, not of speed: the wait looks for the signal every 10 ms.
        EXPECT_LT(took, 250ms) << "the end took " << took.count() << " ms";
        EXPECT_EQ(*code, 1);  // the picture was owed and not written
        EXPECT_EQ(Err(), "chromaswirler: cannot write " + In("fifo") +
                             ": the program was ended while waiting for a reader\n");
        EXPECT_EQ(Out(), kBanner);
    }
}

TEST_F(RunEndTest, AFifoWithAReaderGetsThePicture) {
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    auto program = Start({"--headless", "--frames", "2", "Quotes:Off", "--png", In("fifo")});
    const std::string picture = ReadWholeFile(In("fifo"));  // blocks until the writer is done
    EXPECT_EQ(program->WaitForExit(30s), 0) << Err();
    std::ofstream(In("copy.png"), std::ios::binary) << picture;
    EXPECT_TRUE(IsIndexedPng(In("copy.png")));
}

TEST_F(RunEndTest, APictureOnStdoutComesWholeAndTheEndTextAfterIt) {
    auto program = Start({"--headless", "--frames", "2", "Quotes:Off", "--png", "/dev/stdout"});
    EXPECT_EQ(program->WaitForExit(30s), 0) << Err();
    const std::string out = Out();
    // The picture is written through the program's own stdout, not over it: the end text
    // follows the PNG's last chunk (IEND, its length and its check sum) instead of overwriting
    // the PNG's first bytes.
    const auto end = out.find("IEND");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(out.substr(end + 8), kBanner);
    std::ofstream(In("picture.png"), std::ios::binary) << out.substr(0, end + 8);
    EXPECT_TRUE(IsIndexedPng(In("picture.png")));
}

TEST_F(RunEndTest, AFullDiskKeepsTheEarlierFileLeavesNoTemporaryAndSaysSoInOneLine) {
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    std::ofstream(In("filler"), std::ios::binary) << std::string(56 * 1024, 'f');
    struct Case {
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "2", "Static:255", "--png", In("out.png")}},
        {{"--gallery", In("out.png")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::ofstream(In("out.png"), std::ios::binary) << "earlier";
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("Quotes:Off");
        auto program = Start(arguments);
        EXPECT_EQ(program->WaitForExit(60s), 1);
        EXPECT_EQ(Err(), "chromaswirler: cannot write " + In("out.png") +
                             ": No space left on device\n");  // and no line of libpng's
        EXPECT_EQ(ReadWholeFile(In("out.png")), "earlier");
        EXPECT_EQ(Files(), (std::set<std::string>{"filler", "out.png"}));  // no temporary
    }
}

TEST_F(RunEndTest, AFileThatCannotBeWrittenIsRefusedBeforeAnyGraphics) {
    ::mkdir(In("folder").c_str(), 0755);
    struct Case {
        std::string flag;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"--png", In("missing/out.png"), "No such file or directory"},
        {"--png", In("folder"), "Is a directory"},
        {"--gallery", In("missing/out.png"), "No such file or directory"},
        {"--gallery", In("folder"), "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag + " " + c.path);
        // A window run (on SDL's invisible driver, which it takes when asked for it by name)
        // whose first frame alone would take 200 lines of 255 ms each.
        const auto started = Clock::now();
        auto program = Start({"--window", "Delay:255", "Quotes:Off", c.flag, c.path},
                             SpawnedProgram::Stdout::File, {"SDL_VIDEODRIVER=dummy"});
        EXPECT_EQ(program->WaitForExit(5s), 1);
        EXPECT_LT(Clock::now() - started, 1s);
        EXPECT_EQ(Err(), "chromaswirler: cannot write " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(Out(), "");
    }
    EXPECT_EQ(Files(), std::set<std::string>{"folder"});
}

TEST_F(RunEndTest, AHeadlessRunWithNothingToTypeEndsByItself) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless"},                    // no keys at all
        {"--headless", "--keys", "a\\0"},  // keys used up during the display
        {"--headless", "--keys", "P]x"},   // used up on a screen, as before
    };
    for (std::vector<std::string> arguments : cases) {
        SCOPED_TRACE(arguments.back());
        arguments.push_back("Quotes:Off");
        auto program = Start(arguments);
        EXPECT_EQ(program->WaitForExit(60s), 0) << "the run did not end by itself";
        EXPECT_EQ(Out(), kBanner);
        EXPECT_EQ(Err(), "");
    }
}

TEST_F(RunEndTest, FlagsThatDoNotGoTogetherAreRefusedWithOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"--window", "--headless"}, "--window cannot be used with --headless"},
        {{"--headless", "--renderer", "software"}, "--renderer cannot be used with --headless"},
        {{"--time", "10:00"}, "--time works only with --headless"},
        {{"--gallery", In("g.png"), "--png", In("p.png")}, "--gallery cannot be used with --png"},
        {{"--fps", std::string(128 * 1024 - 1, '1')},  // as long as the kernel takes
         "--fps: invalid value '" + std::string(60, '1') + "...' (131071 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto program = Start(c.arguments);
        EXPECT_EQ(program->WaitForExit(10s), 2);
        EXPECT_EQ(Err(), "chromaswirler: " + c.line + "\n");
        EXPECT_EQ(Out(), "");
    }
    EXPECT_EQ(Files(), std::set<std::string>{});  // neither file was written
}

}  // namespace
}  // namespace cs
