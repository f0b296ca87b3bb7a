/*
 * Makes pixel buffers in anonymous shared memory that the compositor reads directly, and draws the
 * scaled picture into them. The drawing code leaves `busy` alone: whoever commits a buffer sets
 * it, and the release event clears it.
 */
#include "platform/wayland/wayland_shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

const wl_buffer_listener kBufferListener = {
    [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; },
};

}  // namespace

ShmBuffer::~ShmBuffer() {
    // The proxy goes first, which also ends release events that would write to this struct.
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (pixels != nullptr) munmap(pixels, bytes);
}

std::unique_ptr<ShmBuffer> MakeShmBuffer(wl_shm* shm, int width, int height) {
    const int stride = width * 4;
    // For 1920 x 1080 the stride is 7680 bytes and the buffer 8294400.
    const std::size_t bytes = static_cast<std::size_t>(stride) * height;
    const int fd = memfd_create("chromaswirler-picture", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto made = std::make_unique<ShmBuffer>();
    made->pixels = pixels;
    made->bytes = bytes;
    made->width = width;
    made->height = height;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    made->buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and the request carries its own duplicate of the
    // descriptor, so both can go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(made->buffer, &kBufferListener, made.get());
    return made;
}

void DrawPicture(ShmBuffer& target, const IndexedView& view, PictureScaler& scaler) {
    const DisplayRect rect = FourByThreeRect(target.width, target.height);
    auto* pixels = static_cast<std::uint8_t*>(target.pixels);
    const int pitch = target.width * 4;
    // The rectangle depends only on the buffer's size, which stays fixed, so the borders need
    // clearing once.
    if (!target.borders_drawn) {
        std::memset(pixels, 0, target.bytes);
        target.borders_drawn = true;
    }
    if (rect.width > 0 && rect.height > 0) {
        const PixelLookup lookup = BuildPixelLookup(*view.registers, PixelLayout{});
        // In a 1920 x 1080 buffer the 4:3 picture is 1440 wide and starts at x 240, so 960 bytes
        // into its first row.
        scaler.Scale(view, lookup, pixels + static_cast<std::size_t>(rect.y) * pitch + rect.x * 4,
                     pitch, rect.width, rect.height);
    }
}

}  // namespace platform
