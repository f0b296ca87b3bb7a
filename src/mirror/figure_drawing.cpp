#include "mirror/figure_drawing.h"

#include "core/settings.h"
#include "mirror/figure_map.h"
#include "mirror/figure_walk.h"
#include "palette/palette_shift.h"
#include "platform/services.h"
#include "video/surface.h"

namespace cs {

namespace {

// Line i of the figure, every write in the walk's order.
void WalkLine(const MirrorFigure& figure, int i, int X, int Y) {
    const Surface source = SourceField;
    const Surface target = DrawTarget;
    WalkFigureLine(figure, i, [&](int j, int x, int width, int y) {
        const std::uint8_t colour = GetPixel(X + i, Y + j, source);
        if (figure.primitive == Primitive::Spans) {
            DrawSpan(x, x + width, y, colour, target);
        } else {
            for (int n = 0; n < width; ++n) PutPixel(x + n, y, colour, target);
        }
    });
}

}  // namespace

void DrawFigure(const MirrorFigure& figure, int X, int Y) {
    const FigureMap* const map = MapOfFigureDrawnBefore(figure);
    // The figure's limits keep the whole window inside SourceField.
    const std::uint8_t* const window = SourceField.data() + RowStart[Y] + X;
    std::uint8_t* const target = DrawTarget.data();
    const int lines_per_shift = Settings.LPS;
    for (int i = figure.I0; i <= figure.I1; ++i) {
        if (i % lines_per_shift == 0) ShiftPalette();
        if (Settings.Delay != 0) platform::Pause(Settings.Delay);
        if (!map) {
            WalkLine(figure, i, X, Y);
            continue;
        }
        // Only the last write of a pixel survives the frame, and nothing looks at DrawTarget
        // before the frame is finished, so each line writes just the pixels it has the last
        // word on.
        const std::size_t line = static_cast<std::size_t>(i - map->first_line);
        const FigurePixel* pixel = map->pixels.data() + map->line_start[line];
        const FigurePixel* const end = map->pixels.data() + map->line_start[line + 1];
        for (; pixel != end; ++pixel) target[pixel->target] = window[pixel->window];
    }
}

void DrawFigureByWalking(const MirrorFigure& figure, int X, int Y) {
    for (int i = figure.I0; i <= figure.I1; ++i) WalkLine(figure, i, X, Y);
}

}  // namespace cs
