// What a run owes reaches its file, tried on the program itself: an ending signal while a
// reader reads (or stops reading), a file under /dev/ that is a regular file, a kill, a
// killed run's temporary, a folder that takes no new file, the longest names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "export/gif_decode.h"
#include "export/png_compressed.h"
#include "export/safe_file_system.h"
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

// Tests compare the program's whole stdout with this text, so one extra character printed by a run
// would fail them.
constexpr const char* kBanner = "Chromaswirler v5\n\n";
// A headless run that goes on until it is ended.
constexpr const char* kEndless = "100000000";

// An unreadable file and a readable picture of any size but 320 by 200 both give false; the
// reader's error text is dropped, so a failing check doesn't say which it was.
bool IsIndexedPng(const std::string& path) {
    platform::ShownPicture picture;
    std::string error;
    return ReadIndexedPng(path, picture, error) && picture.width == 320 && picture.height == 200;
}

// Each test gets a folder of its own, named by process and test, so test processes running side by
// side don't meet. Several tests compare the folder's complete listing, so whatever a test puts
// there itself must be in its expected set or be removed first.
class FileOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "file_output_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(folder_.c_str(), 0755);
        // Beside the folder, not in it: the captured stdout and stderr must not appear among the
        // names that the tests list.
        output_ = folder_ + "_output";
    }
    void TearDown() override {
        ::unlink((output_ + ".out").c_str());
        ::unlink((output_ + ".err").c_str());
        // rmdir removes only an empty folder, so the files have to go first.
        for (const std::string& name : NamesIn(folder_)) ::unlink(In(name).c_str());
        ::rmdir(folder_.c_str());
    }
    std::string In(const std::string& name) const { return folder_ + "/" + name; }
    // Every start within one test uses the same two capture files, so read Out() and Err() before
    // the next start. The check is EXPECT because gtest's ASSERT macros can't be used in a
    // function that returns a value.
    std::unique_ptr<SpawnedProgram> Start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), testing::Binary());
        auto program =
            std::make_unique<SpawnedProgram>(arguments, output_ + ".out", output_ + ".err");
        EXPECT_TRUE(program->Started());
        return program;
    }
    std::string Out() const { return ReadWholeFile(output_ + ".out"); }
    std::string Err() const { return ReadWholeFile(output_ + ".err"); }

    std::string folder_;
    std::string output_;
};

// Reads a FIFO whole on a thread of its own, as `cat fifo > file` does.
std::future<std::string> ReadFifo(const std::string& path) {
    // The async policy is needed: a deferred task would open the FIFO only at get(), after the
    // wait for the program's exit, and the program would have no reader until then. The path is
    // captured by copy because the caller passes a temporary.
    return std::async(std::launch::async, [path] { return ReadWholeFile(path); });
}

TEST_F(FileOutputTest, AnEndingSignalEndsTheRunButNotTheWritingOfWhatItOwes) {
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    enum class Output { PngOnStdout, GifIntoAFifo, GifIntoDevNull };
    struct Case {
        const char* name;
        Output output;
    };
    const Case cases[] = {
        {"--png /dev/stdout > a.png", Output::PngOnStdout},
        {"--gif FIFO read by a reader", Output::GifIntoAFifo},
        {"--gif /dev/null", Output::GifIntoDevNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"--headless", "--seed", "1",
                                           "--frames",   kEndless, "Quotes:Off"};
        std::future<std::string> read;
        switch (c.output) {
            case Output::PngOnStdout:
                arguments.insert(arguments.end(), {"--png", "/dev/stdout"});
                break;
            case Output::GifIntoAFifo:
                arguments.insert(arguments.end(), {"--gif", In("fifo")});
                read = ReadFifo(In("fifo"));
                break;
            case Output::GifIntoDevNull:
                arguments.insert(arguments.end(), {"--gif", "/dev/null"});
                break;
        }
        auto program = Start(arguments);
        std::this_thread::sleep_for(500ms);
        // An empty result means the run is still going. An exit code of 0 is a result too, so a
        // run that finished early fails here instead of making the signal meaningless.
        ASSERT_FALSE(program->WaitForExit(0ms)) << "the run ended before the signal: " << Err();
        program->Signal(SIGTERM);
        // A timeout gives an empty result, which doesn't equal 0, so this fails both for a hang
        // and for a death by SIGTERM.
        EXPECT_EQ(program->WaitForExit(60s), 0) << Err();
        EXPECT_EQ(Err(), "");
        if (c.output == Output::PngOnStdout) {
            // The whole picture, then the end text after it.
            const std::string out = Out();
            const auto end = out.find("IEND");
            ASSERT_NE(end, std::string::npos);
            // The 4 letters of IEND are followed by the chunk's 4-byte checksum, so the picture
            // ends 8 bytes after the match and the rest must be the banner alone.
            EXPECT_EQ(out.substr(end + 8), kBanner);
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before it is read back.
            std::ofstream(In("a.png"), std::ios::binary) << out.substr(0, end + 8);
            EXPECT_TRUE(IsIndexedPng(In("a.png")));
            ::unlink(In("a.png").c_str());
        } else if (c.output == Output::GifIntoAFifo) {
            // Every frame begun is finished, and the GIF is closed by its trailer.
            const std::string gif = read.get();
            // get() above returned only when the reader met the end of the FIFO. The emptiness
            // check must stop the test here, since back() on an empty string is undefined.
            ASSERT_FALSE(gif.empty());
            EXPECT_EQ(gif.back(), '\x3B');
            const testing::DecodedGif decoded = testing::DecodeGif(gif);
            EXPECT_TRUE(decoded.ok) << decoded.error;
            // More than one frame shows that the signal came in the middle of the animation.
            EXPECT_GT(decoded.frames.size(), 1u);
            EXPECT_EQ(Out(), kBanner);
        } else {
            EXPECT_EQ(Out(), kBanner);
        }
    }
}

TEST_F(FileOutputTest, AReaderThatTakesNothingAfterTheSignalOrASecondSignalEndsTheWriting) {
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    struct Case {
        const char* name;
        bool second_signal;
        std::string reason;
    };
    const Case cases[] = {
        {"a reader that stopped", false,
         "the program was ended and the reader took nothing for 2 seconds"},
        {"a second signal", true,
         "the program was ended a second time before the reader took the rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto program = Start(
            {"--headless", "--seed", "1", "--frames", kEndless, "Quotes:Off", "--gif", In("fifo")});
        // A reader that opens the FIFO and then reads nothing: the pipe fills up.
        const int reader = ::open(In("fifo").c_str(), O_RDONLY);
        // The open blocks until the program opens the writing end, so from here on the program has
        // a reader, though one that never reads.
        ASSERT_GE(reader, 0);
        std::this_thread::sleep_for(500ms);
        ASSERT_FALSE(program->WaitForExit(0ms)) << Err();
        // Taken before the signal is sent, so the measured time can't come out shorter than the
        // program's own wait.
        const auto signalled = Clock::now();
        program->Signal(SIGTERM);
        if (c.second_signal) {
            // Two equal signals pending together merge into one; the pause lets the first be
            // delivered. It also leaves room under the 1900 ms limit below.
            std::this_thread::sleep_for(300ms);
            program->Signal(SIGTERM);
        }
        const auto code = program->WaitForExit(30s);
        // The reader is closed only after the exit. Closed earlier, it would turn the stalled
        // write into a broken pipe, which is another failure than the one tested.
        const auto took = Clock::now() - signalled;
        ::close(reader);
        ASSERT_TRUE(code) << "the writing never gave up";
        EXPECT_EQ(*code, 1);
        EXPECT_EQ(Err(), "chromaswirler: cannot write " + In("fifo") + ": " + c.reason + "\n");
        // Bounds of the behaviour, not of speed: the stalled reader had its two seconds; the
        // second signal did not wait for them.
        if (c.second_signal) {
            EXPECT_LT(took, 1900ms);
        } else {
            EXPECT_GE(took, 2s);
        }
    }
}

TEST_F(FileOutputTest, ARegularFileUnderDevIsReplacedWhole) {
    const std::string path = "/dev/shm/cs_file_output_" + std::to_string(::getpid()) + ".gif";
    // Long old content shows up writing in place: if the file were not cut, the x's would remain
    // after the new GIF.
    std::ofstream(path, std::ios::binary) << std::string(5'000'000, 'x');
    // The same seed and frame count go to both targets, so the fresh file supplies the expected
    // bytes.
    for (const std::string& target : {path, In("fresh.gif")}) {
        const auto result = testing::RunCommand(
            testing::Binary() + " --headless --seed 1 --frames 3 Quotes:Off" + " --gif " + target);
        EXPECT_EQ(result.exit_code, 0) << result.err;
    }
    const std::string written = ReadWholeFile(path);
    ::unlink(path.c_str());
    // Compared inside EXPECT_TRUE so that a failure prints two sizes and not the binary contents.
    EXPECT_TRUE(written == ReadWholeFile(In("fresh.gif")))
        << written.size() << " bytes, not the fresh file's "
        << ReadWholeFile(In("fresh.gif")).size();
    // Two equally broken files would pass the comparison; decoding rules that out.
    EXPECT_TRUE(testing::DecodeGif(written).ok);
}

TEST_F(FileOutputTest, AKilledRunLeavesNothingAndTheNextRunClearsALeftTemporary) {
    std::ofstream(In("earlier.gif"), std::ios::binary) << "earlier";
    // One target doesn't exist yet and the other does: the first must not appear, the second must
    // keep its old content.
    for (const char* name : {"new.gif", "earlier.gif"}) {
        SCOPED_TRACE(name);
        auto program =
            Start({"--headless", "--seed", "1", "--frames", kEndless, "--gif", In(name)});
        std::this_thread::sleep_for(700ms);
        ASSERT_FALSE(program->WaitForExit(0ms)) << Err();
        program->Signal(SIGKILL);
        // A death by signal is reported as 128 plus its number, here 128 + 9 = 137. SIGKILL can't
        // be caught, so the program has no chance to tidy up.
        EXPECT_EQ(program->WaitForExit(10s), 128 + SIGKILL);
        EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"earlier.gif"});
        EXPECT_EQ(ReadWholeFile(In("earlier.gif")), "earlier");
    }
    // Where the file system has no file without a name, a killed run leaves its named
    // temporary; the next run into the folder clears it (its process is gone, and it sat for
    // more than a minute), and nothing else.
    const std::string left = safe_file::TemporaryName("new.gif", 4194305, "Ab3dE9");
    std::ofstream(In(left), std::ios::binary) << "partial";
    // The access and modification times, both 120 seconds back and so past the one-minute age.
    const timespec two_minutes_ago[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, In(left).c_str(), two_minutes_ago, 0), 0);
    // Looks much like a temporary but was not named by TemporaryName, so the clearing has to spare
    // it.
    std::ofstream(In(".new.gif.Ab3dE9"), std::ios::binary) << "not ours";
    const auto result = testing::RunCommand(
        testing::Binary() + " --headless --frames 1 Quotes:Off --png " + In("out.png"));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(NamesIn(folder_),
              (std::set<std::string>{".new.gif.Ab3dE9", "earlier.gif", "out.png"}));
}

TEST_F(FileOutputTest, AWritableFileInAFolderThatTakesNoNewFileNamesTheFolder) {
    if (::getuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root, to run the program as another user";
    }
    // The folder is root's; the file in it belongs to the user the program runs as.
    std::ofstream(In("mine.png"), std::ios::binary) << "earlier";
    // User 65534 may now write the file itself, but the folder stays root's with mode 0755, so
    // that user can't create or rename anything in it.
    ASSERT_EQ(::chown(In("mine.png").c_str(), 65534, 65534), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {In("mine.png"), "the folder " + folder_ + " is not writable (Permission denied)"},
        {In("new.png"), "the folder " + folder_ + " is not writable (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = testing::RunCommand(
            "setpriv --reuid=65534 --regid=65534 --clear-groups " + testing::Binary() +
            " --headless --frames 1 Quotes:Off --png " + c.path);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "chromaswirler: cannot write " + c.path + ": " + c.reason + "\n");
    }
    // The file was writable, so this shows that the program didn't fall back to overwriting it in
    // place.
    EXPECT_EQ(ReadWholeFile(In("mine.png")), "earlier");
}

TEST_F(FileOutputTest, NamesOfUpTo255BytesAreWritten) {
    // 255 bytes is the usual Linux limit for one name. A temporary of the form .NAME.Ab3dE9 adds 8
    // bytes, so 248 is the first length where it would not fit: 248 + 8 = 256.
    for (const std::size_t length : {248u, 255u}) {
        SCOPED_TRACE(length);
        // The ending counts towards the length: 244 letters and the 4 bytes of .png make 248.
        const std::string name = std::string(length - 4, 'p') + ".png";
        std::ofstream(In(name), std::ios::binary) << "earlier";
        const auto result = testing::RunCommand(
            testing::Binary() + " --headless --frames 1 Quotes:Off --png " + In(name));
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_TRUE(IsIndexedPng(In(name)));
        // The full name must be the only one left, with neither a shortened name nor a temporary
        // beside it.
        EXPECT_EQ(NamesIn(folder_), std::set<std::string>{name});
        ::unlink(In(name).c_str());
    }
}

}  // namespace
}  // namespace cs
