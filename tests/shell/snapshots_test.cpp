/*
 * Checks which names and which folder snapshot files get. FreeSnapshotName is tried against files
 * that the test makes one after another, PicturesFolder against a home and a config folder under
 * the test's temporary path. Both depend on environment variables, so the tests set these through
 * ScopedVariable before the first call they affect. The last test drives Snapshots itself and
 * reads the chosen folder out of its messages.
 */
#include "shell/snapshots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "run_command.h"
#include "test_machine.h"

namespace cs {
namespace {

// Sets an environment variable for the length of a test and puts the old value back.
class ScopedVariable {
  public:
    // The name is kept as a bare pointer, so it has to outlive the object, as the string literals
    // used here do. The old value is copied before setenv, which may invalidate what getenv
    // returned.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        // Unset and empty are different states, so a variable that was not there is removed again,
        // not set to "".
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// A failed assertion returns from Touch only; the calling test runs on.
void Touch(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
}

TEST(SnapshotsTest, NamesCarryTheLocalTimeAndANumberInsteadOfReplacingAFile) {
    const std::string folder = testing::TemporaryPath("snapshot_names");
    ::mkdir(folder.c_str(), 0755);
    ScopedVariable zone("TZ", "UTC");
    ::tzset();
    // 2026-12-22 08:49:46 UTC.
    const std::time_t when = 1797929386;
    const std::string first = folder + "/chromaswirler-20261222-084946.png";
    // Files left by an earlier run would shift the numbering. The -3 name is only asked for and
    // never made here, so it needs no removal.
    std::remove(first.c_str());
    std::remove((folder + "/chromaswirler-20261222-084946-2.png").c_str());
    EXPECT_EQ(FreeSnapshotName(folder, when, "png"), first);
    Touch(first);
    EXPECT_EQ(FreeSnapshotName(folder, when, "png"),
              folder + "/chromaswirler-20261222-084946-2.png");
    Touch(folder + "/chromaswirler-20261222-084946-2.png");
    EXPECT_EQ(FreeSnapshotName(folder, when, "png"),
              folder + "/chromaswirler-20261222-084946-3.png");
    // Another extension is another name.
    EXPECT_EQ(FreeSnapshotName(folder, when, "gif"), folder + "/chromaswirler-20261222-084946.gif");
    std::remove(first.c_str());
    std::remove((folder + "/chromaswirler-20261222-084946-2.png").c_str());
}

TEST(SnapshotsTest, PicturesGoWhereXdgUserDirSaysElseHome) {
    const std::string home = testing::TemporaryPath("snapshot_home");
    const std::string config = home + "/config";
    // Parents come before their children, since mkdir makes one level only. A folder that already
    // exists is fine, so the result is not looked at.
    for (const std::string& folder : {home, config, home + "/Bilder"})
        ::mkdir(folder.c_str(), 0755);
    ScopedVariable home_variable("HOME", home);
    ScopedVariable config_variable("XDG_CONFIG_HOME", config);
    const std::string dirs = config + "/user-dirs.dirs";
    std::remove(dirs.c_str());
    // Not configured: xdg-user-dir answers the home folder.
    EXPECT_EQ(PicturesFolder(), home);
    std::FILE* f = std::fopen(dirs.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // $HOME goes into the file as it stands and is resolved later, against the HOME set above.
    std::fputs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", f);
    std::fclose(f);
    EXPECT_EQ(PicturesFolder(), home + "/Bilder");
    // A configured folder that is not there: the home folder.
    ::rmdir((home + "/Bilder").c_str());
    EXPECT_EQ(PicturesFolder(), home);
    // Without xdg-user-dir on the path at all.
    ScopedVariable path("PATH", "/nonexistent");
    EXPECT_EQ(PicturesFolder(), home);
    std::remove(dirs.c_str());
}

class SnapshotsFolderTest : public testing::MachineTest {};

TEST_F(SnapshotsFolderTest, EveryPictureAndRecordingLooksUpTheFolderAgain) {
    // The pictures folder is configured but not there yet: the home folder takes the first
    // picture; once it is made, the next picture and recording go into it, in the same run.
    const std::string home = testing::TemporaryPath("snapshot_again");
    const std::string config = home + "/config";
    const std::string pictures = home + "/Bilder";
    // Removes a Bilder folder from an earlier run, which would otherwise take the first picture.
    std::filesystem::remove_all(home);
    for (const std::string& folder : {home, config}) ::mkdir(folder.c_str(), 0755);
    ScopedVariable home_variable("HOME", home);
    ScopedVariable config_variable("XDG_CONFIG_HOME", config);
    std::FILE* f = std::fopen((config + "/user-dirs.dirs").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", f);
    std::fclose(f);

    platform::StringOut err;
    Snapshots snapshots(err);
    // Takes the messages and empties the buffer, so each check sees only what was said since the
    // previous one.
    const auto said = [&] {
        std::string text = err.str();
        err.Clear();
        return text;
    };
    // The space before and the file name's start after pin the whole folder. Home is a prefix of
    // pictures, yet " <home>/Bilder/chromaswirler-" does not contain " <home>/chromaswirler-".
    const auto in = [](const std::string& text, const std::string& folder) {
        return text.find(" " + folder + "/chromaswirler-") != std::string::npos;
    };
    snapshots.SavePicture();
    const std::string first = said();
    EXPECT_TRUE(in(first, home)) << first;
    EXPECT_FALSE(in(first, pictures)) << first;
    ASSERT_EQ(::mkdir(pictures.c_str(), 0755), 0);
    snapshots.SavePicture();
    const std::string second = said();
    EXPECT_TRUE(in(second, pictures)) << second;
    snapshots.StartOrStopRecording();
    const std::string recording = said();
    EXPECT_TRUE(in(recording, pictures)) << recording;
    // Ends the recording before its folder is deleted.
    snapshots.StopRecording();
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace cs
