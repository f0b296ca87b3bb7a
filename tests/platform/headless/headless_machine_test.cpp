#include "platform/headless/headless_machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/key_script.h"
#include "platform/text_render.h"
#include "test_machine.h"

namespace platform {
namespace {

TEST(HeadlessMachineTest, ClockStartsAtTheGivenTimeAndAdvancesByPauses) {
    HeadlessOptions options;
    options.start_time = {23, 59, 59, 50};
    HeadlessMachine m(options);
    TimeOfDay t = m.Now();
    EXPECT_EQ(t.hours, 23);
    EXPECT_EQ(t.minutes, 59);
    EXPECT_EQ(t.seconds, 59);
    EXPECT_EQ(t.hundredths, 50);
    m.Pause(500);  // past midnight
    t = m.Now();
    EXPECT_EQ(t.hours, 0);
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.seconds, 0);
    EXPECT_EQ(t.hundredths, 0);
    EXPECT_EQ(m.MillisecondsPaused(), 500u);
}

TEST(HeadlessMachineTest, WaitRetraceReturnsAtTheStartOfTheNextRefresh) {
    HeadlessMachine m;
    m.WaitRetrace();
    EXPECT_EQ(m.ClockMicroseconds(), 16667u);  // first refresh after 0
    m.WaitRetrace();
    EXPECT_EQ(m.ClockMicroseconds(), 33334u);  // the refresh in progress does not count
    m.Pause(1);
    m.WaitRetrace();
    EXPECT_EQ(m.ClockMicroseconds(), 50000u);
    EXPECT_EQ(m.RetracesWaited(), 3u);
}

TEST(HeadlessMachineTest, FramesArePacedToTheFrameRate) {
    HeadlessOptions options;
    options.machine.fps = 50;
    HeadlessMachine m(options);
    m.FrameShown();  // the first frame stays for its period too
    EXPECT_EQ(m.ClockMicroseconds(), 20000u);
    m.FrameShown();
    EXPECT_EQ(m.ClockMicroseconds(), 40000u);
    m.Pause(50);  // a frame slower than the pace is not slowed further
    m.FrameShown();
    EXPECT_EQ(m.ClockMicroseconds(), 90000u);
    m.FrameShown();
    EXPECT_EQ(m.ClockMicroseconds(), 110000u);
    EXPECT_EQ(m.FramesShown(), 4u);

    HeadlessOptions unpaced;
    unpaced.machine.fps = 0;
    HeadlessMachine fast(unpaced);
    for (int i = 0; i < 5; ++i) fast.FrameShown();
    EXPECT_EQ(fast.ClockMicroseconds(), 0u);
}

TEST(HeadlessMachineTest, FrameLimitPressesSpaceAfterTheLastFrame) {
    HeadlessOptions options;
    options.machine.frame_limit = 2;
    HeadlessMachine m(options);
    m.ScriptKeys("x");
    m.FrameShown();
    EXPECT_FALSE(m.Keys().Size() > 0);
    m.FrameShown();
    ASSERT_TRUE(m.KeyPressed());
    EXPECT_EQ(m.ReadKey(), ' ');
    // Should the space go unread, a further frame ends the run.
    EXPECT_THROW(m.FrameShown(), RunEnded);
}

// A watcher that notes, for each frame, the first pixel and register 1 as the frame showed them.
class FrameNotes : public FrameObserver {
  public:
    void FrameShown(const PictureMemory& picture, const Registers& registers) override {
        pixels.push_back(picture[0]);
        reds.push_back(registers[1].red);
    }
    std::vector<int> pixels;
    std::vector<int> reds;
};

TEST(HeadlessMachineTest, EveryObserverSeesEveryFrameWithItsRegistersAndTheLastOneIsKept) {
    HeadlessOptions options;
    options.machine.keep_last_frame = true;
    options.machine.frame_limit = 3;
    HeadlessMachine m(options);
    FrameNotes notes;
    m.AddFrameObserver(&notes);
    m.SetGraphicsMode();
    EXPECT_EQ(m.CaptureShownPicture().indices[0], 0);  // no frame yet: the picture memory
    for (int frame = 1; frame <= 3; ++frame) {
        m.Picture()[0] = static_cast<std::uint8_t>(10 * frame);
        m.ColourRegisters()[1].red = static_cast<std::uint8_t>(frame);
        m.FrameShown();
    }
    // Changed after the last frame: not what the display showed last.
    m.Picture()[0] = 99;
    m.ColourRegisters()[1].red = 63;
    EXPECT_EQ(notes.pixels, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(notes.reds, (std::vector<int>{1, 2, 3}));
    const ShownPicture last = m.CaptureShownPicture();
    EXPECT_EQ(last.indices[0], 30);
    EXPECT_EQ(last.registers[1].red, 3);
    EXPECT_THROW(m.FrameShown(), RunEnded);  // past the limit no observer sees another frame
    EXPECT_EQ(notes.pixels.size(), 3u);
}

TEST(HeadlessMachineTest, ScriptedKeysArriveOneAtATimeWhenTheKeyboardIsEmpty) {
    HeadlessMachine m;
    m.SetGraphicsMode();
    m.ScriptKeys("ab");
    m.ScriptKeyPress(std::string("\0P", 2));
    EXPECT_EQ(m.Keys().Size(), 0u);  // nothing arrives before the program looks
    EXPECT_TRUE(m.KeyPressed());
    EXPECT_TRUE(m.KeyPressed());
    EXPECT_EQ(m.Keys().Size(), 1u);  // looking again does not bring the next key
    EXPECT_EQ(m.ReadKey(), 'a');
    EXPECT_EQ(m.ReadKey(), 'b');
    EXPECT_EQ(m.ReadKey(), '\0');  // a two-character press arrives whole
    EXPECT_EQ(m.Keys().Size(), 1u);
    EXPECT_EQ(m.ReadKey(), 'P');
    EXPECT_FALSE(m.KeyPressed());         // graphics: polling an empty keyboard is fine
    EXPECT_THROW(m.ReadKey(), RunEnded);  // but waiting for a key that cannot come ends the run
}

TEST(HeadlessMachineTest, ARunThatEndsByItselfFindsASpaceOnceTheScriptIsUsedUp) {
    HeadlessOptions options;
    options.end_when_keys_run_out = true;
    HeadlessMachine m(options);
    m.SetGraphicsMode();
    m.ScriptKeys("a");
    EXPECT_EQ(m.ReadKey(), 'a');  // the script first, whole
    EXPECT_TRUE(m.KeyPressed());  // then the space bar, at the next key test
    EXPECT_EQ(m.ReadKey(), ' ');
    // A text screen waiting for a key still ends the run, as without the option.
    m.SetTextMode();
    EXPECT_THROW(m.KeyPressed(), RunEnded);

    // With a frame limit it is the limit that ends the run, at its frame.
    options.machine.frame_limit = 3;
    HeadlessMachine limited(options);
    limited.SetGraphicsMode();
    EXPECT_FALSE(limited.KeyPressed());
}

TEST(HeadlessMachineTest, TextScreenWaitingForANeverComingKeyEndsTheRun) {
    HeadlessMachine m;
    m.SetTextMode();
    m.ScriptKeys("k");
    EXPECT_TRUE(m.KeyPressed());
    EXPECT_EQ(m.ReadKey(), 'k');
    EXPECT_THROW(m.KeyPressed(), RunEnded);
}

TEST(HeadlessMachineTest, EndRequestEndsTheNextWait) {
    HeadlessMachine m;
    Machine::RequestEnd();
    EXPECT_THROW(m.Pause(10), RunEnded);
    EXPECT_THROW(m.KeyPressed(), RunEnded);
    EXPECT_THROW(m.WaitRetrace(), RunEnded);
    Machine::ClearEndRequest();
    EXPECT_NO_THROW(m.Pause(10));
}

TEST(HeadlessMachineTest, SameSeedSameDraws) {
    HeadlessMachine a, b;
    a.Seed(7);
    b.Seed(7);
    for (int i = 0; i < 100; ++i) {
        const double r = a.Random();
        EXPECT_EQ(r, b.Random());
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
}

TEST(KeyScriptTest, DecodesEscapesIntoKeyPresses) {
    using Presses = std::vector<std::string>;
    const std::string zero(1, '\0');
    struct Case {
        const char* text;
        Presses presses;
    };
    const Case cases[] = {
        {"op ", {"o", "p", " "}},
        {"\\0P", {zero + "P"}},  // Down: one press, two characters
        {"a\\0\\x4fb", {"a", zero + "O", "b"}},
        {"\\0\\0H", {zero + zero, "H"}},
        {"\\x00P", {zero, "P"}},  // a plain zero character is a press of its own
        {"x\\0", {"x", zero}},
        {"\\r\\e\\b\\t\\s\\\\", {"\r", "\x1b", "\b", "\t", " ", "\\"}},
        {"\\x41\\x7e", {"A", "~"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeKeyScript(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(*decoded, c.presses) << c.text;
    }
    for (const char* bad : {"\\", "\\q", "\\x4", "\\xZZ", "ab\\", "\\0\\"}) {
        EXPECT_FALSE(DecodeKeyScript(bad).has_value()) << bad;
    }
}

TEST(KeyScriptTest, EncodesPressesAsPrintableEscapes) {
    using Presses = std::vector<std::string>;
    const std::string zero(1, '\0');
    struct Case {
        Presses presses;
        const char* text;
    };
    const Case cases[] = {
        {{"o", "P", " "}, "oP\\s"},
        {{zero + "P", zero + zero, "\\"}, "\\0P\\0\\0\\\\"},
        {{"\r", "\x1b", "\b", "\t", "\x7f", "\xe9", "\x01"}, "\\r\\e\\b\\t\\x7F\\xE9\\x01"},
        {{"x", zero}, "x\\x00"},
        {{zero, "a"}, "\\x00a"},  // a zero alone, which \0 would join to the next press
        {{}, ""},
    };
    for (const Case& c : cases) {
        const auto text = EncodeKeyScript(c.presses);
        ASSERT_TRUE(text.has_value()) << c.text;
        EXPECT_EQ(*text, c.text);
    }
    // Presses that no key delivers.
    for (const Presses& bad : {Presses{"ab"}, Presses{""}, Presses{zero + "ab"}}) {
        EXPECT_FALSE(EncodeKeyScript(bad).has_value());
    }
}

TEST(ConsoleTest, WritesAtTheCursorAndScrollsAtTheBottom) {
    HeadlessMachine m;
    m.SetTextMode();
    m.SetTextColour(12);
    m.Write("╔═╗ ab");
    EXPECT_EQ(m.TextRow(0), "╔═╗ ab");
    EXPECT_EQ(m.Text()[0].character, U'╔');
    EXPECT_EQ(m.Text()[0].colour, 12);
    EXPECT_EQ(m.CursorColumn(), 6);
    for (int row = 1; row < kTextRows; ++row) {
        m.EndLine();
        m.Write(std::to_string(row));
    }
    EXPECT_EQ(m.TextRow(24), "24");
    EXPECT_EQ(m.TextRow(0), "╔═╗ ab");
    m.EndLine();  // from the bottom row: everything moves up one row
    EXPECT_EQ(m.TextRow(0), "1");
    EXPECT_EQ(m.TextRow(23), "24");
    EXPECT_EQ(m.TextRow(24), "");
    EXPECT_EQ(m.CursorRow(), 24);
    m.ClearText();
    EXPECT_EQ(m.TextRow(0), "");
    EXPECT_EQ(m.CursorRow(), 0);
}

TEST(ConsoleTest, TextColoursShowThroughTheirRegisters) {
    HeadlessMachine m;
    m.SetTextMode();
    m.SetTextColour(9);
    m.Write("A");
    const ShownPicture before = RenderTextScreen(m.Text(), m.RegisterValues());
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 400);
    bool ink = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t v = before.indices[y * 640 + x];
            EXPECT_TRUE(v == 0 || v == 57);  // text colour 9 is register 57
            ink = ink || v == 57;
        }
    EXPECT_TRUE(ink);
    // A register change recolours the text already on the screen.
    m.ColourRegisters()[57] = {1, 2, 3};
    EXPECT_EQ(RenderTextScreen(m.Text(), m.RegisterValues()).registers[57], (Colour{1, 2, 3}));
}

TEST(ConsoleTest, ModeSwitchesClearAndLoadDefaultColours) {
    HeadlessMachine m;
    m.SetGraphicsMode();
    m.Picture()[100] = 5;
    m.ColourRegisters()[3] = {9, 9, 9};
    m.SetGraphicsMode();
    EXPECT_EQ(m.Picture()[100], 0);
    EXPECT_EQ(m.RegisterValues(), DefaultGraphicsRegisters());
    m.SetTextMode();
    EXPECT_EQ(m.RegisterValues(), DefaultTextRegisters());
    // The sixteen standard text colours through their registers: black, blue, ..., white.
    const Registers& r = m.RegisterValues();
    EXPECT_EQ(r[TextColourRegister(0)], (Colour{0, 0, 0}));
    EXPECT_EQ(r[TextColourRegister(1)], (Colour{0, 0, 42}));
    EXPECT_EQ(r[TextColourRegister(6)], (Colour{42, 21, 0}));  // brown
    EXPECT_EQ(r[TextColourRegister(7)], (Colour{42, 42, 42}));
    EXPECT_EQ(r[TextColourRegister(8)], (Colour{21, 21, 21}));
    EXPECT_EQ(r[TextColourRegister(12)], (Colour{63, 21, 21}));
    EXPECT_EQ(r[TextColourRegister(15)], (Colour{63, 63, 63}));
}

}  // namespace
}  // namespace platform
