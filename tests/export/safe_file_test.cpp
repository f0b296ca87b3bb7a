#include "export/safe_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <string>

#include "export/png_compressed.h"
#include "folder_names.h"
#include "platform/termination.h"
#include "run_command.h"

namespace cs {
namespace {

using testing::NamesIn;
using testing::ReadWholeFile;

// A folder of the test's own, empty at the start.
class SafeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "safe_file_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(folder_.c_str(), 0755);
        ASSERT_TRUE(NamesIn(folder_).empty());
    }
    void TearDown() override {
        for (const std::string& name : NamesIn(folder_)) ::unlink((folder_ + "/" + name).c_str());
        ::umount(folder_.c_str());  // the full-disk test's file system, if it has one
        ::rmdir(folder_.c_str());
    }
    std::string In(const std::string& name) const { return folder_ + "/" + name; }
    void Put(const std::string& name, const std::string& text) const {
        std::ofstream(In(name), std::ios::binary) << text;
    }
    std::string folder_;
};

TEST_F(SafeFileTest, TheFileAppearsWholeAtTheCommitAndTheEarlierOneStaysUntilThen) {
    Put("out.bin", "earlier");
    ::chmod(In("out.bin").c_str(), 0640);
    SafeFile file;
    ASSERT_TRUE(file.Open(In("out.bin"))) << file.Error();
    EXPECT_FALSE(file.Special());
    // The temporary is there from the start, beside the file.
    const std::string temporary = file.TemporaryPath();
    ASSERT_EQ(temporary.rfind(folder_ + "/", 0), 0u) << temporary;
    EXPECT_EQ(NamesIn(folder_),
              (std::set<std::string>{"out.bin", temporary.substr(folder_.size() + 1)}));
    EXPECT_TRUE(file.Write("new "));
    std::fputs("text", file.Stream());
    EXPECT_EQ(ReadWholeFile(In("out.bin")), "earlier");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(file.TemporaryPath(), "");
    EXPECT_EQ(ReadWholeFile(In("out.bin")), "new text");
    EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"out.bin"});
    struct stat info {};
    ASSERT_EQ(::stat(In("out.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file's permissions are kept
}

TEST_F(SafeFileTest, DiscardFailureAndDestructorLeaveTheEarlierFileAndNoTemporary) {
    Put("out.bin", "earlier");
    {
        SafeFile dropped;  // given up by the destructor
        ASSERT_TRUE(dropped.Open(In("out.bin")));
        dropped.Write("half");
    }
    SafeFile discarded;
    ASSERT_TRUE(discarded.Open(In("out.bin")));
    discarded.Write("half");
    discarded.Discard();
    SafeFile failed;
    ASSERT_TRUE(failed.Open(In("out.bin")));
    failed.Write("half");
    failed.Fail("the encoder gave up");
    EXPECT_FALSE(failed.Write("more"));
    EXPECT_FALSE(failed.Commit());
    EXPECT_EQ(failed.Error(), "cannot write " + In("out.bin") + ": the encoder gave up");
    EXPECT_EQ(ReadWholeFile(In("out.bin")), "earlier");
    EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"out.bin"});
}

TEST_F(SafeFileTest, AnUnwritablePathIsRefusedAtOpenWithOneLine) {
    Put("plain", "x");
    ::mkdir(In("folder").c_str(), 0755);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {In("missing/out.png"), "No such file or directory"},
        {In("folder"), "Is a directory"},
        {In("plain/out.png"), "Not a directory"},
        {"/proc/out.png", ""},  // a file system that takes no new files
        {"", "no file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SafeFile file;
        EXPECT_FALSE(file.Open(c.path));
        EXPECT_TRUE(file.Failed());
        EXPECT_EQ(file.Error().rfind("cannot write " + c.path + ": " + c.reason, 0), 0u)
            << file.Error();
        EXPECT_EQ(file.Error().find('\n'), std::string::npos);
        EXPECT_FALSE(file.Write("x"));
    }
    EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"folder", "plain"}));
}

TEST_F(SafeFileTest, AFullDiskKeepsTheEarlierFileAndLeavesNoTemporary) {
    // A small file system of the test's own, filled up but for a few blocks.
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    Put("out.png", "earlier picture");
    Put("filler", std::string(48 * 1024, 'f'));
    platform::ShownPicture noise;
    noise.width = 320;
    noise.height = 200;
    std::mt19937 chance(1);  // noise does not compress: the PNG is larger than the room left
    for (int i = 0; i < 64000; ++i) noise.indices.push_back(static_cast<std::uint8_t>(chance()));
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteIndexedPng(In("out.png"), noise, error));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "cannot write " + In("out.png") + ": No space left on device");
    EXPECT_EQ(printed, "");  // libpng says nothing of its own
    EXPECT_TRUE(ReadWholeFile(In("out.png")) == "earlier picture");
    EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"filler", "out.png"}));
}

TEST_F(SafeFileTest, ADeviceIsWrittenDirectlyAndItsFailureIsOneLine) {
    SafeFile null_device;
    ASSERT_TRUE(null_device.Open("/dev/null"));
    EXPECT_TRUE(null_device.Special());
    EXPECT_TRUE(null_device.Write("anything"));
    EXPECT_TRUE(null_device.Commit()) << null_device.Error();

    platform::ShownPicture picture;
    picture.width = 2;
    picture.height = 2;
    picture.indices = {1, 2, 3, 4};
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteIndexedPng("/dev/full", picture, error));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST_F(SafeFileTest, AFifoIsWrittenToItsReader) {
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    auto reader = std::async(std::launch::async, [this] { return ReadWholeFile(In("fifo")); });
    SafeFile file;
    ASSERT_TRUE(file.Open(In("fifo")));
    EXPECT_TRUE(file.Special());
    // More than a pipe holds, so that the writer has to wait for the reader on the way.
    const std::string text(300 * 1024, 'p');
    EXPECT_TRUE(file.Write(text));
    EXPECT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(reader.get(), text);
    EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"fifo"});
}

TEST_F(SafeFileTest, AnEndingSignalEndsTheWaitForAFifoReader) {
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    platform::CatchTerminationSignals();
    SafeFile file;
    ASSERT_TRUE(file.Open(In("fifo")));
    auto writer = std::async(std::launch::async, [&file] { return file.Write("never read"); });
    // Nobody opens the FIFO: the write waits until the signal comes.
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    const auto signalled = std::chrono::steady_clock::now();
    std::raise(SIGTERM);
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(100));
    EXPECT_FALSE(writer.get());
    EXPECT_EQ(file.Error(),
              "cannot write " + In("fifo") + ": the program was ended while waiting for a reader");
    platform::ClearTerminationSignal();
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(s, SIG_DFL);
}

}  // namespace
}  // namespace cs
