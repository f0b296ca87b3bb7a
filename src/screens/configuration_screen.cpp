#include "screens/configuration_screen.h"

#include "core/settings.h"
#include "platform/services.h"
#include "screens/configuration_keys.h"
#include "screens/configuration_layout.h"
#include "screens/text_screen.h"
#include "video/colour_registers.h"
#include "video/surface.h"

namespace cs {

void ConfigurationScreen() {
    SetTextMode();
    StartTextRamp();
    for (;;) {
        // Written whole after every key, so the changed value shows where it belongs; the
        // ramp is not started again and goes on where it was.
        WriteConfigurationLayout();
        // One ramp step every second retrace while the screen waits. The keyboard is looked
        // at between steps only, so a key typed during a step is read after it.
        do {
            WaitRetrace();
            WaitRetrace();
            StepTextRamp();
        } while (!platform::KeyPressed());
        // Each character counts on its own: a cursor or function key is two presses, its
        // zero changing nothing and its second code acting like that character.
        LastKey = platform::ReadKey();
        if (LastKey == ' ') break;
        ApplyConfigurationKey(LastKey);
    }
    ReturnToGraphics();
}

}  // namespace cs
