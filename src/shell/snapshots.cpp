#include "shell/snapshots.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
// A page in the browser starts no programs (and saves its pictures through the browser), and
// Windows has its pictures folder in the user's profile.
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#define CHROMASWIRLER_STARTS_PROGRAMS 1
#include <spawn.h>
#include <sys/wait.h>
#else
#define CHROMASWIRLER_STARTS_PROGRAMS 0
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/png_compressed.h"
#include "platform/services.h"

#if CHROMASWIRLER_STARTS_PROGRAMS
extern char** environ;
#endif

namespace cs {

namespace {

#ifdef _WIN32
bool IsFolder(const std::string& path) {
    std::error_code code;
    return !path.empty() && std::filesystem::is_directory(path, code);
}

bool Exists(const std::string& path) {
    std::error_code code;
    return std::filesystem::exists(path, code);
}
#else
bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}
#endif

// The first line that `xdg-user-dir PICTURES` prints, or nothing if it cannot be run.
std::string AskXdgUserDir() {
#if !CHROMASWIRLER_STARTS_PROGRAMS
    return {};
#else
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* argv[] = {program, which, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    std::string out;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    ::close(pipe_ends[0]);
    if (const auto end = out.find('\n'); end != std::string::npos) out.resize(end);
    return out;
#endif
}

}  // namespace

std::string PicturesFolder() {
#ifdef _WIN32
    // The user's Pictures folder, as Windows lays out a profile.
    if (const char* profile = std::getenv("USERPROFILE"); profile && IsFolder(profile)) {
        const std::string pictures = std::string(profile) + "\\Pictures";
        return IsFolder(pictures) ? pictures : profile;
    }
#endif
    if (std::string folder = AskXdgUserDir(); IsFolder(folder)) return folder;
    if (const char* home = std::getenv("HOME"); home && IsFolder(home)) return home;
    return ".";
}

std::string FreeSnapshotName(const std::string& folder, std::time_t when,
                             const std::string& extension) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/chromaswirler-" + stamp;
    std::string name = base + "." + extension;
    for (int n = 2; Exists(name); ++n) name = base + "-" + std::to_string(n) + "." + extension;
    return name;
}

Snapshots::~Snapshots() {
    StopRecording();
}

void Snapshots::SavePicture() {
    if (folder_.empty()) folder_ = PicturesFolder();
    const std::string path = FreeSnapshotName(folder_, std::time(nullptr), "png");
    std::string error;
    if (WriteIndexedPng(path, platform::CurrentPicture(), error)) {
        err_ << "chromaswirler: picture saved as " << path << '\n';
    } else {
        err_ << "chromaswirler: " << error << '\n';
    }
    err_.flush();
}

void Snapshots::StartOrStopRecording() {
    if (recording_) {
        StopRecording();
        return;
    }
    if (folder_.empty()) folder_ = PicturesFolder();
    auto recording = std::make_unique<FileRecording>();
    const std::string extension(RecordingFormatName(recording_options_.format));
    if (!recording->Open(FreeSnapshotName(folder_, std::time(nullptr), extension),
                         recording_options_)) {
        err_ << "chromaswirler: " << recording->Error() << '\n';
        err_.flush();
        return;
    }
    platform::AddFrameObserver(recording.get());
    err_ << "chromaswirler: recording to " << recording->Path() << '\n';
    err_.flush();
    recording_ = std::move(recording);
}

bool Snapshots::StopRecording() {
    if (!recording_) return true;
    platform::RemoveFrameObserver(recording_.get());
    const bool ok = recording_->Finish();
    if (ok) {
        err_ << "chromaswirler: recording saved as " << recording_->Path() << '\n';
    } else {
        err_ << "chromaswirler: " << recording_->Error() << '\n';
    }
    err_.flush();
    recording_.reset();
    return ok;
}

}  // namespace cs
