// What the window tests need around the program: child processes that never outlive the
// test, a virtual X server of the test's own, the tools that press keys and find windows,
// and reading back what a window shows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct _XDisplay;

namespace cs::e2e {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;
using namespace std::chrono_literals;

inline double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct ExitStatus {
    bool exited = false;  // false: killed by `signal`
    int code = -1;
    int signal = 0;
};
std::string Describe(const ExitStatus& status);

struct Launch {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> set_environment;
    std::vector<std::string> unset_environment;
    // Where stdout and stderr go; empty for /dev/null.
    std::string stdout_path;
    std::string stderr_path;
    // A descriptor the child keeps open (Xvfb's -displayfd); -1 for none.
    int inherited_fd = -1;
};

// A started program. It never outlives its owner: the destructor kills and reaps it, and the
// kernel kills it if the test program itself dies. Signal dispositions start at their
// defaults whatever the test program inherited, so SIGINT reaches the program as from a
// terminal.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess() { Kill(); }
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program; false (with the cause) if it could not be started.
    bool Start(const Launch& launch, std::string& error);
    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits at most `timeout` for the end; nothing if the program still runs.
    std::optional<ExitStatus> WaitForExit(Milliseconds timeout);
    void Signal(int signal_number);
    // Kills it if it still runs, and reaps it.
    void Kill();

  private:
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
};

struct ToolResult {
    ExitStatus status;
    std::string out;
};

// Runs a tool on the display to its end, killing it after `timeout`; its stdout is returned.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& display,
                   Milliseconds timeout = 5000ms);

// Whether an executable of that name is on PATH.
bool OnPath(const std::string& program);

// A file name in the test's temporary directory, unique within this test program.
std::string TemporaryPath(const std::string& stem);
std::string ReadWholeFile(const std::string& path);

// A window's contents as 0xRRGGBB, row by row.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
    friend bool operator==(const Screenshot&, const Screenshot&) = default;
};

// An Xvfb of its own (1024 x 768, 24 bits), or an Xorg with the dummy driver, on a display
// number that the server picks as free, and a connection to it for reading and closing
// windows.
class VirtualScreen {
  public:
    VirtualScreen() = default;
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // Starts the server and waits until it takes connections.
    bool Start(std::string& error);
    // Starts Xorg with its dummy driver instead (as root): a screen of 2048 x 768 whose
    // monitors xrandr makes of the driver's outputs, as a machine with several has them.
    bool StartXorgDummy(std::string& error);
    const std::string& Display() const { return display_; }

    // The visible window of that exact title, or 0.
    unsigned long FindWindow(const std::string& title);
    bool WindowSize(unsigned long window, int& width, int& height);
    // Where the window's top left corner is on the screen.
    bool WindowPlace(unsigned long window, int& x, int& y);
    // What the window shows now; nothing if it is gone or not shown.
    std::optional<Screenshot> Capture(unsigned long window);
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool Close(unsigned long window);
    // Kills the server, as a crash would (SIGKILL); the test's own connection is closed first.
    void KillServer();

  private:
    bool StartServer(std::vector<std::string> argv, std::string& error);

    ChildProcess server_;
    std::string log_path_;
    std::string display_;
    _XDisplay* connection_ = nullptr;
};

// The program under test in a window on a virtual screen; stdout and stderr kept in files.
class ProgramRun {
  public:
    // `environment`: variables set for the program besides DISPLAY.
    ProgramRun(VirtualScreen& screen, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment = {});
    // Another program (the Windows build under wine, say): `launch` names it and its
    // arguments; the display and the output files are set here.
    ProgramRun(VirtualScreen& screen, Launch launch);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    bool Started() const { return started_; }
    const std::string& StartError() const { return error_; }

    // Waits until the program's window is shown; 0 if it is not within the timeout or the
    // program ended first.
    unsigned long WaitForWindow(Milliseconds timeout = 10000ms);
    unsigned long Window() const { return window_; }
    // Sends keys to the window, in xdotool's names ("O", "space", "alt+Return").
    bool Press(const std::string& keys);
    // Moves the window to the screen's top left corner and resizes it, as a user dragging
    // its border would; the whole window stays on the screen up to the screen's size.
    bool Resize(int width, int height);
    std::optional<Screenshot> Capture() { return screen_.Capture(window_); }
    // Captures until `accept` takes a screenshot or the time is up; the last capture either
    // way (nothing if none could be made).
    template <class Accept>
    std::optional<Screenshot> CaptureUntil(Accept accept, Milliseconds timeout = 5000ms);

    ChildProcess& Process() { return process_; }
    std::string Out() const { return ReadWholeFile(out_path_); }
    std::string Err() const { return ReadWholeFile(err_path_); }

  private:
    VirtualScreen& screen_;
    ChildProcess process_;
    std::string out_path_;
    std::string err_path_;
    bool started_ = false;
    std::string error_;
    unsigned long window_ = 0;
};

template <class Accept>
std::optional<Screenshot> ProgramRun::CaptureUntil(Accept accept, Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::optional<Screenshot> last;
    for (;;) {
        if (auto shot = Capture()) {
            last = std::move(shot);
            if (accept(*last)) return last;
        }
        if (Clock::now() >= deadline || !process_.Running()) return last;
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace cs::e2e
