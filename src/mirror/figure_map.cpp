#include "mirror/figure_map.h"

#include <array>
#include <cassert>
#include <optional>

#include "core/settings.h"
#include "mirror/figure_walk.h"
#include "video/surface.h"

namespace cs {

namespace {

FigureMap BuildFigureMap(const MirrorFigure& figure) {
    // Walk the figure once, letting every write overwrite the record of the pixel's writer.
    constexpr std::int32_t kNotWritten = -1;
    std::vector<std::int32_t> writer_line(kScreenBytes, kNotWritten);
    std::vector<std::uint16_t> writer_window(kScreenBytes, 0);
    for (int i = figure.I0; i <= figure.I1; ++i) {
        WalkFigureLine(figure, i, [&](int j, int x, int width, int y) {
            for (int n = 0; n < width; ++n) {
                const std::size_t target = static_cast<std::size_t>(RowStart[y] + x + n);
                writer_line[target] = i;
                writer_window[target] = static_cast<std::uint16_t>(j * kScreenWidth + i);
            }
        });
    }

    FigureMap map;
    map.first_line = figure.I0;
    const auto lines = static_cast<std::size_t>(figure.I1 - figure.I0 + 1);
    // Sorted by line in two passes over the targets (a count, then the pixels at their
    // places), at start-up of every run that draws the figure. Collected in increasing target
    // order, so each line writes DrawTarget front to back.
    map.line_start.assign(lines + 1, 0);
    for (std::size_t target = 0; target < kScreenBytes; ++target) {
        if (writer_line[target] == kNotWritten) continue;
        ++map.line_start[static_cast<std::size_t>(writer_line[target] - figure.I0) + 1];
    }
    for (std::size_t n = 1; n <= lines; ++n) map.line_start[n] += map.line_start[n - 1];
    map.pixels.resize(map.line_start[lines]);
    std::vector<std::uint32_t> next(map.line_start.begin(), map.line_start.end() - 1);
    for (std::size_t target = 0; target < kScreenBytes; ++target) {
        if (writer_line[target] == kNotWritten) continue;
        const auto line = static_cast<std::size_t>(writer_line[target] - figure.I0);
        map.pixels[next[line]++] = {static_cast<std::uint16_t>(target), writer_window[target]};
    }
    return map;
}

}  // namespace

const FigureMap* MapOfFigureDrawnBefore(const MirrorFigure& figure) {
    // The scaled rows of modes 2 and 3 read ColumnToRow, so a map is kept together with the
    // table it was built from; the program fills the table once at start-up, but a map must
    // never outlive a table that was filled again differently.
    struct KeptMap {
        std::array<std::uint8_t, 160> column_to_row;
        std::optional<FigureMap> map;  // none until the figure is drawn a second time
    };
    static std::vector<std::optional<KeptMap>> kept(MirrorFigures().size());
    const auto index = static_cast<std::size_t>(&figure - MirrorFigures().data());
    assert(index < kept.size() && "a figure of the figure table");
    std::optional<KeptMap>& entry = kept[index];
    if (!entry || entry->column_to_row != ColumnToRow) {
        entry = KeptMap{ColumnToRow, std::nullopt};
        return nullptr;
    }
    if (!entry->map) entry->map = BuildFigureMap(figure);
    return &*entry->map;
}

}  // namespace cs
