// The machine's services as plain procedures: the one way the program reaches the installed
// Machine.
//
// Everything above the platform calls these procedures and nothing else: no part of the
// program holds a Machine or calls TheMachine(), which is for the back ends, main and the
// tests that set up a machine. The display adapter's own services (picture memory, colour
// registers, video modes, retrace) are apart in platform/adapter.h, and only the video layer
// opens that one: the rest of the program speaks of them in the video layer's words,
// SetGraphicsMode, SetTextMode, SetColour, GetColour, WaitRetrace and the Screen, so each
// operation has one name. tools/check_layers.sh holds both rules.
//
// The procedures are out of line (services.cpp), so that the layers above see only the
// types they use and do not recompile whenever the machine's class changes. None is called
// more than a few hundred times a frame but Random, once a pixel of a field's static, where a
// call costs a nanosecond beside a pattern formula a hundred times that. The colour registers,
// set 256 times a palette step, are reached inline through adapter.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/frame_capture.h"
#include "platform/picture.h"
#include "platform/run_end.h"
#include "platform/snapshot_keys.h"
#include "platform/time_of_day.h"

namespace platform {

class Machine;

// Installs the machine that the services use (nullptr uninstalls it). The caller keeps it
// alive while it is installed.
void Install(Machine* machine);
// The installed machine. Only for the platform itself, main and the tests.
Machine& TheMachine();

// The display cycle tells the machine of each finished frame on the Screen.
void FrameShown();
// ... and when it leaves its frames for a field computation or a screen.
void FramesEnded();
// Watchers of the frames shown (recordings, the capture for export).
void AddFrameObserver(FrameObserver* observer);
void RemoveFrameObserver(FrameObserver* observer);

// Text console.
void ClearScreen();
void SetTextColour(std::uint8_t colour);
void Write(std::string_view utf8);
void WriteNumber(long value);
void EndLine();

// Keyboard, time and chance.
bool KeyPressed();
char ReadKey();
void Pause(unsigned milliseconds);
TimeOfDay GetTime();
// The machine's steady clock (real or virtual), for timing recordings.
std::uint64_t ClockMicroseconds();
void SeedFromTimeOfDay();
double Random();
// A whole number from 0 to n - 1: a fresh random real times n, the fraction cut off. Every
// draw of a whole number in the program is made this one way.
int RandomBelow(int n);

// The end of the run: the picture the display showed last, then the display closed.
ShownPicture CaptureShownPicture();
// The picture on the screen right now, and who takes the screenshot keys of a window.
ShownPicture CurrentPicture();
void SetSnapshotHandler(SnapshotHandler handler);
void CloseDisplay();

}  // namespace platform
