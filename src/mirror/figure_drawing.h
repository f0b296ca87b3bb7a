// The one routine that draws every mirror figure from its description.
#pragma once

#include "mirror/mirror_figures.h"

namespace cs {

// Draws the lines of the figure from the window whose top-left corner is (X, Y) in
// SourceField into DrawTarget: before line i the palette shifts if i is a multiple of LPS,
// then the drawing pauses Delay milliseconds, then the line's window pixels are written.
// Where a pixel is written for several (i, j), the last write in the order i ascending,
// j ascending decides its colour.
void DrawFigure(const MirrorFigure& figure, int X, int Y);

// The same frame written place by place as the figure's walk gives them, without shifts or
// pauses: the measure of DrawFigure's pixels (which draws a figure's first frame this way,
// and every later one from the figure's map, writing each pixel once).
void DrawFigureByWalking(const MirrorFigure& figure, int X, int Y);

}  // namespace cs
