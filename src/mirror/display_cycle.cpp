// PLACEHOLDER until the display cycle is built: frames of an empty picture until a key.
#include "mirror/display_cycle.h"

#include "mirror/source_field.h"
#include "platform/services.h"
#include "shell/settings.h"
#include "video/surface.h"

namespace cs {

void RunDisplayCycle() {
    AllocateDrawTarget();
    AllocateSourceField();
    FillSurface(DrawTarget, 0);
    FillSurface(SourceField, 0);
    ComputeSourceField();
    for (;;) {
        CopySurface(DrawTarget, Screen);
        platform::FrameShown();
        if (platform::KeyPressed()) break;
    }
    LastKey = platform::ReadKey();
}

}  // namespace cs
