// Scaling the machine's picture to the window on the processor, written once into the
// window's own pixels: nearest neighbour, every target pixel the source pixel under its
// centre, each source pixel turned into its 32-bit colour once per row. Plain code without
// SDL, so that it can be tested against a plain scaler and measured on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/presentation.h"

namespace platform {

// The source pixel that target pixel `t` of `target` pixels shows, when `source` pixels are
// stretched (or shrunk) over them: the one under the target pixel's centre,
// floor((t + 1/2) * source / target).
constexpr int SourceUnderTarget(int t, int source, int target) {
    return static_cast<int>((2 * static_cast<long long>(t) + 1) * source / (2LL * target));
}

// How many target pixels each source pixel covers along one direction: a whole multiple has
// equal runs, 1440 / 320 runs of 4 and 5, a shrunk picture runs of 0 and 1.
class ScaleRuns {
  public:
    ScaleRuns() = default;
    ScaleRuns(int source, int target);
    int Source() const { return source_; }
    int Target() const { return target_; }
    int Run(int i) const { return runs_[static_cast<std::size_t>(i)]; }
    // The first target pixel of source pixel `i` (for `i` == Source(), the target's end): the
    // sum of the runs before it.
    int Start(int i) const { return starts_[static_cast<std::size_t>(i)]; }
    const std::uint16_t* Runs() const { return runs_.data(); }
    int LongestRun() const { return longest_; }
    // Whether every run is the longest one (a whole multiple).
    bool Even() const { return even_; }
    // How many source pixels, from the first, can each be written as a full longest run
    // without passing the end of the target, even where their own run is shorter.
    int RoomyCount() const { return roomy_; }

  private:
    int source_ = 0;
    int target_ = 0;
    std::vector<std::uint16_t> runs_;
    std::vector<int> starts_;
    int longest_ = 0;
    bool even_ = true;
    int roomy_ = 0;
};

// Writes a picture through its colour lookup into a `width` x `height` block of 32-bit
// pixels, rows `pitch_bytes` apart. Keeps the runs of the last sizes, so that a refresh of
// an unchanged window size only writes pixels: each source row once, into a row of the
// scaler's own that stays in the cache, which is then copied into every target row it
// covers with plain stores. A window's pixels are thus only written, never read back
// (measured with 1280 x 960 and 1440 x 1080 pictures under sway and Xvfb, that is cheaper
// than building the row in the target, and than streaming stores); a small block, which
// stays in the cache, takes its rows in place.
class PictureScaler {
  public:
    void Scale(const IndexedView& view, const PixelLookup& lookup, void* first_pixel,
               int pitch_bytes, int width, int height) {
        ScaleRows(view, lookup, first_pixel, pitch_bytes, width, height, 0, view.height);
    }

    // The same for source rows [first_row, end_row) alone, for a target written in bands:
    // `first_pixel` is the first pixel of the first target row they cover,
    // Rows(view.height, height).Start(first_row) of the whole target.
    void ScaleRows(const IndexedView& view, const PixelLookup& lookup, void* first_pixel,
                   int pitch_bytes, int width, int height, int first_row, int end_row);

    // Which target rows each source row covers, for these heights.
    const ScaleRuns& Rows(int source_height, int height);

  private:
    ScaleRuns columns_;
    ScaleRuns rows_;
    std::vector<std::uint32_t> row_;  // the target row being built, kept between refreshes
};

}  // namespace platform
