#include "platform/termination.h"

#include <gtest/gtest.h>

#include <csignal>

namespace platform {
namespace {

TEST(TerminationTest, TheEmergencyEndRunsOnceAndOnlyIfOneIsRegistered) {
    RunEmergencyEnd();  // none registered: nothing happens
    int runs = 0;
    SetEmergencyEnd([&runs] { ++runs; });
    RunEmergencyEnd();
    RunEmergencyEnd();
    EXPECT_EQ(runs, 1);
    SetEmergencyEnd([&runs] { runs += 10; });
    SetEmergencyEnd(nullptr);  // withdrawn
    RunEmergencyEnd();
    EXPECT_EQ(runs, 1);
}

TEST(TerminationTest, EachEndingSignalIsNotedAndABrokenPipeIsIgnored) {
    CatchTerminationSignals();
#ifdef _WIN32
    // Windows has no SIGHUP and no SIGPIPE; each signal twice, as its runtime forgets a
    // handler once it ran.
    for (const int signal_number : {SIGINT, SIGTERM, SIGINT, SIGTERM}) {
        ClearTerminationSignal();
        std::raise(signal_number);
        EXPECT_TRUE(TerminationSignalArrived());
        EXPECT_EQ(TerminationSignalNumber(), signal_number);
    }
    for (int s : {SIGINT, SIGTERM}) std::signal(s, SIG_DFL);
#else
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        ClearTerminationSignal();
        EXPECT_FALSE(TerminationSignalArrived());
        std::raise(signal_number);  // the test program lives on: the signal is only noted
        EXPECT_TRUE(TerminationSignalArrived());
        EXPECT_EQ(TerminationSignalNumber(), signal_number);
    }
    ClearTerminationSignal();
    std::raise(SIGPIPE);
    EXPECT_FALSE(TerminationSignalArrived());
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(s, SIG_DFL);
#endif
}

}  // namespace
}  // namespace platform
