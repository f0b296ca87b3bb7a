// Showing the picture in the page's <canvas> (the element with id "canvas"): the picture's
// colours as RGBA pixels of the picture's own size, which the page scales to the window, 4:3
// with crisp pixels (index.html). Counts the pictures drawn, with the time of the first in
// graphics, in Module.picturesDrawn and Module.firstGraphicsAt, for tests and benchmarks.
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
