// The safe file's promise where every system keeps it alike (run on Linux and, in the Windows
// build, under wine): whole or not at all, one line for a failure, temporaries that fit and
// that the next run clears.
#include "export/safe_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "folder_names.h"
#include "run_command.h"

#ifdef _WIN32
#include <process.h>
#define CS_PROCESS_ID _getpid
#else
#include <unistd.h>
#define CS_PROCESS_ID ::getpid
#endif

namespace cs {
namespace {

namespace fs = std::filesystem;
using testing::NamesIn;
using testing::ReadWholeFile;

// A folder of the test's own, empty at the start.
class SafeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "safe_file_" + std::to_string(CS_PROCESS_ID()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ASSERT_TRUE(NamesIn(folder_).empty());
    }
    void TearDown() override {
        safe_file::AllowUnnamedTemporaries(true);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string In(const std::string& name) const { return folder_ + "/" + name; }
    void Put(const std::string& name, const std::string& text) const {
        std::ofstream(In(name), std::ios::binary) << text;
    }
    std::string folder_;
};

std::string Pid() {
    return std::to_string(CS_PROCESS_ID());
}

TEST_F(SafeFileTest, TheFileAppearsWholeAtTheCommitAndTheEarlierOneStaysUntilThen) {
    // Both kinds of temporary: without a name where the system has them, named elsewhere.
    for (const bool unnamed_allowed : {true, false}) {
        SCOPED_TRACE(unnamed_allowed ? "unnamed allowed" : "named only");
        safe_file::AllowUnnamedTemporaries(unnamed_allowed);
        Put("out.bin", "earlier");
        SafeFile file;
        ASSERT_TRUE(file.Open(In("out.bin"))) << file.Error();
        EXPECT_FALSE(file.Special());
        if (file.UnnamedTemporary()) {
            // Nothing new in the folder at all: a killed run could leave nothing there.
            EXPECT_EQ(file.TemporaryPath(), "");
            EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"out.bin"});
        } else {
            // A named temporary is there from the start, beside the file, in the program's own
            // pattern.
            const fs::path temporary(file.TemporaryPath());
            ASSERT_TRUE(fs::exists(temporary)) << temporary;
            EXPECT_TRUE(fs::equivalent(temporary.parent_path(), folder_)) << temporary;
            const std::string name = temporary.filename().string();
            EXPECT_EQ(name.rfind(".out.bin.chromaswirler-" + Pid() + "-", 0), 0u) << name;
            EXPECT_EQ(safe_file::ProcessOfTemporary(name), CS_PROCESS_ID());
            EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"out.bin", name}));
        }
        EXPECT_TRUE(file.Write("new "));
        std::fputs("text", file.Stream());
        EXPECT_EQ(ReadWholeFile(In("out.bin")), "earlier");
        ASSERT_TRUE(file.Commit()) << file.Error();
        EXPECT_EQ(file.TemporaryPath(), "");
        EXPECT_EQ(ReadWholeFile(In("out.bin")), "new text");
        EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"out.bin"});
        // A new name takes the file as well.
        SafeFile fresh;
        ASSERT_TRUE(fresh.Open(In("fresh.bin"))) << fresh.Error();
        EXPECT_TRUE(fresh.Write("fresh"));
        ASSERT_TRUE(fresh.Commit()) << fresh.Error();
        EXPECT_EQ(ReadWholeFile(In("fresh.bin")), "fresh");
        EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"fresh.bin", "out.bin"}));
        fs::remove(In("fresh.bin"));
    }
}

TEST_F(SafeFileTest, DiscardFailureAndDestructorLeaveTheEarlierFileAndNoTemporary) {
    for (const bool unnamed_allowed : {true, false}) {
        SCOPED_TRACE(unnamed_allowed ? "unnamed allowed" : "named only");
        safe_file::AllowUnnamedTemporaries(unnamed_allowed);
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
        // Opened again for another file: the first one is given up, not left half-written.
        SafeFile reopened;
        ASSERT_TRUE(reopened.Open(In("out.bin")));
        reopened.Write("half");
        ASSERT_TRUE(reopened.Open(In("other.bin")));
        EXPECT_TRUE(reopened.Write("other"));
        ASSERT_TRUE(reopened.Commit()) << reopened.Error();
        EXPECT_EQ(ReadWholeFile(In("other.bin")), "other");
        fs::remove(In("other.bin"));
        EXPECT_EQ(ReadWholeFile(In("out.bin")), "earlier");
        EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"out.bin"});
    }
}

TEST_F(SafeFileTest, AnUnwritablePathIsRefusedAtOpenWithOneLine) {
    Put("plain", "x");
    fs::create_directory(In("folder"));
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {In("missing/out.png"), "No such file or directory"},
        {In("folder"), "Is a directory"},
#ifndef _WIN32
        {In("plain/out.png"), "Not a directory"},
        {"/proc/out.png", ""},  // a file system that takes no new files
#endif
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

TEST(SafeFileNamesTest, TheTemporaryNameFitsTheLongestFileNameAndIsRecognized) {
    struct Case {
        std::string name;
        std::size_t longest;  // of the temporary's name
    };
    const std::string e_acute = "\xC3\xA9";  // two bytes of UTF-8
    const Case cases[] = {
        {"out.gif", 0},
        {std::string(200, 'a'), 0},
        {std::string(248, 'b'), 255},
        {std::string(255, 'c'), 255},
        {std::string(120, 'x') +
             [&] {
                 std::string accents;
                 for (int i = 0; i < 70; ++i) accents += e_acute;
                 return accents;
             }(),
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        const std::string name = safe_file::TemporaryName(c.name, 4194303, "Ab3dE9");
        EXPECT_LE(name.size(), 255u);
        if (c.longest == 0) {
            EXPECT_EQ(name, "." + c.name + ".chromaswirler-4194303-Ab3dE9");
        } else {
            // Shortened to the longest name, less at most the rest of a character.
            EXPECT_GE(name.size(), c.longest - 1);
            EXPECT_EQ(name.substr(name.size() - 29), ".chromaswirler-4194303-Ab3dE9");
        }
        // Never cut inside a character: what is kept of the name is the name's own start.
        const std::string kept = name.substr(1, name.rfind(".chromaswirler-") - 1);
        EXPECT_EQ(c.name.rfind(kept, 0), 0u);
        EXPECT_NE(static_cast<unsigned char>(c.name[kept.size()]) & 0xC0, 0x80u);
        EXPECT_EQ(safe_file::ProcessOfTemporary(name), 4194303u);
    }
    // A name that is not UTF-8 is shortened all the same, not lost.
    const std::string not_utf8 = safe_file::TemporaryName(std::string(300, '\xA0'), 7, "Ab3dE9");
    EXPECT_GE(not_utf8.size(), 252u);
    EXPECT_LE(not_utf8.size(), 255u);
    EXPECT_EQ(safe_file::ProcessOfTemporary(not_utf8), 7u);
    // Only the program's own pattern counts as a temporary: never a user's file, nor another
    // program's (or an older version's) temporaries.
    for (const char* other :
         {"out.gif", ".out.gif.XXXXXX", ".out.gif.Ab3dE9", ".out.gif.chromaswirler-12-Ab3dE",
          ".out.gif.chromaswirler--Ab3dE9", ".out.gif.chromaswirler-12-Ab3dE9.bak",
          ".out.gif.chromaswirler-1x-Ab3dE9", "out.chromaswirler-12-Ab3dE9",
          ".out.gif.chromaswirler-12-Ab.dE9"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(safe_file::ProcessOfTemporary(other), 0u);
    }
}

TEST_F(SafeFileTest, NamesOf248To255BytesAreWritten) {
    for (const bool unnamed_allowed : {true, false}) {
        safe_file::AllowUnnamedTemporaries(unnamed_allowed);
        for (const std::size_t length : {248u, 251u, 255u}) {
            SCOPED_TRACE(std::to_string(length) + (unnamed_allowed ? " unnamed" : " named"));
            const std::string name(length, 'n');
            Put(name, "earlier");
            SafeFile file;
            ASSERT_TRUE(file.Open(In(name))) << file.Error();
            EXPECT_TRUE(file.Write("long name"));
            ASSERT_TRUE(file.Commit()) << file.Error();
            EXPECT_EQ(ReadWholeFile(In(name)), "long name");
            EXPECT_EQ(NamesIn(folder_), std::set<std::string>{name});
            fs::remove(In(name));
        }
    }
}

TEST_F(SafeFileTest, WritingIntoAFolderRemovesTheTemporariesOfRunsThatAreGone) {
    // Left by killed runs of processes that are gone: a number above any the system gives out.
    const std::string gone = safe_file::TemporaryName("a.gif", 4194305, "Ab3dE9");
    const std::string gone_long =
        safe_file::TemporaryName(std::string(250, 'g'), 4194306, "x1y2z3");
    // The running test's own: a temporary it may still commit.
    const std::string own = safe_file::TemporaryName("b.gif", CS_PROCESS_ID(), "Ab3dE9");
    // Not the program's: never touched.
    const std::string others[] = {"notes.txt", ".a.gif.XXXXXX", ".a.gif.chromaswirler-x-Ab3dE9"};
    // Fresh, a gone process's temporary may be another machine's that writes into a shared
    // folder: it is left alone for a minute.
    const std::string gone_fresh = safe_file::TemporaryName("e.gif", 4194307, "Ab3dE9");
    for (const std::string& name : {gone, gone_long, own, gone_fresh}) Put(name, "partial");
    for (const std::string& name : {gone, gone_long}) {
        fs::last_write_time(In(name), fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    for (const std::string& name : others) Put(name, "the user's");
    std::set<std::string> kept{own, gone_fresh, "out.png"};
    kept.insert(std::begin(others), std::end(others));
#ifndef _WIN32
    // A running process's (the first one's, always there), fresh: it may be writing it now.
    // Once it was not written to for more than a day, it is nobody's.
    const std::string alive = safe_file::TemporaryName("c.gif", 1, "Ab3dE9");
    const std::string alive_old = safe_file::TemporaryName("d.gif", 1, "Ab3dE9");
    Put(alive, "partial");
    Put(alive_old, "partial");
    fs::last_write_time(In(alive_old), fs::file_time_type::clock::now() - std::chrono::hours(25));
    kept.insert(alive);
#endif
    SafeFile file;
    ASSERT_TRUE(file.Open(In("out.png"))) << file.Error();
    EXPECT_TRUE(file.Write("picture"));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(NamesIn(folder_), kept);
    for (const std::string& name : others) EXPECT_EQ(ReadWholeFile(In(name)), "the user's");
}

}  // namespace
}  // namespace cs
