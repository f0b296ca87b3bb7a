// PLACEHOLDER until the text screens are built.
#include "screens/text_screen.h"

#include "shell/settings.h"
#include "video/surface.h"

namespace cs {

void StartTextRamp() {}
void StepTextRamp() {}
void ReturnToGraphics() {
    LastKey = 'q';
    SetGraphicsMode();
    CopySurface(DrawTarget, Screen);
}

}  // namespace cs
