// The figures drawn by a second, independent reading of their tables: each table row is kept
// here in the notation it is written in and interpreted by a small parser, and every frame
// of the figure routine must match the interpreted one byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirror/figure_drawing.h"
#include "mirror/mirror_figures.h"
#include "mirror/mirror_test.h"

namespace cs {
namespace {

// Ranges of the two loop counters for one figure, matched by exact name. An inner end of "i" ties
// j to the current line, so the window read is a triangle instead of a rectangle. Only the end of
// `inner` is used; j itself starts at 0.
struct RangeText {
    const char* figure;
    const char* lines;  // "I0 to I1"
    const char* inner;  // "0 to J1" or "0 to i"
};
// clang-format off
const RangeText kRangeText[] = {
    {"1 High", "0 to 159", "0 to 99"},
    {"1 Medium", "0 to 79", "0 to 99"},
    {"1 Low", "0 to 79", "0 to 49"},
    {"2 High", "0 to 159", "0 to i"},
    {"2 Medium/Low", "0 to 79", "0 to i"},
    {"3 High", "1 to 159", "0 to i"},
    {"3 Medium/Low", "0 to 79", "0 to i"},
    {"4 High", "0 to 99", "0 to i"},
    {"4 Medium/Low", "0 to 49", "0 to i"},
    {"5 High", "0 to 99", "0 to i"},
    {"5 Medium/Low", "0 to 49", "0 to i"},
    {"6 High", "0 to 49", "0 to i"},
    {"6 Medium/Low", "0 to 25", "0 to i"},
    {"7", "0 to 49", "0 to 49"},
    {"8 High", "0 to 79", "0 to 49"},
    {"8 Medium", "0 to 39", "0 to 49"},
    {"8 Low", "0 to 39", "0 to 24"},
};

// One group of a figure: every column entry is combined with every row entry. Several entries may
// carry the same figure name, and their order in the array, not the letter in `group`, decides
// which is drawn first, so keep A above B.
struct GroupText {
    const char* figure;
    char group;
    const char* columns;  // first column (width); ...
    const char* rows;     // row; row; ...
};
// The number in parentheses is a width in pixels and must be a single digit. Widths may overlap on
// purpose: in "3 Medium/Low", "158 + 2i (4)" covers columns 158 to 161 at i = 0 and 160 to 163 at
// i = 1, so the later line overwrites half of the earlier one.
const GroupText kGroupText[] = {
    {"1 High", 'A', "i (1); 318 - i (1)",
     "j; 198 - j"},
    {"1 Medium", 'A', "2i (2); 316 - 2i (2)",
     "j + 1; 199 - j"},
    {"1 Low", 'A', "2i (2); 316 - 2i (2)",
     "2j; 2j + 1; 196 - 2j; 197 - 2j"},
    {"2 High", 'A', "i (1); 318 - i (1)",
     "R(j); 198 - R(j)"},
    {"2 High", 'B', "j (1); 318 - j (1)",
     "R(i); 198 - R(i)"},
    {"2 Medium/Low", 'A', "2i (2); 316 - 2i (2)",
     "2R(j); 2R(j) + 1; 196 - 2R(j); 197 - 2R(j)"},
    {"2 Medium/Low", 'B', "2j (2); 316 - 2j (2)",
     "2R(i); 2R(i) + 1; 196 - 2R(i); 197 - 2R(i)"},
    {"3 High", 'A', "160 - i (1); 160 + i (1)",
     "R(j) + 1; 199 - R(j)"},
    {"3 High", 'B', "160 - j (1); 160 + j (1)",
     "R(i) + 1; 199 - R(i)"},
    {"3 Medium/Low", 'A', "158 - 2i (2); 158 + 2i (4)",
     "2R(j) + 2; 2R(j) + 3; 198 - 2R(j); 199 - 2R(j)"},
    {"3 Medium/Low", 'B', "158 - 2j (2); 158 + 2j (4)",
     "2R(i) + 2; 2R(i) + 3; 198 - 2R(i); 199 - 2R(i)"},
    {"4 High", 'A', "60 + i (1); 258 - i (1)",
     "j; 198 - j"},
    {"4 High", 'B', "60 + j (1); 258 - j (1)",
     "i; 198 - i"},
    {"4 Medium/Low", 'A', "60 + 2i (2); 256 - 2i (2)",
     "2j; 2j + 1; 196 - 2j; 197 - 2j"},
    {"4 Medium/Low", 'B', "60 + 2j (2); 256 - 2j (2)",
     "2i; 2i + 1; 196 - 2i; 197 - 2i"},
    {"5 High", 'A', "60 + i (1); 258 - i (1)",
     "99 - j; 99 + j"},
    {"5 High", 'B', "60 + j (1); 258 - j (1)",
     "99 - i; 99 + i"},
    {"5 Medium/Low", 'A', "60 + 2i (2); 256 - 2i (2)",
     "99 - 2j; 100 - 2j; 99 + 2j; 100 + 2j"},
    {"5 Medium/Low", 'B', "60 + 2j (2); 256 - 2j (2)",
     "99 - 2i; 100 - 2i; 99 + 2i; 100 + 2i"},
    {"6 High", 'A', "60 + i (1); 158 - i (1); 158 + i (1); 256 - i (1)",
     "j; 98 - j; 98 + j; 196 - j"},
    {"6 High", 'B', "60 + j (1); 158 - j (1); 158 + j (1); 256 - j (1)",
     "i; 98 - i; 98 + i; 196 - i"},
    {"6 Medium/Low", 'A', "60 + 2i (2); 160 - 2i (2); 160 + 2i (2); 260 - 2i (2)",
     "2j; 2j + 1; 100 - 2j; 101 - 2j; 100 + 2j; 101 + 2j; 200 - 2j; 201 - 2j"},
    {"6 Medium/Low", 'B', "60 + 2j (2); 160 - 2j (2); 160 + 2j (2); 260 - 2j (2)",
     "2i; 2i + 1; 100 - 2i; 101 - 2i; 100 + 2i; 101 + 2i; 200 - 2i; 201 - 2i"},
    {"7", 'A', "60 + i (1); 158 - i (1); 158 + i (1); 256 - i (1)",
     "j; 196 - j"},
    {"7", 'B', "60 + j (1); 158 - j (1); 158 + j (1); 256 - j (1)",
     "i; 98 - i; 98 + i; 196 - i"},
    {"8 High", 'A', "i (1); 158 - i (1); 158 + i (1); 316 - i (1)",
     "j; 98 - j; 98 + j; 196 - j"},
    {"8 Medium", 'A', "2i (2); 156 - 2i (2); 156 + 2i (2); 312 - 2i (2)",
     "j; 98 - j; 98 + j; 196 - j"},
    {"8 Low", 'A', "2i (2); 156 - 2i (2); 156 + 2i (2); 312 - 2i (2)",
     "2j; 2j + 1; 96 - 2j; 97 - 2j; 96 + 2j; 97 + 2j; 192 - 2j; 193 - 2j"},
};
// clang-format on

// A sum of whole numbers and multiples of i, j, R(i) and R(j), as in "196 - 2R(j)".
struct Term {
    // Each field is the factor of its part; "196 - 2R(j)" becomes constant 196 and rj -2, with the
    // rest left at 0.
    int constant = 0, i = 0, j = 0, ri = 0, rj = 0;
    // Both ColumnToRow entries are read even when ri and rj are 0, so `line` and `inner` must be
    // valid indices for figures that never mention R.
    int At(int line, int inner) const {
        return constant + i * line + j * inner + ri * ColumnToRow[line] + rj * ColumnToRow[inner];
    }
};

// Reads left to right, adding each part into the matching factor. "199 - 2R(j)" gives constant
// 199, then the minus sets the sign, 2 is the number and "R(j)" makes rj -2.
Term ParseTerm(std::string_view text) {
    Term t;
    int sign = 1;
    std::size_t k = 0;
    while (k < text.size()) {
        const char ch = text[k];
        // A minus is remembered across the spaces after it until a part has used it; a plus needs
        // no action because the sign is back at 1 by then.
        if (ch == ' ' || ch == '+' || ch == '-') {
            if (ch == '-') sign = -1;
            ++k;
            continue;
        }
        // A bare "i" counts as 1i, so the number starts at 1. The flag tells a plain constant from
        // a character that cannot be read.
        int number = 1;
        bool has_number = false;
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            number = 0;
            has_number = true;
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
                number = number * 10 + (text[k++] - '0');
        }
        // The digits are already consumed here, so a constant needs no further step of k; at the
        // end of the text `rest` is simply empty.
        const std::string_view rest = text.substr(k);
        if (rest.starts_with("R(i)")) {
            t.ri += sign * number;
            k += 4;
        } else if (rest.starts_with("R(j)")) {
            t.rj += sign * number;
            k += 4;
        } else if (rest.starts_with("i")) {
            t.i += sign * number;
            ++k;
        } else if (rest.starts_with("j")) {
            t.j += sign * number;
            ++k;
        } else if (has_number) {
            t.constant += sign * number;
        } else {
            // Records the failure without leaving the function; the step of k keeps the loop from
            // standing still on the same character.
            ADD_FAILURE() << "cannot read \"" << text << "\"";
            ++k;
        }
        sign = 1;
    }
    return t;
}

// The pieces are views into the caller's text, which must outlive them, and keep their leading
// space, which ParseTerm skips. Text without a semicolon comes back as one piece.
std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t semicolon; (semicolon = text.find(';')) != std::string_view::npos;) {
        parts.push_back(text.substr(0, semicolon));
        text.remove_prefix(semicolon + 1);
    }
    parts.push_back(text);
    return parts;
}

// "a to b": a and b; b may be the letter i, given back as -1.
std::pair<int, int> ParseRange(std::string_view text) {
    // The text must contain " to " with a single space on each side, since both halves are cut
    // relative to it.
    const std::size_t to = text.find(" to ");
    const std::string_view last = text.substr(to + 4);
    // "1 to 159" gives {1, 159} and "0 to i" gives {0, -1}; -1 is free as a marker because the
    // tables hold no negative ends.
    return {std::stoi(std::string(text.substr(0, to))),
            last == "i" ? -1 : std::stoi(std::string(last))};
}

class FigureTablesTest : public testing::MirrorTest {
  protected:
    // The frame as the tables describe it, written over `frame`: line i ascending, j
    // ascending, group A before group B, and the colour of window pixel (i, j) at each place.
    // Rows beyond the last one of the surface are left out.
    static void DrawFromTables(std::string_view figure, int X, int Y,
                               std::vector<std::uint8_t>& frame) {
        const RangeText* range = nullptr;
        for (const RangeText& r : kRangeText)
            if (figure == r.figure) range = &r;
        // A fatal assertion returns from this function only, which is why it is void and hands its
        // result back through `frame`. The calling test goes on to its comparison.
        ASSERT_NE(range, nullptr) << figure;
        const auto [first_line, last_line] = ParseRange(range->lines);
        const int last_inner = ParseRange(range->inner).second;
        struct Group {
            std::vector<std::pair<Term, int>> columns;  // first column and width
            std::vector<Term> rows;
        };
        std::vector<Group> groups;
        for (const GroupText& g : kGroupText) {
            if (figure != g.figure) continue;
            Group& group = groups.emplace_back();
            for (std::string_view columns : Split(g.columns)) {
                // "158 + 2i (4)" splits into the term "158 + 2i " and the width 4, taken from the
                // one character after the parenthesis.
                const std::size_t open = columns.find('(');
                group.columns.emplace_back(ParseTerm(columns.substr(0, open)),
                                           columns[open + 1] - '0');
            }
            for (std::string_view row : Split(g.rows)) group.rows.push_back(ParseTerm(row));
        }
        // Places overlap, so the last write wins and the loop order is part of what is being
        // checked.
        for (int i = first_line; i <= last_line; ++i) {
            for (int j = 0; j <= (last_inner < 0 ? i : last_inner); ++j) {
                const std::uint8_t colour = GetPixel(X + i, Y + j, SourceField);
                for (const Group& group : groups) {
                    for (const Term& row : group.rows) {
                        const int y = row.At(i, j);
                        // In "6 Medium/Low" the row "201 - 2j" is 201 at j = 0, below the last
                        // row; writing it would run past the end of `frame`. Columns get no such
                        // test, so table entries must stay within the row.
                        if (y >= kScreenHeight) continue;
                        for (const auto& [first, width] : group.columns) {
                            const int x = first.At(i, j);
                            for (int n = 0; n < width; ++n)
                                frame[static_cast<std::size_t>(y * kScreenWidth + x + n)] = colour;
                        }
                    }
                }
            }
        }
    }
};

TEST_F(FigureTablesTest, EveryFigureDrawsExactlyWhatItsTablesDescribe) {
    for (const MirrorFigure& f : MirrorFigures()) {
        // Window corners one step beyond the low bounds, one step beyond the high bounds, and one
        // off-centre point between them.
        const int corners[][2] = {
            {f.LX - 1, f.LY - 1}, {f.HX + 1, f.HY + 1}, {(f.LX + f.HX) / 2 + 3, (f.LY + f.HY) / 3}};
        for (const auto& corner : corners) {
            std::vector<std::uint8_t> expected(kScreenBytes);
            // Both surfaces start from the same varied bytes (3, 10, 17, and 255 followed by 6 at
            // k = 37), so a pixel drawn where the tables name none shows up as a difference, and
            // nothing remains from the previous figure.
            for (std::size_t k = 0; k < kScreenBytes; ++k)
                expected[k] = DrawTarget[k] = static_cast<std::uint8_t>(k * 7 + 3);
            DrawFromTables(f.name, corner[0], corner[1], expected);
            DrawFigure(f, corner[0], corner[1]);
            // Stops at the first difference, so a wrong figure gives one message per corner; k is
            // split back into column and row for it.
            std::size_t k = 0;
            while (k < kScreenBytes && DrawTarget[k] == expected[k]) ++k;
            EXPECT_EQ(k, kScreenBytes)
                << f.name << " at (" << corner[0] << ", " << corner[1] << "): first wrong pixel ("
                << k % kScreenWidth << ", " << k / kScreenWidth << ")";
        }
    }
}

}  // namespace
}  // namespace cs
