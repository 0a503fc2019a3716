#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace ui {

// The look of a grid: fonts and colours of the content, the column and band headers and the
// selected row. A grid takes a style as a whole (DataGrid::setGridStyle); the model answers the
// content colours through its roles, so what the user sees is what a test reads.
struct GridStyle
{
    QString name;

    QFont contentFont;
    QColor contentText;
    QColor contentBackground;     // odd rows (first, third, ...)
    QColor evenRowBackground;     // even rows (second, fourth, ...)

    QFont headerFont;
    QColor headerBackground;

    QFont bandFont;
    QColor bandBackground;

    QColor selectionText;
    QColor selectionBackground;

    // "Windows Standard": Verdana 8 on white, even rows #F1F0ED, headers #DEDEBC, band headers
    // Tahoma 10 on #D4D0C8, selection white on #0A246A.
    static GridStyle windowsStandard();
    // The platform's own palette and fonts (what a grid has before a style is set).
    static GridStyle plain();
};

} // namespace ui
