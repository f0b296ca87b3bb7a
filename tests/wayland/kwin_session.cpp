#include "wayland/kwin_session.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace cs::e2e {

namespace {

// kwin_wayland carries a file capability (to raise its own limits); where the bounding set
// of the session lacks it, as in a container, the kernel refuses to start it at all. Started
// through the dynamic loader it runs without the capability, which a test never needs; KWin
// then has to be told that it is still itself, or it will not load its own Qt platform.
constexpr const char* kLoader = "/lib64/ld-linux-x86-64.so.2";
constexpr const char* kKWin = "/usr/bin/kwin_wayland";

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantRelease {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Bus = std::unique_ptr<GDBusConnection, GObjectRelease>;
using Variant = std::unique_ptr<GVariant, VariantRelease>;

std::string Take(GError* error) {
    if (error == nullptr) return "no reason given";
    std::string message = error->message;
    g_error_free(error);
    return message;
}

Bus Connect(const std::string& address, std::string& error) {
    GError* failure = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    if (bus == nullptr) error = "cannot reach the session bus: " + Take(failure);
    return Bus(bus);
}

// A method call on KWin; its reply, or nothing with the cause.
Variant Call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
             GVariant* arguments, std::string& error, GUnixFDList* fds = nullptr) {
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.kde.KWin", path, interface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
        10000, fds, nullptr, nullptr, &failure);
    if (reply == nullptr) error = std::string(method) + ": " + Take(failure);
    return Variant(reply);
}

// The unsigned integer under `key` in a dictionary of variants, 0 if there is none.
std::uint32_t UnsignedIn(GVariant* dictionary, const char* key) {
    std::uint32_t value = 0;
    g_variant_lookup(dictionary, key, "u", &value);
    return value;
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
    for (const char* tool : {kKWin, kLoader}) {
        if (access(tool, X_OK) != 0) {
            error = std::string(tool) + " is not installed (scripts/deps.sh test installs it)";
            return false;
        }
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
    launch.argv = {kLoader,
                   kKWin,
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

    // The bus first: KWin takes its name there as it starts.
    const auto deadline = Clock::now() + 20000ms;
    while (Clock::now() < deadline && access((runtime_ + "/bus").c_str(), F_OK) != 0) {
        if (!bus_.Running()) break;
        std::this_thread::sleep_for(10ms);
    }
    Bus connection = Connect(BusAddress(), error);
    if (!connection) return false;
    if (!kwin_.Start(launch, error)) return false;

    // Up once its socket is there and its screenshot service answers (it comes last, with
    // the compositing).
    while (Clock::now() < deadline) {
        if (!kwin_.Running()) break;
        if (access((runtime_ + "/" + socket_).c_str(), F_OK) == 0) {
            std::string ignored;
            Variant version = Call(
                connection.get(), "/org/kde/KWin/ScreenShot2", "org.freedesktop.DBus.Properties",
                "Get", g_variant_new("(ss)", "org.kde.KWin.ScreenShot2", "Version"), ignored);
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
    GUnixFDList* fds = g_unix_fd_list_new();
    const int index = g_unix_fd_list_append(fds, pipe_ends[1], nullptr);
    close(pipe_ends[1]);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    // Every device pixel, not the picture shrunk to the desktop's coordinates.
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
    Variant reply =
        Call(bus.get(), "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureScreen",
             g_variant_new("(sa{sv}h)", output.c_str(), &options, index), error, fds);
    g_object_unref(fds);
    // KWin writes the pixels into the pipe once it has answered, and closes its end.
    std::string bytes;
    if (reply) {
        char chunk[1 << 16];
        for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(pipe_ends[0]);
    if (!reply) return std::nullopt;

    GVariant* results = g_variant_get_child_value(reply.get(), 0);
    const std::uint32_t width = UnsignedIn(results, "width");
    const std::uint32_t height = UnsignedIn(results, "height");
    const std::uint32_t stride = UnsignedIn(results, "stride");
    const std::uint32_t format = UnsignedIn(results, "format");
    g_variant_unref(results);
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
    Variant loaded = Call(bus.get(), "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                          g_variant_new("(ss)", path.c_str(), name.c_str()), error);
    if (!loaded) return false;
    std::int32_t id = -1;
    g_variant_get(loaded.get(), "(i)", &id);
    if (id < 0) {
        error = "KWin would not load the script";
        return false;
    }
    // The script runs within the call: once it answers, what the script did is done.
    std::string object = "/";
    object += std::to_string(id);
    Variant ran = Call(bus.get(), object.c_str(), "org.kde.kwin.Script", "run", nullptr, error);
    Call(bus.get(), "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
         g_variant_new("(s)", name.c_str()), error);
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

bool KWinSession::CloseWindow(const std::string& app_id) const {
    std::string error;
    return RunScript(FindWindowScript(app_id) + "findWindow().closeWindow();\n", error);
}

}  // namespace cs::e2e
