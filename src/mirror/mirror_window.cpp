/*
 * Carries one window from frame to frame in MirrorWindow: StartMirrorWindow places it for the
 * current Mirror and Res before the first DrawMirrorFrame, which looks the figure up again, steps
 * the window and hands its corner to DrawFigure.
 */
#include "mirror/mirror_window.h"

#include "core/settings.h"
#include "mirror/figure_drawing.h"
#include "palette/palette_shift.h"
#include "platform/services.h"
#include "video/surface.h"

namespace cs {

MirrorWindowState MirrorWindow;

namespace {

void Turn(int& position, int& direction, int low, int high) {
    // With high 159, a position of 159 steps to 160, then turns and returns to 159. A position two
    // or more past a limit would turn on every step and never get back.
    if (position > high || position < low) direction = -direction;
    position += direction;
}

void DrawFieldFrame() {
    CopySurface(SourceField, DrawTarget);
    ShiftPalette();
    if (Settings.Delay != 0) platform::Pause(Settings.Delay);
}

}  // namespace

void StartMirrorWindow() {
    MirrorWindow.dX = 1;
    MirrorWindow.dY = 1;
    const MirrorFigure* figure = ChooseMirrorFigure(Settings.Mirror, Settings.Res);
    if (figure == nullptr) return;
    MirrorWindow.X = platform::RandomBelow(figure->a) + 2;
    MirrorWindow.Y = platform::RandomBelow(figure->b) + 2;
}

void MoveMirrorWindow(const MirrorFigure& figure) {
    Turn(MirrorWindow.X, MirrorWindow.dX, figure.LX, figure.HX);
    Turn(MirrorWindow.Y, MirrorWindow.dY, figure.LY, figure.HY);
}

void DrawMirrorFrame() {
    if (Settings.Mirror == 9) {
        DrawFieldFrame();
        return;
    }
    const MirrorFigure* figure = ChooseMirrorFigure(Settings.Mirror, Settings.Res);
    if (figure == nullptr) return;
    // The window moves before it is drawn: the first frame of a cycle already shows the
    // moved position.
    MoveMirrorWindow(*figure);
    DrawFigure(*figure, MirrorWindow.X, MirrorWindow.Y);
}

}  // namespace cs
