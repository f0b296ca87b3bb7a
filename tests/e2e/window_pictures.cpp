/*
 * Samples a window screenshot into a picture of known size, then judges that picture against
 * colour indices, colour registers or the look of a text screen. PictureInWindow does the
 * sampling, and the checks work only on the WindowPicture it returns, so they don't depend on the
 * window's size or borders. FieldOfPattern supplies the reference indices by running the program
 * headless and reading back the PNG it writes. The checks share no state and can be called in any
 * order.
 */
#include "e2e/window_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "export/png_compressed.h"

namespace cs::e2e {

namespace {

constexpr std::uint32_t kBlack = 0;

// A 6-bit register intensity on an 8-bit screen: 0 to 63 spread evenly over 0 to 255.
std::uint32_t EightBits(std::uint8_t six_bits) {
    // 63 gives 255 and 32 gives 129.52, so 130. A value above 63 would pass 255 and spill into the
    // neighbouring channel when the caller packs it.
    return static_cast<std::uint32_t>(std::lround(six_bits * 255.0 / 63.0));
}

// The 4:3 rectangle in the window, worked out in floating point: the centre sampling does not
// care whether an edge was rounded one way or the other.
void FourByThree(int width, int height, double& x, double& y, double& w, double& h) {
    // A 1000 x 700 window is the wide case (3000 >= 2800): h = 700, w = 933.3, x = 33.3. A 700 x
    // 760 window is the tall one: w = 700, h = 525, y = 117.5.
    if (width * 3.0 >= height * 4.0) {
        h = height;
        w = height * 4.0 / 3.0;
    } else {
        w = width;
        h = width * 3.0 / 4.0;
    }
    x = (width - w) / 2;
    y = (height - h) / 2;
}

}  // namespace

WindowPicture PictureInWindow(const Screenshot& shot, int width, int height) {
    double x0 = 0;
    double y0 = 0;
    double w = 0;
    double h = 0;
    FourByThree(shot.width, shot.height, x0, y0, w, h);
    WindowPicture picture;
    picture.width = width;
    picture.height = height;
    // resize fills with zeros, so the early return below still hands back a picture of full size.
    picture.rgb.resize(static_cast<std::size_t>(width) * height);
    if (shot.width <= 0 || shot.height <= 0) return picture;  // no window: all black
    for (int py = 0; py < height; ++py) {
        // The half keeps the sample strictly inside the rectangle: with 480 rows shown for 200,
        // row 0 reads 1.2, so 1, and row 199 reads 478.8, so 478.
        const int sy = static_cast<int>(std::floor(y0 + (py + 0.5) * h / height));
        for (int px = 0; px < width; ++px) {
            const int sx = static_cast<int>(std::floor(x0 + (px + 0.5) * w / width));
            picture.rgb[static_cast<std::size_t>(py) * width + px] = shot.At(sx, sy);
        }
    }
    return picture;
}

IndexAgreement CompareToIndices(const WindowPicture& picture, const platform::ShownPicture& indexed,
                                int first_row) {
    IndexAgreement agreement;
    if (picture.width != indexed.width || picture.height != indexed.height) {
        // distinct_colours stays 0 here, so ShowsIndices refuses the picture even if it has no
        // pixels.
        agreement.disagreeing = static_cast<long>(picture.rgb.size());
        return agreement;
    }
    // Each index must show in one colour. (Not the other way round: two registers may well
    // hold the same colour.)
    std::unordered_map<std::uint8_t, std::uint32_t> colour_of_index;
    std::set<std::uint32_t> colours;
    for (int y = first_row; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * picture.width + x;
            const std::uint32_t colour = picture.rgb[at];
            // emplace leaves an existing entry alone and returns it, so the first colour met for
            // an index is the reference for all its later pixels. An index seen in red, blue, red
            // counts one disagreement.
            const auto seen = colour_of_index.emplace(indexed.indices[at], colour).first;
            if (seen->second != colour) ++agreement.disagreeing;
            colours.insert(colour);
        }
    }
    agreement.distinct_colours = static_cast<int>(colours.size());
    return agreement;
}

bool ShowsIndices(const WindowPicture& picture, const platform::ShownPicture& indexed,
                  int first_row) {
    const IndexAgreement agreement = CompareToIndices(picture, indexed, first_row);
    return agreement.disagreeing == 0 && agreement.distinct_colours >= 64;
}

long ColourMismatches(const WindowPicture& picture, const platform::ShownPicture& indexed) {
    if (picture.width != indexed.width || picture.height != indexed.height) {
        return static_cast<long>(picture.rgb.size());
    }
    long mismatches = 0;
    for (std::size_t at = 0; at < picture.rgb.size(); ++at) {
        const platform::Colour& c = indexed.registers[indexed.indices[at]];
        // Registers 63, 0, 32 make 0xFF0082, the same 0xRRGGBB layout as the picture.
        const std::uint32_t expected =
            (EightBits(c.red) << 16) | (EightBits(c.green) << 8) | EightBits(c.blue);
        if (picture.rgb[at] != expected) ++mismatches;
    }
    return mismatches;
}

bool LooksLikeTextScreen(const WindowPicture& text, std::string* why) {
    long lit = 0;
    for (const std::uint32_t colour : text.rgb) {
        if (colour == kBlack) continue;
        ++lit;
        const std::uint32_t green = (colour >> 8) & 0xFF;
        if (green != 0) {
            if (why != nullptr) *why = "a pixel of a colour with green in it";
            return false;
        }
    }
    const double share = static_cast<double>(lit) / static_cast<double>(text.rgb.size());
    // Of 640 x 400 pixels, 5120 to 102400 may be lit. An all-black picture, as an empty screenshot
    // gives, fails here with a share of 0.
    if (share < 0.02 || share > 0.40) {
        if (why != nullptr) *why = "text on " + std::to_string(share * 100) + "% of the pixels";
        return false;
    }
    return true;
}

// Bit y * 8 + x is set for any lit colour, so the same glyph compares equal wherever and in
// whatever colour it stands. Row 2, column 24 covers x 192 to 199 and y 32 to 47. At checks no
// range, so the cell must lie inside the picture.
CellMask Cell(const WindowPicture& text, int row, int column) {
    CellMask mask;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            mask[static_cast<std::size_t>(y * 8 + x)] =
                text.At(column * 8 + x, row * 16 + y) != kBlack;
        }
    }
    return mask;
}

int LongestLitRun(const WindowPicture& picture, int first_row, int last_row) {
    int longest = 0;
    for (int y = first_row; y <= last_row; ++y) {
        int run = 0;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t colour = picture.At(x, y);
            if (colour == kBlack) {
                run = 0;
            } else {
                // A change from one lit colour to another restarts at 1: red, red, blue, blue,
                // blue counts 1, 2, 1, 2, 3. The x > 0 test keeps a run from continuing out of the
                // row above.
                run = (x > 0 && picture.At(x - 1, y) == colour) ? run + 1 : 1;
            }
            longest = std::max(longest, run);
        }
    }
    return longest;
}

platform::ShownPicture FieldOfPattern(const char* pattern) {
    const std::string png = TemporaryPath("exported_field.png");
    Launch launch;
    launch.argv = {CHROMASWIRLER_BINARY, "--headless", "--seed",     "1",     "--frames", "1",
                   "Mirror:9",           pattern,      "Quotes:Off", "--png", png};
    ChildProcess headless;
    std::string error;
    platform::ShownPicture field;
    if (!headless.Start(launch, error)) {
        // Failures here don't stop the calling test, which gets an empty or partial field and must
        // check HasFailure itself if it can't go on.
        ADD_FAILURE() << error;
        return field;
    }
    const auto status = headless.WaitForExit(30000ms);
    EXPECT_TRUE(status && status->exited && status->code == 0) << "the headless export failed";
    EXPECT_TRUE(cs::ReadIndexedPng(png, field, error)) << error;
    std::remove(png.c_str());
    return field;
}

}  // namespace cs::e2e
