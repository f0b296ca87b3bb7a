// The safe file where only POSIX systems have the thing: FIFOs and devices, descriptors, a full
// file system, ending signals while a reader reads or stops reading, links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "export/png_compressed.h"
#include "export/safe_file.h"
#include "folder_names.h"
#include "platform/termination.h"
#include "run_command.h"

namespace cs {
namespace {

using testing::NamesIn;
using testing::ReadWholeFile;

// A folder of the test's own, empty at the start.
class SafeFilePosixTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "safe_file_posix_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(folder_.c_str(), 0755);
        ASSERT_TRUE(NamesIn(folder_).empty());
    }
    void TearDown() override {
        platform::ClearTerminationSignal();
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(s, SIG_DFL);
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

TEST_F(SafeFilePosixTest, AFullDiskKeepsTheEarlierFileAndLeavesNoTemporary) {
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

TEST_F(SafeFilePosixTest, ADeviceIsWrittenDirectlyAndItsFailureIsOneLine) {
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

TEST_F(SafeFilePosixTest, AFifoIsWrittenToItsReader) {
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

TEST_F(SafeFilePosixTest, AnEndingSignalEndsTheWaitForAFifoReader) {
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

// What the path leads to decides how it is written, never its spelling: a regular file under
// /dev/ is replaced through a temporary like any other, a link to a descriptor's name is that
// descriptor.
TEST_F(SafeFilePosixTest, WhatThePathNamesDecidesHowItIsWritten) {
    const std::string shm_file = "/dev/shm/cs_safe_file_" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(In("fifo").c_str(), In("to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/stdout", In("to-stdout").c_str()), 0);
    ASSERT_EQ(::symlink(shm_file.c_str(), In("to-shm").c_str()), 0);
    struct Case {
        std::string path;
        bool special;
    };
    const Case cases[] = {
        {shm_file, false},   {In("to-shm"), false},   {"/dev/null", true},
        {In("fifo"), true},  {In("to-fifo"), true},   {"/dev/stdout", true},
        {"/dev/fd/1", true}, {In("to-stdout"), true}, {"/proc/self/fd/1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::ofstream(shm_file) << std::string(1000, 'o');  // longer than what comes
        SafeFile file;
        ASSERT_TRUE(file.Open(c.path)) << file.Error();
        EXPECT_EQ(file.Special(), c.special);
        if (c.special) continue;  // written to and read back by the tests above and below
        EXPECT_TRUE(file.Write("short"));
        ASSERT_TRUE(file.Commit()) << file.Error();
        // Replaced whole: no tail of the earlier, longer file.
        EXPECT_EQ(ReadWholeFile(shm_file), "short");
    }
    ::unlink(shm_file.c_str());
}

TEST_F(SafeFilePosixTest, ALinkGetsItsTargetWrittenAndAHardLinkKeepsTheEarlierContent) {
    ::mkdir(In("elsewhere").c_str(), 0755);
    Put("elsewhere/target", "earlier");
    ASSERT_EQ(::symlink("elsewhere/target", In("relative").c_str()), 0);
    ASSERT_EQ(::symlink(In("relative").c_str(), In("chain").c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere/created", In("dangling").c_str()), 0);
    Put("linked", "earlier");
    ASSERT_EQ(::link(In("linked").c_str(), In("other-name").c_str()), 0);
    struct Case {
        std::string written;        // the path given
        std::string changed;        // the file that holds the new text afterwards
        std::string link_or_empty;  // a link that must still be a link
    };
    const Case cases[] = {
        {"relative", "elsewhere/target", "relative"},
        {"chain", "elsewhere/target", "chain"},
        {"dangling", "elsewhere/created", "dangling"},
        {"linked", "linked", ""},
    };
    for (const bool unnamed_allowed : {true, false}) {
        safe_file::AllowUnnamedTemporaries(unnamed_allowed);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.written + (unnamed_allowed ? " unnamed" : " named"));
            const std::string text = "new through " + c.written;
            SafeFile file;
            ASSERT_TRUE(file.Open(In(c.written))) << file.Error();
            EXPECT_TRUE(file.Write(text));
            ASSERT_TRUE(file.Commit()) << file.Error();
            EXPECT_EQ(ReadWholeFile(In(c.changed)), text);
            if (!c.link_or_empty.empty()) {
                struct stat link {};
                ASSERT_EQ(::lstat(In(c.link_or_empty).c_str(), &link), 0);
                EXPECT_TRUE(S_ISLNK(link.st_mode));
            }
        }
        // A file with another hard link is replaced under the name written: the other name
        // keeps the earlier content (as with every replacement, whole or not at all).
        EXPECT_EQ(ReadWholeFile(In("other-name")), "earlier");
        EXPECT_EQ(NamesIn(In("elsewhere")), (std::set<std::string>{"created", "target"}));
        ::unlink(In("elsewhere/created").c_str());
    }
    EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"chain", "dangling", "elsewhere", "linked",
                                                       "other-name", "relative"}));
    ::unlink(In("elsewhere/target").c_str());
    ::rmdir(In("elsewhere").c_str());
}

// A reader of the test's own on a FIFO: reads everything, pausing `pause` between pieces, or
// (stalled) opens it and reads nothing until told to stop.
class FifoReader {
  public:
    FifoReader(const std::string& path, std::chrono::milliseconds pause, bool stalled)
        : reading_(std::async(std::launch::async, [=, this] {
              const int fd = ::open(path.c_str(), O_RDONLY);
              std::string all;
              char piece[4096];
              for (;;) {
                  if (stalled) {
                      if (stop_) break;
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      continue;
                  }
                  const ssize_t got = ::read(fd, piece, sizeof piece);
                  if (got <= 0) break;
                  all.append(piece, static_cast<std::size_t>(got));
                  std::this_thread::sleep_for(pause);
              }
              ::close(fd);
              return all;
          })) {}
    std::string Get() {
        stop_ = true;
        return reading_.get();
    }

  private:
    std::atomic<bool> stop_{false};
    std::future<std::string> reading_;
};

TEST_F(SafeFilePosixTest, AfterAnEndingSignalAReaderThatReadsGetsEverything) {
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    platform::CatchTerminationSignals();
    FifoReader reader(In("fifo"), std::chrono::milliseconds(1), false);
    SafeFile file;
    ASSERT_TRUE(file.Open(In("fifo")));
    // Far more than the pipe holds: most of it is written after the signal, while the reader
    // reads slowly (a piece a millisecond).
    std::string text;
    for (int i = 0; i < 400 * 1024; ++i) text += static_cast<char>('a' + i % 26);
    auto writer = std::async(std::launch::async, [&] { return file.Write(text) && file.Commit(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::raise(SIGTERM);
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(writer.get()) << file.Error();
    EXPECT_TRUE(reader.Get() == text);
}

TEST_F(SafeFilePosixTest, AfterAnEndingSignalAStalledReaderOrASecondSignalEndsTheWriting) {
    struct Case {
        const char* name;
        bool second_signal;
        std::string error;
    };
    const Case cases[] = {
        {"stalled", false, "the program was ended and the reader took nothing for 2 seconds"},
        {"second signal", true,
         "the program was ended a second time before the reader took the rest"},
    };
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0644), 0);
    platform::CatchTerminationSignals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearTerminationSignal();
        FifoReader reader(In("fifo"), std::chrono::milliseconds(0), true);
        SafeFile file;
        ASSERT_TRUE(file.Open(In("fifo")));
        auto writer =
            std::async(std::launch::async, [&] { return file.Write(std::string(1 << 20, 's')); });
        // The pipe fills up and the writer waits for a reader that takes nothing; before any
        // signal that is just a slow reader.
        EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        const auto signalled = std::chrono::steady_clock::now();
        std::raise(SIGTERM);
        if (c.second_signal) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::raise(SIGTERM);
        }
        ASSERT_EQ(writer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const auto took = std::chrono::steady_clock::now() - signalled;
        EXPECT_FALSE(writer.get());
        EXPECT_EQ(file.Error(), "cannot write " + In("fifo") + ": " + c.error);
        // Bounds of the behaviour, not of speed: a stalled reader has its two seconds, a second
        // signal ends the writing at once.
        if (c.second_signal) {
            EXPECT_LT(took, std::chrono::milliseconds(1900));
        } else {
            EXPECT_GE(took, std::chrono::milliseconds(1990));
        }
        file.Discard();
        reader.Get();
    }
}

}  // namespace
}  // namespace cs
