#include "export/safe_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/termination.h"

namespace cs {

namespace {

// How long one step of a wait for a FIFO's reader or a full pipe lasts: the longest an ending
// signal waits to be noticed.
constexpr int kWaitStepMilliseconds = 10;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The names that stand for a descriptor or a device, whatever they point at: the file behind
// /dev/stdout is the caller's (a pipe, a terminal, a file the shell opened), never ours to
// replace.
bool NamesADescriptorOrDevice(const std::string& path) {
    return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

// The descriptor a name stands for (/dev/stdout, /dev/fd/3, /proc/self/fd/1), or -1. Such a
// file is written through a duplicate of the program's own descriptor, never reopened: the
// writes then share its position, so that whatever the program writes to stdout after the
// file (the end text) follows it instead of overwriting its start in a file stdout goes to.
int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size() ||
            path.size() > prefix.size() + 9) {
            continue;
        }
        int number = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') return -1;
            number = number * 10 + (path[i] - '0');
        }
        return number;
    }
    return -1;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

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

    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        SetErrorFromErrno(EISDIR);
        return false;
    }
    descriptor_ = DescriptorNamed(path);
    if (descriptor_ >= 0) {
        special_ = true;
        const int flags = ::fcntl(descriptor_, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            SetErrorFromErrno(EBADF);  // not open, or not for writing
            return false;
        }
        return true;
    }
    if (exists && (!S_ISREG(info.st_mode) || NamesADescriptorOrDevice(path))) {
        special_ = true;
        special_is_fifo_ = S_ISFIFO(info.st_mode);
        if (::access(path.c_str(), W_OK) != 0) {
            SetErrorFromErrno(errno);
            return false;
        }
        return true;  // opened at the first write: a FIFO's reader may come later
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        // The file could be replaced, but it was not meant to be written.
        SetErrorFromErrno(errno);
        return false;
    }
    // A link to a regular file: the file is replaced, and the link stays a link.
    struct stat link {};
    if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            destination_ = resolved;
            std::free(resolved);
        }
    }
    mode_ = exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());

    std::string pattern = FolderOf(destination_) + "/." + NameOf(destination_) + ".XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        SetErrorFromErrno(errno);
        return false;
    }
    temporary_ = pattern;
    if (::fchmod(fd_, mode_) != 0) {
        SetErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool SafeFile::OpenSpecial() {
    if (descriptor_ >= 0) {
        fd_ = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 3);
        if (fd_ >= 0) return true;
        SetErrorFromErrno(errno);
        return false;
    }
    if (!special_is_fifo_) {
        // A device or a descriptor's name: opened as it is; a device that blocks (a terminal)
        // is interrupted by an ending signal, since the handlers do not restart calls.
        for (;;) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ >= 0) return true;
            if (errno != EINTR || platform::TerminationSignalArrived()) break;
        }
        SetErrorFromErrno(errno);
        return false;
    }
    // A FIFO opened for writing blocks until a reader opens it. Without O_NONBLOCK the open
    // cannot be interrupted reliably (a signal just before the call is missed), so it is tried
    // without blocking until a reader is there, in short steps.
    for (;;) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) return true;
        if (errno != ENXIO && errno != EINTR) {
            SetErrorFromErrno(errno);
            return false;
        }
        if (platform::TerminationSignalArrived()) {
            SetError("the program was ended while waiting for a reader");
            return false;
        }
        ::poll(nullptr, 0, kWaitStepMilliseconds);
    }
}

bool SafeFile::WaitUntilWritable() {
    for (;;) {
        if (platform::TerminationSignalArrived()) {
            SetError("the program was ended while the reader was not reading");
            return false;
        }
        pollfd waiting{fd_, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, kWaitStepMilliseconds);
        if (ready > 0) return true;  // writable, or an error the next write will report
        if (ready < 0 && errno != EINTR) {
            SetErrorFromErrno(errno);
            return false;
        }
    }
}

bool SafeFile::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        // A special file is written in pieces a pipe takes whole once it says it is writable
        // (PIPE_BUF), each after a wait that looks for the ending signals: a blocking write
        // could miss a signal that comes just before it. (Its descriptor may be shared with
        // the caller, so it is never switched to non-blocking.)
        std::size_t piece = size;
        if (special_) {
            if (!WaitUntilWritable()) return false;
            piece = std::min<std::size_t>(size, PIPE_BUF);
        }
        const ssize_t written = ::write(fd_, data, piece);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EAGAIN) {
            if (!WaitUntilWritable()) return false;
            continue;
        }
        if (written < 0 && errno == EINTR) {
            if (special_ && platform::TerminationSignalArrived()) {
                SetError("the program was ended while the reader was not reading");
                return false;
            }
            continue;  // a regular file is always finished: a few more blocks are no wait
        }
        SetErrorFromErrno(written < 0 ? errno : EIO);
        return false;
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

namespace {

ssize_t WriteToSafeFile(void* cookie, const char* data, std::size_t size) {
    return static_cast<SafeFile*>(cookie)->Write(data, size) ? static_cast<ssize_t>(size) : -1;
}

}  // namespace

std::FILE* SafeFile::Stream() {
    if (state_ != State::Open) return nullptr;
    if (!stream_) {
        cookie_io_functions_t functions{};
        functions.write = WriteToSafeFile;
        stream_ = ::fopencookie(this, "w", functions);
        if (!stream_) SetErrorFromErrno(errno);
    }
    return stream_;
}

void SafeFile::Fail(std::string_view reason) {
    SetError(reason);
}

void SafeFile::CloseDescriptor() {
    if (stream_) {
        // Anything still buffered goes to Write, which fails silently once the file failed.
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void SafeFile::RemoveTemporary() {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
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
    // The data reaches the disk before the rename, also for a new name: a file system may
    // commit the rename first, and a crash in between would leave an empty or short file
    // under FILE (or, replacing, in place of the earlier one); and only the sync reports a
    // write that fails late (a full disk with delayed allocation, a network file system), so
    // that a failure is never reported as success. It costs about a millisecond.
    if (state_ == State::Open && !special_ && ::fsync(fd_) != 0) SetErrorFromErrno(errno);
    if (fd_ >= 0 && ::close(fd_) != 0 && state_ == State::Open) SetErrorFromErrno(errno);
    fd_ = -1;
    if (state_ != State::Open) {
        Discard();
        return false;
    }
    if (!special_) {
        if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
            SetErrorFromErrno(errno);
            Discard();
            return false;
        }
        // The folder is not synced: until the rename is written back, a crash leaves what
        // was there before, never a part of the new file.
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
