#include "platform/win32/win32_band_presenter.h"

#include <windows.h>

#include <algorithm>

namespace platform {

// A 32-bit top-down bitmap as wide as the picture's place in the window, into which a band of
// the picture's rows is converted and scaled here, so that Windows only copies it 1:1.
class BandBitmap {
  public:
    BandBitmap(HDC reference, int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(reference);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = bits;
        if (bitmap_ != nullptr) old_ = SelectObject(dc_, bitmap_);
    }
    ~BandBitmap() {
        if (old_ != nullptr) SelectObject(dc_, old_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    BandBitmap(const BandBitmap&) = delete;
    BandBitmap& operator=(const BandBitmap&) = delete;

    bool Valid() const { return bits_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    HDC Dc() const { return dc_; }
    void* Bits() const { return bits_; }

  private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

namespace {

// A 32-bit bitmap pixel: 0x00RRGGBB.
constexpr PixelLayout kBitmapLayout{16, 8, 0, 0};

// The size of the bitmap that the picture goes through, a band of rows at a time: well
// inside the second-level cache of today's processors.
constexpr int kBandBytes = 128 * 1024;

}  // namespace

BandPresenter::BandPresenter(HWND window) : window_(window) {}
BandPresenter::~BandPresenter() = default;

bool BandPresenter::Present(const IndexedView& view) {
    const HWND window = window_;
    RECT client{};
    GetClientRect(window, &client);
    const DisplayRect rect = FourByThreeRect(client.right, client.bottom);
    if (rect.width <= 0 || rect.height <= 0) return false;  // minimised

    // The picture goes to the window in bands of rows, through a bitmap small enough to
    // stay in the processor's cache: the rows are scaled into it and copied out of it
    // without a trip to memory, where a bitmap of the whole picture would be written to
    // memory by us and read back by Windows. Under wine at 1280 x 960 this costs about
    // a tenth less than a bitmap of the whole picture.
    const ScaleRuns& rows = scaler_.Rows(view.height, rect.height);
    const int band_rows = std::max(rows.LongestRun(), kBandBytes / (rect.width * 4));
    HDC dc = GetDC(window);
    if (!band_ || band_->Width() != rect.width || band_->Height() != band_rows) {
        band_.reset();
        band_ = std::make_unique<BandBitmap>(dc, rect.width, band_rows);
    }
    if (!band_->Valid()) {
        band_.reset();
        ReleaseDC(window, dc);
        return false;
    }
    const PixelLookup lookup = BuildPixelLookup(*view.registers, kBitmapLayout);
    for (int first = 0; first < view.height;) {
        int end = first + 1;
        while (end < view.height && rows.Start(end + 1) - rows.Start(first) <= band_rows) ++end;
        const int target_rows = rows.Start(end) - rows.Start(first);
        if (target_rows > 0) {
            GdiFlush();  // the band's last copy is done before it is written again
            scaler_.ScaleRows(view, lookup, band_->Bits(), rect.width * 4, rect.width, rect.height,
                              first, end);
            BitBlt(dc, rect.x, rect.y + rows.Start(first), rect.width, target_rows, band_->Dc(), 0,
                   0, SRCCOPY);
        }
        first = end;
    }
    // The borders, drawn apart from the picture so that nothing flickers.
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT borders[] = {
        {0, 0, client.right, rect.y},
        {0, rect.y + rect.height, client.right, client.bottom},
        {0, rect.y, rect.x, rect.y + rect.height},
        {rect.x + rect.width, rect.y, client.right, rect.y + rect.height},
    };
    for (const RECT& border : borders) {
        if (border.right > border.left && border.bottom > border.top) {
            FillRect(dc, &border, black);
        }
    }
    ReleaseDC(window, dc);
    return true;
}

}  // namespace platform
