// Showing the picture in a Win32 window with GDI: the picture through its registers, scaled
// 4:3 with black borders on the processor and copied 1:1 onto the window a band of rows at a
// time.
//
// Nothing outside this folder includes <windows.h>; the window is passed as its handle.
#pragma once

#include <memory>
#include <vector>

#include "platform/picture_scaler.h"
#include "platform/presentation.h"
#include "platform/presenter.h"

struct HWND__;
struct HDC__;

namespace platform {

class BandBitmap;

class BandPresenter final : public Presenter {
  public:
    // `per_monitor`: the window spans every monitor (the screensaver), and each monitor shows
    // a picture of its own, so that none is cut by a bezel.
    explicit BandPresenter(HWND__* window, bool per_monitor = false);
    ~BandPresenter() override;
    BandPresenter(const BandPresenter&) = delete;
    BandPresenter& operator=(const BandPresenter&) = delete;

    // Draws the picture and the borders into the window's client area. Returns whether it
    // did: false while the window is minimised or when Windows gives no bitmap.
    bool Present(const IndexedView& view) override;

  private:
    // Scales the picture into `rect` of the window, a band of rows at a time.
    bool PresentInto(HDC__* dc, const IndexedView& view, const DisplayRect& rect);

    HWND__* window_;
    bool per_monitor_;
    // The pictures' places, asked of Windows again only when the window's size changes (a
    // monitor added or taken away changes the desktop the screensaver's window spans).
    std::vector<DisplayRect> pictures_;
    int pictures_width_ = -1;
    int pictures_height_ = -1;
    std::unique_ptr<BandBitmap> band_;
    PictureScaler scaler_;
};

}  // namespace platform
