// PLACEHOLDER until the configuration screen is built.
#include "screens/configuration_screen.h"

#include "platform/services.h"
#include "screens/text_screen.h"
#include "shell/settings.h"
#include "video/surface.h"

namespace cs {

void ConfigurationScreen() {
    SetTextMode();
    while ((LastKey = platform::ReadKey()) != ' ') {
    }
    ReturnToGraphics();
}

}  // namespace cs
