// The pictures' memory: wl_shm buffers of XRGB pixels, shared with the compositor, and the
// picture written into one at its size.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/picture_scaler.h"
#include "platform/presentation.h"

struct wl_buffer;
struct wl_shm;

namespace platform {

// One wl_shm buffer of XRGB pixels in memory of its own.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;           // the compositor holds it until it releases it
    bool borders_drawn = false;  // the black around the picture is in it already

    ShmBuffer() = default;
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    ~ShmBuffer();
};

// A `width` x `height` buffer that is not busy until it is handed to the compositor; nullptr
// when the memory cannot be had.
std::unique_ptr<ShmBuffer> MakeShmBuffer(wl_shm* shm, int width, int height);

// Writes the view into the whole buffer: the picture stretched nearest-neighbour over the
// largest centred 4:3 rectangle, black around it (drawn once a buffer).
void DrawPicture(ShmBuffer& target, const IndexedView& view, PictureScaler& scaler);

}  // namespace platform
