#include "screens/text_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "screen_test.h"
#include "screens/configuration_screen.h"
#include "screens/pattern_selection_screen.h"
#include "video/colour_registers.h"

namespace cs {
namespace {

using platform::Colour;
using platform::Registers;

// The ramp's colour j (j = 0 for register 57 to 37 for register 94) when it is started:
// v climbs 2 to 21 over registers 57 to 76 and falls 20 to 3 over 77 to 94.
Colour RampColour(int j) {
    const int v = j <= 19 ? j + 2 : 40 - j;
    return {static_cast<std::uint8_t>(63 - 3 * v), 0, static_cast<std::uint8_t>(3 * v)};
}

// The registers of the ramp after `steps` steps from its start, over the registers it had
// before the start: the 38 colours have moved `steps` places down through 57 to 94, and 56
// holds what 57 had before the last step.
Registers RampAfter(int steps, Registers before) {
    for (int j = 0; j < 38; ++j) before[57 + j] = RampColour((j + steps) % 38);
    if (steps > 0) before[56] = RampColour((steps - 1) % 38);
    return before;
}

class TextRampTest : public testing::ScreenTest {};

TEST_F(TextRampTest, StartWritesTheRedToBlueRampIntoRegisters57To94Only) {
    SetTextMode();
    const Registers before = machine().RegisterValues();
    StartTextRamp();
    const Registers& after = machine().RegisterValues();

    // The turning points and the text colours 9 to 15 as worked out by hand.
    struct Expected {
        int index;
        Colour colour;
    };
    const Expected kExpected[] = {
        {57, {57, 0, 6}},  {58, {54, 0, 9}},  {59, {51, 0, 12}}, {60, {48, 0, 15}},
        {61, {45, 0, 18}}, {62, {42, 0, 21}}, {63, {39, 0, 24}}, {75, {3, 0, 60}},
        {76, {0, 0, 63}},  {77, {3, 0, 60}},  {93, {51, 0, 12}}, {94, {54, 0, 9}},
    };
    for (const Expected& e : kExpected) {
        EXPECT_EQ(after[e.index], e.colour) << "register " << e.index;
    }
    for (int k = 0; k < platform::kRegisterCount; ++k) {
        if (k >= 57 && k <= 94) {
            EXPECT_EQ(after[k], RampColour(k - 57)) << "register " << k;
        } else {
            EXPECT_EQ(after[k], before[k]) << "register " << k;
        }
    }
    // Text colours 9 to 15 show the first seven colours of the ramp.
    for (std::uint8_t c = 9; c <= 15; ++c) {
        EXPECT_EQ(after[platform::TextColourRegister(c)], RampColour(c - 9));
    }
}

TEST_F(TextRampTest, StepMovesEveryColourOfRegisters57To94OneRegisterDown) {
    // Distinct colours everywhere, so that any register taken from the wrong place shows.
    for (int k = 0; k < platform::kRegisterCount; ++k) {
        SetColour(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k % 64),
                  static_cast<std::uint8_t>(k / 64), 33);
    }
    const Registers before = machine().RegisterValues();
    StepTextRamp();
    const Registers& after = machine().RegisterValues();
    for (int k = 0; k < platform::kRegisterCount; ++k) {
        Colour expected = before[k];
        if (k >= 56 && k <= 93) expected = before[k + 1];
        if (k == 94) expected = before[57];
        EXPECT_EQ(after[k], expected) << "register " << k;
    }
}

TEST_F(TextRampTest, ThirtyEightStepsBringTheRampRound) {
    SetTextMode();
    StartTextRamp();
    const Registers started = machine().RegisterValues();
    for (int step = 0; step < 38; ++step) StepTextRamp();
    const Registers& after = machine().RegisterValues();
    for (int k = 57; k <= 94; ++k) EXPECT_EQ(after[k], started[k]) << "register " << k;
    // Text colour 8 shows the ramp's last colour, which 57 held before the 38th step.
    EXPECT_EQ(after[56], RampColour(37));
}

TEST_F(TextRampTest, TheConfigurationScreenStepsTheRampEverySecondRetraceWhileItWaits) {
    machine().ScriptKeys("xyz");
    RunUntilTheScriptEnds(ConfigurationScreen);
    // One wait before each of the three keys and the one during which the script ran out.
    EXPECT_EQ(machine().RetracesWaited(), 8u);
    EXPECT_EQ(machine().PauseCalls(), 0u);
    EXPECT_EQ(machine().RegisterValues(), RampAfter(4, platform::DefaultTextRegisters()));
}

TEST_F(TextRampTest, ThePatternScreenStepsTheRampEveryFiftyMilliseconds) {
    machine().ScriptKeys("[[");
    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(machine().PauseCalls(), 3u);
    EXPECT_EQ(machine().MillisecondsPaused(), 150u);
    EXPECT_EQ(machine().RetracesWaited(), 0u);
    EXPECT_EQ(machine().RegisterValues(), RampAfter(3, platform::DefaultTextRegisters()));
}

}  // namespace
}  // namespace cs
