// Turning the hardware state into the picture a window shows: the shape of the picture on
// the monitor, the colours of the registers as 32-bit pixels, and whether anything changed
// since the last refresh. Plain functions without SDL, so that they can be tested and
// measured on their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/picture.h"

namespace platform {

// Where the picture goes in the window, in output pixels.
struct DisplayRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

// The largest 4:3 rectangle that fits in an output of the given size, centred, with the rest
// left as black borders. Both video modes filled a 4:3 monitor: the 320 x 200 picture with
// pixels a fifth taller than wide, the text mode's 640 x 400 likewise. Sizes are rounded to
// the nearest pixel; an empty output gives an empty rectangle.
DisplayRect FourByThreeRect(int output_width, int output_height);

// Where the 8-bit red, green and blue of a 32-bit pixel go, and the bits that are always set
// (an opaque alpha).
struct PixelLayout {
    int red_shift = 16;
    int green_shift = 8;
    int blue_shift = 0;
    std::uint32_t fixed_bits = 0xFF000000u;
};

using PixelLookup = std::array<std::uint32_t, kRegisterCount>;

// The 32-bit pixel of every colour index, through the registers as they stand: each 6-bit
// intensity widened so that 63 is full.
PixelLookup BuildPixelLookup(const Registers& registers, const PixelLayout& layout);

// A picture of colour indices and the registers it is shown through.
struct IndexedView {
    const std::uint8_t* indices = nullptr;
    int width = 0;
    int height = 0;
    const Registers* registers = nullptr;
};

// Writes the view's pixels through the lookup into rows of `pitch_bytes` bytes.
void ConvertToPixels(const IndexedView& view, const PixelLookup& lookup, void* pixels,
                     int pitch_bytes);

// Remembers what was last shown, so that a refresh with nothing changed costs a comparison
// instead of a conversion and a present.
class ShownState {
  public:
    bool SameAs(const IndexedView& view) const;
    void Remember(const IndexedView& view);
    // The next comparison says "changed" (the window was exposed, resized or switched).
    void Forget() { valid_ = false; }
    // Whether a picture is remembered: one was shown and not forgotten since.
    bool Remembering() const { return valid_; }

  private:
    bool valid_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> indices_;
    Registers registers_{};
};

// The picture of the machine's current mode as a window shows it: the Screen, or the text
// mode rendered into its cells. The text is rendered again only when a cell changed; a
// register change alone (the text screens' colour ramp) needs only the new colours.
class ModeView {
  public:
    // The view stays valid until the next call, or until the hardware state changes.
    IndexedView Of(VideoMode mode, const PictureMemory& picture, const TextCells& text,
                   const Registers& registers);

  private:
    bool text_rendered_ = false;
    TextCells rendered_text_{};
    std::vector<std::uint8_t> text_indices_;
    int text_width_ = 0;
    int text_height_ = 0;
};

}  // namespace platform
