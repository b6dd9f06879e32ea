/*
 * Builds a row of columns, each starting at the right edge of the one before. With startX 10,
 * widths 200 and 150 take 10 to 210 and 210 to 360.
 */
#include "ballot/ColumnSet.h"

void CColumnSet::Reset(int x, CGridStyle* grid, CGridStyle* lastGrid) {
    // Pointers handed out by GetAt are dangling after this.
    columns.clear();
    startX = x;
    columnGrid = grid;
    lastColumnGrid = lastGrid;
}

int CColumnSet::AddColumn(int top, int height, int width, bool last) {
    const int left = columns.empty() ? startX : columns.back()->rect.right;
    columns.push_back(std::make_unique<CColumn>(RECT{left, top, left + width, top + height},
                                                last ? lastColumnGrid : columnGrid));
    return GetSize() - 1;
}

CColumn* CColumnSet::GetAt(int index) const {
    return index >= 0 && index < GetSize() ? columns[static_cast<std::size_t>(index)].get() : nullptr;
}

void CColumnSet::Draw(QPainter& painter, const RECT& update) {
    for (auto& column : columns) column->Draw(painter, update);
}
