// A figure's writes folded into a map: for every pixel of DrawTarget that the figure writes,
// the window pixel whose write is the last one in drawing order, and so decides its colour.
//
// The places a figure writes depend only on i and j, never on where the window stands, so
// the map is the same for every frame: a frame is then one read and one write per pixel
// instead of one write per place, and the result is byte for byte that of the walk.
#pragma once

#include <cstdint>
#include <vector>

#include "mirror/mirror_figures.h"

namespace cs {

struct FigurePixel {
    std::uint16_t target;  // y * 320 + x in DrawTarget
    std::uint16_t window;  // j * 320 + i: the window pixel, from the window's top-left corner
};

struct FigureMap {
    int first_line = 0;
    // The pixels whose last write comes from line first_line + n are
    // pixels[line_start[n]] up to but not including pixels[line_start[n + 1]].
    std::vector<FigurePixel> pixels;
    std::vector<std::uint32_t> line_start;
};

// The figure's map, from the second time a figure is drawn on: the first time (or the first
// time after ColumnToRow changed) nothing, and the caller walks the figure. Building a map
// costs two to four times as much as walking the figure once, and a run of one frame (a
// picture exported) never needs it. Built from the figure's walk and kept for the whole run.
const FigureMap* MapOfFigureDrawnBefore(const MirrorFigure& figure);

}  // namespace cs
