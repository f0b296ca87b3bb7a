#include "shell/snapshots.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
// A page in the browser starts no programs (and saves its pictures through the browser), and
// Windows names its pictures folder itself.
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
#include "platform/known_folders.h"
#include "platform/services.h"

#if CHROMASWIRLER_STARTS_PROGRAMS
extern char** environ;
#endif

namespace cs {

namespace {

#ifdef _WIN32
// Paths are UTF-8 throughout the program; a path made of a narrow string would be read in
// the ANSI code page instead.
std::filesystem::path Utf8Path(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

bool IsFolder(const std::string& path) {
    std::error_code code;
    return !path.empty() && std::filesystem::is_directory(Utf8Path(path), code);
}

bool Exists(const std::string& path) {
    std::error_code code;
    return std::filesystem::exists(Utf8Path(path), code);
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
    // Where the system itself keeps the user's pictures (Windows' known folder, wherever the
    // user has moved it); the other systems have no such service and ask the desktop.
    if (auto known = platform::FindKnownFolder(platform::KnownFolder::Pictures);
        known && IsFolder(*known)) {
        return *known;
    }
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

// The folder is looked up at every key press, not once: one made or configured while the
// program runs (a first xdg-user-dirs-update, say) takes the next picture.
void Snapshots::SavePicture() {
    const std::string path = FreeSnapshotName(PicturesFolder(), std::time(nullptr), "png");
    std::string error;
    if (WriteIndexedPng(path, platform::CurrentPicture(), error)) {
        err_ << "chromaswirler: picture saved as " << path << '\n';
    } else {
        err_ << "chromaswirler: " << error << '\n';
    }
    err_.Flush();
}

void Snapshots::StartOrStopRecording() {
    if (recording_) {
        StopRecording();
        return;
    }
    auto recording = std::make_unique<FileRecording>();
    const std::string extension(RecordingFormatName(recording_options_.format));
    if (!recording->Open(FreeSnapshotName(PicturesFolder(), std::time(nullptr), extension),
                         recording_options_)) {
        err_ << "chromaswirler: " << recording->Error() << '\n';
        err_.Flush();
        return;
    }
    platform::AddFrameObserver(recording.get());
    err_ << "chromaswirler: recording to " << recording->Path() << '\n';
    err_.Flush();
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
    err_.Flush();
    recording_.reset();
    return ok;
}

}  // namespace cs
