#include "mirror/display_cycle.h"

#include <algorithm>

#include "core/settings.h"
#include "mirror/mirror_window.h"
#include "mirror/pattern_time.h"
#include "mirror/source_field.h"
#include "platform/services.h"
#include "video/surface.h"

namespace cs {

namespace {

// The keys that open a screen; the pattern is then shown again with the edited settings.
bool OpensAScreen(char key) {
    return key == 'O' || key == 'o' || key == 'P' || key == 'p';
}

bool IsEnabled(int pattern) {
    return pattern < kPatternCount && PatternEnabled[static_cast<std::size_t>(pattern)] == 1;
}

void ChooseNextPattern() {
    // The pattern selection screen may have switched off the pattern being shown; then a new
    // one is chosen as after any other key, so that the choice always ends on an enabled one.
    if (OpensAScreen(LastKey) && IsEnabled(Settings.Pattern)) return;
    // The selection screen always leaves one pattern on; should none be, the pattern stays
    // rather than the draws going on for ever.
    if (std::none_of(PatternEnabled.begin(), PatternEnabled.end(),
                     [](std::uint8_t flag) { return flag == 1; }))
        return;
    do {
        Settings.Pattern = static_cast<std::uint8_t>(platform::RandomBelow(kPatternCount));
    } while (!IsEnabled(Settings.Pattern));
}

}  // namespace

void RunDisplayCycle() {
    AllocateDrawTarget();
    AllocateSourceField();
    FillSurface(DrawTarget, 0);
    FillSurface(SourceField, 0);
    ComputeSourceField();
    StartMirrorWindow();

    // The pattern's time counts from the end of the field computation.
    PatternTime time(platform::GetTime(), Settings.Timer);
    for (;;) {
        DrawMirrorFrame();
        CopySurface(DrawTarget, Screen);  // the finished frame becomes visible in one piece
        platform::FrameShown();
        time.Read(platform::GetTime());
        if (platform::KeyPressed()) break;
        if (time.IsUp()) break;
    }
    platform::FramesEnded();
    // A key that arrived in the end minute is not read here: it is still waiting when the
    // next cycle's first frame is shown, and ends that cycle at once.
    if (!time.IsUp()) LastKey = platform::ReadKey();
    ChooseNextPattern();
}

}  // namespace cs
