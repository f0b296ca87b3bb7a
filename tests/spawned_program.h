// The program started as a child process of the test, for tests of how it ends: signals sent
// at a chosen moment, a stdout that is closed, a limit on how long it may take.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cs::testing {

class SpawnedProgram {
  public:
    enum class Stdout { File, Closed };

    // Starts argv[0] with the arguments; stdout and stderr go to the files, or stdout to a pipe
    // whose reading end is already closed (as in `program | true`).
    // `environment` holds NAME=VALUE settings added to the test's own environment.
    SpawnedProgram(const std::vector<std::string>& argv, const std::string& out_path,
                   const std::string& err_path, Stdout out = Stdout::File,
                   const std::vector<std::string>& environment = {}) {
        int closed_pipe[2] = {-1, -1};
        if (out == Stdout::Closed && ::pipe(closed_pipe) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Default dispositions and no blocked signals, whatever the test runner has.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);
            for (const std::string& setting : environment) {
                const auto eq = setting.find('=');
                ::setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
            }
            const int in = ::open("/dev/null", O_RDONLY);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int stdout_fd =
                out == Stdout::Closed
                    ? closed_pipe[1]
                    : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(stdout_fd, 1);
            ::dup2(err, 2);
            if (closed_pipe[0] >= 0) ::close(closed_pipe[0]);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        if (closed_pipe[0] >= 0) {
            ::close(closed_pipe[0]);  // nobody reads: the program's writes meet a broken pipe
            ::close(closed_pipe[1]);
        }
    }
    ~SpawnedProgram() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signal_number) { ::kill(pid_, signal_number); }

    // Waits until the program catches the signal (its handler is installed, as the kernel's
    // SigCgt mask in /proc says), so that a signal sent "mid-run" is never one that arrives
    // before the program could take it, however slowly a loaded machine or a sanitizer
    // starts it. False if it does not within `timeout`, or has ended.
    bool WaitUntilCatching(int signal_number, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const std::uint64_t bit = std::uint64_t{1} << (signal_number - 1);
        for (;;) {
            std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("SigCgt:", 0) == 0 &&
                    (std::stoull(line.substr(7), nullptr, 16) & bit) != 0) {
                    return true;
                }
            }
            if (WaitForExit(std::chrono::milliseconds(0)) ||
                std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The exit code (128 + the signal for a program killed by one), or nothing if it still runs
    // after `timeout`.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return status_;
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace cs::testing
