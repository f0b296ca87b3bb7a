#include "platform/web/web_canvas_presenter.h"

#include <emscripten.h>

// clang-format off
// Takes a finished picture (RGBA pixels in the module's memory) and puts the newest one on
// the canvas at the browser's next refresh, in requestAnimationFrame (the machine's, which
// notes the refresh too: web_machine.cpp): the machine presents at most one picture between
// two of the browser's refreshes, so the browser shows each once. The pixels are
// copied at once, since the program goes on with its memory; a picture that a newer one
// replaces before a refresh is never drawn.
// Module.picturesMade counts the pictures finished; Module.picturesDrawn is the number of the
// one on the canvas (so a picture left out shows as a step of two), with the time of the
// first in graphics, for anyone who watches (tests, benchmarks). Module.flushPicture() puts
// the newest one on the canvas at once (the page's Ctrl+S, which saves what is shown).
EM_JS(void, chromaswirler_draw, (const void* pixels, int width, int height), {
    var newest = Module["newestPicture"];
    if (!newest || newest.width !== width || newest.height !== height) {
        newest = Module["newestPicture"] = new ImageData(width, height);
    }
    newest.data.set(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4));
    Module["picturesMade"] = (Module["picturesMade"] || 0) + 1;
    if (!Module["flushPicture"]) {
        Module["flushPicture"] = function() {
            var made = Module["picturesMade"];
            if (!made || Module["picturesDrawn"] === made) return;
            var image = Module["newestPicture"];
            var canvas = Module["canvas"];
            if (canvas.width !== image.width || canvas.height !== image.height) {
                canvas.width = image.width;
                canvas.height = image.height;
            }
            canvas.getContext("2d", {alpha: false}).putImageData(image, 0, 0);
            Module["picturesDrawn"] = made;
            if (image.width === 320 && !Module["firstGraphicsAt"]) {
                Module["firstGraphicsAt"] = performance.now();
            }
            // The page's recorder takes the picture as drawn.
            if (Module["onPictureDrawn"]) Module["onPictureDrawn"](image);
        };
    }
    // The machine's refresh callback (web_machine.cpp) draws it, and notes the refresh.
    if (Module["askForRefresh"]) {
        Module["askForRefresh"]();
    } else if (!Module["refreshAsked"]) {
        Module["refreshAsked"] = true;
        requestAnimationFrame(function() {
            Module["refreshAsked"] = false;
            Module["flushPicture"]();
        });
    }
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
