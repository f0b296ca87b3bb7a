// What a machine is made with, whichever back end: the pace, the frame limit, the seed.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct MachineOptions {
    // Frames a second that FrameShown paces the display cycle to; 0 means unpaced.
    unsigned fps = 60;
    // Ends the run after this many frames shown, as if the space bar had been pressed.
    std::optional<unsigned long> frame_limit;
    // Seed of the random generator; without it the time of day seeds it.
    std::optional<std::uint64_t> seed;
    // Keep a copy of every frame shown, so that the last one can be exported.
    bool keep_last_frame = false;
};

}  // namespace platform
