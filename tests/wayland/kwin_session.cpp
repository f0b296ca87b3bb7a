#include "wayland/kwin_session.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

namespace cs::e2e {

namespace {

// kwin_wayland carries a file capability (to raise its own limits); where the bounding set
// of the session lacks it, as in a container, the kernel refuses to start it at all. Started
// through the dynamic loader it runs without the capability, which a test never needs; KWin
// then has to be told that it is still itself, or it will not load its own Qt platform.
// (Where this loader is not, on other machines than x86-64, KWin is started itself.)
constexpr const char* kLoader = "/lib64/ld-linux-x86-64.so.2";
constexpr const char* kKWin = "/usr/bin/kwin_wayland";

// The session bus through libdbus, which does all its work in the caller's thread (GDBus
// would start a thread of its own in the test, which ThreadSanitizer cannot see into).
struct ConnectionRelease {
    void operator()(DBusConnection* bus) const {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
};
struct MessageRelease {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Bus = std::unique_ptr<DBusConnection, ConnectionRelease>;
using Message = std::unique_ptr<DBusMessage, MessageRelease>;

std::string Take(DBusError& failure) {
    std::string message = dbus_error_is_set(&failure) ? failure.message : "no reason given";
    dbus_error_free(&failure);
    return message;
}

Bus Connect(const std::string& address, std::string& error) {
    DBusError failure;
    dbus_error_init(&failure);
    Bus bus(dbus_connection_open_private(address.c_str(), &failure));
    if (!bus || !dbus_bus_register(bus.get(), &failure)) {
        error = "cannot reach the session bus: " + Take(failure);
        return nullptr;
    }
    // The test's own end is not to end the test when the bus goes.
    dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
    return bus;
}

Message MethodCall(const char* path, const char* interface, const char* method) {
    return Message(dbus_message_new_method_call("org.kde.KWin", path, interface, method));
}

// Sends the call and waits for its reply; the reply, or nothing with the cause.
Message Send(DBusConnection* bus, DBusMessage* call, std::string& error) {
    DBusError failure;
    dbus_error_init(&failure);
    Message reply(dbus_connection_send_with_reply_and_block(bus, call, 10000, &failure));
    if (!reply) error = std::string(dbus_message_get_member(call)) + ": " + Take(failure);
    return reply;
}

// Appends a string, the D-Bus way.
void AppendString(DBusMessageIter& into, const std::string& text) {
    const char* chars = text.c_str();
    dbus_message_iter_append_basic(&into, DBUS_TYPE_STRING, &chars);
}

// Appends {key: boolean} to an a{sv} being written.
void AppendFlag(DBusMessageIter& dictionary, const char* key, bool value) {
    DBusMessageIter entry;
    DBusMessageIter variant;
    dbus_message_iter_open_container(&dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING,
                                     &variant);
    const dbus_bool_t flag = value ? TRUE : FALSE;
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &flag);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dictionary, &entry);
}

// The unsigned integers of an a{sv} reply, by key.
std::map<std::string, std::uint32_t> UnsignedsIn(DBusMessage* reply) {
    std::map<std::string, std::uint32_t> values;
    DBusMessageIter top;
    DBusMessageIter array;
    if (!dbus_message_iter_init(reply, &top) ||
        dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY) {
        return values;
    }
    dbus_message_iter_recurse(&top, &array);
    for (; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&array)) {
        DBusMessageIter entry;
        DBusMessageIter variant;
        dbus_message_iter_recurse(&array, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_UINT32) {
            dbus_uint32_t value = 0;
            dbus_message_iter_get_basic(&variant, &value);
            values[key] = value;
        }
    }
    return values;
}

// The window with that app_id, as a KWin script names it (KWin calls an app_id the window's
// resource class).
std::string FindWindowScript(const std::string& app_id) {
    return "function findWindow() {\n"
           "  const all = workspace.clientList();\n"
           "  for (let i = 0; i < all.length; ++i)\n"
           "    if (all[i].resourceClass == \"" +
           app_id +
           "\") return all[i];\n"
           "  return null;\n"
           "}\n";
}

}  // namespace

KWinSession::~KWinSession() {
    kwin_.Signal(SIGTERM);
    kwin_.WaitForExit(3000ms);
    kwin_.Kill();
    bus_.Kill();
    if (!runtime_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }
}

bool KWinSession::Start(int width, int height, const std::string& scale, std::string& error,
                        int outputs) {
    if (access(kKWin, X_OK) != 0) {
        error = std::string(kKWin) + " is not installed (scripts/deps.sh test installs it)";
        return false;
    }
    if (!OnPath("dbus-daemon")) {
        error = "dbus-daemon is not installed (scripts/deps.sh test installs it)";
        return false;
    }
    std::string directory = ::testing::TempDir() + "cs_kwin_XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        error = "cannot make a runtime directory";
        return false;
    }
    runtime_ = directory;
    chmod(runtime_.c_str(), 0700);
    const std::string config = runtime_ + "/config";
    std::filesystem::create_directories(config);
    {
        // No window decorations (the tests read a window's own pixels, and KWin would look
        // for Plasma's theme), and no animations: a window is where it was put at once.
        std::ofstream(config + "/kwinrc") << "[org.kde.kdecoration2]\nNoPlugin=true\n";
        std::ofstream(config + "/kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";
    }

    Launch bus;
    bus.argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + BusAddress()};
    bus.stderr_path = TemporaryPath("kwin-bus.log");
    if (!bus_.Start(bus, error)) return false;

    Launch launch;
    socket_ = "wayland-kwin";
    launch.argv = {kKWin,
                   "--virtual",
                   "--width",
                   std::to_string(width),
                   "--height",
                   std::to_string(height),
                   "--scale",
                   scale,
                   "--output-count",
                   std::to_string(outputs),
                   "--socket",
                   socket_,
                   "--no-lockscreen",
                   "--no-global-shortcuts",
                   "--no-kactivities"};
    if (access(kLoader, X_OK) == 0) launch.argv.insert(launch.argv.begin(), kLoader);
    launch.set_environment = {{"XDG_RUNTIME_DIR", runtime_},
                              {"XDG_CONFIG_HOME", config},
                              {"XDG_CACHE_HOME", runtime_ + "/cache"},
                              {"XDG_DATA_HOME", runtime_ + "/data"},
                              {"DBUS_SESSION_BUS_ADDRESS", BusAddress()},
                              {"KWIN_FORCE_OWN_QPA", "1"},
                              // The screenshot service and the protocols a desktop keeps for
                              // its own trusted programs, open to the tests' clients.
                              {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1"},
                              {"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"},
                              // llvmpipe, the renderer that runs anywhere: on few threads, so
                              // that the tests stay lean on small machines.
                              {"LP_NUM_THREADS", "2"}};
    launch.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                "XDG_SESSION_TYPE"};
    log_path_ = TemporaryPath("kwin.log");
    launch.stderr_path = log_path_;
    launch.stdout_path = log_path_ + ".out";

    // The bus first: KWin takes its name there as it starts. Its socket's file is there as
    // soon as the daemon binds it, a moment before it listens, so a refused connection is
    // tried again until the daemon answers.
    const auto deadline = Clock::now() + 20000ms;
    Bus connection;
    while (!connection && Clock::now() < deadline && bus_.Running()) {
        if (access((runtime_ + "/bus").c_str(), F_OK) == 0)
            connection = Connect(BusAddress(), error);
        if (!connection) std::this_thread::sleep_for(10ms);
    }
    if (!connection) {
        if (error.empty()) error = "the session bus did not come up";
        return false;
    }
    error.clear();
    if (!kwin_.Start(launch, error)) return false;

    // Up once its socket is there and its screenshot service answers (it comes last, with
    // the compositing).
    while (Clock::now() < deadline) {
        if (!kwin_.Running()) break;
        if (access((runtime_ + "/" + socket_).c_str(), F_OK) == 0) {
            std::string ignored;
            Message get =
                MethodCall("/org/kde/KWin/ScreenShot2", "org.freedesktop.DBus.Properties", "Get");
            DBusMessageIter arguments;
            dbus_message_iter_init_append(get.get(), &arguments);
            AppendString(arguments, "org.kde.KWin.ScreenShot2");
            AppendString(arguments, "Version");
            Message version = Send(connection.get(), get.get(), ignored);
            if (version) return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    error = "KWin did not come up: " + ReadWholeFile(log_path_);
    return false;
}

std::vector<std::pair<std::string, std::string>> KWinSession::ClientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", runtime_},
            {"WAYLAND_DISPLAY", socket_},
            {"DBUS_SESSION_BUS_ADDRESS", BusAddress()}};
}

std::optional<Screenshot> KWinSession::CaptureOutput(const std::string& output) const {
    std::string error;
    Bus bus = Connect(BusAddress(), error);
    if (!bus) return std::nullopt;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
    Message call =
        MethodCall("/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureScreen");
    DBusMessageIter arguments;
    DBusMessageIter options;
    dbus_message_iter_init_append(call.get(), &arguments);
    AppendString(arguments, output);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options);
    // Every device pixel, not the picture shrunk to the desktop's coordinates.
    AppendFlag(options, "native-resolution", true);
    AppendFlag(options, "include-cursor", false);
    dbus_message_iter_close_container(&arguments, &options);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UNIX_FD, &pipe_ends[1]);
    Message reply = Send(bus.get(), call.get(), error);
    // The message holds a copy of the pipe's end, which goes with it: KWin's is then the only
    // one, and the pipe ends when KWin has written the pixels.
    call.reset();
    close(pipe_ends[1]);
    // KWin writes the pixels into the pipe once it has answered, and closes its end.
    std::string bytes;
    if (reply) {
        char chunk[1 << 16];
        pollfd readable{pipe_ends[0], POLLIN, 0};
        while (poll(&readable, 1, 10000) > 0) {
            const ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(pipe_ends[0]);
    if (!reply) return std::nullopt;

    std::map<std::string, std::uint32_t> results = UnsignedsIn(reply.get());
    const std::uint32_t width = results["width"];
    const std::uint32_t height = results["height"];
    const std::uint32_t stride = results["stride"];
    const std::uint32_t format = results["format"];
    // QImage's formats 4 to 6: 32-bit pixels 0xAARRGGBB (or 0xffRRGGBB) in the machine's
    // order.
    if (width == 0 || height == 0 || format < 4 || format > 6 || stride < 4 * width ||
        bytes.size() < static_cast<std::size_t>(stride) * height) {
        return std::nullopt;
    }
    Screenshot shot;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.rgb.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, bytes.data() + static_cast<std::size_t>(y) * stride + 4 * x, 4);
            shot.rgb[static_cast<std::size_t>(y) * width + x] = pixel & 0xffffff;
        }
    }
    return shot;
}

std::optional<Screenshot> KWinSession::CaptureOutput(const std::string& output, int x, int y,
                                                     int width, int height) const {
    const std::optional<Screenshot> whole = CaptureOutput(output);
    if (!whole || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > whole->width ||
        y + height > whole->height) {
        return std::nullopt;
    }
    Screenshot part;
    part.width = width;
    part.height = height;
    part.rgb.reserve(static_cast<std::size_t>(width) * height);
    for (int row = y; row < y + height; ++row) {
        const auto first = whole->rgb.begin() + static_cast<std::ptrdiff_t>(row) * whole->width + x;
        part.rgb.insert(part.rgb.end(), first, first + width);
    }
    return part;
}

bool KWinSession::RunScript(const std::string& script, std::string& error) const {
    Bus bus = Connect(BusAddress(), error);
    if (!bus) return false;
    static int count = 0;
    std::string name = "chromaswirler-test-";
    name += std::to_string(count++);
    const std::string path = runtime_ + "/" + name + ".js";
    std::ofstream(path) << script;
    Message load = MethodCall("/Scripting", "org.kde.kwin.Scripting", "loadScript");
    DBusMessageIter arguments;
    dbus_message_iter_init_append(load.get(), &arguments);
    AppendString(arguments, path);
    AppendString(arguments, name);
    Message loaded = Send(bus.get(), load.get(), error);
    if (!loaded) return false;
    dbus_int32_t id = -1;
    DBusError failure;
    dbus_error_init(&failure);
    if (!dbus_message_get_args(loaded.get(), &failure, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID) ||
        id < 0) {
        error = "KWin would not load the script: " + Take(failure);
        return false;
    }
    // The script runs within the call: once it answers, what the script did is done.
    std::string object = "/";
    object += std::to_string(id);
    Message run = MethodCall(object.c_str(), "org.kde.kwin.Script", "run");
    Message ran = Send(bus.get(), run.get(), error);
    Message unload = MethodCall("/Scripting", "org.kde.kwin.Scripting", "unloadScript");
    dbus_message_iter_init_append(unload.get(), &arguments);
    AppendString(arguments, name);
    Send(bus.get(), unload.get(), error);
    std::remove(path.c_str());
    return static_cast<bool>(ran);
}

bool KWinSession::PlaceWindow(const std::string& app_id, int x, int y, int width,
                              int height) const {
    std::string error;
    return RunScript(FindWindowScript(app_id) +
                         "findWindow().frameGeometry = {x: " + std::to_string(x) +
                         ", y: " + std::to_string(y) + ", width: " + std::to_string(width) +
                         ", height: " + std::to_string(height) + "};\n",
                     error);
}

bool KWinSession::MoveWindow(const std::string& app_id, int x, int y) const {
    std::string error;
    return RunScript(FindWindowScript(app_id) +
                         "const w = findWindow();\n"
                         "w.frameGeometry = {x: " +
                         std::to_string(x) + ", y: " + std::to_string(y) +
                         ", width: w.frameGeometry.width, height: w.frameGeometry.height};\n",
                     error);
}

bool KWinSession::MinimizeWindow(const std::string& app_id, bool minimized) const {
    std::string error;
    return RunScript(FindWindowScript(app_id) +
                         "findWindow().minimized = " + (minimized ? "true" : "false") + ";\n",
                     error);
}

bool KWinSession::CloseWindow(const std::string& app_id) const {
    std::string error;
    return RunScript(FindWindowScript(app_id) + "findWindow().closeWindow();\n", error);
}

bool KWinSession::Type(const std::vector<std::string>& keys) const {
    Launch launch;
    launch.argv = {CHROMASWIRLER_KWIN_KEYS};
    launch.argv.insert(launch.argv.end(), keys.begin(), keys.end());
    launch.set_environment = ClientEnvironment();
    launch.unset_environment = ClientUnset();
    ChildProcess tool;
    std::string error;
    if (!tool.Start(launch, error)) return false;
    const std::optional<ExitStatus> status = tool.WaitForExit(5000ms);
    return status && status->exited && status->code == 0;
}

}  // namespace cs::e2e
