#include "platform/termination.h"

#include <atomic>
#include <csignal>
#include <utility>

namespace platform {

namespace {

// Atomic, not just volatile: the signal may be handled on any of the program's threads (the
// field's helpers, a writer waiting for a reader) while another one asks for it, and a
// lock-free atomic is both safe in a handler and seen across threads.
std::atomic<int> g_signal_number{0};
std::atomic<int> g_signal_count{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnTerminationSignal(int signal_number) {
    g_signal_number = signal_number;
    ++g_signal_count;
#ifdef _WIN32
    std::signal(signal_number, OnTerminationSignal);  // the runtime forgets it once it ran
#endif
}

std::function<void()>& EmergencyEndFunction() {
    static std::function<void()> end;
    return end;
}

}  // namespace

void CatchTerminationSignals() {
#ifdef _WIN32
    // Windows has SIGINT (Ctrl+C in the console) and SIGTERM of the C runtime, no SIGHUP and
    // no SIGPIPE; the runtime delivers the signal on a thread of its own, and no call is
    // interrupted.
    for (int signal_number : {SIGINT, SIGTERM}) std::signal(signal_number, OnTerminationSignal);
#else
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked open() or write() returns with EINTR
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
#endif
}

bool TerminationSignalArrived() {
    return g_signal_number != 0;
}

int TerminationSignalNumber() {
    return g_signal_number;
}

int TerminationSignalCount() {
    return g_signal_count;
}

void ClearTerminationSignal() {
    g_signal_number = 0;
    g_signal_count = 0;
}

void SetEmergencyEnd(std::function<void()> end) {
    EmergencyEndFunction() = std::move(end);
}

void RunEmergencyEnd() {
    // Taken out first: whatever happens inside, it runs only once.
    std::function<void()> end = std::move(EmergencyEndFunction());
    EmergencyEndFunction() = nullptr;
    if (end) end();
}

}  // namespace platform
