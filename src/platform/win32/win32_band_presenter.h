// Showing the picture in a Win32 window with GDI: the picture through its registers, scaled
// 4:3 with black borders on the processor and copied 1:1 onto the window a band of rows at a
// time.
//
// Nothing outside this folder includes <windows.h>; the window is passed as its handle.
#pragma once

#include <memory>

#include "platform/picture_scaler.h"
#include "platform/presentation.h"
#include "platform/presenter.h"

struct HWND__;

namespace platform {

class BandBitmap;

class BandPresenter final : public Presenter {
  public:
    explicit BandPresenter(HWND__* window);
    ~BandPresenter() override;
    BandPresenter(const BandPresenter&) = delete;
    BandPresenter& operator=(const BandPresenter&) = delete;

    // Draws the picture and the borders into the window's client area. Returns whether it
    // did: false while the window is minimised or when Windows gives no bitmap.
    bool Present(const IndexedView& view) override;

  private:
    HWND__* window_;
    std::unique_ptr<BandBitmap> band_;
    PictureScaler scaler_;
};

}  // namespace platform
