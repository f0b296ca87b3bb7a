/*
 * Places the picture in the window, converts colour indices to 32-bit pixels and detects unchanged
 * pictures. ModeView hands out a view that only borrows its indices and registers; ShownState
 * compares such a view with its own copy of the last one remembered.
 */
#include "platform/presentation.h"

#include <cstring>
#include <utility>

#include "platform/machine.h"
#include "platform/text_render.h"

namespace platform {

DisplayRect FourByThreeRect(int output_width, int output_height) {
    if (output_width <= 0 || output_height <= 0) return {};
    DisplayRect rect;
    // Integer arithmetic throughout: the same window size always gives the same borders.
    if (static_cast<long>(output_width) * 3 >= static_cast<long>(output_height) * 4) {
        // Wider than 4:3: full height, borders left and right.
        rect.height = output_height;
        // Adding 1 before dividing by 3 rounds to nearest: height 200 gives 801 / 3 = 267 for
        // 266.67. The branch condition keeps the result within output_width, so no border is
        // negative.
        rect.width = static_cast<int>((static_cast<long>(output_height) * 4 + 1) / 3);
    } else {
        // Taller than 4:3: full width, borders above and below.
        rect.width = output_width;
        rect.height = static_cast<int>((static_cast<long>(output_width) * 3 + 2) / 4);
    }
    rect.x = (output_width - rect.width) / 2;
    rect.y = (output_height - rect.height) / 2;
    return rect;
}

PixelLookup BuildPixelLookup(const Registers& registers, const PixelLayout& layout) {
    PixelLookup lookup{};
    for (int i = 0; i < kRegisterCount; ++i) {
        const Colour& c = registers[i];
        lookup[i] = layout.fixed_bits |
                    (static_cast<std::uint32_t>(WidenIntensity(c.red)) << layout.red_shift) |
                    (static_cast<std::uint32_t>(WidenIntensity(c.green)) << layout.green_shift) |
                    (static_cast<std::uint32_t>(WidenIntensity(c.blue)) << layout.blue_shift);
    }
    return lookup;
}

void ConvertToPixels(const IndexedView& view, const PixelLookup& lookup, void* pixels,
                     int pitch_bytes) {
    auto* row_bytes = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < view.height; ++y) {
        // Index rows are packed at view.width bytes, while target rows step by pitch_bytes, which
        // may include padding.
        const std::uint8_t* in = view.indices + static_cast<std::size_t>(y) * view.width;
        auto* out = reinterpret_cast<std::uint32_t*>(row_bytes);
        for (int x = 0; x < view.width; ++x) out[x] = lookup[in[x]];
        row_bytes += pitch_bytes;
    }
}

bool ShownState::SameAs(const IndexedView& view) const {
    // Sizes must match before memcmp, which reads count bytes from both buffers.
    if (!valid_ || view.width != width_ || view.height != height_) return false;
    const std::size_t count = static_cast<std::size_t>(view.width) * view.height;
    return *view.registers == registers_ && std::memcmp(view.indices, indices_.data(), count) == 0;
}

void ShownState::Remember(const IndexedView& view) {
    width_ = view.width;
    height_ = view.height;
    // A copy, not a pointer: the view's memory can change in place, and comparing it with itself
    // would hide that.
    indices_.assign(view.indices, view.indices + static_cast<std::size_t>(width_) * height_);
    registers_ = *view.registers;
    valid_ = true;
}

IndexedView ModeView::Of(const Machine& machine) {
    if (machine.Mode() == VideoMode::Graphics) {
        return {machine.PictureBytes().data(), cs::kScreenWidth, cs::kScreenHeight,
                &machine.RegisterValues()};
    }
    // The flag covers the first call: rendered_text_ starts as default cells, which would equal a
    // blank screen before anything was rendered.
    if (!text_rendered_ || machine.Text() != rendered_text_) {
        ShownPicture text = RenderTextScreen(machine.Text(), machine.RegisterValues());
        text_indices_ = std::move(text.indices);
        text_width_ = text.width;
        text_height_ = text.height;
        rendered_text_ = machine.Text();
        text_rendered_ = true;
    }
    return {text_indices_.data(), text_width_, text_height_, &machine.RegisterValues()};
}

}  // namespace platform
