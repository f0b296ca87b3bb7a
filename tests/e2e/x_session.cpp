/*
 * Runs programs as child processes and drives a private X server, so that a test can start the
 * program, find and photograph its window, send it input and read how it ended. ChildProcess
 * forks, execs and reaps. RunTool, VirtualScreen and ProgramRun are built on it, and command-line
 * tools do the window search, keys and resizing. A screen must be started before a run is made on
 * it, since the run takes its DISPLAY from there, and WaitForWindow must find the window before
 * Press or Resize can aim at it.
 */
#include "e2e/x_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/window_title.h"

extern char** environ;

namespace cs::e2e {

namespace {

// Xlib's default error handler ends the whole test program; a window that vanished while it
// was being read is an outcome a test looks at, not a crash.
int g_x_errors = 0;
// Counts the error and lets Xlib carry on. Callers copy g_x_errors before a request and compare it
// afterwards, so a changed count means that their own request failed.
int CountXError(Display*, XErrorEvent*) {
    ++g_x_errors;
    return 0;
}

// Counts the zero bits below a colour mask, which is how far a masked pixel must move right:
// 0xff00 gives 8. A zero mask gives 0 instead of looping for ever.
int ShiftOfMask(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Copies the test program's environment without the names that are unset or replaced, then appends
// the replacements. With DISPLAY=:0 inherited and {"DISPLAY", ":99"} set, the child gets
// DISPLAY=:99 alone. A name in both lists ends up set.
std::vector<std::string> EnvironmentFor(const Launch& launch) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string name(text.substr(0, text.find('=')));
        const bool unset =
            std::find(launch.unset_environment.begin(), launch.unset_environment.end(), name) !=
            launch.unset_environment.end();
        const bool replaced =
            std::any_of(launch.set_environment.begin(), launch.set_environment.end(),
                        [&](const auto& setting) { return setting.first == name; });
        if (!unset && !replaced) environment.emplace_back(text);
    }
    // Nothing removes duplicates within this list, so a name given twice reaches the child twice.
    for (const auto& [name, value] : launch.set_environment) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

// Builds the null-terminated array that exec expects. The pointers lead into the given strings,
// which must outlive the array and stay unchanged while it is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child between fork and exec: only calls that are safe there.
void RedirectOrExit(const std::string& path, int fd, int flags) {
    // An empty path means /dev/null: reading from it ends at once, and what is written to it is
    // dropped.
    const int opened = ::open(path.empty() ? "/dev/null" : path.c_str(), flags, 0644);
    // _exit skips the exit handlers and stream buffers copied from the test program, which a plain
    // exit would run a second time.
    if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(126);
    // If open happened to return fd itself, closing it here would close the very stream just set
    // up.
    if (opened != fd) ::close(opened);
}

}  // namespace

std::string Describe(const ExitStatus& status) {
    if (status.exited) return "exit code " + std::to_string(status.code);
    return "killed by signal " + std::to_string(status.signal);
}

// The source is left with pid -1, so its Kill does nothing and the child has one owner.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::move(other.status_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far is killed and reaped first; once pid_ is overwritten, nothing
        // could reach it.
        Kill();
        pid_ = std::exchange(other.pid_, -1);
        status_ = std::move(other.status_);
    }
    return *this;
}

// Forks and execs launch.argv, which needs at least the program name, and returns once the exec
// has succeeded or failed. A child that this object already holds is killed first.
bool ChildProcess::Start(const Launch& launch, std::string& error) {
    Kill();
    status_.reset();
    pid_ = -1;
    // Everything that allocates is done before the fork: another thread may hold the allocator's
    // lock at that moment, and in the child nobody would release it.
    std::vector<std::string> arguments = launch.argv;
    std::vector<std::string> environment = EnvironmentFor(launch);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    // The child writes errno here if exec fails; a successful exec closes it unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Taken before the fork so that the child can tell whether its parent is still the same
    // process.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (pid == 0) {
        // Dies with the test program, whatever ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test program ended before prctl took effect, no death signal will come. The child
        // then has another parent, and leaves by itself.
        if (::getppid() != parent) ::_exit(125);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (int s : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE})
            ::sigaction(s, &defaults, nullptr);
        // Ignored signals and the signal mask survive exec. Without this reset, a program started
        // from a test run that ignores or blocks SIGTERM would not react to it either.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        RedirectOrExit("", STDIN_FILENO, O_RDONLY);
        RedirectOrExit(launch.stdout_path, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
        RedirectOrExit(launch.stderr_path, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
        // Clears close-on-exec on this one descriptor, so that the new program can use it under
        // the same number.
        if (launch.inherited_fd >= 0) ::fcntl(launch.inherited_fd, F_SETFD, 0);
        ::execvpe(argv[0], argv.data(), envp.data());
        // Saved at once, because later calls may overwrite errno.
        const int failure = errno;
        [[maybe_unused]] const auto written = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    int failure = 0;
    ssize_t got = 0;
    // Blocks until the child has written errno or the pipe's last write end is closed. The
    // parent's own copy had to be closed before this, or the end of the pipe would not be seen.
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    pid_ = pid;
    // A full int means that exec failed. Zero bytes mean that exec succeeded, or that the child
    // left before it: a log path that cannot be opened still gives true here, and shows later as
    // exit code 126.
    if (got == static_cast<ssize_t>(sizeof failure)) {
        // The child exits right after its report; this reaps it so that no zombie stays behind.
        WaitForExit(1000ms);
        Kill();
        error = "cannot run " + launch.argv[0] + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

// A zero timeout makes WaitForExit look once without sleeping. If the child has ended, that look
// also reaps it and stores its status.
bool ChildProcess::Running() {
    return pid_ > 0 && !WaitForExit(0ms);
}

// Polls until the child ends or the timeout passes, and gives nullopt if there is no child or it
// is still running. The child is left alone on a timeout; ending it is up to Kill.
std::optional<ExitStatus> ChildProcess::WaitForExit(Milliseconds timeout) {
    // A child can be reaped once, so the stored status answers all later calls.
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            ExitStatus status;
            status.exited = WIFEXITED(raw);
            status.code = status.exited ? WEXITSTATUS(raw) : -1;
            status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
            status_ = status;
            return status_;
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= deadline) return std::nullopt;
        // Fine steps: the tests measure how promptly the program ends.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// Once the child is reaped its pid may belong to another process, so a stored status stops the
// signal.
void ChildProcess::Signal(int signal_number) {
    if (pid_ > 0 && !status_) ::kill(pid_, signal_number);
}

// Ends the child and blocks until it is reaped. Without a child, or after its end was recorded, it
// does nothing, so it can be called repeatedly.
void ChildProcess::Kill() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGKILL);
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    ExitStatus status;
    status.signal = SIGKILL;
    status_ = status;
}

// Makes up a name without creating the file. The process id keeps test programs running side by
// side apart, the counter separates calls within one, as in cs_e2e_4242_0_run.out.
std::string TemporaryPath(const std::string& stem) {
    static int counter = 0;
    return ::testing::TempDir() + "cs_e2e_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++) + "_" + stem;
}

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a tool to its end and returns its status and standard output. If it cannot start, or
// outlasts the timeout, result.status keeps its initial value, so callers check the status before
// they trust the output.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& display,
                   Milliseconds timeout) {
    Launch launch;
    launch.argv = argv;
    launch.set_environment = {{"DISPLAY", display}};
    launch.stdout_path = TemporaryPath("tool.out");
    ToolResult result;
    ChildProcess tool;
    std::string error;
    if (!tool.Start(launch, error)) return result;
    if (auto status = tool.WaitForExit(timeout)) result.status = *status;
    // Does nothing if the tool has ended. After a timeout it stops the tool, so that the file is
    // no longer being written when it is read and removed.
    tool.Kill();
    result.out = ReadWholeFile(launch.stdout_path);
    std::remove(launch.stdout_path.c_str());
    return result;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The connection is closed while the server still lives, because Xlib ends the whole process on a
// broken connection. The server then has 3 s to end on SIGTERM before it is killed.
VirtualScreen::~VirtualScreen() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
    server_.Signal(SIGTERM);
    server_.WaitForExit(3000ms);
    server_.Kill();
    if (!log_path_.empty()) std::remove(log_path_.c_str());
}

// Takes the server away abruptly, as a crash would. Our own connection goes first, for the same
// reason as in the destructor; the calls that use connection_ must not follow.
void VirtualScreen::KillServer() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
    connection_ = nullptr;
    server_.Signal(SIGKILL);
    server_.WaitForExit(3000ms);
}

// Depth 24 gives eight bits per colour, which is what Capture packs. With -noreset the server does
// not start afresh when its last client leaves.
bool VirtualScreen::Start(std::string& error) {
    return StartServer({"Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                       error);
}

bool VirtualScreen::StartXorgDummy(std::string& error) {
    // One screen as wide as two monitors; the monitors themselves are the driver's outputs,
    // which xrandr switches on.
    const std::string config = TemporaryPath("xorg-dummy.conf");
    {
        std::ofstream out(config);
        out << "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
            << "  VideoRam 65536\nEndSection\n"
            << "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0 - 1000.0\n"
            << "  VertRefresh 5.0 - 200.0\nEndSection\n"
            << "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
            << "  Monitor \"monitor\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
            << "    Depth 24\n    Virtual 2048 768\n  EndSubSection\nEndSection\n";
    }
    return StartServer({"Xorg", "-config", config, "-logfile", TemporaryPath("xorg-dummy.log"),
                        "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts"},
                       error);
}

// Returns true once the server takes connections and ours is open. After a failure the server may
// still be running; the destructor ends it.
bool VirtualScreen::StartServer(std::vector<std::string> argv, std::string& error) {
    // The server picks a free display number itself and writes it to this pipe once it
    // takes connections: no guessing, no race with a server started beside it.
    int number_pipe[2];
    if (::pipe2(number_pipe, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string server = argv[0];
    Launch launch;
    launch.argv = std::move(argv);
    // Goes right behind the program name, as in: Xvfb -displayfd 7 -screen 0 and so on.
    launch.argv.insert(launch.argv.begin() + 1, {"-displayfd", std::to_string(number_pipe[1])});
    log_path_ = TemporaryPath(server + ".log");
    launch.stderr_path = log_path_;
    launch.inherited_fd = number_pipe[1];
    // With our write end closed after this, a server that dies closes the last one, and the read
    // below sees the end of the pipe instead of waiting out the 10 s.
    const bool started = server_.Start(launch, error);
    ::close(number_pipe[1]);
    if (!started) {
        ::close(number_pipe[0]);
        return false;
    }
    std::string number;
    const auto deadline = Clock::now() + 10000ms;
    // A read may bring part of the number, so pieces are collected until the newline: "9" and then
    // "9\n" make display ":99".
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
        pollfd ready{number_pipe[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            error = server + " did not say its display number within 10 s";
            break;
        }
        char buffer[32];
        const ssize_t got = ::read(number_pipe[0], buffer, sizeof buffer);
        if (got <= 0) {
            error = server + " ended before it took connections: " + ReadWholeFile(log_path_);
            break;
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(number_pipe[0]);
    if (number.find('\n') == std::string::npos) return false;
    std::string display(1, ':');
    display.append(number, 0, number.find('\n'));
    display_.swap(display);
    // The handler applies to the whole process and is set before the connection exists, so that no
    // request runs without it.
    XSetErrorHandler(CountXError);
    connection_ = XOpenDisplay(display_.c_str());
    if (connection_ == nullptr) {
        error = "cannot connect to " + server + " on " + display_;
        return false;
    }
    return true;
}

// The title goes into a regular expression anchored at both ends, so special characters in it keep
// their meaning there. xdotool prints one id per line and strtoul stops at the first line's end,
// so the first match counts; 0 means none.
unsigned long VirtualScreen::FindWindow(const std::string& title) {
    const ToolResult found =
        RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, display_);
    if (!found.status.exited || found.status.code != 0) return 0;
    return std::strtoul(found.out.c_str(), nullptr, 10);
}

bool VirtualScreen::WindowSize(unsigned long window, int& width, int& height) {
    XWindowAttributes attributes;
    const int errors = g_x_errors;
    // The call waits for the server's answer, so an error for a vanished window has been counted
    // by the time of the comparison. On failure, width and height stay untouched.
    if (XGetWindowAttributes(connection_, window, &attributes) == 0 || g_x_errors != errors) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

// Translates the window's own corner (0, 0) into root coordinates, which also holds when a window
// manager has put the window inside a frame.
bool VirtualScreen::WindowPlace(unsigned long window, int& x, int& y) {
    const int errors = g_x_errors;
    Window child = 0;
    const bool ok = XTranslateCoordinates(connection_, window, DefaultRootWindow(connection_), 0, 0,
                                          &x, &y, &child) != 0;
    return ok && g_x_errors == errors;
}

// Reads a window's pixels as 0xRRGGBB values, row by row from the top. Gives nullopt if the window
// is gone or not viewable, or if the server refuses the image, as it does for a window reaching
// past the screen's edge.
std::optional<Screenshot> VirtualScreen::Capture(unsigned long window) {
    XWindowAttributes attributes;
    const int errors = g_x_errors;
    if (XGetWindowAttributes(connection_, window, &attributes) == 0 || g_x_errors != errors ||
        attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    XImage* image = XGetImage(connection_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // The window may vanish after its attributes were read; this brings in any outstanding error
    // before the count is compared.
    XSync(connection_, False);
    if (image == nullptr) return std::nullopt;
    if (g_x_errors != errors) {
        XDestroyImage(image);
        return std::nullopt;
    }
    Screenshot shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height);
    const int red_shift = ShiftOfMask(image->red_mask);
    const int green_shift = ShiftOfMask(image->green_mask);
    const int blue_shift = ShiftOfMask(image->blue_mask);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const std::uint32_t red = (pixel & image->red_mask) >> red_shift;
            const std::uint32_t green = (pixel & image->green_mask) >> green_shift;
            const std::uint32_t blue = (pixel & image->blue_mask) >> blue_shift;
            // Pixel (3, 2) of a picture 1024 wide lands at 2 * 1024 + 3 = 2051. The cast comes
            // first so that the product is computed in std::size_t.
            shot.rgb[static_cast<std::size_t>(y) * shot.width + x] =
                (red << 16) | (green << 8) | blue;
        }
    }
    XDestroyImage(image);
    return shot;
}

// Asks the window to close, as a window manager's close button does. True means that the request
// was delivered without an error, not that the window has closed.
bool VirtualScreen::Close(unsigned long window) {
    const Atom protocols = XInternAtom(connection_, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(connection_, "WM_DELETE_WINDOW", False);
    // A window manager asks only a window that says it takes the request; any other it kills.
    Atom* listed = nullptr;
    int count = 0;
    bool takes_it = false;
    if (XGetWMProtocols(connection_, window, &listed, &count) != 0) {
        takes_it = std::find(listed, listed + count, delete_window) != listed + count;
        XFree(listed);
    }
    if (!takes_it) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    const int errors = g_x_errors;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(connection_, window, False, NoEventMask, &event);
    XSync(connection_, False);
    return g_x_errors == errors;
}

ProgramRun::ProgramRun(VirtualScreen& screen, const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::string>>& environment)
    : screen_(screen), out_path_(TemporaryPath("run.out")), err_path_(TemporaryPath("run.err")) {
    Launch launch;
    launch.argv.push_back(CHROMASWIRLER_BINARY);
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.set_environment = {{"DISPLAY", screen.Display()}};
    launch.set_environment.insert(launch.set_environment.end(), environment.begin(),
                                  environment.end());
    // The window must go to this X server and nowhere else.
    launch.unset_environment = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    launch.stdout_path = out_path_;
    launch.stderr_path = err_path_;
    started_ = process_.Start(launch, error_);
}

// For a caller that needs its own Launch, including the program to run. DISPLAY and both output
// paths are set here, so the caller's output paths are replaced.
ProgramRun::ProgramRun(VirtualScreen& screen, Launch launch)
    : screen_(screen), out_path_(TemporaryPath("run.out")), err_path_(TemporaryPath("run.err")) {
    launch.set_environment.emplace_back("DISPLAY", screen.Display());
    launch.stdout_path = out_path_;
    launch.stderr_path = err_path_;
    started_ = process_.Start(launch, error_);
}

// The program is stopped before its output files are removed, so it is no longer writing to them.
ProgramRun::~ProgramRun() {
    process_.Kill();
    std::remove(out_path_.c_str());
    std::remove(err_path_.c_str());
}

// Searches until a visible window turns up, and gives 0 when the time is over or the program has
// ended. The id stays in window_ for Press and Resize.
unsigned long ProgramRun::WaitForWindow(Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && process_.Running()) {
        // The window's own title, or the plain name that the Windows build's window still has.
        window_ = screen_.FindWindow(platform::kWindowTitle);
        if (window_ == 0) window_ = screen_.FindWindow("Chromaswirler");
        if (window_ != 0) return window_;
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

// True means that xdotool succeeded, not that the program has acted on the key yet.
bool ProgramRun::Press(const std::string& keys) {
    const ToolResult sent =
        RunTool({"xdotool", "key", "--window", std::to_string(window_), keys}, screen_.Display());
    return sent.status.exited && sent.status.code == 0;
}

// Moves the window to the corner first, so that the new size has the whole screen: 800 wide at x =
// 300 would end at 1100, beyond a screen of 1024, and Capture would fail.
bool ProgramRun::Resize(int width, int height) {
    const ToolResult moved =
        RunTool({"xdotool", "windowmove", std::to_string(window_), "0", "0"}, screen_.Display());
    if (!moved.status.exited || moved.status.code != 0) return false;
    const ToolResult sent = RunTool({"xdotool", "windowsize", std::to_string(window_),
                                     std::to_string(width), std::to_string(height)},
                                    screen_.Display());
    return sent.status.exited && sent.status.code == 0;
}

}  // namespace cs::e2e
