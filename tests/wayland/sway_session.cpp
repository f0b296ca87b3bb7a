/*
 * Runs sway as a child process in a fresh runtime directory and drives it through command-line
 * tools. StartWith writes the configuration, launches sway, learns the two socket names by polling
 * that directory, and then holds a virtual keyboard in the seat. Those names make up
 * ClientEnvironment, which Run hands to each tool, so commands, queries, screenshots and typing
 * need a successful start first. Sway's JSON replies are searched as text rather than parsed, so
 * the code leans on their spacing and key order.
 */
#include "wayland/sway_session.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cs::e2e {

namespace {

// The throwaway user that sway runs as when the tests run as root.
constexpr const char* kSwayUser = "chromaswirler-sway";

// The user is looked up again after useradd, whatever its exit status, so a useradd that failed
// because another process had just made the same user still counts as success.
bool EnsureUser(std::string& error) {
    if (getpwnam(kSwayUser) != nullptr) return true;
    ToolResult made = RunTool(
        {"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kSwayUser}, "",
        10000ms);
    if (getpwnam(kSwayUser) != nullptr) return true;
    error = std::string("cannot make the user ") + kSwayUser + " that sway runs as (" +
            Describe(made.status) + ")";
    return false;
}

// The integer after `"key": ` at or after `from`, within the object that starts there.
std::optional<int> IntAfter(const std::string& json, std::size_t from, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\": ", from);
    if (at == std::string::npos) return std::nullopt;
    // The 4 is the key's two quotes, the colon and the blank: the match for x is 5 characters
    // long, and the number starts right after it. atoi stops at the comma by itself.
    return std::atoi(json.c_str() + at + key.size() + 4);
}

// All four searches start at the same place, so the order of the keys within the rectangle does
// not matter. One missing key gives no rectangle.
std::optional<DesktopRect> RectAt(const std::string& json, std::size_t at) {
    const auto x = IntAfter(json, at, "x");
    const auto y = IntAfter(json, at, "y");
    const auto width = IntAfter(json, at, "width");
    const auto height = IntAfter(json, at, "height");
    if (!x || !y || !width || !height) return std::nullopt;
    return DesktopRect{*x, *y, *width, *height};
}

}  // namespace

std::optional<Screenshot> DecodePpm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) return std::nullopt;
    // Exactly one byte is skipped: skipping white space in general would also eat first pixels
    // whose bytes happen to be blanks or newlines. For a 2 x 1 image with an 11-byte header, the
    // pixels start at 11 and 17 bytes are needed.
    in.get();  // the one blank before the pixels
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (bytes.size() < start + 3 * count) return std::nullopt;
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(count);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start);
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        shot.rgb[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return shot;
}

// The keyboard goes first because it is sway's client. Sway then gets three seconds to end by
// itself before it is killed, and the directory goes last because sway's sockets are in it. Errors
// of the removal are dropped, as a destructor must not throw.
SwaySession::~SwaySession() {
    keyboard_.Kill();
    sway_.Signal(SIGTERM);
    sway_.WaitForExit(3000ms);
    sway_.Kill();
    if (!runtime_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }
}

bool SwaySession::Start(int width, int height, std::string& error,
                        const std::vector<std::string>& configuration) {
    return StartWith(width, height, nullptr, error, configuration);
}

// The zero size is never used: the resolution line is written only without a parent. The parent
// must be started already, since its directory and socket name are read here.
bool SwaySession::StartNested(const SwaySession& parent, std::string& error) {
    return StartWith(0, 0, &parent, error, {});
}

// Meant for one call per object: socket names left from an earlier start would end the wait below
// at once. After a failure the destructor still clears up what was made so far.
bool SwaySession::StartWith(int width, int height, const SwaySession* parent, std::string& error,
                            const std::vector<std::string>& configuration) {
    for (const char* tool : {"sway", "swaymsg", "grim", "wtype"}) {
        if (!OnPath(tool)) {
            error = std::string(tool) + " is not installed (scripts/deps.sh test installs it)";
            return false;
        }
    }
    // mkdtemp writes the final name over the six X's in this string. runtime_ is set only once
    // that has worked, so the destructor cannot remove a directory this session did not make.
    std::string directory = ::testing::TempDir() + "cs_sway_XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        error = "cannot make a runtime directory";
        return false;
    }
    runtime_ = directory;
    const bool as_root = geteuid() == 0;
    if (as_root && !EnsureUser(error)) return false;

    const std::string config = runtime_ + "/config";
    {
        // The block closes the file, and so flushes it, before sway is started to read it.
        std::ofstream out(config);
        if (parent == nullptr)
            out << "output HEADLESS-1 resolution " << width << "x" << height << "\n";
        out << "default_border none\n"
            << "default_floating_border none\n"
            << "focus_follows_mouse no\n";
        for (const std::string& line : configuration) out << line << "\n";
    }
    // mkdtemp leaves the directory open to its owner alone, here root, so without the change of
    // owner sway's user could neither read the configuration nor make its sockets.
    if (as_root) {
        const passwd* user = getpwnam(kSwayUser);
        if (chown(runtime_.c_str(), user->pw_uid, user->pw_gid) != 0 ||
            chown(config.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error = "cannot give the runtime directory to " + std::string(kSwayUser);
            return false;
        }
    }
    chmod(runtime_.c_str(), 0700);

    Launch launch;
    launch.argv = {"sway", "-c", config};
    if (as_root) {
        // setpriv changes the user and becomes sway itself, so that the signals of the
        // session's end reach sway and nothing is left running.
        launch.argv.insert(launch.argv.begin(),
                           {"setpriv", std::string("--reuid=") + kSwayUser,
                            std::string("--regid=") + kSwayUser, "--clear-groups"});
    }
    launch.set_environment = {{"XDG_RUNTIME_DIR", runtime_},
                              {"WLR_BACKENDS", parent == nullptr ? "headless" : "wayland"},
                              {"WLR_RENDERER", "pixman"},
                              {"WLR_LIBINPUT_NO_DEVICES", "1"}};
    // A full path, because a bare socket name would be looked up in XDG_RUNTIME_DIR, which is the
    // nested session's own directory and not the parent's.
    if (parent != nullptr) {
        launch.set_environment.emplace_back("WAYLAND_DISPLAY",
                                            parent->runtime_ + "/" + parent->socket_);
    }
    launch.unset_environment = {"DISPLAY", "SWAYSOCK", "WAYLAND_SOCKET"};
    // With a parent this variable has just been set above and must stay. Without one, an inherited
    // value would name the desktop that the tests were started from.
    if (parent == nullptr) launch.unset_environment.push_back("WAYLAND_DISPLAY");
    launch.stderr_path = TemporaryPath("sway.log");
    if (!sway_.Start(launch, error)) return false;

    // The compositor's socket and sway's own, once both are there.
    const auto deadline = Clock::now() + 10000ms;
    while (Clock::now() < deadline && (socket_.empty() || ipc_socket_.empty())) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_, ignored)) {
            const std::string name = entry.path().filename().string();
            // The lock file beside the socket, such as wayland-1.lock, begins the same way and
            // must not be taken for it. Only the bare name is kept, as clients look it up in
            // XDG_RUNTIME_DIR, while sway's own socket is kept as a full path for SWAYSOCK.
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) {
                socket_ = name;
            }
            if (name.rfind("sway-ipc.", 0) == 0) ipc_socket_ = entry.path().string();
        }
        // A sway that has ended will make no more sockets, so its log is reported now and not
        // after the full ten seconds.
        if (!sway_.Running()) break;
        std::this_thread::sleep_for(20ms);
    }
    if (socket_.empty() || ipc_socket_.empty()) {
        error = "sway did not come up: " + ReadWholeFile(launch.stderr_path);
        return false;
    }
    // A keyboard in the seat, held for as long as the session: without one the seat offers
    // the clients none, and the window gets no keys at all.
    Launch keyboard;
    // wtype sleeps for 3,600,000 ms, an hour, and its virtual keyboard lasts only as long as it
    // runs. It can start only now, since ClientEnvironment needs both socket names.
    keyboard.argv = {"wtype", "-s", "3600000"};
    keyboard.set_environment = ClientEnvironment();
    keyboard.unset_environment = ClientUnset();
    if (!keyboard_.Start(keyboard, error)) return false;
    // The deadline is still the one set for the sockets, so a slow start of sway leaves less time
    // here.
    while (Clock::now() < deadline) {
        if (Run({"swaymsg", "-t", "get_inputs"}).out.find("\"keyboard\"") != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    error = "the seat got no keyboard";
    return false;
}

std::vector<std::pair<std::string, std::string>> SwaySession::ClientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", runtime_}, {"WAYLAND_DISPLAY", socket_}, {"SWAYSOCK", ipc_socket_}};
}

// Stdout goes to a file that is read after the tool has ended, so a large screenshot cannot block
// on a full pipe. A tool that does not start or overruns the timeout leaves the status at its
// default; the latter is killed, and what it had written is still returned.
ToolResult SwaySession::Run(const std::vector<std::string>& argv, Milliseconds timeout) const {
    Launch launch;
    launch.argv = argv;
    launch.set_environment = ClientEnvironment();
    launch.unset_environment = ClientUnset();
    launch.stdout_path = TemporaryPath("tool.out");
    ToolResult result;
    ChildProcess tool;
    std::string error;
    if (!tool.Start(launch, error)) return result;
    if (auto status = tool.WaitForExit(timeout)) result.status = *status;
    tool.Kill();
    result.out = ReadWholeFile(launch.stdout_path);
    std::remove(launch.stdout_path.c_str());
    return result;
}

bool SwaySession::Command(const std::string& command) const {
    const auto started = Clock::now();
    const ToolResult result = Run({"swaymsg", command});
    if (result.status.exited && result.status.code == 0) return true;
    // What sway answered, and how long it took, for the test's log: a refused command and
    // one that sway did not answer in time look alike to the test.
    std::fprintf(
        stderr, "swaymsg '%s': %s after %lld ms; it wrote: %s\n", command.c_str(),
        Describe(result.status).c_str(),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()),
        result.out.c_str());
    return false;
}

std::vector<std::string> SwaySession::Outputs() const {
    const std::string json = Run({"swaymsg", "-t", "get_outputs"}).out;
    std::vector<std::string> names;
    const std::string key = "\"name\": \"";
    // Each search resumes at the value just found, past its key, so the loop moves on. A reply
    // without text gives an empty list, just as a sway without outputs does.
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
        at += key.size();
        names.push_back(json.substr(at, json.find('"', at) - at));
    }
    return names;
}

std::optional<DesktopRect> SwaySession::WindowRect(const std::string& app_id) const {
    const std::string json = Run({"swaymsg", "-t", "get_tree"}).out;
    const std::size_t id = json.find("\"app_id\": \"" + app_id + "\"");
    if (id == std::string::npos) return std::nullopt;
    // A window is a leaf: its own rectangles are the last ones before its app_id.
    const std::size_t node = json.rfind("\"rect\": {", id);
    // The quote before rect keeps the search above from matching inside window_rect, where an
    // underscore stands there.
    const std::size_t content = json.rfind("\"window_rect\": {", id);
    // A window_rect ahead of the rect would belong to an earlier node.
    if (node == std::string::npos || content == std::string::npos || content < node) {
        return std::nullopt;
    }
    const auto outer = RectAt(json, node);
    const auto inner = RectAt(json, content);
    if (!outer || !inner) return std::nullopt;
    // The inner rectangle is relative to the outer: a window at (100, 50) with its content at (2,
    // 20) gives (102, 70), with the content's size.
    return DesktopRect{outer->x + inner->x, outer->y + inner->y, inner->width, inner->height};
}

bool SwaySession::FullScreen(const std::string& app_id) const {
    const std::string json = Run({"swaymsg", "-t", "get_tree"}).out;
    const std::size_t id = json.find("\"app_id\": \"" + app_id + "\"");
    if (id == std::string::npos) return false;
    const std::size_t node = json.rfind("\"rect\": {", id);
    const std::size_t mode = json.find("\"fullscreen_mode\": ", node);
    // 19 is the length of the key with its quotes, colon and blank, so this is the value's first
    // digit. The key must come before the app_id, or it would be another window's.
    return mode != std::string::npos && mode < id && json[mode + 19] == '1';
}

std::optional<Screenshot> SwaySession::CaptureOutput(const std::string& output) const {
    const ToolResult shot = Run({"grim", "-t", "ppm", "-o", output, "-"});
    if (!shot.status.exited || shot.status.code != 0) return std::nullopt;
    return DecodePpm(shot.out);
}

// The rectangle is in desktop coordinates but the image is in pixels: 640 x 400 on an output of
// scale 2 comes back as 1280 x 800.
std::optional<Screenshot> SwaySession::Capture(const DesktopRect& rect) const {
    const std::string geometry = std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                                 std::to_string(rect.width) + "x" + std::to_string(rect.height);
    const ToolResult shot = Run({"grim", "-t", "ppm", "-g", geometry, "-"});
    if (!shot.status.exited || shot.status.code != 0) return std::nullopt;
    return DecodePpm(shot.out);
}

std::vector<std::string> SwaySession::AsDesktopUser() const {
    if (geteuid() != 0) return {};
    return {"setpriv", std::string("--reuid=") + kSwayUser, std::string("--regid=") + kSwayUser,
            "--clear-groups"};
}

std::string SwaySession::XwaylandDisplay() const {
    const std::string file = runtime_ + "/x-display";
    // The shell that sway starts expands $DISPLAY, so the value is the one sway's programs see.
    // Sway's answer says only that it took the command, so the file may come later and is polled
    // for.
    if (!Command("exec echo $DISPLAY > " + file)) return {};
    const auto deadline = Clock::now() + 5000ms;
    std::string display;
    while (display.empty() && Clock::now() < deadline) {
        display = ReadWholeFile(file);
        std::this_thread::sleep_for(20ms);
    }
    // An empty DISPLAY still writes a newline, which ends the wait and is stripped here to the
    // empty result.
    while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) {
        display.pop_back();
    }
    return display;
}

// True means that wtype ended well, not that the window has handled the keys, so callers must wait
// for the effect. Pauses among the arguments count against Run's default of five seconds.
bool SwaySession::Type(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"wtype"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ToolResult result = Run(argv);
    return result.status.exited && result.status.code == 0;
}

}  // namespace cs::e2e
