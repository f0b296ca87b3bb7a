// A file that is written whole or not at all: what every export (PNG, GIF, the contact sheet,
// the saved settings) writes through.
//
// What the path names decides, links followed, never its spelling. A regular file, or a new
// one, is written into a temporary in the same folder, made at once by Open, so that a missing
// folder, a directory or a permission problem is known before any work is done. Where the
// system allows, the temporary has no name at all, so that a killed run (or a power cut)
// leaves nothing behind; elsewhere it is named ".NAME.chromaswirler-PID-XXXXXX", and the next
// run that writes into that folder removes those whose run is gone. Commit syncs every regular
// file (so that a late write error is reported, and a crash never leaves a short file under
// the name), then puts it in place in one step; until then an earlier file of that name stays
// untouched, and a failure, a Discard or the destructor drops the temporary. A link gets its
// target written (a dangling one creates it); a file with other hard links is replaced under
// this name only, so its other names keep the earlier content.
//
// A special file (a FIFO, a device) cannot be replaced and is written directly: Open checks
// it, the first write opens it. A name of one of the program's descriptors (/dev/stdout,
// /dev/fd/N) is written through that descriptor, so that what the program writes there
// afterwards follows the file.
//
// An ending signal ends the run, not the writing of what the run owes: a pipe or FIFO whose
// reader keeps reading gets all of it. Writing gives up only when, after the signal, the
// reader takes nothing for two seconds or a second signal comes; waiting for a FIFO's reader
// that never opened it ends at the first signal.
//
// Every failure is kept as one line of our own, "cannot write PATH: REASON"; the first
// failure is the one kept, and every later call fails at once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "export/safe_file_system.h"

namespace cs {

class SafeFile {
  public:
    SafeFile() = default;
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Prepares `path` for writing: creates the temporary beside a regular file, or checks that
    // a special file is there and writable. False, with the reason in Error(), if it cannot be
    // written.
    bool Open(const std::string& path);

    // Appends the bytes. False once anything failed.
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }

    // A stdio stream that writes through Write, for writers that want one (buffered; Commit
    // flushes it). Nothing if the file failed. The stream belongs to this object: do not
    // fclose it.
    std::FILE* Stream();

    // Records a failure of the writer itself (an encoder error) as the reason: the file will
    // not be committed.
    void Fail(std::string_view reason);

    // Finishes the file: flushes, syncs a regular file and puts the temporary in place (a
    // special file is closed). False, with the reason in Error(), if that failed; the
    // temporary is gone either way.
    bool Commit();

    // Gives the file up: the temporary is removed, an earlier file stays as it was.
    void Discard();

    bool IsOpen() const { return state_ == State::Open; }
    bool Failed() const { return state_ == State::Failed; }
    bool Committed() const { return state_ == State::Committed; }
    // Whether the file is written directly (a FIFO, a device) rather than through a temporary.
    bool Special() const { return special_; }
    const std::string& Path() const { return path_; }
    // The named temporary while there is one; empty while the temporary has no name (for
    // tests).
    const std::string& TemporaryPath() const { return file_.temporary; }
    // Whether the file is being written into a temporary without a name (for tests).
    bool UnnamedTemporary() const { return file_.unnamed; }
    const std::string& Error() const { return error_; }

  private:
    enum class State { Closed, Open, Failed, Committed };

    bool OpenSpecial();
    bool WriteAll(const char* data, std::size_t size);
    bool WaitUntilWritable();
    void SetError(std::string_view reason);

    State state_ = State::Closed;
    std::string path_;  // as given, for the messages
    safe_file::Target target_;
    safe_file::File file_;
    bool special_ = false;
    std::FILE* stream_ = nullptr;
    std::string error_;
    // After an ending signal: how many had come when it was noticed, and since when the reader
    // took nothing (a steady clock's nanoseconds).
    int signals_noticed_ = 0;
    long long stalled_since_ = 0;
};

}  // namespace cs
