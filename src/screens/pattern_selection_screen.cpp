// PLACEHOLDER until the pattern selection screen is built.
#include "screens/pattern_selection_screen.h"

#include "platform/services.h"
#include "screens/text_screen.h"
#include "shell/settings.h"
#include "video/surface.h"

namespace cs {

void PatternSelectionScreen() {
    SetTextMode();
    while ((LastKey = platform::ReadKey()) != ' ') {
    }
    ReturnToGraphics();
}

}  // namespace cs
