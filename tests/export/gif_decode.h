// Reads a GIF back with giflib's decoder, for the tests: every frame's picture, colour table
// and delay, and whether the file asks to loop.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace cs::testing {

// Pixels lie row by row, width * height of them, each an index into the colour table. A frame
// without a table of its own leaves colours empty.
struct DecodedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<std::array<std::uint8_t, 3>> colours;  // the frame's own table
    int delay = -1;                                    // hundredths, -1 without a control block
};

// Only a complete decode sets ok. On failure, error holds giflib's reason and frames stays empty,
// though version may be filled.
struct DecodedGif {
    bool ok = false;
    std::string error;
    std::string version;  // "GIF89a"
    int width = 0;
    int height = 0;
    bool loops_forever = false;
    bool has_global_colours = false;
    std::vector<DecodedFrame> frames;

    // A frame without a control block adds its -1, so the sum is a duration only when every frame
    // has a delay.
    long TotalDelay() const {
        long total = 0;
        for (const DecodedFrame& f : frames) total += f.delay;
        return total;
    }
};

inline DecodedGif DecodeGif(const std::string& bytes) {
    struct Reader {
        const std::string* bytes;
        std::size_t at = 0;
    } reader{&bytes};
    const auto input = [](GifFileType* gif, GifByteType* out, int count) -> int {
        auto* r = static_cast<Reader*>(gif->UserData);
        // The count is cut to what is left, so a truncated file gives giflib a short read, which
        // it reports as an error. As at never passes the size, the subtraction cannot wrap.
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(count), r->bytes->size() - r->at);
        std::memcpy(out, r->bytes->data() + r->at, n);
        r->at += n;
        return static_cast<int>(n);
    };
    DecodedGif decoded;
    if (bytes.size() >= 6) decoded.version = bytes.substr(0, 6);
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, input, &error);
    if (!gif) {
        decoded.error = GifErrorString(error);
        return decoded;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        // The reason is read before the close, which frees gif.
        decoded.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return decoded;
    }
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    decoded.has_global_colours = gif->SColorMap != nullptr;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        DecodedFrame frame;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        // Copied because the raster belongs to gif and goes with it at the close. A 320x200 frame
        // gives 64,000 indices.
        frame.indices.assign(
            image.RasterBits,
            image.RasterBits + static_cast<std::size_t>(frame.width) * frame.height);
        if (const ColorMapObject* map = image.ImageDesc.ColorMap) {
            for (int c = 0; c < map->ColorCount; ++c) {
                frame.colours.push_back(
                    {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
            }
        }
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // giflib keeps the sub-block after the name as the next extension block, hence the
            // look at e + 1. Its three bytes are a 1 and the loop count, low byte first, where 0
            // means forever: 1, 0, 0 sets the flag, 1, 5, 0 does not. Checking the length first
            // keeps memcmp inside the block.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 &&
                e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                decoded.loops_forever = data.ByteCount == 3 && data.Bytes[0] == 1 &&
                                        data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
        decoded.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    decoded.ok = true;
    return decoded;
}

// The colour table a frame should carry for these registers: each 6-bit value v as
// round(v * 255 / 63), worked out here in floating point rather than by the program's rule.
inline std::vector<std::array<std::uint8_t, 3>> ExpectedColours(
    const platform::Registers& registers) {
    // Adding 0.5 before the cut to int rounds to nearest: 32 gives 129.52, then 130.02, so 130.
    // Values must not exceed 63, or the result leaves the byte.
    const auto widen = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(static_cast<int>(v * 255.0 / 63.0 + 0.5));
    };
    std::vector<std::array<std::uint8_t, 3>> colours;
    for (const platform::Colour& c : registers) {
        colours.push_back({widen(c.red), widen(c.green), widen(c.blue)});
    }
    return colours;
}

}  // namespace cs::testing
