// Reading the program's picture back out of a screenshot of its window, and the checks the
// window tests make on it.
//
// The window shows the 320 x 200 graphics picture, or the 640 x 400 rendering of the text
// mode, stretched with nearest-neighbour scaling over the largest centred 4:3 rectangle.
// Each picture pixel is read at the centre of the block it covers, which is inside the
// block whichever way the scaler rounds its edges.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "platform/picture.h"

namespace cs::e2e {

struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// The picture of `width` x `height` pixels that the screenshot shows (black if the
// screenshot is empty).
WindowPicture PictureInWindow(const Screenshot& shot, int width, int height);

// How well a picture matches an exported picture's colour indices, whatever the colours: a
// pixel disagrees when its index was already seen in another colour.
struct IndexAgreement {
    long disagreeing = 0;
    int distinct_colours = 0;
};
IndexAgreement CompareToIndices(const WindowPicture& picture, const platform::ShownPicture& indexed,
                                int first_row = 0);
// Whether the picture is the indexed picture through some palette of at least 64 colours
// (a black or nearly uniform window agrees with anything), from `first_row` down.
bool ShowsIndices(const WindowPicture& picture, const platform::ShownPicture& indexed,
                  int first_row = 0);

// Pixels whose colour is not that of their index through the exported registers.
long ColourMismatches(const WindowPicture& picture, const platform::ShownPicture& indexed);

// The look of the two text screens: every pixel is the black background or a colour of the
// red-to-blue text ramp (no green at all), with text on between 2% and 40% of the pixels.
bool LooksLikeTextScreen(const WindowPicture& text, std::string* why = nullptr);

// Which pixels of the 8 x 16 character cell at (row, column) of the text picture are lit.
using CellMask = std::bitset<128>;
CellMask Cell(const WindowPicture& text, int row, int column);

// The longest run of one lit colour along a pixel row, over rows first_row to last_row.
int LongestLitRun(const WindowPicture& picture, int first_row, int last_row);

// The colour indices and registers of `pattern` ("Pattern:N") as mirror mode 9 shows it: the
// source field itself, unmoved, which every frame of such a run shows. Exported by a headless
// run of the program; a failure of that run is a failure of the test.
platform::ShownPicture FieldOfPattern(const char* pattern);

}  // namespace cs::e2e
