// What a Wayland surface of the program must show, pixel for pixel, for a compositor's
// screenshot to be checked against: the picture stretched nearest-neighbour over the largest
// centred 4:3 rectangle of the surface's buffer, black around it.
#pragma once

#include <cstdint>

#include "e2e/x_session.h"
#include "platform/presentation.h"

namespace cs::e2e {

// The picture as a buffer of `width` x `height` pixels shows it: every pixel the colour of
// the picture pixel under its centre, through the registers.
Screenshot ExpectedSurface(const platform::ShownPicture& picture, int width, int height);

// How many pixels of `shown` differ from `expected` (of the same size); the first few are
// reported as test failures, by position and colour.
long WrongPixels(const Screenshot& shown, const Screenshot& expected);

}  // namespace cs::e2e
