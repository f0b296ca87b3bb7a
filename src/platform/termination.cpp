#include "platform/termination.h"

#include <csignal>
#include <utility>

namespace platform {

namespace {

volatile std::sig_atomic_t g_signal_number = 0;

extern "C" void OnTerminationSignal(int signal_number) {
    g_signal_number = signal_number;
}

std::function<void()>& EmergencyEndFunction() {
    static std::function<void()> end;
    return end;
}

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked open() or write() returns with EINTR
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool TerminationSignalArrived() {
    return g_signal_number != 0;
}

int TerminationSignalNumber() {
    return g_signal_number;
}

void ClearTerminationSignal() {
    g_signal_number = 0;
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
