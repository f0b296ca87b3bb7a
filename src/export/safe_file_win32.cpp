// SafeFile on Windows: the same promise (a file is written whole or not at all) with the
// C runtime's descriptors and MoveFileEx. Windows has no FIFOs or /dev names; "/dev/stdout"
// and "/dev/stderr" still name the program's own output, as scripts written for Linux expect.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "export/safe_file.h"

namespace cs {

namespace {

std::wstring Wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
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

std::atomic<unsigned> g_temporary_counter{0};

}  // namespace

SafeFile::~SafeFile() {
    if (state_ == State::Open || state_ == State::Failed) Discard();
}

void SafeFile::SetError(std::string_view reason) {
    if (state_ == State::Failed) return;  // the first failure is the one that counts
    error_ = "cannot write " + path_ + ": " + std::string(reason);
    state_ = State::Failed;
}

void SafeFile::SetErrorFromErrno(int error_number) {
    SetError(std::strerror(error_number));
}

bool SafeFile::Open(const std::string& path) {
    path_ = path;
    destination_ = path;
    error_.clear();
    special_ = false;
    state_ = State::Open;
    if (path.empty()) {
        SetError("no file name");
        return false;
    }
    if (path == "/dev/stdout" || path == "/dev/stderr") {
        special_ = true;
        descriptor_ = path == "/dev/stdout" ? 1 : 2;
        return true;
    }
    const std::filesystem::path target(Wide(path));
    std::error_code code;
    if (std::filesystem::is_directory(target, code)) {
        SetErrorFromErrno(EISDIR);
        return false;
    }
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::filesystem::path temporary =
            folder / (L"." + target.filename().wstring() + L"." + std::to_wstring(_getpid()) +
                      L"." + std::to_wstring(g_temporary_counter++) + L".tmp");
        fd_ = _wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
        if (fd_ >= 0) {
            const std::u8string name = temporary.u8string();
            temporary_.assign(name.begin(), name.end());
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        SetErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool SafeFile::OpenSpecial() {
    fd_ = _dup(descriptor_);
    if (fd_ >= 0) return true;
    SetErrorFromErrno(errno);
    return false;
}

bool SafeFile::WaitUntilWritable() {
    return true;  // no FIFOs: every write goes to a file or the program's own output
}

bool SafeFile::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        const int written = _write(fd_, data, piece);
        if (written <= 0) {
            SetErrorFromErrno(written < 0 ? errno : EIO);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool SafeFile::Write(const void* data, std::size_t size) {
    if (state_ != State::Open) return false;
    if (fd_ < 0 && (!special_ || !OpenSpecial())) {
        if (state_ == State::Open) SetError("the file is not open");
        return false;
    }
    return WriteAll(static_cast<const char*>(data), size);
}

std::FILE* SafeFile::Stream() {
    if (state_ != State::Open) return nullptr;
    if (!stream_) {
        if (fd_ < 0 && (!special_ || !OpenSpecial())) return nullptr;
        // A stream of its own on a duplicate, so that closing it leaves fd_ to Commit.
        const int duplicate = _dup(fd_);
        stream_ = duplicate >= 0 ? _fdopen(duplicate, "wb") : nullptr;
        if (!stream_) {
            if (duplicate >= 0) _close(duplicate);
            SetErrorFromErrno(errno);
        }
    }
    return stream_;
}

void SafeFile::Fail(std::string_view reason) {
    SetError(reason);
}

void SafeFile::CloseDescriptor() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
}

void SafeFile::RemoveTemporary() {
    if (!temporary_.empty()) {
        _wunlink(Wide(temporary_).c_str());
        temporary_.clear();
    }
}

bool SafeFile::Commit() {
    if (state_ != State::Open) {
        Discard();
        return false;
    }
    if (stream_) {
        const bool flushed = std::fflush(stream_) == 0;
        std::fclose(stream_);
        stream_ = nullptr;
        if (!flushed && state_ == State::Open) SetError("the buffered data could not be written");
    }
    if (special_ && fd_ < 0 && state_ == State::Open) OpenSpecial();  // an empty file
    if (state_ == State::Open && !special_ && _commit(fd_) != 0) SetErrorFromErrno(errno);
    if (fd_ >= 0 && _close(fd_) != 0 && state_ == State::Open) SetErrorFromErrno(errno);
    fd_ = -1;
    if (state_ != State::Open) {
        Discard();
        return false;
    }
    if (!special_) {
        if (!MoveFileExW(Wide(temporary_).c_str(), Wide(destination_).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            SetError(LastErrorText());
            Discard();
            return false;
        }
        temporary_.clear();
    }
    state_ = State::Committed;
    return true;
}

void SafeFile::Discard() {
    CloseDescriptor();
    RemoveTemporary();
    if (state_ == State::Open) state_ = State::Closed;
}

}  // namespace cs
