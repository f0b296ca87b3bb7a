// Runs a shell command and collects what it wrote and how it ended (for tests that start
// the program itself).
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace cs::testing {

struct CommandResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file name in the temporary folder of this test process alone: several builds' tests may
// run at once on one machine, and a shared name would let one run read another's file.
inline std::string TemporaryPath(const std::string& name) {
    return ::testing::TempDir() + "cs" + std::to_string(::getpid()) + "_" + name;
}

inline CommandResult RunCommand(const std::string& command) {
    static int counter = 0;
#ifdef _WIN32
    // The command interpreter's exit status is the program's own; its empty input is NUL.
    const std::string base = ::testing::TempDir() + "cmd" + std::to_string(::_getpid()) + "_" +
                             std::to_string(counter++);
    // The commands are written for a POSIX shell; the command interpreter quotes with double
    // quotes only.
    std::string quoted = command;
    for (char& c : quoted) {
        if (c == '\'') c = '"';
    }
    const std::string full = quoted + " >" + base + ".out 2>" + base + ".err <NUL";
    const int status = std::system(full.c_str());
    CommandResult r;
    r.exit_code = status;
#else
    const std::string base =
        ::testing::TempDir() + "cmd" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    const std::string full = command + " >" + base + ".out 2>" + base + ".err </dev/null";
    const int status = std::system(full.c_str());
    CommandResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.out = ReadWholeFile(base + ".out");
    r.err = ReadWholeFile(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return r;
}

// The command run with no display to show a window on. Windows has no variable that names
// one: there the command runs as it stands.
inline std::string WithoutDisplay(const std::string& command) {
#ifdef _WIN32
    return command;
#else
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " + command;
#endif
}

inline std::string Binary() {
    return CHROMASWIRLER_BINARY;
}

}  // namespace cs::testing
