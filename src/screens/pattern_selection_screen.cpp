#include "screens/pattern_selection_screen.h"

#include <algorithm>
#include <cstdint>

#include "core/settings.h"
#include "platform/services.h"
#include "screens/text_screen.h"
#include "video/surface.h"

namespace cs {

namespace {

constexpr int kEntriesPerLine = 6;
constexpr int kLastPattern = kPatternCount - 1;

// The display cycle must always have a pattern to choose from, so the rule is enforced at
// every drawing, also right after the key that switched the last pattern off.
void KeepOnePatternOn(int selection) {
    if (std::find(PatternEnabled.begin(), PatternEnabled.end(), 1) != PatternEnabled.end()) {
        return;
    }
    // Written in whatever text colour the previous drawing left in force.
    platform::Write("One pattern must be turned on!");
    platform::EndLine();
    PatternEnabled[selection] = 1;
}

// Entries of 13 characters, six to a line (78 characters), the text colour rising from 8 to
// 13 across each line so that the ramp runs along it.
void WritePatternList() {
    for (int i = 0; i < kPatternCount; ++i) {
        platform::SetTextColour(static_cast<std::uint8_t>(8 + i % kEntriesPerLine));
        platform::Write("Pattern ");
        platform::WriteNumber(i);
        platform::Write(":");
        platform::WriteNumber(PatternEnabled[i]);
        platform::Write(i < 10 ? "  " : " ");
        if ((i + 1) % kEntriesPerLine == 0) platform::EndLine();
    }
}

void WritePatternScreen(int selection) {
    platform::ClearScreen();
    KeepOnePatternOn(selection);
    WritePatternList();
    // The first line end closes the short twelfth line, the second leaves a blank line. The
    // two lines below keep the colour of the last entry.
    platform::EndLine();
    platform::EndLine();
    platform::Write("Pattern to turn off/on:");
    platform::WriteNumber(selection);
    platform::EndLine();
    platform::Write("Use [/] to select, space to exit, any other key to enter");
    platform::EndLine();
}

}  // namespace

void PatternSelectionScreen() {
    SetTextMode();
    StartTextRamp();
    int selection = 0;
    for (;;) {
        WritePatternScreen(selection);
        // The ramp steps every 50 milliseconds while the screen waits for a key.
        do {
            platform::Pause(50);
            StepTextRamp();
        } while (!platform::KeyPressed());
        // Each character counts on its own, so a cursor or function key flips the selected
        // pattern with its zero and acts again with its second code.
        LastKey = platform::ReadKey();
        if (LastKey == '[') {
            if (selection > 0) --selection;
        } else if (LastKey == ']') {
            if (selection < kLastPattern) ++selection;
        } else if (LastKey == ' ') {
            break;
        } else {
            PatternEnabled[selection] = PatternEnabled[selection] == 1 ? 0 : 1;
        }
    }
    ReturnToGraphics();
}

}  // namespace cs
