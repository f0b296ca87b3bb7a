// The mirror figures: what one mirror mode draws at one resolution, as data.
//
// A figure reads the window pixel (i, j) for every line index i and inner index j and writes
// its colour to a few mirrored places of DrawTarget. Each place is a column group (a first
// column and a width) in a row, and both are small formulas in i and j; R(k) is ColumnToRow[k],
// which squeezes a distance along the window to 5/8 of it down the screen.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace cs {

// constant + of_i * i + of_j * j, or with R(i) and R(j) in place of i and j when scaled.
struct FigureTerm {
    int constant = 0;
    int of_i = 0;
    int of_j = 0;
    bool scaled = false;

    friend constexpr FigureTerm operator+(FigureTerm t, int n) {
        t.constant += n;
        return t;
    }
    friend constexpr FigureTerm operator+(int n, FigureTerm t) { return t + n; }
    friend constexpr FigureTerm operator-(FigureTerm t, int n) { return t + -n; }
    friend constexpr FigureTerm operator-(int n, FigureTerm t) {
        return FigureTerm{n - t.constant, -t.of_i, -t.of_j, t.scaled};
    }
    friend constexpr FigureTerm operator*(int n, FigureTerm t) {
        return FigureTerm{n * t.constant, n * t.of_i, n * t.of_j, t.scaled};
    }
    friend constexpr bool operator==(const FigureTerm&, const FigureTerm&) = default;
};

// The letters of the figure tables, so that a row of the source reads like its definition:
// {60 + 2 * i, 2} is the column group "60 + 2i (2)", 196 - 2 * R(j) the row "196 - 2R(j)".
namespace figure_notation {
inline constexpr FigureTerm i{0, 1, 0, false};
inline constexpr FigureTerm j{0, 0, 1, false};
constexpr FigureTerm R(FigureTerm t) {
    t.scaled = true;
    return t;
}
}  // namespace figure_notation

// A first column and a width of 1, 2 or 4 pixels.
struct ColumnGroup {
    FigureTerm first;
    int width = 1;
};

// A short list held in place, so that the figure tables are compile-time data.
template <typename T, int Capacity>
struct ShortList {
    std::array<T, Capacity> items{};
    int count = 0;

    constexpr ShortList() = default;
    constexpr ShortList(std::initializer_list<T> list) {
        for (const T& item : list) items[count++] = item;
    }
    constexpr const T* begin() const { return items.data(); }
    constexpr const T* end() const { return items.data() + count; }
};

// Every pair of one column group and one row is written with the colour of pixel (i, j).
struct FigureGroup {
    ShortList<ColumnGroup, 4> columns;
    ShortList<FigureTerm, 8> rows;
};

enum class Primitive : std::uint8_t {
    Pixels,  // every pixel of a column group with PutPixel
    Spans,   // every column group with one DrawSpan
};

// The inner index j runs from 0 to a fixed last value, or, for the triangular figures that
// read only the window's lower-left triangle, from 0 to i.
inline constexpr int kInnerUpToI = -1;

struct MirrorFigure {
    std::string_view name;
    // The window starts at X = int(r1 * a) + 2, Y = int(r2 * b) + 2 ...
    int a = 0, b = 0;
    // ... and turns when, before a step, X > HX or X < LX (Y > HY or Y < LY).
    int HX = 0, LX = 0, HY = 0, LY = 0;
    int I0 = 0, I1 = 0;    // line index i from I0 to I1
    int J1 = kInnerUpToI;  // inner index j from 0 to J1, or to i
    Primitive primitive = Primitive::Pixels;
    ShortList<FigureGroup, 2> groups;  // group A, then group B if the figure has one

    constexpr int LastJ(int line) const { return J1 == kInnerUpToI ? line : J1; }
};

// All seventeen figures, in the order of the modes.
std::span<const MirrorFigure> MirrorFigures();
// The figure of a mirror mode at a resolution ("High", "Medium" or "Low", compared exactly),
// or nullptr for mode 9, which shows the field without a figure.
const MirrorFigure* ChooseMirrorFigure(int mirror, const std::string& res);

}  // namespace cs
