#include "screens/pattern_selection_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "screen_test.h"

namespace cs {
namespace {

class PatternSelectionScreenTest : public testing::ScreenTest {
  protected:
    // The selected number as the screen shows it on the line below the list.
    std::string SelectionLine(int row = 13) { return machine().TextRow(row); }
};

TEST_F(PatternSelectionScreenTest, ListsTheSixtyNinePatternsSixToALineInColours8To13) {
    PatternEnabled[0] = 0;
    PatternEnabled[12] = 0;
    PatternEnabled[68] = 0;
    RunUntilTheScriptEnds(PatternSelectionScreen);

    // The entries are 13 characters each; the trailing filler of a line is not seen.
    EXPECT_EQ(machine().TextRow(0),
              "Pattern 0:0  Pattern 1:1  Pattern 2:1  Pattern 3:1  Pattern 4:1  Pattern 5:1");
    EXPECT_EQ(machine().TextRow(1),
              "Pattern 6:1  Pattern 7:1  Pattern 8:1  Pattern 9:1  Pattern 10:1 Pattern 11:1");
    EXPECT_EQ(machine().TextRow(2),
              "Pattern 12:0 Pattern 13:1 Pattern 14:1 Pattern 15:1 Pattern 16:1 Pattern 17:1");
    EXPECT_EQ(machine().TextRow(10),
              "Pattern 60:1 Pattern 61:1 Pattern 62:1 Pattern 63:1 Pattern 64:1 Pattern 65:1");
    EXPECT_EQ(machine().TextRow(11), "Pattern 66:1 Pattern 67:1 Pattern 68:0");
    EXPECT_EQ(machine().TextRow(12), "");
    EXPECT_EQ(machine().TextRow(13), "Pattern to turn off/on:0");
    EXPECT_EQ(machine().TextRow(14), "Use [/] to select, space to exit, any other key to enter");
    EXPECT_EQ(machine().TextRow(15), "");
    EXPECT_EQ(machine().CursorRow(), 15);

    // Entry i sits on line i / 6 at column 13 * (i mod 6), all 13 of its cells in colour
    // 8 + (i mod 6).
    for (int i = 0; i < kPatternCount; ++i) {
        SCOPED_TRACE(i);
        const int row = i / 6;
        const int column = 13 * (i % 6);
        const std::string text = machine().TextRow(row).substr(column, 13);
        EXPECT_EQ(text.rfind("Pattern " + std::to_string(i) + ":", 0), 0u) << text;
        ExpectColour(row, column, column + 13, static_cast<std::uint8_t>(8 + i % 6));
    }
    // The lines below the list keep the colour of the last entry.
    ExpectColour(13, 0, 24, 10);
    ExpectColour(14, 0, 56, 10);
}

TEST_F(PatternSelectionScreenTest, TheBracketsMoveTheSelectionWithinZeroTo68) {
    machine().ScriptKeys("[");
    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(SelectionLine(), "Pattern to turn off/on:0");

    machine().ScriptKeys("]]][");
    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(SelectionLine(), "Pattern to turn off/on:2");

    machine().ScriptKeys(std::string(70, ']'));
    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(SelectionLine(), "Pattern to turn off/on:68");

    for (int flag : PatternEnabled) EXPECT_EQ(flag, 1);  // moving flips nothing
}

TEST_F(PatternSelectionScreenTest, AnyOtherCharacterFlipsTheSelectedPattern) {
    // Letters, digits, Enter, Escape, punctuation: each one flips pattern 3.
    const std::string kOthers = "aZ09\r\x1b;'-=!";
    for (char key : kOthers) {
        SCOPED_TRACE(static_cast<int>(key));
        PatternEnabled.fill(1);
        machine().ScriptKeys(std::string("]]]") + key);
        RunUntilTheScriptEnds(PatternSelectionScreen);
        EXPECT_EQ(PatternEnabled[3], 0);
        EXPECT_EQ(LastKey, key);
        EXPECT_EQ(machine().TextRow(0).substr(39, 11), "Pattern 3:0");
    }
    PatternEnabled.fill(1);
    machine().ScriptKeys("]]]xx");  // flipped twice: on again
    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(PatternEnabled[3], 1);
}

TEST_F(PatternSelectionScreenTest, EveryPatternCanBeSelectedAndFlippedButOneStaysOn) {
    std::string keys;
    for (int i = 0; i < kPatternCount; ++i) keys += i == 0 ? "x" : "]x";
    machine().ScriptKeys(keys);
    RunUntilTheScriptEnds(PatternSelectionScreen);
    // Switching off 68, the last one on, turned it on again at the next drawing.
    for (int i = 0; i < 68; ++i) EXPECT_EQ(PatternEnabled[i], 0) << i;
    EXPECT_EQ(PatternEnabled[68], 1);
    EXPECT_EQ(machine().TextRow(0), "One pattern must be turned on!");
    EXPECT_EQ(machine().TextRow(12), "Pattern 66:0 Pattern 67:0 Pattern 68:1");
}

TEST_F(PatternSelectionScreenTest, FlippingTheOnlyPatternOnShowsTheWarningAndKeepsItOn) {
    PatternEnabled.fill(0);
    PatternEnabled[1] = 1;
    machine().ScriptKeys("]x");
    RunUntilTheScriptEnds(PatternSelectionScreen);

    EXPECT_EQ(PatternEnabled[1], 1);
    EXPECT_EQ(machine().TextRow(0), "One pattern must be turned on!");
    // Written in the colour the previous drawing left in force, that of its last entry.
    ExpectColour(0, 0, 30, 10);
    // The list and the lines below it start one line lower.
    EXPECT_EQ(machine().TextRow(1),
              "Pattern 0:0  Pattern 1:1  Pattern 2:0  Pattern 3:0  Pattern 4:0  Pattern 5:0");
    EXPECT_EQ(machine().TextRow(12), "Pattern 66:0 Pattern 67:0 Pattern 68:0");
    EXPECT_EQ(machine().TextRow(14), "Pattern to turn off/on:1");
    EXPECT_EQ(machine().TextRow(15), "Use [/] to select, space to exit, any other key to enter");
}

TEST_F(PatternSelectionScreenTest, TheWarningGoesWhenAPatternIsOnAgain) {
    PatternEnabled.fill(0);
    PatternEnabled[0] = 1;
    machine().ScriptKeys("x]x");  // 0 off (and on again by the rule), then 1 on
    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(PatternEnabled[0], 1);
    EXPECT_EQ(PatternEnabled[1], 1);
    EXPECT_EQ(machine().TextRow(0).rfind("Pattern 0:1  Pattern 1:1  Pattern 2:0", 0), 0u);
}

TEST_F(PatternSelectionScreenTest, ATwoCharacterKeyActsAsTwoPresses) {
    // Up is a zero and "H": two flips, and pattern 0 is as it was.
    machine().ScriptKeyPress(std::string("\0H", 2));
    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(PatternEnabled[0], 1);
    EXPECT_EQ(LastKey, 'H');

    // Shift+F10 is a zero and the code of "]": pattern 0 flips, then the selection moves.
    machine().ScriptKeyPress(std::string("\0]", 2));
    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(PatternEnabled[0], 0);
    EXPECT_EQ(PatternEnabled[1], 1);
    EXPECT_EQ(SelectionLine(), "Pattern to turn off/on:1");
}

TEST_F(PatternSelectionScreenTest, EachOpeningStartsAtPatternZeroAndKeepsTheFlags) {
    Settings.Pattern = 5;
    machine().ScriptKeys("]]]]]x ");
    PatternSelectionScreen();
    EXPECT_EQ(LastKey, 'q');
    EXPECT_EQ(PatternEnabled[5], 0);
    // The pattern that was showing is shown again, even though it is now off.
    EXPECT_EQ(Settings.Pattern, 5);

    RunUntilTheScriptEnds(PatternSelectionScreen);
    EXPECT_EQ(SelectionLine(), "Pattern to turn off/on:0");
    EXPECT_EQ(machine().TextRow(0).substr(65), "Pattern 5:0");
}

TEST_F(PatternSelectionScreenTest, TheSpaceClosesWithQAndTheLastPictureInGraphicsMode) {
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
        DrawTarget[i] = static_cast<std::uint8_t>(255 - i % 253);
    }
    machine().ScriptKeys("x ");
    PatternSelectionScreen();
    EXPECT_EQ(LastKey, 'q');
    EXPECT_EQ(PatternEnabled[0], 0);
    EXPECT_EQ(machine().Mode(), platform::VideoMode::Graphics);
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
        ASSERT_EQ(Screen[i], DrawTarget[i]) << "byte " << i;
    }
}

}  // namespace
}  // namespace cs
