#include "export/gallery.h"

#include <array>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "export/png_compressed.h"
#include "pattern/pattern_formulas.h"
#include "platform/picture.h"
#include "platform/termination.h"
#include "platform/text_font.h"

namespace cs {

namespace {

// Ten cells across and seven down hold the 69 patterns; each cell is a number above a field
// shown at half size (every second column of every second row).
constexpr int kCellsAcross = 10;
constexpr int kCellsDown = 7;
constexpr int kShrink = 2;
constexpr int kThumbnailWidth = kScreenWidth / kShrink;
constexpr int kThumbnailHeight = kScreenHeight / kShrink;
constexpr int kGap = 8;
constexpr int kLabelHeight = platform::kGlyphHeight;
constexpr int kCellWidth = kThumbnailWidth + kGap;
constexpr int kCellHeight = kLabelHeight + kThumbnailHeight + kGap;
constexpr int kSheetWidth = kGap + kCellsAcross * kCellWidth;
constexpr int kSheetHeight = kGap + kCellsDown * kCellHeight;
static_assert(kCellsAcross * kCellsDown >= kPatternCount);

// The sheet's palette: a closed loop through black, blue, cyan, green, white, yellow, red and
// crimson, each stretch a straight run between its two colours. A formula's colour indices wrap
// round the 256 many times, so a loop without a seam at 255 to 0 shows its bands as they are.
// Index 0 (black) is also the background and index 128 (white) the numbers.
struct PaletteKey {
    int index;
    std::uint8_t red, green, blue;  // 0 to 63
};
constexpr std::array<PaletteKey, 9> kPaletteKeys = {{
    {0, 0, 0, 0},
    {32, 0, 0, 48},
    {64, 0, 40, 63},
    {96, 20, 63, 40},
    {128, 63, 63, 63},
    {160, 63, 56, 0},
    {192, 63, 16, 0},
    {224, 40, 0, 24},
    {256, 0, 0, 0},
}};
constexpr std::uint8_t kBackground = 0;
constexpr std::uint8_t kLabelColour = 128;

platform::Registers SheetPalette() {
    platform::Registers registers{};
    for (std::size_t k = 0; k + 1 < kPaletteKeys.size(); ++k) {
        const PaletteKey& from = kPaletteKeys[k];
        const PaletteKey& to = kPaletteKeys[k + 1];
        const int span = to.index - from.index;
        for (int i = from.index; i < to.index; ++i) {
            const int t = i - from.index;
            auto blend = [&](int a, int b) {
                return static_cast<std::uint8_t>(a + (b - a) * t / span);
            };
            registers[i] = {blend(from.red, to.red), blend(from.green, to.green),
                            blend(from.blue, to.blue)};
        }
    }
    return registers;
}

class Sheet {
  public:
    Sheet() {
        picture_.width = kSheetWidth;
        picture_.height = kSheetHeight;
        picture_.indices.assign(static_cast<std::size_t>(kSheetWidth) * kSheetHeight, kBackground);
        picture_.registers = SheetPalette();
    }

    void Put(int x, int y, std::uint8_t colour) {
        picture_.indices[static_cast<std::size_t>(y) * kSheetWidth + x] = colour;
    }

    void DrawText(int left, int top, const std::string& text) {
        for (const char c : text) {
            const platform::Glyph& glyph = platform::GlyphFor(static_cast<unsigned char>(c));
            for (int row = 0; row < platform::kGlyphHeight; ++row)
                for (int column = 0; column < platform::kGlyphWidth; ++column)
                    if (glyph[row] & (0x80 >> column)) Put(left + column, top + row, kLabelColour);
            left += platform::kGlyphWidth;
        }
    }

    void DrawThumbnail(int left, int top, std::uint8_t pattern) {
        std::array<std::uint8_t, kScreenHeight> column;
        for (int x = 0; x < kScreenWidth; x += kShrink) {
            PatternColumn(pattern, x, column);
            for (int y = 0; y < kScreenHeight; y += kShrink)
                Put(left + x / kShrink, top + y / kShrink, column[y]);
        }
    }

    const platform::ShownPicture& Picture() const { return picture_; }

  private:
    platform::ShownPicture picture_;
};

}  // namespace

bool WritePatternGallery(SafeFile& file) {
    // The formulas need no machine and no display.
    Sheet sheet;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        if (platform::TerminationSignalArrived()) {
            // A field takes a few milliseconds: the sheet is given up at the next one.
            file.Fail("the program was ended before the sheet was complete");
            file.Discard();
            return false;
        }
        const int left = kGap + (pattern % kCellsAcross) * kCellWidth;
        const int top = kGap + (pattern / kCellsAcross) * kCellHeight;
        sheet.DrawText(left, top, std::to_string(pattern));
        sheet.DrawThumbnail(left, top + kLabelHeight, static_cast<std::uint8_t>(pattern));
    }
    return cs::WriteIndexedPng(file, sheet.Picture());
}

bool WritePatternGallery(const std::string& path, std::string& error) {
    SafeFile file;
    if (!file.Open(path) || !WritePatternGallery(file)) {
        error = file.Error();
        return false;
    }
    return true;
}

}  // namespace cs
