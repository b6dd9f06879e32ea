/*
 * Skips a column the update does not touch, and takes its brushes from its grid.
 */
#include "ballot/Column.h"

#include "ballot/style/GridStyle.h"

void CColumn::Draw(QPainter& painter, const RECT& update) {
    if (!Intersects(update)) return;
    DrawBackground(painter, update, grid ? grid->GetBackgroundBrush() : nullptr,
                   grid ? grid->GetForegroundBrush() : nullptr);
}
