// How the run learns that it has to end from outside: the ending signals (SIGINT, SIGTERM,
// SIGHUP), and the emergency end for a display that is lost for good.
//
// A signal only notes that it came; every waiting or polling call of the machine, and every
// wait of a file being written, looks at the note and ends the run through its normal
// shutdown. The handlers are installed without SA_RESTART, so that a blocking system call
// returns at once with EINTR, and the waits that can block for good (a FIFO without a reader)
// poll in short steps: an ending signal ends the program within a fraction of a second
// wherever it is. Only what the run owes a reader that keeps reading (a pipe, a FIFO) is
// written to the end first; a reader that takes nothing for two seconds, or a second signal,
// ends that too.
#pragma once

#include <functional>

namespace platform {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, and ignores SIGPIPE: a closed stdout
// or pipe is an error of the write that meets it, never the end of the program.
void CatchTerminationSignals();

// Whether an ending signal came (since the start, or since the last Clear).
bool TerminationSignalArrived();
// The number of the last ending signal that came, 0 if none did.
int TerminationSignalNumber();
// How many ending signals came: a writer that goes on after the first gives up at the second.
int TerminationSignalCount();
// Forgets the signals that came (for tests).
void ClearTerminationSignal();

// The emergency end: what the run owes (its end text and files) when it cannot go through
// its normal shutdown, written from memory without touching the display. The program run
// registers it while it runs; a back end whose display is lost for good runs it once and then
// ends the program. Running it again, or with none registered, does nothing.
void SetEmergencyEnd(std::function<void()> end);
void RunEmergencyEnd();

}  // namespace platform
