#include "mirror/display_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mirror/mirror_test.h"
#include "palette/palette_types.h"
#include "palette/replayed_draws.h"

namespace cs {
namespace {

using testing::Below;
using testing::ReplayedDraws;

std::uint64_t Microseconds(int hours, int minutes, int seconds, int hundredths = 0) {
    return ((static_cast<std::uint64_t>(hours) * 60 + minutes) * 60 + seconds) * 1'000'000 +
           static_cast<std::uint64_t>(hundredths) * 10'000;
}

// Display cycles on the headless machine: its clock moves only by pauses and by the pacing
// of the frames at 60 a second. Mode 9 keeps the frames cheap.
class DisplayCycleTest : public testing::MirrorTest {
  protected:
    void SetUp() override {
        MirrorTest::SetUp();
        PrepareCycle();
    }
    void PrepareCycle() {
        SetGraphicsMode();
        Choose(9, "High");
        BuildTricolorPalette();
        Settings.Pattern = 7;
        LastKey = 'q';  // as a closing screen leaves it
    }
    void SetClock(int hours, int minutes, int seconds, int hundredths = 0) {
        machine().SetClock({static_cast<std::uint16_t>(hours), static_cast<std::uint16_t>(minutes),
                            static_cast<std::uint16_t>(seconds),
                            static_cast<std::uint16_t>(hundredths)});
    }
    static void OnlyEnabled(int pattern) {
        PatternEnabled.fill(0);
        PatternEnabled[static_cast<std::size_t>(pattern)] = 1;
    }
    std::uint64_t Clock() { return machine().ClockMicroseconds(); }
};

TEST_F(DisplayCycleTest, ATimerOfOneFromMinute59EndsInMinute0OfTheNextHour) {
    SetClock(0, 59, 50);
    Settings.Timer = 1;
    RunDisplayCycle();
    // The cycle ends after the first frame that finishes in minute 0, one frame interval
    // at most past the full hour.
    EXPECT_GE(Clock(), Microseconds(1, 0, 0));
    EXPECT_LT(Clock(), Microseconds(1, 0, 0) + 16'667);
    EXPECT_GT(machine().FramesShown(), 500u);  // ten seconds of frames at 60 a second
    EXPECT_EQ(LastKey, 'q');                   // no key was read
}

// Notes what the display cycle tells the watchers of its frames: 'F' for a frame shown with
// the Screen as it stands, 'E' for the end of the frames.
class CycleNotes : public platform::FrameObserver {
  public:
    void FrameShown(const platform::PictureMemory& picture, const platform::Registers&) override {
        events += 'F';
        screen_matches_target =
            screen_matches_target && std::equal(picture.begin(), picture.end(), DrawTarget.data());
    }
    void FramesEnded() override { events += 'E'; }
    std::string events;
    bool screen_matches_target = true;
};

TEST_F(DisplayCycleTest, WatchersSeeEveryFinishedFrameAndTheEndOfTheFrames) {
    CycleNotes notes;
    machine().AddFrameObserver(&notes);
    // A key ends the first cycle after its first frame; the second runs until its minute.
    SetClock(0, 10, 59, 90);
    Settings.Timer = 1;
    machine().ScriptKeys("x");
    RunDisplayCycle();
    EXPECT_EQ(notes.events, "FE");
    RunDisplayCycle();
    // Its end minute is 11, a tenth of a second away: some frames at 60 a second.
    EXPECT_GT(machine().FramesShown(), 3u);
    EXPECT_EQ(notes.events.size(), machine().FramesShown() + 2);
    EXPECT_EQ(notes.events.back(), 'E');
    EXPECT_EQ(std::count(notes.events.begin(), notes.events.end(), 'E'), 2);
    EXPECT_TRUE(notes.screen_matches_target) << "a frame was told before it was on the Screen";
    machine().RemoveFrameObserver(&notes);
    RunDisplayCycle();
    EXPECT_EQ(std::count(notes.events.begin(), notes.events.end(), 'E'), 2);
}

TEST_F(DisplayCycleTest, TimerZeroEndsAfterTheFirstFrameWithoutReadingTheWaitingKey) {
    SetClock(0, 10, 20);
    Settings.Timer = 0;
    machine().ScriptKeys("x");
    RunDisplayCycle();
    EXPECT_EQ(machine().FramesShown(), 1u);
    EXPECT_EQ(LastKey, 'q');
    EXPECT_FALSE(machine().Keys().Empty()) << "the key is still waiting";
}

TEST_F(DisplayCycleTest, TimerZeroReadsTheKeyWhenTheFrameEndsInAnotherMinute) {
    // The frame's pause carries it from minute 10 into minute 11.
    SetClock(0, 10, 59, 99);
    Settings.Timer = 0;
    Settings.Delay = 20;
    machine().ScriptKeys("x");
    RunDisplayCycle();
    EXPECT_EQ(machine().FramesShown(), 1u);
    EXPECT_EQ(LastKey, 'x');
}

TEST_F(DisplayCycleTest, AKeyThatArrivesInTheEndMinuteIsReadByTheNextCycle) {
    SetClock(0, 59, 59, 99);
    Settings.Timer = 1;
    Settings.Delay = 20;  // the first frame ends in minute 0, the end minute
    machine().ScriptKeys("x");
    RunDisplayCycle();
    EXPECT_EQ(machine().FramesShown(), 1u);
    EXPECT_EQ(LastKey, 'q');
    RunDisplayCycle();  // ends in minute 1; the key ends it after its first frame
    EXPECT_EQ(machine().FramesShown(), 2u);
    EXPECT_EQ(LastKey, 'x');
}

TEST_F(DisplayCycleTest, ATwoCharacterKeyIsReadOverTwoCycles) {
    SetClock(0, 10, 0);
    Settings.Timer = 1;
    OnlyEnabled(40);
    machine().ScriptKeyPress(std::string("\0P", 2));  // the down-arrow key
    RunDisplayCycle();
    EXPECT_EQ(LastKey, '\0');
    EXPECT_EQ(Settings.Pattern, 40) << "the zero character chooses a new pattern";
    PatternEnabled.fill(1);
    RunDisplayCycle();
    EXPECT_EQ(machine().FramesShown(), 2u);
    EXPECT_EQ(LastKey, 'P');
    EXPECT_EQ(Settings.Pattern, 40) << "\"P\" keeps it";
}

TEST_F(DisplayCycleTest, ScreenKeysKeepThePatternAndOtherKeysChooseAnEnabledOne) {
    SetClock(0, 10, 0);
    Settings.Timer = 1;
    for (char key : std::string("OoPp")) {
        Settings.Pattern = 7;
        machine().ScriptKeys(std::string(1, key));
        RunDisplayCycle();
        EXPECT_EQ(LastKey, key);
        EXPECT_EQ(Settings.Pattern, 7) << key;
    }
    for (char key : std::string("x q0")) {
        Settings.Pattern = 7;
        OnlyEnabled(23);
        machine().ScriptKeys(std::string(1, key));
        RunDisplayCycle();
        EXPECT_EQ(LastKey, key);
        EXPECT_EQ(Settings.Pattern, 23) << "after '" << key << "'";
    }
}

TEST_F(DisplayCycleTest, OtherKeysDrawAgainEvenWhenThePatternIsStillOn) {
    SetClock(0, 10, 0);
    Settings.Timer = 1;
    PatternEnabled.fill(0);
    PatternEnabled[7] = 1;
    PatternEnabled[50] = 1;
    bool moved_on = false;
    for (int n = 0; n < 20 && !moved_on; ++n) {
        Settings.Pattern = 7;
        machine().ScriptKeys("x");
        RunDisplayCycle();
        ASSERT_TRUE(Settings.Pattern == 7 || Settings.Pattern == 50);
        moved_on = Settings.Pattern == 50;
    }
    EXPECT_TRUE(moved_on);
}

TEST_F(DisplayCycleTest, AScreenKeyAfterThePatternWasSwitchedOffChoosesAnEnabledOne) {
    SetClock(0, 10, 0);
    Settings.Timer = 1;
    Settings.Pattern = 7;
    OnlyEnabled(61);
    machine().ScriptKeys("P");
    RunDisplayCycle();
    EXPECT_EQ(LastKey, 'P');
    EXPECT_EQ(Settings.Pattern, 61);
}

TEST_F(DisplayCycleTest, TheNextPatternIsTheFirstDrawnNumberThatIsSwitchedOn) {
    // In mode 9 with "Bars" a cycle's only draws are the 64,000 of the static and then those
    // of the choice: int(r x 69), drawn again until that pattern is on.
    constexpr int kStaticDraws = 64000;
    Settings.Palette = "Bars";
    Settings.Timer = 0;  // one frame, and no key is read
    SetClock(0, 10, 0);
    struct Case {
        std::vector<int> enabled;  // empty: all of them
        std::uint64_t seed;
    };
    const Case cases[] = {{{}, 1},      {{}, 2},      {{0, 68}, 3}, {{0, 68}, 4}, {{0, 68}, 5},
                          {{0, 68}, 6}, {{0, 68}, 7}, {{0, 68}, 8}, {{33}, 9}};
    std::vector<int> chosen;
    for (const Case& c : cases) {
        PatternEnabled.fill(c.enabled.empty() ? 1 : 0);
        for (int pattern : c.enabled) PatternEnabled[static_cast<std::size_t>(pattern)] = 1;
        const std::vector<double> r = ReplayedDraws(machine(), c.seed, kStaticDraws + 3000);
        RunDisplayCycle();
        std::size_t n = kStaticDraws;
        while (PatternEnabled[static_cast<std::size_t>(Below(r.at(n), 69))] != 1) ++n;
        EXPECT_EQ(Settings.Pattern, Below(r[n], 69)) << "seed " << c.seed;
        EXPECT_EQ(platform::Random(), r[n + 1]) << "seed " << c.seed << ": no further draw";
        chosen.push_back(Settings.Pattern);
    }
    // Both ends of the range were chosen, so the whole of it was drawn from.
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), 0), chosen.end());
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), 68), chosen.end());
}

TEST_F(DisplayCycleTest, ATimerOfSixtyOrMoreCountsMinutesAcrossTheHour) {
    SetClock(0, 50, 0);
    Settings.Timer = 90;
    Settings.Delay = 255;  // long frames, so that ninety minutes take few of them
    RunDisplayCycle();
    EXPECT_GE(Clock(), Microseconds(2, 20, 0));
    EXPECT_LT(Clock(), Microseconds(2, 20, 0) + 300'000);
    EXPECT_EQ(LastKey, 'q');
}

TEST_F(DisplayCycleTest, EveryFrameIsCopiedToTheScreenBeforeTheMachineIsToldOfIt) {
    platform::HeadlessOptions options;
    options.machine.frame_limit = 3;  // then a space, as if typed after the third frame
    options.machine.keep_last_frame = true;
    Restart(options);
    PrepareDrawing();
    PrepareCycle();
    Choose(1, "High");
    SetClock(0, 10, 0);
    Settings.Timer = 1;
    RunDisplayCycle();
    EXPECT_EQ(machine().FramesShown(), 3u);
    EXPECT_EQ(LastKey, ' ');
    const platform::ShownPicture shown = machine().CaptureShownPicture();
    EXPECT_TRUE(std::equal(shown.indices.begin(), shown.indices.end(), DrawTarget.begin()));
    EXPECT_TRUE(std::equal(Screen.begin(), Screen.end(), DrawTarget.begin()));
    EXPECT_TRUE(DrawTargetInUse());
    EXPECT_TRUE(SourceFieldInUse());
}

TEST_F(DisplayCycleTest, ModesFourToSevenDrawOverTheFieldAndTheOthersOverBlack) {
    SetClock(0, 10, 0);
    Settings.Timer = 0;
    for (int mirror : {4, 8}) {
        Choose(mirror, "High");
        Settings.Pattern = 31;
        RunDisplayCycle();
        // Column 0 lies outside the figure of mode 4 and inside that of mode 8; column 319
        // outside both.
        for (int y = 0; y < kScreenHeight; ++y) {
            const std::uint8_t expected = mirror == 4 ? GetPixel(319, y, SourceField) : 0;
            ASSERT_EQ(GetPixel(319, y, DrawTarget), expected) << mirror << " row " << y;
        }
    }
}

}  // namespace
}  // namespace cs
