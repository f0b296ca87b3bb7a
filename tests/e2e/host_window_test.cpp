// The program drawing into a window that another program owns, as a screensaver daemon hands
// it one: the window of the test's own (HostWindow), given by decimal or hexadecimal ID.
//
// The runs show mirror mode 9 of one pattern, whose colour indices a headless run exports
// beforehand: a window that shows the pattern shows each index in one colour.
#include "e2e/host_window.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "e2e/window_pictures.h"
#include "e2e/x_session.h"

namespace cs::e2e {
namespace {

constexpr const char* kPattern = "Pattern:3";

std::string Hex(unsigned long id) {
    std::ostringstream s;
    s << "0x" << std::hex << id;
    return s.str();
}

// Every pixel outside the centred 4:3 rectangle (one pixel of slack at its edges for the
// scaler's rounding) is black: the host's own grey background is painted over.
bool BordersBlack(const Screenshot& shot) {
    double w = shot.width, h = shot.height;
    if (shot.width * 3.0 >= shot.height * 4.0) {
        w = shot.height * 4.0 / 3.0;
    } else {
        h = shot.width * 3.0 / 4.0;
    }
    const double x0 = (shot.width - w) / 2, y0 = (shot.height - h) / 2;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= x0 - 1 && x <= x0 + w && y >= y0 - 1 && y <= y0 + h;
            if (!inside && shot.At(x, y) != 0) return false;
        }
    }
    return true;
}

// A picture of the pattern's many colours over all of the 4:3 rectangle, and none of the
// host's grey left: what a preview too small for every picture pixel must show.
bool FilledWithColours(const Screenshot& shot) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t c = shot.At(x, y);
            if (c == 0x808080) return false;
            colours.insert(c);
        }
    }
    return colours.size() >= 64;
}

class HostWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(OnPath("Xvfb")) << "Xvfb is not installed (scripts/deps.sh test installs it)";
        std::string error;
        ASSERT_TRUE(screen_.Start(error)) << error;
    }

    void Start(std::optional<ProgramRun>& run, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        // Quotes left on: a host window's run writes no end text all the same.
        std::vector<std::string> all = {"--seed", "1", "Timer:59", "Mirror:9", kPattern};
        all.insert(all.end(), arguments.begin(), arguments.end());
        started_ = Clock::now();
        run.emplace(screen_, all, environment);
        ASSERT_TRUE(run->Started()) << run->StartError();
    }

    // Captures the host window until it shows the pattern at 4:3 with black borders, at the
    // host's size; the time that took, or a failure. Where each picture pixel is a block of
    // at least one whole window pixel across, the window must show the pattern's indices
    // exactly; smaller (a preview) only its many colours over the whole 4:3 rectangle.
    double WaitForPattern(ProgramRun& run, HostWindow& host, int width, int height) {
        const bool exact = std::min(width, height * 4 / 3) >= 320;
        const auto deadline = Clock::now() + 10000ms;
        const auto start = Clock::now();
        std::optional<Screenshot> shot;
        for (;;) {
            shot = screen_.Capture(host.Id());
            if (shot && shot->width == width && shot->height == height && BordersBlack(*shot) &&
                (exact ? ShowsIndices(PictureInWindow(*shot, 320, 200), field_, 2)
                       : FilledWithColours(*shot))) {
                return MillisecondsSince(start);
            }
            if (Clock::now() >= deadline || !run.Process().Running()) break;
            std::this_thread::sleep_for(10ms);
        }
        std::string why = "no capture";
        if (shot) {
            const IndexAgreement a = CompareToIndices(PictureInWindow(*shot, 320, 200), field_, 2);
            why = std::to_string(shot->width) + "x" + std::to_string(shot->height) +
                  (BordersBlack(*shot) ? ", black borders" : ", borders not black") + ", " +
                  std::to_string(a.disagreeing) + " pixels disagree, " +
                  std::to_string(a.distinct_colours) + " colours";
        }
        ADD_FAILURE() << "the host window never showed the pattern at " << width << "x" << height
                      << " (last: " << why << ")"
                      << (run.Process().Running() ? "" : "; the program ended: " + run.Err());
        return -1;
    }

    void ExpectQuietEnd(ProgramRun& run, Clock::time_point since, double within_ms) {
        const auto status = run.Process().WaitForExit(5000ms);
        const double took = MillisecondsSince(since);
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
        EXPECT_LE(took, within_ms) << "it took " << took << " ms to end";
        EXPECT_EQ(run.Out(), "") << "a host window's run ends without its end text";
        EXPECT_EQ(run.Err(), "");
    }

    VirtualScreen screen_;
    platform::ShownPicture field_ = FieldOfPattern(kPattern);
    Clock::time_point started_;
};

TEST_F(HostWindowTest, DrawsIntoTheWindowByDecimalAndHexIdAndEndsAtOnceOnASignal) {
    struct Case {
        bool hex;
        const char* flag;
        int signal;
    };
    for (const Case c : {Case{false, "--window-id", SIGTERM}, Case{true, "-window-id", SIGINT}}) {
        SCOPED_TRACE(c.flag);
        HostWindow host;
        std::string error;
        ASSERT_TRUE(host.Create(screen_.Display(), 640, 480, error)) << error;
        const std::string id = c.hex ? Hex(host.Id()) : std::to_string(host.Id());
        std::optional<ProgramRun> run;
        ASSERT_NO_FATAL_FAILURE(Start(run, {c.flag, id}));
        WaitForPattern(*run, host, 640, 480);
        // The window is as its owner left it: mapped, unmoved, of its size. The keys are the
        // owner's: the space bar, which ends a run in a window of the program's own, goes by.
        EXPECT_TRUE(host.Unchanged(640, 480));
        RunTool({"xdotool", "key", "--window", std::to_string(host.Id()), "space"},
                screen_.Display());
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(run->Process().Running()) << run->Err();

        const auto signalled = Clock::now();
        run->Process().Signal(c.signal);
        ExpectQuietEnd(*run, signalled, 200);
        EXPECT_TRUE(host.Unchanged(640, 480)) << "the window did not outlive the program";
    }
}

TEST_F(HostWindowTest, FollowsTheWindowAsItIsResized) {
    HostWindow host;
    std::string error;
    ASSERT_TRUE(host.Create(screen_.Display(), 640, 480, error)) << error;
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(Start(run, {"--window-id", std::to_string(host.Id())}));
    WaitForPattern(*run, host, 640, 480);
    // Taller than 4:3 (bars above and below), wider (bars left and right), a settings
    // dialog's preview, large again.
    for (const auto& [width, height] : {std::pair{320, 400}, {900, 480}, {200, 150}, {960, 720}}) {
        host.Resize(width, height);
        WaitForPattern(*run, host, width, height);
        EXPECT_TRUE(host.Unchanged(width, height));
    }
    const auto signalled = Clock::now();
    run->Process().Signal(SIGTERM);
    ExpectQuietEnd(*run, signalled, 200);
}

TEST_F(HostWindowTest, RootDrawsIntoTheWindowInXscreensaverWindowElseIntoTheRootWindow) {
    HostWindow host;
    std::string error;
    ASSERT_TRUE(host.Create(screen_.Display(), 640, 480, error)) << error;
    const unsigned long root = RootWindowOf(screen_.Display());
    ASSERT_NE(root, 0u);
    struct Case {
        const char* variable;  // XSCREENSAVER_WINDOW, or nullptr for none
        unsigned long drawn;   // the window that must show the pattern
        int width, height;
    };
    const std::string id = Hex(host.Id());
    for (const Case c : {Case{id.c_str(), host.Id(), 640, 480}, Case{nullptr, root, 1024, 768}}) {
        SCOPED_TRACE(c.variable ? c.variable : "no XSCREENSAVER_WINDOW");
        Launch launch;
        launch.argv = {CHROMASWIRLER_BINARY, "-root",    "--seed",   "1",
                       "Quotes:Off",         "Timer:59", "Mirror:9", kPattern};
        launch.set_environment = {{"DISPLAY", screen_.Display()}};
        if (c.variable) launch.set_environment.emplace_back("XSCREENSAVER_WINDOW", c.variable);
        launch.unset_environment = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        if (!c.variable) launch.unset_environment.push_back("XSCREENSAVER_WINDOW");
        ChildProcess program;
        ASSERT_TRUE(program.Start(launch, error)) << error;
        const auto deadline = Clock::now() + 10000ms;
        bool shown = false;
        while (!shown && Clock::now() < deadline && program.Running()) {
            const auto shot = screen_.Capture(c.drawn);
            shown = shot && shot->width == c.width && BordersBlack(*shot) &&
                    ShowsIndices(PictureInWindow(*shot, 320, 200), field_, 2);
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(shown) << "the pattern never showed in the window it had to draw into";
        program.Signal(SIGTERM);
        const auto status = program.WaitForExit(5000ms);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
        host.Destroy();  // the root window's own picture is the whole screen's
    }
}

TEST_F(HostWindowTest, TheWindowDestroyedUnderItEndsTheRunQuietly) {
    HostWindow host;
    std::string error;
    ASSERT_TRUE(host.Create(screen_.Display(), 400, 300, error)) << error;
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(Start(run, {"--window-id", Hex(host.Id())}));
    WaitForPattern(*run, host, 400, 300);
    const auto destroyed = Clock::now();
    host.Destroy();
    ExpectQuietEnd(*run, destroyed, 500);
}

TEST_F(HostWindowTest, AMissingWindowAndAMalformedIdEndWithOneLine) {
    HostWindow host;
    std::string error;
    ASSERT_TRUE(host.Create(screen_.Display(), 100, 100, error)) << error;
    const unsigned long gone = host.Id();
    host.Destroy();  // a well-formed ID that no window has any more
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string err;
        std::string saver_window = {};  // XSCREENSAVER_WINDOW, if set
    };
    const std::string on_display = " on the X display '" + screen_.Display() + "'\n";
    const std::string id = Hex(gone) + " (" + std::to_string(gone) + ")";
    const Case cases[] = {
        {{"--root"},
         1,
         "chromaswirler: XSCREENSAVER_WINDOW is " + id + ", and there is no such window" +
             on_display,
         Hex(gone)},
        {{"-root"},
         1,
         "chromaswirler: XSCREENSAVER_WINDOW is " + id + ", and there is no such window" +
             on_display,
         std::to_string(gone)},
        {{"--root"}, 1, "chromaswirler: XSCREENSAVER_WINDOW is no window ID: 'x1'\n", "x1"},
        {{"--window-id", std::to_string(gone)},
         1,
         "chromaswirler: there is no window " + Hex(gone) + " (" + std::to_string(gone) + ")" +
             on_display},
        {{"-window-id", Hex(gone)},
         1,
         "chromaswirler: there is no window " + Hex(gone) + " (" + std::to_string(gone) + ")" +
             on_display},
        {{"--window-id", "abc"}, 2, "chromaswirler: --window-id: invalid value 'abc'\n"},
        {{"--window-id", ""}, 2, "chromaswirler: --window-id: invalid value ''\n"},
        {{"--window-id", "-5"}, 2, "chromaswirler: --window-id: invalid value '-5'\n"},
        {{"--window-id", "0x100000000"},
         2,
         "chromaswirler: --window-id: invalid value '0x100000000'\n"},
        {{"--window-id"}, 2, "chromaswirler: --window-id needs a value\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::optional<ProgramRun> run;
        std::vector<std::pair<std::string, std::string>> environment;
        if (!c.saver_window.empty())
            environment.emplace_back("XSCREENSAVER_WINDOW", c.saver_window);
        ASSERT_NO_FATAL_FAILURE(Start(run, c.arguments, environment));
        const auto status = run->Process().WaitForExit(5000ms);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited && status->code == c.code) << Describe(*status);
        EXPECT_EQ(run->Err(), c.err);
        EXPECT_EQ(run->Out(), "");
    }
}

// Windows nothing can be drawn into, or that are too large to draw into, are refused with one
// line before anything is written (no --png file), rather than ended by Xlib's default error
// handler or with 1 GB of pixels.
TEST_F(HostWindowTest, AnInputOnlyOrAHugeWindowIsRefusedWithOneLine) {
    struct Case {
        HostWindow::Kind kind;
        int width;
        int height;
        std::string why;
    };
    const Case cases[] = {
        {HostWindow::Kind::TakesInputOnly, 400, 300,
         " takes input only: nothing can be drawn into it"},
        {HostWindow::Kind::Shown, 16000, 16000,
         " is 16000 x 16000 pixels, more than the 67 million that the program draws into"},
        {HostWindow::Kind::Shown, 8193, 8192,
         " is 8193 x 8192 pixels, more than the 67 million that the program draws into"},
    };
    const std::string png = TemporaryPath("refused.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HostWindow host;
        std::string error;
        ASSERT_TRUE(host.Create(screen_.Display(), c.width, c.height, error, c.kind)) << error;
        std::optional<ProgramRun> run;
        ASSERT_NO_FATAL_FAILURE(Start(run, {"--window-id", Hex(host.Id()), "--png", png}));
        const auto status = run->Process().WaitForExit(5000ms);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited && status->code == 1) << Describe(*status);
        EXPECT_EQ(run->Err(), "chromaswirler: the window " + Hex(host.Id()) + " (" +
                                  std::to_string(host.Id()) + ")" + c.why + "\n");
        EXPECT_EQ(run->Out(), "");
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

// The kilobytes of the process's resident memory, from the kernel's own count.
long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// A host window that grows beyond the largest size while the program draws into it gets no
// pixels of the program's (1 GB at 16000 x 16000): the run goes on, and the picture is back
// once the window is small again.
TEST_F(HostWindowTest, AWindowGrownTooLargeCostsNoMemoryAndIsDrawnAgainWhenSmaller) {
    HostWindow host;
    std::string error;
    ASSERT_TRUE(host.Create(screen_.Display(), 640, 480, error)) << error;
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(Start(run, {"--window-id", Hex(host.Id())}));
    WaitForPattern(*run, host, 640, 480);
    host.Resize(16000, 16000);
    // Half a second of frames at that size, at 30 a second.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(run->Process().Running()) << run->Err();
    const long resident = ResidentKilobytes(run->Process().Pid());
    RecordProperty("resident_kilobytes_at_16000x16000", std::to_string(resident));
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, 300 * 1024) << "the program holds " << resident << " KB";
    host.Resize(800, 600);
    WaitForPattern(*run, host, 800, 600);
    const auto signalled = Clock::now();
    run->Process().Signal(SIGTERM);
    ExpectQuietEnd(*run, signalled, 500);
}

// ---- Under the real screensaver daemon, which refuses to run as root: as a user of its own.

struct SaverUser {
    uid_t uid = 0;
    gid_t gid = 0;
    bool switch_user = false;  // setpriv to it (we are root)
};

// The user the daemon runs as: ourselves, or when we are root a throwaway system user.
bool PrepareSaverUser(SaverUser& user, std::string& error) {
    if (::geteuid() != 0) {
        user.uid = ::getuid();
        user.gid = ::getgid();
        return true;
    }
    constexpr const char* kName = "chromaswirler-saver";
    if (::getpwnam(kName) == nullptr) {
        const std::string command =
            std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") + kName;
        if (std::system(command.c_str()) != 0) {
            error = "cannot create the user " + std::string(kName);
            return false;
        }
    }
    const passwd* entry = ::getpwnam(kName);
    if (entry == nullptr) {
        error = "no user " + std::string(kName);
        return false;
    }
    user.uid = entry->pw_uid;
    user.gid = entry->pw_gid;
    user.switch_user = true;
    return true;
}

// The live processes (zombies do not count) of that user whose name is `name`, or, with
// `executable`, that run that very file.
std::vector<pid_t> ProcessesOf(uid_t uid, const std::string& name,
                               const std::filesystem::path& executable = {}) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        std::string line, process_name, state;
        long process_uid = -1;
        while (std::getline(status, line)) {
            const auto value = [&](std::size_t from) {
                return line.substr(std::min(line.size(), line.find_first_not_of(" \t", from)));
            };
            if (line.rfind("Name:", 0) == 0) process_name = value(5);
            if (line.rfind("State:", 0) == 0) state = value(6).substr(0, 1);
            if (line.rfind("Uid:", 0) == 0) process_uid = std::stol(value(4));
        }
        if (process_uid != static_cast<long>(uid) || state == "Z" || state.empty()) continue;
        std::error_code ec;
        const bool match = executable.empty() ? process_name == name
                                              : std::filesystem::read_symlink(entry.path() / "exe",
                                                                              ec) == executable;
        if (match) found.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    return found;
}

template <class Condition>
bool WaitUntil(Condition condition, Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST_F(HostWindowTest, RunsUnderTheScreensaverDaemonAndEndsWithIt) {
    for (const char* tool : {"xscreensaver", "xscreensaver-command", "setpriv"}) {
        ASSERT_TRUE(OnPath(tool)) << tool << " is not installed (scripts/deps.sh test installs it)";
    }
    SaverUser user;
    std::string error;
    ASSERT_TRUE(PrepareSaverUser(user, error)) << error;

    // A folder the user can read: the program, and a home with a ~/.xscreensaver that names
    // only this program, started the way the daemon starts its hacks.
    std::string folder = TemporaryPath("saver.XXXXXX");
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::filesystem::path dir(folder);
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    std::filesystem::copy_file(CHROMASWIRLER_BINARY, dir / "chromaswirler");
    // Its window module beside it, where a program in a build tree finds it.
    std::filesystem::copy_file(CHROMASWIRLER_MODULE, dir / "chromaswirler-sdl.so");
    std::filesystem::create_directory(dir / "home");
    {
        std::ofstream settings(dir / "home" / ".xscreensaver");
        settings << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\nsplash: False\n"
                 << "fade: False\nunfade: False\ndpmsEnabled: False\ngrabDesktopImages: False\n"
                 << "programs: " << (dir / "chromaswirler").string()
                 << " --root --seed 1 --mirror 9 --pattern 3 --timer 59 \\n\n";
    }
    for (const auto& p : {dir / "home", dir / "home" / ".xscreensaver"}) {
        ASSERT_EQ(::chown(p.c_str(), user.uid, user.gid), 0);
    }
    const auto as_user = [&](std::vector<std::string> argv) {
        std::vector<std::string> all;
        if (user.switch_user) {
            all = {"setpriv", "--reuid=" + std::to_string(user.uid),
                   "--regid=" + std::to_string(user.gid), "--clear-groups"};
        }
        all.insert(all.end(), {"env", "-i", "DISPLAY=" + screen_.Display(),
                               "HOME=" + (dir / "home").string(), "PATH=/usr/bin:/bin"});
        all.insert(all.end(), argv.begin(), argv.end());
        return all;
    };
    const std::string log = (dir / "daemon.log").string();
    ChildProcess daemon;
    Launch launch;
    launch.argv = as_user({"xscreensaver", "--no-splash", "--verbose"});
    launch.stdout_path = log;
    launch.stderr_path = log;
    ASSERT_TRUE(daemon.Start(launch, error)) << error;
    const auto command = [&](const std::string& what) {
        return RunTool(as_user({"xscreensaver-command", what}), screen_.Display()).status.code == 0;
    };

    // The daemon answers once it is up.
    ASSERT_TRUE(WaitUntil([&] { return command("-activate"); }, 10000ms))
        << "xscreensaver did not take -activate: " << ReadWholeFile(log);
    ASSERT_TRUE(WaitUntil([&] { return !ProcessesOf(user.uid, "", dir / "chromaswirler").empty(); },
                          10000ms))
        << "the daemon did not start the program: " << ReadWholeFile(log);

    // The screen shows the pattern: the daemon's window covers it, and the program fills that.
    const unsigned long root = RootWindowOf(screen_.Display());
    ASSERT_NE(root, 0u);
    const bool shown = WaitUntil(
        [&] {
            const auto shot = screen_.Capture(root);
            return shot && ShowsIndices(PictureInWindow(*shot, 320, 200), field_, 2);
        },
        10000ms);
    EXPECT_TRUE(shown) << "the screen never showed the pattern: " << ReadWholeFile(log);

    ASSERT_TRUE(command("-deactivate"));
    EXPECT_TRUE(
        WaitUntil([&] { return ProcessesOf(user.uid, "", dir / "chromaswirler").empty(); }, 5000ms))
        << "the program outlived -deactivate";
    // Nothing else of it stays either (no D-Bus daemon started on its behalf), as the
    // throwaway user runs nothing else.
    if (user.switch_user) {
        for (const char* left : {"dbus-launch", "dbus-daemon"}) {
            EXPECT_TRUE(ProcessesOf(user.uid, left).empty()) << left << " was left behind";
        }
    }
    command("-exit");
    const auto status = daemon.WaitForExit(5000ms);
    EXPECT_TRUE(status) << "xscreensaver did not exit";
    const std::string written = ReadWholeFile(log);
    EXPECT_EQ(written.find("X Error"), std::string::npos) << written;
    EXPECT_EQ(written.find("chromaswirler:"), std::string::npos) << written;
    // The hacks write into the daemon's log: no end text there, though quotations are on.
    EXPECT_EQ(written.find("Chromaswirler v5"), std::string::npos) << written;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cs::e2e
