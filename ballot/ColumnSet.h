#pragma once
// The columns of a ballot page, side by side from startX; the last column
// may have a frame of its own.

#include <memory>
#include <vector>

#include "ballot/Column.h"

class CColumnSet {
public:
    // Deletes the columns and starts again at startX with the two grids.
    void Reset(int x, CGridStyle* grid, CGridStyle* lastGrid);
    // Adds a column right of the previous one; returns its index.
    int AddColumn(int top, int height, int width, bool last);
    int GetSize() const { return static_cast<int>(columns.size()); }
    // Null for an index out of range.
    CColumn* GetAt(int index) const;
    void Draw(QPainter& painter, const RECT& update);

    std::vector<std::unique_ptr<CColumn>> columns;
    int startX = 0;
    CGridStyle* columnGrid = nullptr;
    CGridStyle* lastColumnGrid = nullptr;
};
