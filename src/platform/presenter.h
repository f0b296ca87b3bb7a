// What every back end's presenter does: turns a picture of colour indices and the registers it
// is shown through into what its display shows, 4:3 and letterboxed with black borders. One
// kind a file, beside the back end's window: sdl_surface_presenter, sdl_texture_presenter,
// win32_band_presenter, web_canvas_presenter. The real-time machine decides when to present
// (real_time_machine.h); a presenter knows nothing of time or keys.
#pragma once

#include "platform/presentation.h"

namespace platform {

class Presenter {
  public:
    virtual ~Presenter() = default;

    // Shows the picture as the display's whole content. Returns whether the display took it:
    // false while it has no room (minimised) or no buffer to draw into.
    virtual bool Present(const IndexedView& view) = 0;
    // The display lost what it showed (exposed, resized, switched to or from full screen): the
    // next Present draws everything again, the borders included.
    virtual void Invalidate() {}
};

}  // namespace platform
