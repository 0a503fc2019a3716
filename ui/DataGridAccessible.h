#pragma once

#include <QList>

namespace ui {

class DataGrid;

// What a screen reader reads of a data grid: its accessible name, one column header per shown
// column and the cells of the shown columns. Hidden columns (kept for colour rules) are not
// exposed at all: children, table interface and events count the shown columns only.
// The grid installs this once; the functions below give the grid's own events the same
// numbering of children.
void installDataGridAccessibility();

// The shown columns (model indices) in the order the header shows them.
QList<int> accessibleColumns(const DataGrid *grid);

// The accessible child index of a cell, -1 when its column is hidden.
int accessibleChildIndex(const DataGrid *grid, int row, int column);

} // namespace ui
