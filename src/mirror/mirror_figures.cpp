#include "mirror/mirror_figures.h"

namespace cs {

namespace {

using namespace figure_notation;
constexpr Primitive Pixels = Primitive::Pixels;
constexpr Primitive Spans = Primitive::Spans;
constexpr int UpToI = kInnerUpToI;

struct FigureLimits {
    std::string_view figure;
    int a, b, HX, LX, HY, LY, I0, I1, J1;
    Primitive primitive;
};

// Start ranges, movement limits, line and inner ranges, one row per figure.
// clang-format off
constexpr FigureLimits kFigureLimits[] = {
    // figure          a    b   HX  LX   HY  LY  i from  to  j to    primitive
    {"1 High",       157,  97, 159,  2,  99,  2,     0, 159,    99, Pixels},
    {"1 Medium",     237,  97, 239,  2,  99,  2,     0,  79,    99, Spans},
    {"1 Low",        237, 147, 239,  2, 149,  2,     0,  79,    49, Spans},
    {"2 High",       157,  37, 159,  2,  39,  2,     0, 159, UpToI, Pixels},
    {"2 Medium/Low", 237, 117, 239,  2, 119,  2,     0,  79, UpToI, Spans},
    {"3 High",       157,  37, 159,  2,  39,  2,     1, 159, UpToI, Pixels},
    {"3 Medium/Low", 237, 117, 239,  2, 119,  2,     0,  79, UpToI, Spans},
    {"4 High",       217,  97, 219,  2,  99,  2,     0,  99, UpToI, Pixels},
    {"4 Medium/Low", 267, 147, 269,  2, 149,  2,     0,  49, UpToI, Spans},
    {"5 High",       217,  97, 219,  2,  99,  2,     0,  99, UpToI, Pixels},
    {"5 Medium/Low", 267, 147, 269,  1, 149,  1,     0,  49, UpToI, Pixels},
    {"6 High",       267, 147, 269,  2, 149,  2,     0,  49, UpToI, Pixels},
    // The 26 x 26 window of this figure would reach column 320 and row 200 with limits
    // 294 and 174, one beyond the field; with 293 and 173 the window's corner stays within
    // columns 0 to 294 and rows 0 to 174, so its last pixel is (319, 199). A start at 294
    // or 174 turns at the first step.
    {"6 Medium/Low", 293, 173, 293,  1, 173,  1,     0,  25, UpToI, Spans},
    {"7",            266, 146, 269,  2, 149,  2,     0,  49,    49, Pixels},
    {"8 High",       237, 147, 239,  2, 149,  2,     0,  79,    49, Pixels},
    {"8 Medium",     277, 147, 277,  2, 147,  2,     0,  39,    49, Spans},
    {"8 Low",        277, 173, 277,  2, 173,  2,     0,  39,    24, Spans},
};
// clang-format on

struct FigureGroupRow {
    std::string_view figure;
    char group;
    ShortList<ColumnGroup, 4> columns;
    ShortList<FigureTerm, 8> rows;
};

// Column groups {first column, width} and rows of groups A and B, one row per group.
// clang-format off
constexpr FigureGroupRow kFigureGroups[] = {
    {"1 High",       'A', {{i, 1}, {318 - i, 1}},
                          {j, 198 - j}},
    {"1 Medium",     'A', {{2 * i, 2}, {316 - 2 * i, 2}},
                          {j + 1, 199 - j}},
    {"1 Low",        'A', {{2 * i, 2}, {316 - 2 * i, 2}},
                          {2 * j, 2 * j + 1, 196 - 2 * j, 197 - 2 * j}},
    {"2 High",       'A', {{i, 1}, {318 - i, 1}},
                          {R(j), 198 - R(j)}},
    {"2 High",       'B', {{j, 1}, {318 - j, 1}},
                          {R(i), 198 - R(i)}},
    {"2 Medium/Low", 'A', {{2 * i, 2}, {316 - 2 * i, 2}},
                          {2 * R(j), 2 * R(j) + 1, 196 - 2 * R(j), 197 - 2 * R(j)}},
    {"2 Medium/Low", 'B', {{2 * j, 2}, {316 - 2 * j, 2}},
                          {2 * R(i), 2 * R(i) + 1, 196 - 2 * R(i), 197 - 2 * R(i)}},
    {"3 High",       'A', {{160 - i, 1}, {160 + i, 1}},
                          {R(j) + 1, 199 - R(j)}},
    {"3 High",       'B', {{160 - j, 1}, {160 + j, 1}},
                          {R(i) + 1, 199 - R(i)}},
    // The right-hand group is four pixels wide; the next i (or j) paints over its right half.
    {"3 Medium/Low", 'A', {{158 - 2 * i, 2}, {158 + 2 * i, 4}},
                          {2 * R(j) + 2, 2 * R(j) + 3, 198 - 2 * R(j), 199 - 2 * R(j)}},
    {"3 Medium/Low", 'B', {{158 - 2 * j, 2}, {158 + 2 * j, 4}},
                          {2 * R(i) + 2, 2 * R(i) + 3, 198 - 2 * R(i), 199 - 2 * R(i)}},
    {"4 High",       'A', {{60 + i, 1}, {258 - i, 1}},
                          {j, 198 - j}},
    {"4 High",       'B', {{60 + j, 1}, {258 - j, 1}},
                          {i, 198 - i}},
    {"4 Medium/Low", 'A', {{60 + 2 * i, 2}, {256 - 2 * i, 2}},
                          {2 * j, 2 * j + 1, 196 - 2 * j, 197 - 2 * j}},
    {"4 Medium/Low", 'B', {{60 + 2 * j, 2}, {256 - 2 * j, 2}},
                          {2 * i, 2 * i + 1, 196 - 2 * i, 197 - 2 * i}},
    {"5 High",       'A', {{60 + i, 1}, {258 - i, 1}},
                          {99 - j, 99 + j}},
    {"5 High",       'B', {{60 + j, 1}, {258 - j, 1}},
                          {99 - i, 99 + i}},
    {"5 Medium/Low", 'A', {{60 + 2 * i, 2}, {256 - 2 * i, 2}},
                          {99 - 2 * j, 100 - 2 * j, 99 + 2 * j, 100 + 2 * j}},
    {"5 Medium/Low", 'B', {{60 + 2 * j, 2}, {256 - 2 * j, 2}},
                          {99 - 2 * i, 100 - 2 * i, 99 + 2 * i, 100 + 2 * i}},
    {"6 High",       'A', {{60 + i, 1}, {158 - i, 1}, {158 + i, 1}, {256 - i, 1}},
                          {j, 98 - j, 98 + j, 196 - j}},
    {"6 High",       'B', {{60 + j, 1}, {158 - j, 1}, {158 + j, 1}, {256 - j, 1}},
                          {i, 98 - i, 98 + i, 196 - i}},
    // Rows 200 and 201 (j = 0, or i = 0 in group B) lie below the surface and are left out.
    {"6 Medium/Low", 'A', {{60 + 2 * i, 2}, {160 - 2 * i, 2}, {160 + 2 * i, 2}, {260 - 2 * i, 2}},
                          {2 * j, 2 * j + 1, 100 - 2 * j, 101 - 2 * j,
                           100 + 2 * j, 101 + 2 * j, 200 - 2 * j, 201 - 2 * j}},
    {"6 Medium/Low", 'B', {{60 + 2 * j, 2}, {160 - 2 * j, 2}, {160 + 2 * j, 2}, {260 - 2 * j, 2}},
                          {2 * i, 2 * i + 1, 100 - 2 * i, 101 - 2 * i,
                           100 + 2 * i, 101 + 2 * i, 200 - 2 * i, 201 - 2 * i}},
    {"7",            'A', {{60 + i, 1}, {158 - i, 1}, {158 + i, 1}, {256 - i, 1}},
                          {j, 196 - j}},
    {"7",            'B', {{60 + j, 1}, {158 - j, 1}, {158 + j, 1}, {256 - j, 1}},
                          {i, 98 - i, 98 + i, 196 - i}},
    {"8 High",       'A', {{i, 1}, {158 - i, 1}, {158 + i, 1}, {316 - i, 1}},
                          {j, 98 - j, 98 + j, 196 - j}},
    {"8 Medium",     'A', {{2 * i, 2}, {156 - 2 * i, 2}, {156 + 2 * i, 2}, {312 - 2 * i, 2}},
                          {j, 98 - j, 98 + j, 196 - j}},
    {"8 Low",        'A', {{2 * i, 2}, {156 - 2 * i, 2}, {156 + 2 * i, 2}, {312 - 2 * i, 2}},
                          {2 * j, 2 * j + 1, 96 - 2 * j, 97 - 2 * j,
                           96 + 2 * j, 97 + 2 * j, 192 - 2 * j, 193 - 2 * j}},
};
// clang-format on

struct FigureChoice {
    int mirror;
    std::string_view high, medium, low;
};

// Which figure a mode draws at each resolution; mode 9 draws none.
// clang-format off
constexpr FigureChoice kFigureChoice[] = {
    // mode  "High"     "Medium"        "Low"
    {1,      "1 High",  "1 Medium",     "1 Low"},
    {2,      "2 High",  "2 Medium/Low", "2 Medium/Low"},
    {3,      "3 High",  "3 Medium/Low", "3 Medium/Low"},
    {4,      "4 High",  "4 Medium/Low", "4 Medium/Low"},
    {5,      "5 High",  "5 Medium/Low", "5 Medium/Low"},
    {6,      "6 High",  "6 Medium/Low", "6 Medium/Low"},
    {7,      "7",       "7",            "7"},
    {8,      "8 High",  "8 Medium",     "8 Low"},
};
// clang-format on

constexpr int kFigureCount = static_cast<int>(std::size(kFigureLimits));

// Joins the two tables into one MirrorFigure per figure. A group row naming no figure, a
// figure without group A, or groups out of order stop the build.
constexpr std::array<MirrorFigure, kFigureCount> AssembleFigures() {
    std::array<MirrorFigure, kFigureCount> figures{};
    for (int f = 0; f < kFigureCount; ++f) {
        const FigureLimits& l = kFigureLimits[f];
        MirrorFigure& figure = figures[f];
        figure.name = l.figure;
        figure.a = l.a;
        figure.b = l.b;
        figure.HX = l.HX;
        figure.LX = l.LX;
        figure.HY = l.HY;
        figure.LY = l.LY;
        figure.I0 = l.I0;
        figure.I1 = l.I1;
        figure.J1 = l.J1;
        figure.primitive = l.primitive;
    }
    for (const FigureGroupRow& row : kFigureGroups) {
        MirrorFigure* owner = nullptr;
        for (MirrorFigure& figure : figures)
            if (figure.name == row.figure) owner = &figure;
        if (owner == nullptr) throw "a group row names no figure";
        if (row.group != "AB"[owner->groups.count]) throw "groups A and B out of order";
        owner->groups.items[owner->groups.count++] = FigureGroup{row.columns, row.rows};
    }
    for (const MirrorFigure& figure : figures)
        if (figure.groups.count == 0) throw "a figure without group A";
    return figures;
}

constexpr std::array<MirrorFigure, kFigureCount> kFigures = AssembleFigures();

constexpr int FigureIndex(std::string_view name) {
    for (int f = 0; f < kFigureCount; ++f)
        if (kFigures[f].name == name) return f;
    throw "the figure choice names no figure";
}

// The figure choice as indices, resolved once at compile time.
struct ChosenFigures {
    int high, medium, low;
};
constexpr std::array<ChosenFigures, std::size(kFigureChoice)> ResolveChoice() {
    std::array<ChosenFigures, std::size(kFigureChoice)> chosen{};
    for (std::size_t m = 0; m < std::size(kFigureChoice); ++m) {
        const FigureChoice& c = kFigureChoice[m];
        if (c.mirror != static_cast<int>(m) + 1) throw "the figure choice must list modes in order";
        chosen[m] = {FigureIndex(c.high), FigureIndex(c.medium), FigureIndex(c.low)};
    }
    return chosen;
}
constexpr auto kChosenFigures = ResolveChoice();

}  // namespace

std::span<const MirrorFigure> MirrorFigures() {
    return kFigures;
}

const MirrorFigure* ChooseMirrorFigure(int mirror, const std::string& res) {
    if (mirror < 1 || mirror > static_cast<int>(kChosenFigures.size())) return nullptr;
    const ChosenFigures& chosen = kChosenFigures[mirror - 1];
    if (res == "High") return &kFigures[chosen.high];
    if (res == "Medium") return &kFigures[chosen.medium];
    if (res == "Low") return &kFigures[chosen.low];
    return nullptr;
}

}  // namespace cs
