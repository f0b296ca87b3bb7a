// The writes of a mirror figure in the order the figure defines them.
#pragma once

#include "core/settings.h"
#include "mirror/mirror_figures.h"
#include "video/surface.h"

namespace cs {

// The value of a term at window pixel (i, j); a scaled term reads R(i) and R(j) from
// ColumnToRow.
inline int EvaluateTerm(const FigureTerm& term, int i, int j) {
    if (term.scaled) return term.constant + term.of_i * ColumnToRow[i] + term.of_j * ColumnToRow[j];
    return term.constant + term.of_i * i + term.of_j * j;
}

// Calls write(j, x, width, y) for every column group and row of groups A and B that line i
// writes, j ascending, group A before group B: the order in which a pixel written twice
// gets its final colour.
template <typename Write>
void WalkFigureLine(const MirrorFigure& figure, int i, Write&& write) {
    for (int j = 0; j <= figure.LastJ(i); ++j) {
        for (const FigureGroup& group : figure.groups) {
            for (const FigureTerm& row : group.rows) {
                const int y = EvaluateTerm(row, i, j);
                // Only the Medium/Low figure of mode 6 lists rows below the last one (200
                // and 201); those writes are left out.
                if (y >= kScreenHeight) continue;
                for (const ColumnGroup& columns : group.columns)
                    write(j, EvaluateTerm(columns.first, i, j), columns.width, y);
            }
        }
    }
}

}  // namespace cs
