#include "export/safe_file.h"

#include <algorithm>
#include <chrono>

#include "platform/termination.h"

namespace cs {

namespace {

// How long one step of a wait for a FIFO's reader or a full pipe lasts: the longest an ending
// signal waits to be noticed.
constexpr int kWaitStepMilliseconds = 10;
// How long a reader may take nothing after an ending signal before the writing gives up: long
// enough for a reader that is busy for a moment (a decoder, a disk), short enough that a
// reader that went away does not keep the program from ending.
constexpr long long kStallAfterSignalNanoseconds = 2'000'000'000;

long long SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

}  // namespace

namespace safe_file {

bool WriteFromStream(void* owner, const char* data, std::size_t size) {
    return static_cast<SafeFile*>(owner)->Write(data, size);
}

std::string TemporaryName(std::string_view name, unsigned long process, std::string_view unique) {
    std::string suffix = ".chromaswirler-";
    suffix.append(std::to_string(process));
    suffix.push_back('-');
    suffix.append(unique);
    // The longest name most file systems take (NAME_MAX, and Windows' 255 characters, which
    // are never fewer than the bytes).
    constexpr std::size_t kLongestName = 255;
    std::size_t head = name.size();
    if (1 + head + suffix.size() > kLongestName) {
        head = kLongestName - 1 - suffix.size();
        // Not inside a character of UTF-8 (at most three bytes back, the most a character
        // has after its first): the name stays valid text.
        for (int back = 0; back < 3 && head > 0; ++back) {
            if ((static_cast<unsigned char>(name[head]) & 0xC0) != 0x80) break;
            --head;
        }
    }
    std::string temporary(1, '.');
    temporary.append(name.substr(0, head));
    temporary.append(suffix);
    return temporary;
}

unsigned long ProcessOfTemporary(std::string_view name) {
    constexpr std::string_view kMark = ".chromaswirler-";
    constexpr std::size_t kUnique = 6;
    const std::size_t mark = name.rfind(kMark);
    if (name.empty() || name[0] != '.' || mark == std::string_view::npos || mark == 0) return 0;
    std::string_view rest = name.substr(mark + kMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 10) return 0;
    if (rest.size() != dash + 1 + kUnique) return 0;
    unsigned long process = 0;
    for (const char digit : rest.substr(0, dash)) {
        if (digit < '0' || digit > '9') return 0;
        process = process * 10 + static_cast<unsigned long>(digit - '0');
    }
    for (const char c : rest.substr(dash + 1)) {
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) return 0;
    }
    return process;
}

}  // namespace safe_file

SafeFile::~SafeFile() {
    if (state_ == State::Open || state_ == State::Failed) Discard();
}

void SafeFile::SetError(std::string_view reason) {
    if (state_ == State::Failed) return;  // the first failure is the one that counts
    error_ = "cannot write " + path_ + ": " + std::string(reason);
    state_ = State::Failed;
}

bool SafeFile::Open(const std::string& path) {
    if (state_ == State::Open || state_ == State::Failed)
        Discard();  // a file given up for this one
    path_ = path;
    error_.clear();
    target_ = {};
    file_ = {};
    special_ = false;
    signals_noticed_ = 0;
    state_ = State::Open;
    if (path.empty()) {
        SetError("no file name");
        return false;
    }
    const std::string refused = safe_file::Examine(path, target_);
    if (!refused.empty()) {
        SetError(refused);
        return false;
    }
    switch (target_.kind) {
        case safe_file::Kind::Directory:
            SetError("Is a directory");
            return false;
        case safe_file::Kind::Fifo:
        case safe_file::Kind::Device:
        case safe_file::Kind::Descriptor:
            special_ = true;
            return true;  // opened at the first write: a FIFO's reader may come later
        case safe_file::Kind::Missing:
        case safe_file::Kind::Regular:
            break;
    }
    safe_file::CreateFailure failure;
    if (!safe_file::CreateTemporary(target_, file_, failure)) {
        // A file that could be written, in a folder that takes no new file: the folder is
        // what to change, so the message names it.
        SetError(failure.folder_refuses ? "the folder " + FolderOf(target_.destination) +
                                              " is not writable (" + failure.reason + ")"
                                        : failure.reason);
        return false;
    }
    return true;
}

bool SafeFile::OpenSpecial() {
    std::string reason;
    for (;;) {
        switch (safe_file::OpenSpecial(path_, target_, file_, reason)) {
            case safe_file::Opened::Yes:
                return true;
            case safe_file::Opened::Failed:
                SetError(reason);
                return false;
            case safe_file::Opened::NoReaderYet:
            case safe_file::Opened::Interrupted:
                break;
        }
        // Nobody is reading yet, so nothing the run owes would get through: the first ending
        // signal ends the wait.
        if (platform::TerminationSignalArrived()) {
            SetError("the program was ended while waiting for a reader");
            return false;
        }
        safe_file::SleepMilliseconds(kWaitStepMilliseconds);
    }
}

bool SafeFile::WaitUntilWritable() {
    for (;;) {
        if (platform::TerminationSignalArrived()) {
            const int signals = platform::TerminationSignalCount();
            if (signals_noticed_ == 0) {
                signals_noticed_ = signals;
                stalled_since_ = SteadyNanoseconds();
            } else if (signals > signals_noticed_) {
                SetError("the program was ended a second time before the reader took the rest");
                return false;
            } else if (SteadyNanoseconds() - stalled_since_ >= kStallAfterSignalNanoseconds) {
                SetError("the program was ended and the reader took nothing for 2 seconds");
                return false;
            }
        }
        std::string reason;
        switch (safe_file::WaitWritable(file_, kWaitStepMilliseconds, reason)) {
            case safe_file::Writable::Yes:
                return true;  // writable, or an error the next write will report
            case safe_file::Writable::Failed:
                SetError(reason);
                return false;
            case safe_file::Writable::NotYet:
                break;
        }
    }
}

bool SafeFile::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        // A special file is written in pieces a pipe takes whole once it says it is writable,
        // each after a wait that looks for the ending signals: a blocking write could miss a
        // signal that comes just before it. (Its descriptor may be shared with the caller, so
        // it is never switched to non-blocking.)
        std::size_t piece = size;
        if (special_) {
            if (!WaitUntilWritable()) return false;
            piece = std::min(size, safe_file::SpecialPiece());
        }
        bool again = false;
        std::string reason;
        const long long written = safe_file::WriteSome(file_, data, piece, again, reason);
        if (written < 0) {
            SetError(reason);
            return false;
        }
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            stalled_since_ = SteadyNanoseconds();  // the reader took some: it is reading
            continue;
        }
        // Nothing taken now: a regular file is simply written again (a few more blocks are no
        // wait), a special file waits for its reader above.
        if (!again) {
            SetError("the system wrote nothing");
            return false;
        }
    }
    return true;
}

bool SafeFile::Write(const void* data, std::size_t size) {
    if (state_ != State::Open) return false;
    if (file_.fd < 0 && (!special_ || !OpenSpecial())) {
        if (state_ == State::Open) SetError("the file is not open");
        return false;
    }
    return WriteAll(static_cast<const char*>(data), size);
}

std::FILE* SafeFile::Stream() {
    if (state_ != State::Open) return nullptr;
    if (!stream_) {
        std::string reason;
        stream_ = safe_file::OpenStream(file_, this, reason);
        if (!stream_) SetError(reason);
    }
    return stream_;
}

void SafeFile::Fail(std::string_view reason) {
    SetError(reason);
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
    if (special_ && file_.fd < 0 && state_ == State::Open) OpenSpecial();  // an empty file
    if (state_ == State::Open && !special_) {
        // Every regular file reaches the disk before it takes its name, also a new one: a file
        // system may commit the name first, and a crash in between would leave an empty or
        // short file under it (or, replacing, in place of the earlier one); and only the sync
        // reports a write that fails late (a full disk with delayed allocation, a network file
        // system), so that a failure is never reported as success. It costs about a
        // millisecond.
        const std::string reason = safe_file::Sync(file_);
        if (!reason.empty()) SetError(reason);
    }
    if (state_ == State::Open && !special_) {
        // The folder is not synced: until the new name is written back, a crash leaves what
        // was there before, never a part of the new file.
        const std::string reason = safe_file::Place(target_, file_);
        if (!reason.empty()) SetError(reason);
    } else if (file_.fd >= 0) {
        const std::string reason = safe_file::Close(file_);
        if (!reason.empty()) SetError(reason);
    }
    if (state_ != State::Open) {
        Discard();
        return false;
    }
    state_ = State::Committed;
    return true;
}

void SafeFile::Discard() {
    if (stream_) {
        // Anything still buffered goes to Write, which fails silently once the file failed.
        if (state_ == State::Open) state_ = State::Closed;
        std::fclose(stream_);
        stream_ = nullptr;
    }
    safe_file::Drop(file_);
    if (state_ == State::Open) state_ = State::Closed;
}

}  // namespace cs
