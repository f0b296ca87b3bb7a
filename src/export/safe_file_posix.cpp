// The safe file's system calls on POSIX systems (Linux, and emscripten's file system for the
// page): descriptors, poll, O_TMPFILE with linkat where the kernel and file system have them,
// rename.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "export/safe_file_system.h"

namespace cs::safe_file {

namespace {

std::atomic<bool> g_unnamed_allowed{true};
std::atomic<unsigned> g_counter{0};

// The longest chain of links followed, as the kernel's own limit.
constexpr int kMostLinks = 40;
// A named temporary not written to for a day is not being written any more, whatever its
// process number says (the number may belong to another program by now). One whose process is
// gone is still left alone for a minute: the number may be of another machine's or
// container's run writing into a shared folder, which writes as it goes.
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;
constexpr std::time_t kIdleSeconds = 60;

std::string Reason(int error_number) {
    return std::strerror(error_number);
}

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

// The descriptor a name stands for (/dev/stdout, /dev/fd/3, /proc/self/fd/1), or -1. Such a
// file is the caller's (a pipe, a terminal, a file the shell opened), never ours to replace:
// it is written through a duplicate of the program's own descriptor, never reopened, so that
// the writes share its position and whatever the program writes to stdout after the file (the
// end text) follows it instead of overwriting its start.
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

// Follows the links that `path` itself is (its last part), as far as they lead: to a file, to
// a name where nothing is yet (a dangling link, whose target is then created), or to one of
// the program's descriptors (`descriptor` set). The links of the folders on the way are left
// to the system.
std::string FollowLinks(const std::string& path, int& descriptor, int& error_number) {
    std::string current = path;
    for (int step = 0; step <= kMostLinks; ++step) {
        descriptor = DescriptorNamed(current);
        if (descriptor >= 0) return current;
        struct stat link {};
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0) {
            error_number = errno;
            return current;
        }
        const std::string next(target, static_cast<std::size_t>(length));
        if (next.empty()) {
            error_number = ENOENT;  // a link to nothing at all (some file systems allow one)
            return current;
        }
        current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
    }
    error_number = ELOOP;
    return current;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool FolderRefuses(int error_number) {
    return error_number == EACCES || error_number == EPERM || error_number == EROFS;
}

// Six characters for a name that should not exist yet: the count of this process's names and
// the clock, in letters and digits.
std::string UniqueCharacters() {
    static constexpr char kDigits[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long value =
        static_cast<unsigned long long>(now.tv_nsec) * 2654435761ULL + g_counter++ * 40503ULL;
    std::string unique;
    for (int i = 0; i < 6; ++i) {
        unique += kDigits[value % 62];
        value /= 62;
    }
    return unique;
}

std::string ProcFdName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

void AllowUnnamedTemporaries(bool allowed) {
    g_unnamed_allowed = allowed;
}

std::string Examine(const std::string& path, Target& target) {
    int error_number = 0;
    target.destination = FollowLinks(path, target.descriptor, error_number);
    if (error_number != 0) return Reason(error_number);
    if (target.descriptor >= 0) {
        target.kind = Kind::Descriptor;
        const int flags = ::fcntl(target.descriptor, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            return Reason(EBADF);  // not open, or not for writing
        }
        return {};
    }
    // What the name leads to decides, never how it is spelt: a regular file under /dev/shm
    // is replaced like any other.
    struct stat info {};
    if (::stat(target.destination.c_str(), &info) != 0) {
        // Nothing there (or a folder on the way that is missing, which the temporary's
        // creation reports).
        target.kind = Kind::Missing;
        target.permissions = 0666 & ~CurrentUmask();
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        target.kind = Kind::Directory;
        return {};
    }
    target.kind = S_ISREG(info.st_mode)    ? Kind::Regular
                  : S_ISFIFO(info.st_mode) ? Kind::Fifo
                                           : Kind::Device;
    target.permissions = info.st_mode & 07777;
    // A regular file could be replaced even so, but it was not meant to be written.
    if (::access(target.destination.c_str(), W_OK) != 0) return Reason(errno);
    return {};
}

bool CreateTemporary(const Target& target, File& file, CreateFailure& failure) {
    const std::string folder = FolderOf(target.destination);
    RemoveStaleTemporaries(folder);
#ifdef O_TMPFILE
    if (g_unnamed_allowed) {
        file.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (file.fd >= 0) {
            // It is put in place through its name under /proc: without /proc it could not be.
            if (::access(ProcFdName(file.fd).c_str(), F_OK) == 0) {
                file.unnamed = true;
            } else {
                ::close(file.fd);
                file.fd = -1;
            }
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            // The folder itself is the problem (missing, not a folder, not writable): a named
            // temporary would meet it just the same.
            failure.reason = Reason(errno);
            failure.folder_refuses = FolderRefuses(errno);
            return false;
        }
    }
#endif
    if (file.fd < 0) {
        std::string pattern =
            folder + "/" + TemporaryName(NameOf(target.destination), ::getpid(), "XXXXXX");
        file.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (file.fd < 0) {
            failure.reason = Reason(errno);
            failure.folder_refuses = FolderRefuses(errno);
            return false;
        }
        file.temporary = pattern;
    }
    if (::fchmod(file.fd, target.permissions) != 0) {
        failure.reason = Reason(errno);
        Drop(file);
        return false;
    }
    return true;
}

Opened OpenSpecial(const std::string& path, const Target& target, File& file, std::string& reason) {
    if (target.kind == Kind::Descriptor) {
        file.fd = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 3);
        if (file.fd >= 0) return Opened::Yes;
        reason = Reason(errno);
        return Opened::Failed;
    }
    // A FIFO opened for writing blocks until a reader opens it. Without O_NONBLOCK the open
    // cannot be interrupted reliably (a signal just before the call is missed), so it is tried
    // without blocking until a reader is there. A device is opened as it is; one that blocks
    // (a terminal) is interrupted by an ending signal, since the handlers do not restart
    // calls.
    const int flags =
        O_WRONLY | O_NOCTTY | O_CLOEXEC | (target.kind == Kind::Fifo ? O_NONBLOCK : 0);
    file.fd = ::open(path.c_str(), flags);
    if (file.fd >= 0) return Opened::Yes;
    if (errno == ENXIO && target.kind == Kind::Fifo) return Opened::NoReaderYet;
    if (errno == EINTR) return Opened::Interrupted;
    reason = Reason(errno);
    return Opened::Failed;
}

long long WriteSome(File& file, const char* data, std::size_t size, bool& again,
                    std::string& reason) {
    const ssize_t written = ::write(file.fd, data, size);
    if (written >= 0) return written;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        again = true;
        return 0;
    }
    reason = Reason(errno);
    return -1;
}

std::size_t SpecialPiece() {
    return PIPE_BUF;
}

Writable WaitWritable(File& file, int milliseconds, std::string& reason) {
    pollfd waiting{file.fd, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, milliseconds);
    if (ready > 0) return Writable::Yes;
    if (ready == 0 || errno == EINTR) return Writable::NotYet;
    reason = Reason(errno);
    return Writable::Failed;
}

std::string Sync(File& file) {
    return ::fsync(file.fd) == 0 ? std::string() : Reason(errno);
}

std::string Close(File& file) {
    const int result = ::close(file.fd);
    file.fd = -1;
    return result == 0 ? std::string() : Reason(errno);
}

std::string Place(const Target& target, File& file) {
    const std::string& destination = target.destination;
    if (!file.unnamed) {
        std::string reason = Close(file);
        if (reason.empty() && ::rename(file.temporary.c_str(), destination.c_str()) != 0) {
            reason = Reason(errno);
        }
        if (reason.empty()) file.temporary.clear();  // it is the file now
        return reason;
    }
    // An unnamed file takes a name by linkat. A new name is taken directly; an earlier file is
    // replaced in one step by a rename from a name beside it, since a link never replaces.
    const std::string source = ProcFdName(file.fd);
    if (target.kind == Kind::Missing &&
        ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return Close(file);
    }
    if (target.kind == Kind::Missing && errno != EEXIST) return Reason(errno);
    const std::string folder = FolderOf(destination);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string beside =
            folder + "/" + TemporaryName(NameOf(destination), ::getpid(), UniqueCharacters());
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return Reason(errno);
        }
        file.temporary = beside;  // removed by Drop if what follows fails
        std::string reason = Close(file);
        if (reason.empty() && ::rename(beside.c_str(), destination.c_str()) != 0) {
            reason = Reason(errno);
        }
        if (reason.empty()) file.temporary.clear();
        return reason;
    }
    return Reason(EEXIST);
}

void Drop(File& file) {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    if (!file.temporary.empty()) {
        ::unlink(file.temporary.c_str());
        file.temporary.clear();
    }
    file.unnamed = false;
}

namespace {

ssize_t WriteToOwner(void* owner, const char* data, std::size_t size) {
    return WriteFromStream(owner, data, size) ? static_cast<ssize_t>(size) : -1;
}

}  // namespace

std::FILE* OpenStream(File&, void* owner, std::string& reason) {
    cookie_io_functions_t functions{};
    functions.write = WriteToOwner;
    std::FILE* stream = ::fopencookie(owner, "w", functions);
    if (!stream) reason = Reason(errno);
    return stream;
}

void SleepMilliseconds(int milliseconds) {
    ::poll(nullptr, 0, milliseconds);
}

void RemoveStaleTemporaries(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const unsigned long own = static_cast<unsigned long>(::getpid());
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        const unsigned long process = ProcessOfTemporary(entry->d_name);
        if (process == 0 || process == own) continue;  // not one, or one this run may commit
        const std::string name = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const bool gone = process > static_cast<unsigned long>(INT_MAX) ||
                          (::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH);
        const std::time_t idle = now - info.st_mtime;
        if ((gone && idle >= kIdleSeconds) || idle > kStaleSeconds) ::unlink(name.c_str());
    }
    ::closedir(listing);
}

}  // namespace cs::safe_file
