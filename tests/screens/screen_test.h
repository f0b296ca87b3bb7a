// A headless machine set up the way the main loop leaves it when it opens a screen: a display
// cycle has run, so DrawTarget holds its last picture, and the settings have their defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/settings.h"
#include "platform/machine.h"
#include "test_machine.h"
#include "video/surface.h"

namespace cs::testing {

class ScreenTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        SetDefaultSettings();
        Settings.Pattern = 0;
        PatternEnabled.fill(1);
        AllocateDrawTarget();
        FillSurface(DrawTarget, 0);
        FreeDrawTarget();
    }

    // Runs a screen on the scripted keys; the headless machine ends the run when the script
    // is used up while the screen waits, which leaves the screen open for inspection.
    void RunUntilTheScriptEnds(void (*screen)()) {
        EXPECT_THROW(screen(), platform::RunEnded);
        EXPECT_EQ(machine().Mode(), platform::VideoMode::Text);
    }

    // The text colour of cell (row, column) of the text screen.
    std::uint8_t ColourAt(int row, int column) {
        return machine()
            .Text()[static_cast<std::size_t>(row * platform::kTextColumns + column)]
            .colour;
    }

    // Every cell from `first` up to but not including `end` of a row has the colour.
    void ExpectColour(int row, int first, int end, std::uint8_t colour) {
        for (int column = first; column < end; ++column) {
            EXPECT_EQ(ColourAt(row, column), colour) << "row " << row << ", column " << column;
        }
    }
};

// The number of characters a UTF-8 text takes on the text screen.
inline int CharacterCount(std::string_view utf8) {
    int count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace cs::testing
