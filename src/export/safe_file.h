// A file that is written whole or not at all: what every export (PNG, GIF, the contact sheet)
// writes through.
//
// A regular file, or a new one, is written under a temporary name in the same folder, created
// at once by Open, so that a missing folder, a directory or a permission problem is known
// before any work is done. Commit renames it into place in one step, having made the data
// durable first where it replaces an earlier file; until then an earlier file of that name
// stays untouched, and a failure, a Discard or the destructor removes the temporary. A special file
// (a FIFO, a character device) cannot be replaced and is written directly: Open checks it, the
// first write opens it. A name of one of the program's descriptors (/dev/stdout, /dev/fd/N) is
// written through that descriptor, so that what the program writes there afterwards follows the
// file.
//
// Waits that could block for good (opening a FIFO that has no reader yet, writing into a full
// pipe) poll in short steps and give up once an ending signal came, so that the program
// always ends promptly.
//
// Every failure is kept as one line of our own, "cannot write PATH: REASON"; the first
// failure is the one kept, and every later call fails at once.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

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

    // Finishes the file: flushes, syncs if it replaces a file, and renames the temporary into
    // place (a special file is closed). False, with the reason in Error(), if that failed; the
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
    // The temporary's name while there is one (for tests).
    const std::string& TemporaryPath() const { return temporary_; }
    const std::string& Error() const { return error_; }

  private:
    enum class State { Closed, Open, Failed, Committed };

    bool OpenSpecial();
    bool WriteAll(const char* data, std::size_t size);
    bool WaitUntilWritable();
    void SetError(std::string_view reason);
    void SetErrorFromErrno(int error_number);
    void CloseDescriptor();
    void RemoveTemporary();

    State state_ = State::Closed;
    std::string path_;         // as given, for the messages
    std::string destination_;  // the name the temporary is renamed to
    std::string temporary_;
    bool special_ = false;
    bool special_is_fifo_ = false;
    int descriptor_ = -1;  // of /dev/stdout and the like: written through a duplicate
    mode_t mode_ = 0;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    std::string error_;
};

}  // namespace cs
