// --wallpaper on X11: the root window, on a server of the test's own with a window manager
// (openbox) and no compositing manager; under a compositing manager (xcompmgr), which would
// hide the root window or be painted over by it, one line instead.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "core/screen_size.h"
#include "e2e/window_pictures.h"
#include "e2e/x_session.h"

namespace cs::e2e {
namespace {

constexpr const char* kPattern = "Pattern:3";

class X11WallpaperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xwininfo", "openbox", "xcompmgr"}) {
            ASSERT_TRUE(OnPath(tool)) << tool << " is not installed (scripts/deps.sh test)";
        }
        std::string error;
        ASSERT_TRUE(screen_.Start(error)) << error;
        const ToolResult root = RunTool({"xwininfo", "-root", "-int"}, screen_.Display());
        const std::size_t at = root.out.find("Window id: ");
        ASSERT_NE(at, std::string::npos) << root.out;
        root_ = std::strtoul(root.out.c_str() + at + 11, nullptr, 10);
    }

    // Starts a program of the server (the window manager, the compositing manager) and waits
    // until it has taken the screen.
    void StartOnScreen(ChildProcess& process, const std::vector<std::string>& argv) {
        Launch launch;
        launch.argv = argv;
        launch.set_environment = {{"DISPLAY", screen_.Display()}};
        std::string error;
        ASSERT_TRUE(process.Start(launch, error)) << error;
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(process.Running()) << argv[0] << " ended at once";
    }

    VirtualScreen screen_;
    unsigned long root_ = 0;
};

TEST_F(X11WallpaperTest, UnderAWindowManagerItDrawsTheRootWindowAndEndsOnSigterm) {
    ChildProcess manager;
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(manager, {"openbox"}));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    // The window in XSCREENSAVER_WINDOW is a screensaver's, not the desktop's: not taken.
    ProgramRun run(screen_,
                   {"--wallpaper", "Quotes:Off", "Timer:59", "--seed", "2", "Mirror:9", kPattern},
                   {{"XSCREENSAVER_WINDOW", "0x7"}});
    ASSERT_TRUE(run.Started()) << run.StartError();
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(PictureInWindow(s, cs::kScreenWidth, cs::kScreenHeight), field, 2);
    };
    const auto deadline = Clock::now() + 8000ms;
    std::optional<Screenshot> shot;
    while (Clock::now() < deadline && run.Process().Running()) {
        shot = screen_.Capture(root_);
        if (shot && shows_pattern(*shot)) break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(shot && shows_pattern(*shot))
        << "the root window never showed the pattern; " << run.Err();
    run.Process().Signal(SIGTERM);
    const auto status = run.Process().WaitForExit(5000ms);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
    EXPECT_EQ(run.Out(), "Chromaswirler v5\n\n");
    EXPECT_EQ(run.Err(), "");
}

TEST_F(X11WallpaperTest, UnderACompositingManagerItSaysSoInOneLine) {
    ChildProcess compositor;
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(compositor, {"xcompmgr"}));
    ProgramRun run(screen_, {"--wallpaper", "Quotes:Off"});
    ASSERT_TRUE(run.Started()) << run.StartError();
    const auto status = run.Process().WaitForExit(5000ms);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited && status->code == 1) << Describe(*status);
    EXPECT_EQ(run.Out(), "");
    EXPECT_EQ(run.Err(),
              "chromaswirler: --wallpaper draws on the root window, which the compositing "
              "manager of the X display '" +
                  screen_.Display() +
                  "' hides (it owns _NET_WM_CM_S0); run it without one, or under a Wayland "
                  "compositor\n");
}

}  // namespace
}  // namespace cs::e2e
