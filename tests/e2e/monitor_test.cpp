// --monitor on a screen of two monitors, as Xorg's dummy driver makes them with xrandr: the
// monitors are numbered as `xrandr --listmonitors` lists them (the primary first), full
// screen covers that one monitor, and a number the screen does not have is one line and exit
// code 2. Xorg needs root: elsewhere the test says so and is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <sstream>

#include "e2e/x_session.h"

namespace cs::e2e {
namespace {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

std::string Describe(const Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

class MonitorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root";
        for (const char* tool : {"Xorg", "xrandr", "xdotool"}) {
            ASSERT_TRUE(OnPath(tool)) << tool << " is not installed (scripts/deps.sh test)";
        }
        std::string error;
        ASSERT_TRUE(screen_.StartXorgDummy(error)) << error;
        // A second monitor of another size to the right of the first.
        ASSERT_EQ(Xrandr({"--addmode", "DUMMY1", "800x600"}), 0);
        ASSERT_EQ(Xrandr({"--output", "DUMMY1", "--mode", "800x600", "--right-of", "DUMMY0"}), 0);
        // Until the outputs are asked for once more, the server's cached answer (which SDL
        // reads) may still have one monitor.
        ASSERT_EQ(Xrandr({}), 0);
        ASSERT_EQ(Monitors().size(), 2u);
    }

    int Xrandr(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xrandr");
        const ToolResult r = RunTool(arguments, screen_.Display());
        return r.status.exited ? r.status.code : -1;
    }

    // The monitors in the order and with the geometry that `xrandr --listmonitors` gives:
    // " 0: +*DUMMY0 1024/271x768/203+0+0  DUMMY0".
    std::vector<Rect> Monitors() {
        const ToolResult r = RunTool({"xrandr", "--listmonitors"}, screen_.Display());
        std::vector<Rect> monitors;
        const std::regex line(R"(^\s*(\d+): \S+ (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))");
        std::istringstream in(r.out);
        for (std::string text; std::getline(in, text);) {
            std::smatch m;
            if (!std::regex_search(text, m, line)) continue;
            EXPECT_EQ(std::stoul(m[1]), monitors.size()) << text;
            monitors.push_back(
                {std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[2]), std::stoi(m[3])});
        }
        return monitors;
    }

    // Where the program's window is once it has that place, or where it was last.
    Rect WaitForPlace(ProgramRun& run, const Rect& wanted) {
        Rect r{-1, -1, -1, -1};
        const auto deadline = Clock::now() + 5000ms;
        do {
            if (!screen_.WindowSize(run.Window(), r.width, r.height) ||
                !screen_.WindowPlace(run.Window(), r.x, r.y)) {
                r = {-1, -1, -1, -1};
            }
            if (r == wanted) break;
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < deadline);
        return r;
    }

    VirtualScreen screen_;
};

TEST_F(MonitorTest, FullScreenCoversTheMonitorChosenInXrandrsOrder) {
    struct Case {
        const char* primary;
        std::vector<std::string> arguments;
        int listed;  // the monitor of xrandr's list whose place the window takes
    };
    const Case cases[] = {
        {"DUMMY0", {}, 0},
        {"DUMMY0", {"--monitor", "0"}, 0},
        {"DUMMY0", {"--monitor", "1"}, 1},
        // The primary is listed first, whichever output it is.
        {"DUMMY1", {}, 0},
        {"DUMMY1", {"--monitor", "1"}, 1},
        {"DUMMY1", {"--monitor=0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.primary) + " primary, " +
                     (c.arguments.empty() ? "no --monitor" : c.arguments.back()));
        ASSERT_EQ(Xrandr({"--output", c.primary, "--primary"}), 0);
        const std::vector<Rect> monitors = Monitors();
        ASSERT_EQ(monitors.size(), 2u);
        ASSERT_NE(monitors[0], monitors[1]);
        std::vector<std::string> all = {"Quotes:Off", "Timer:59"};
        all.insert(all.end(), c.arguments.begin(), c.arguments.end());
        ProgramRun run(screen_, all);
        ASSERT_TRUE(run.Started()) << run.StartError();
        ASSERT_NE(run.WaitForWindow(), 0u) << run.Err() << run.Out();
        const Rect wanted = monitors[c.listed];
        EXPECT_EQ(Describe(WaitForPlace(run, wanted)), Describe(wanted));
        // A space that comes while the window is still being set up may be lost: pressed
        // again until the run ends (the window may be gone before a release is sent).
        std::optional<ExitStatus> status;
        for (int i = 0; i < 25 && !status; ++i) {
            run.Press("space");
            status = run.Process().WaitForExit(200ms);
        }
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited && status->code == 0) << run.Err();
        // A press cut short under load may leave the key down, and the server's repeat would
        // then end the next case's run as soon as its window has the focus.
        RunTool({"xdotool", "keyup", "space"}, screen_.Display());
    }
}

TEST_F(MonitorTest, AWindowOpensInTheMiddleOfItsMonitor) {
    const std::vector<Rect> monitors = Monitors();
    ASSERT_EQ(monitors.size(), 2u);
    ProgramRun run(screen_, {"--window", "--monitor", "1", "Quotes:Off", "Timer:59"});
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_NE(run.WaitForWindow(), 0u) << run.Err();
    Rect r;
    ASSERT_TRUE(screen_.WindowSize(run.Window(), r.width, r.height));
    ASSERT_TRUE(screen_.WindowPlace(run.Window(), r.x, r.y));
    const Rect& m = monitors[1];
    EXPECT_LE(std::abs(r.x + r.width / 2 - (m.x + m.width / 2)), 1) << Describe(r);
    EXPECT_LE(std::abs(r.y + r.height / 2 - (m.y + m.height / 2)), 1) << Describe(r);
    EXPECT_LT(r.width, m.width);
    std::optional<ExitStatus> status;
    for (int i = 0; i < 25 && !status; ++i) {
        run.Press("space");
        status = run.Process().WaitForExit(200ms);
    }
    EXPECT_TRUE(status);
}

TEST_F(MonitorTest, AMonitorTheScreenDoesNotHaveIsOneLineAndExitCodeTwo) {
    for (const char* number : {"2", "63"}) {
        SCOPED_TRACE(number);
        ProgramRun run(screen_, {"--monitor", number, "Quotes:Off"});
        ASSERT_TRUE(run.Started()) << run.StartError();
        const auto status = run.Process().WaitForExit(5000ms);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited && status->code == 2) << Describe(*status);
        EXPECT_EQ(run.Err(), "chromaswirler: --monitor " + std::string(number) + ": the display '" +
                                 screen_.Display() + "' has monitors 0 to 1\n");
        EXPECT_EQ(run.Out(), "");
    }
}

}  // namespace
}  // namespace cs::e2e
