// The safe file's system calls on Windows: the C runtime's descriptors and MoveFileEx. Windows
// has no FIFOs, no /dev names and no file without a name, so every temporary is named and the
// next run clears those that a killed one left; "/dev/stdout" and "/dev/stderr" still name
// the program's own output, as scripts written for Linux expect.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "export/safe_file_system.h"

namespace cs::safe_file {

namespace {

std::atomic<unsigned> g_counter{0};

// As on POSIX systems: a temporary not written to for a day is no run's any more, and one
// whose process is gone is left alone for a minute (it may be another machine's, in a shared
// folder).
constexpr auto kStaleAge = std::chrono::hours(24);
constexpr auto kIdleAge = std::chrono::minutes(1);

std::wstring Wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

std::string Reason(int error_number) {
    return std::strerror(error_number);
}

std::string LastErrorText() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = text ? text : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
}

// Six letters and digits for a name that should not exist yet.
std::string UniqueCharacters() {
    static constexpr char kDigits[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned long long value = static_cast<unsigned long long>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()) *
                                   2654435761ULL +
                               g_counter++ * 40503ULL;
    std::string unique;
    for (int i = 0; i < 6; ++i) {
        unique += kDigits[value % 62];
        value /= 62;
    }
    return unique;
}

bool ProcessIsGone(unsigned long process) {
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!handle) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(handle, &code) && code != STILL_ACTIVE;
    CloseHandle(handle);
    return ended;
}

}  // namespace

void AllowUnnamedTemporaries(bool) {}  // there are none here

std::string Examine(const std::string& path, Target& target) {
    target.destination = path;
    if (path == "/dev/stdout" || path == "/dev/stderr") {
        target.kind = Kind::Descriptor;
        target.descriptor = path == "/dev/stdout" ? 1 : 2;
        return {};
    }
    const std::filesystem::path file(Wide(path));
    std::error_code code;
    const auto status = std::filesystem::status(file, code);
    if (std::filesystem::is_directory(status)) {
        target.kind = Kind::Directory;
    } else if (std::filesystem::is_regular_file(status)) {
        target.kind = Kind::Regular;
        // A read-only file could be replaced even so, but it was not meant to be written.
        if (_waccess(file.c_str(), 2) != 0) return Reason(errno);
    } else if (std::filesystem::exists(status)) {
        target.kind = Kind::Device;  // NUL, CON
    } else {
        target.kind = Kind::Missing;
    }
    return {};
}

bool CreateTemporary(const Target& target, File& file, CreateFailure& failure) {
    const std::filesystem::path destination(Wide(target.destination));
    const std::filesystem::path folder = FolderOf(destination);
    RemoveStaleTemporaries(Utf8(folder));
    const std::string name = Utf8(destination.filename());
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        const std::filesystem::path temporary =
            folder / Wide(TemporaryName(name, _getpid(), UniqueCharacters()));
        file.fd =
            _wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
        if (file.fd >= 0) {
            file.temporary = Utf8(temporary);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (file.fd < 0) {
        failure.reason = Reason(errno);
        failure.folder_refuses = errno == EACCES;
        return false;
    }
    return true;
}

Opened OpenSpecial(const std::string&, const Target& target, File& file, std::string& reason) {
    if (target.kind == Kind::Descriptor) {
        file.fd = _dup(target.descriptor);
    } else {
        file.fd = _wopen(Wide(target.destination).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    }
    if (file.fd >= 0) return Opened::Yes;
    reason = Reason(errno);
    return Opened::Failed;
}

long long WriteSome(File& file, const char* data, std::size_t size, bool&, std::string& reason) {
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    const int written = _write(file.fd, data, piece);
    if (written >= 0) return written;
    reason = Reason(errno);
    return -1;
}

std::size_t SpecialPiece() {
    return 1u << 30;  // no pipe here needs small pieces: writes to the console do not block
}

Writable WaitWritable(File&, int, std::string&) {
    return Writable::Yes;  // no FIFOs: every write goes to a file or the program's own output
}

std::string Sync(File& file) {
    return _commit(file.fd) == 0 ? std::string() : Reason(errno);
}

std::string Close(File& file) {
    const int result = _close(file.fd);
    file.fd = -1;
    return result == 0 ? std::string() : Reason(errno);
}

std::string Place(const Target& target, File& file) {
    // MoveFileEx needs the file closed.
    std::string reason = Close(file);
    if (!reason.empty()) return reason;
    if (!MoveFileExW(Wide(file.temporary).c_str(), Wide(target.destination).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return LastErrorText();
    }
    file.temporary.clear();
    return {};
}

void Drop(File& file) {
    if (file.fd >= 0) {
        _close(file.fd);
        file.fd = -1;
    }
    if (!file.temporary.empty()) {
        _wunlink(Wide(file.temporary).c_str());
        file.temporary.clear();
    }
}

std::FILE* OpenStream(File& file, void*, std::string& reason) {
    // The runtime has no stream over functions of ours: a stream of its own on a duplicate,
    // so that closing it leaves the descriptor to Commit.
    if (file.fd < 0) {
        reason = "the file is not open";
        return nullptr;
    }
    const int duplicate = _dup(file.fd);
    std::FILE* stream = duplicate >= 0 ? _fdopen(duplicate, "wb") : nullptr;
    if (!stream) {
        reason = Reason(errno);
        if (duplicate >= 0) _close(duplicate);
    }
    return stream;
}

void SleepMilliseconds(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}

void RemoveStaleTemporaries(const std::string& folder) {
    std::error_code code;
    std::filesystem::directory_iterator listing(Wide(folder), code);
    if (code) return;
    const unsigned long own = static_cast<unsigned long>(_getpid());
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : listing) {
        const unsigned long process = ProcessOfTemporary(Utf8(entry.path().filename()));
        if (process == 0 || process == own || !entry.is_regular_file(code)) continue;
        const auto written = entry.last_write_time(code);
        if (code) continue;
        const auto idle = now - written;
        if ((idle >= kIdleAge && ProcessIsGone(process)) || idle > kStaleAge) {
            std::filesystem::remove(entry.path(), code);
        }
    }
}

}  // namespace cs::safe_file
