#include "platform/picture_scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(_WIN32)
#include <intrin.h>
#endif

namespace platform {

ScaleRuns::ScaleRuns(int source, int target)
    : source_(source),
      target_(target),
      runs_(static_cast<std::size_t>(std::max(source, 0))),
      starts_(static_cast<std::size_t>(std::max(source, 0)) + 1, 0) {
    if (source <= 0 || target <= 0) {
        even_ = false;
        return;
    }
    for (int t = 0; t < target; ++t)
        ++runs_[static_cast<std::size_t>(SourceUnderTarget(t, source, target))];
    for (int i = 0; i < source; ++i) {
        starts_[static_cast<std::size_t>(i) + 1] =
            starts_[static_cast<std::size_t>(i)] + runs_[static_cast<std::size_t>(i)];
    }
    longest_ = *std::max_element(runs_.begin(), runs_.end());
    even_ = std::all_of(runs_.begin(), runs_.end(), [&](int run) { return run == longest_; });
    roomy_ = 0;
    while (roomy_ < source && Start(roomy_) + longest_ <= target) ++roomy_;
}

namespace {

// One target row from one source row. Each source pixel is written as a full run of `Longest`
// pixels, a constant the compiler unrolls, and the write position then moves on by the
// pixel's own run: a shorter run's extra pixels are overwritten by the next source pixel. The
// pixels whose full run would pass the row's end are written exactly.
template <int Longest, bool Even>
void ScaleRow(const std::uint8_t* in, const ScaleRuns& runs, const PixelLookup& lookup,
              std::uint32_t* out) {
    const std::uint16_t* run = runs.Runs();
    const int roomy = runs.RoomyCount();
    int i = 0;
    for (; i < roomy; ++i) {
        const std::uint32_t pixel = lookup[in[i]];
        for (int k = 0; k < Longest; ++k) out[k] = pixel;
        out += Even ? Longest : run[i];
    }
    for (; i < runs.Source(); ++i) {
        const std::uint32_t pixel = lookup[in[i]];
        for (int k = 0; k < run[i]; ++k) *out++ = pixel;
    }
}

// Any run length: the general loop, for windows wider than 16 times the picture.
void ScaleRowAnyRun(const std::uint8_t* in, const ScaleRuns& runs, const PixelLookup& lookup,
                    std::uint32_t* out) {
    for (int i = 0; i < runs.Source(); ++i) {
        out = std::fill_n(out, runs.Run(i), lookup[in[i]]);
    }
}

using RowScaler = void (*)(const std::uint8_t*, const ScaleRuns&, const PixelLookup&,
                           std::uint32_t*);

template <int Longest>
RowScaler RowScalerOf(bool even) {
    return even ? &ScaleRow<Longest, true> : &ScaleRow<Longest, false>;
}

RowScaler ChooseRowScaler(const ScaleRuns& runs) {
    const bool even = runs.Even();
    switch (runs.LongestRun()) {
        case 1:
            return RowScalerOf<1>(even);
        case 2:
            return RowScalerOf<2>(even);
        case 3:
            return RowScalerOf<3>(even);
        case 4:
            return RowScalerOf<4>(even);
        case 5:
            return RowScalerOf<5>(even);
        case 6:
            return RowScalerOf<6>(even);
        case 7:
            return RowScalerOf<7>(even);
        case 8:
            return RowScalerOf<8>(even);
        case 9:
            return RowScalerOf<9>(even);
        case 10:
            return RowScalerOf<10>(even);
        case 11:
            return RowScalerOf<11>(even);
        case 12:
            return RowScalerOf<12>(even);
        case 13:
            return RowScalerOf<13>(even);
        case 14:
            return RowScalerOf<14>(even);
        case 15:
            return RowScalerOf<15>(even);
        case 16:
            return RowScalerOf<16>(even);
        default:
            return &ScaleRowAnyRun;
    }
}

// Up to this size a target block stays in the second-level cache: each row is built in place
// and copied from there. (The Windows back end writes its picture in bands of 128 KB.)
constexpr std::size_t kCachedBlockBytes = 256 * 1024;

// A row copied from the cache into the target. On Windows the C library is the system's
// msvcrt, and the processor's own string copy is faster than its memcpy (under wine at
// 1280 x 960 the program costs about a twentieth less with it).
void CopyRow(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes) {
#if defined(_WIN32)
    __movsb(to, from, bytes);
#else
    std::memcpy(to, from, bytes);
#endif
}

}  // namespace

const ScaleRuns& PictureScaler::Rows(int source_height, int height) {
    if (rows_.Source() != source_height || rows_.Target() != height) {
        rows_ = ScaleRuns(source_height, height);
    }
    return rows_;
}

void PictureScaler::ScaleRows(const IndexedView& view, const PixelLookup& lookup, void* first_pixel,
                              int pitch_bytes, int width, int height, int first_row, int end_row) {
    if (width <= 0 || height <= 0 || view.width <= 0 || view.height <= 0) return;
    if (columns_.Source() != view.width || columns_.Target() != width) {
        columns_ = ScaleRuns(view.width, width);
    }
    Rows(view.height, height);
    first_row = std::max(first_row, 0);
    end_row = std::min(end_row, view.height);
    const RowScaler scale_row = ChooseRowScaler(columns_);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    const int target_rows = end_row > first_row ? rows_.Start(end_row) - rows_.Start(first_row) : 0;
    // A block that sits in the cache (the Windows bands) takes each row in place; a larger one
    // is the window system's memory, into which rows are only copied.
    const bool in_place = row_bytes * static_cast<std::size_t>(target_rows) <= kCachedBlockBytes;
    if (!in_place && row_.size() < static_cast<std::size_t>(width)) {
        row_.resize(static_cast<std::size_t>(width));
    }
    auto* target = static_cast<std::uint8_t*>(first_pixel);
    for (int y = first_row; y < end_row; ++y) {
        const int run = rows_.Run(y);
        if (run == 0) continue;
        const std::uint8_t* in = view.indices + static_cast<std::size_t>(y) * view.width;
        auto* row = in_place ? reinterpret_cast<std::uint32_t*>(target) : row_.data();
        scale_row(in, columns_, lookup, row);
        for (int copy = in_place ? 1 : 0; copy < run; ++copy) {
            CopyRow(target + static_cast<std::ptrdiff_t>(copy) * pitch_bytes,
                    reinterpret_cast<const std::uint8_t*>(row), row_bytes);
        }
        target += static_cast<std::ptrdiff_t>(run) * pitch_bytes;
    }
}

}  // namespace platform
