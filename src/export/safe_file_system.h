// The system calls under SafeFile, written once per operating system (safe_file_posix.cpp,
// safe_file_win32.cpp). SafeFile (safe_file.cpp) holds the order of things, the waits and the
// error text; a function here makes its calls and says, in the system's own words, why one
// failed. Nothing here decides whether to go on.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace cs::safe_file {

// What a path names, links followed.
enum class Kind {
    Missing,     // nothing yet (or a dangling link): the file is created
    Regular,     // replaced through a temporary
    Directory,   // refused
    Fifo,        // written directly once a reader opened it
    Device,      // written directly (a terminal, /dev/null)
    Descriptor,  // one of the program's own descriptors (/dev/stdout): written through it
};

// The file as the system sees it, filled in step by step by the calls below.
struct Target {
    Kind kind = Kind::Missing;
    // The name the file takes at the commit: the path itself, or what its links lead to, so
    // that a link stays a link and its target gets the new file.
    std::string destination;
    int descriptor = -1;       // the program's own descriptor that the path names
    unsigned permissions = 0;  // of the earlier file, or those a new file gets
};

struct File {
    int fd = -1;
    // The named temporary beside the destination while there is one; empty for a temporary
    // without a name (which a killed run cannot leave behind) and for a file written directly.
    std::string temporary;
    bool unnamed = false;
};

// Looks at `path`. The reason if it cannot be written (missing permission, a directory), or
// an empty string.
std::string Examine(const std::string& path, Target& target);

// Why a temporary could not be made: the system's words, and whether the destination's folder
// is what refuses (so that the message can name it, not the file).
struct CreateFailure {
    std::string reason;
    bool folder_refuses = false;
};
// Creates the temporary in the destination's folder: without a name where the system can,
// else named by TemporaryName; the next run then clears the named temporaries that a killed
// run left (RemoveStaleTemporaries). True on success.
bool CreateTemporary(const Target& target, File& file, CreateFailure& failure);

// Whether temporaries without a name may be used where the system has them (tests turn them
// off to try the named ones).
void AllowUnnamedTemporaries(bool allowed);

enum class Opened { Yes, NoReaderYet, Interrupted, Failed };
// Opens a special file for writing without waiting: a FIFO without a reader answers
// NoReaderYet, and the caller tries again.
Opened OpenSpecial(const std::string& path, const Target& target, File& file, std::string& reason);

// One write of at most `size` bytes: the count written, 0 with `again` set if the descriptor
// cannot take anything now (or a signal interrupted the call), or -1 with the reason.
long long WriteSome(File& file, const char* data, std::size_t size, bool& again,
                    std::string& reason);
// The most a special file is given in one write once it said it is writable: what a pipe takes
// whole, so that the write does not block.
std::size_t SpecialPiece();

enum class Writable { Yes, NotYet, Failed };
// Waits up to `milliseconds` for the descriptor to take data.
Writable WaitWritable(File& file, int milliseconds, std::string& reason);

// Makes the written data durable. The reason or "".
std::string Sync(File& file);
// Closes the descriptor. The reason or "".
std::string Close(File& file);
// Puts the synced temporary in place of the destination, replacing an earlier file in one
// step, and closes its descriptor on the way (a failed close is a failure too). The reason or
// "".
std::string Place(const Target& target, File& file);
// Closes what is open and removes a named temporary.
void Drop(File& file);

// A stdio stream over the file, for writers that want one; where the system can, its writes
// go through WriteFromStream(owner, ...), and so through the owner's waits and failures. Null
// with the reason if none could be made.
std::FILE* OpenStream(File& file, void* owner, std::string& reason);
// What the stream's writes call (safe_file.cpp): the owner's Write.
bool WriteFromStream(void* owner, const char* data, std::size_t size);

void SleepMilliseconds(int milliseconds);

// The named temporaries, shared by both systems so that each run recognizes only its own
// kind: ".NAME.chromaswirler-PID-XXXXXX", NAME shortened (at a character's start) so that the
// whole fits in the longest file name, 255 bytes. The last six characters are the caller's.
std::string TemporaryName(std::string_view name, unsigned long process, std::string_view unique);
// The process that made a temporary of that kind, or 0 if `name` is not one.
unsigned long ProcessOfTemporary(std::string_view name);
// Removes the temporaries in `folder` that a run left which can no longer commit them: its
// process is gone (and the file sat for a minute), or they were not written to for a day.
// Files of any other name are never touched.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace cs::safe_file
