// Showing the picture in the page's <canvas> (the element with id "canvas"): the picture's
// colours as RGBA pixels of the picture's own size, which the page scales to the window, 4:3
// with crisp pixels (index.html). A presented picture goes on the canvas at the browser's
// next refresh (requestAnimationFrame), the newest one if several were presented meanwhile.
// Counts the pictures made and drawn, with the time of the first in graphics, in
// Module.picturesMade, Module.picturesDrawn and Module.firstGraphicsAt, for tests and
// benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/presenter.h"

namespace platform {

class CanvasPresenter final : public Presenter {
  public:
    bool Present(const IndexedView& view) override;

  private:
    std::vector<std::uint32_t> pixels_;
};

}  // namespace platform
