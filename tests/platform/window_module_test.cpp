// Without its window module the program says so in one line and ends with exit code 1 when
// it is to show a window, and needs no module for anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using cs::testing::RunCommand;

class WindowModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = fs::path(::testing::TempDir()) /
                     ("module_test_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory_ / "bin");
        program_ = directory_ / "bin" / "chromaswirler";
        fs::copy_file(CHROMASWIRLER_BINARY, program_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    // A window run with no display to reach: only the module's absence can stop it first.
    cs::testing::CommandResult RunInWindow() const {
        return RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + program_.string() +
                          " --window Quotes:Off");
    }

    fs::path directory_;
    fs::path program_;
};

TEST_F(WindowModuleTest, MissingModuleIsOneLineAndExitCode1) {
    const auto run = RunInWindow();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    const std::string want =
        "chromaswirler: the window module chromaswirler-sdl.so is missing "
        "(looked in " +
        (directory_ / "lib" / "chromaswirler").string() + " and " + (directory_ / "bin").string() +
        ")\n";
    EXPECT_EQ(run.err, want);
}

TEST_F(WindowModuleTest, BrokenModuleIsOneLineAndExitCode1) {
    // Installed beside the program's directory, as lib/chromaswirler/, and not a library.
    fs::create_directories(directory_ / "lib" / "chromaswirler");
    const fs::path module = directory_ / "lib" / "chromaswirler" / "chromaswirler-sdl.so";
    std::ofstream(module) << "not a library\n";
    const auto run = RunInWindow();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    const std::string start =
        "chromaswirler: the window module " + module.string() + " cannot be loaded: ";
    EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
}

TEST_F(WindowModuleTest, HeadlessAndVersionNeedNoModule) {
    EXPECT_EQ(RunCommand(program_.string() + " --version").exit_code, 0);
    const auto run = RunCommand(program_.string() + " --headless --frames 1 Quotes:Off");
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

}  // namespace
