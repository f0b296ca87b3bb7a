#include "platform/web/web_canvas_presenter.h"

#include <emscripten.h>

// clang-format off
// Draws RGBA pixels from the module's memory into the canvas, sized to the picture, and counts
// the pictures drawn, with the time of the first in graphics, for anyone who watches.
EM_JS(void, chromaswirler_draw, (const void* pixels, int width, int height), {
    var canvas = Module["canvas"];
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
    }
    var context = canvas.getContext("2d", {alpha: false});
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    var image = new ImageData(bytes, width, height);
    context.putImageData(image, 0, 0);
    // The page's recorder takes the picture as drawn (a view of the module's memory, to be
    // copied before this returns).
    if (Module["onPictureDrawn"]) Module["onPictureDrawn"](image);
    Module["picturesDrawn"] = (Module["picturesDrawn"] || 0) + 1;
    if (width === 320 && !Module["firstGraphicsAt"]) Module["firstGraphicsAt"] = performance.now();
});
// clang-format on

namespace platform {

bool CanvasPresenter::Present(const IndexedView& view) {
    pixels_.resize(static_cast<std::size_t>(view.width) * view.height);
    // RGBA in memory order: red in the lowest byte of a little-endian word.
    static constexpr PixelLayout kCanvasLayout{0, 8, 16, 0xFF000000u};
    ConvertToPixels(view, BuildPixelLookup(*view.registers, kCanvasLayout), pixels_.data(),
                    view.width * 4);
    chromaswirler_draw(pixels_.data(), view.width, view.height);
    return true;
}

}  // namespace platform
