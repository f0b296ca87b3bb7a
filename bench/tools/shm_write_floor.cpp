// The floor under the Wayland wallpaper's cost: what writing a picture's bytes into shared
// memory costs this machine, 30 (or -f) times a second, with nothing else done. The memory is
// a memfd mapped shared, as a wl_shm buffer's is; two buffers are written in turn, as the
// wallpaper does. Prints the cores used (user + system time over the wall time).
//
// Usage: chromaswirler_shm_write_floor MODE [SECONDS] [WIDTH] [HEIGHT] [FPS]
//   MODE: memset   the C library's memset of the whole buffer
//         stream   16-byte streaming stores of one colour (what the scaler's copies use)
//         scaler   the shared scaler writing a 320 x 200 picture over the whole buffer
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/picture_scaler.h"
#include "platform/presentation.h"

namespace {

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

void* SharedBuffer(std::size_t bytes) {
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return nullptr;
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return pixels == MAP_FAILED ? nullptr : pixels;
}

void Stream(void* to, std::size_t bytes, std::uint32_t colour) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
    auto* out = static_cast<__m128i*>(to);
    for (std::size_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(out + i, v);
    _mm_sfence();
#else
    std::memset(to, static_cast<int>(colour & 0xff), bytes);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s memset|stream|scaler [SECONDS] [W] [H] [FPS]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    const int width = argc > 3 ? std::atoi(argv[3]) : 1440;
    const int height = argc > 4 ? std::atoi(argv[4]) : 1080;
    const int fps = argc > 5 ? std::atoi(argv[5]) : 30;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    void* buffers[2] = {SharedBuffer(bytes), SharedBuffer(bytes)};
    if (buffers[0] == nullptr || buffers[1] == nullptr) return 1;

    std::vector<std::uint8_t> indices(320 * 200);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 7);
    platform::Registers registers{};
    platform::IndexedView view{indices.data(), 320, 200, &registers};
    platform::PictureScaler scaler;

    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long period = 1000000000L / fps;
    const long frames = static_cast<long>(seconds * fps);
    for (long frame = 0; frame < frames; ++frame) {
        void* target = buffers[frame % 2];
        const auto colour = static_cast<std::uint32_t>(frame * 0x010203);
        if (mode == "memset") {
            std::memset(target, static_cast<int>(colour & 0xff), bytes);
        } else if (mode == "stream") {
            Stream(target, bytes, colour);
        } else if (mode == "scaler") {
            registers[static_cast<std::size_t>(frame % 256)].red ^= 1;
            const platform::PixelLookup lookup =
                platform::BuildPixelLookup(registers, platform::PixelLayout{});
            scaler.Scale(view, lookup, target, width * 4, width, height);
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
            return 2;
        }
        next.tv_nsec += period;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    rusage end{};
    getrusage(RUSAGE_SELF, &end);
    const double used = Seconds(end.ru_utime) - Seconds(start.ru_utime) + Seconds(end.ru_stime) -
                        Seconds(start.ru_stime);
    std::printf("%-7s %dx%d at %d fps: %.4f cores (%.3f ms a frame)\n", mode.c_str(), width, height,
                fps, used / seconds, used * 1000 / static_cast<double>(frames));
    return 0;
}
