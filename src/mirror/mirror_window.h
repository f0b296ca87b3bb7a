// The mirror window: a small rectangle of SourceField that moves one pixel diagonally per
// frame and bounces off the limits of the current figure, and the frame drawn from it.
#pragma once

#include "mirror/mirror_figures.h"

namespace cs {

struct MirrorWindowState {
    // Top-left corner in SourceField; several figures move X beyond 255.
    int X = 0;
    int Y = 0;
    // Direction of the next step, +1 or -1; only ever negated.
    int dX = 1;
    int dY = 1;
};

// The window of the running display cycle.
extern MirrorWindowState MirrorWindow;

// Sets both directions to +1 and places the window at random within the start ranges of
// the figure for the current Mirror and Res. Mode 9 has no window and draws nothing.
void StartMirrorWindow();

// Moves the window one step, then draws one frame into DrawTarget line by line, with a
// palette shift before every LPS-th line and the Delay pause before each line. Mode 9
// copies the whole field instead, with one shift and one pause. The Screen is not touched.
void DrawMirrorFrame();

// One diagonal step. A limit is tested before the step, so the window goes one past it
// before it turns.
void MoveMirrorWindow(const MirrorFigure& figure);

}  // namespace cs
