/*
 * Builds the two ready-made grid styles as plain values: one from fixed fonts and colours, the
 * other from the application's current font and palette.
 */
#include "ui/GridStyle.h"

#include <QApplication>
#include <QPalette>

namespace ui {

GridStyle GridStyle::windowsStandard()
{
    GridStyle style;
    style.name = QStringLiteral("Windows Standard");
    style.contentFont = QFont(QStringLiteral("Verdana"), 8);
    // Text and backgrounds are fixed together: taking either from the palette could leave light
    // text on white under a dark theme.
    style.contentText = QColor(Qt::black);
    style.contentBackground = QColor(Qt::white);
    style.evenRowBackground = QColor(0xF1, 0xF0, 0xED);
    style.headerFont = QFont(QStringLiteral("Tahoma"), 8);
    style.headerBackground = QColor(0xDE, 0xDE, 0xBC);
    style.bandFont = QFont(QStringLiteral("Tahoma"), 10);
    style.bandBackground = QColor(0xD4, 0xD0, 0xC8);
    style.selectionText = QColor(Qt::white);
    style.selectionBackground = QColor(0x0A, 0x24, 0x6A);
    return style;
}

GridStyle GridStyle::plain()
{
    // The style is a snapshot: one built earlier keeps its colours and fonts when the
    // application's palette or font changes later.
    const QPalette palette = QApplication::palette();
    GridStyle style;
    style.name = QStringLiteral("Plain");
    style.contentFont = QApplication::font();
    style.contentText = palette.color(QPalette::Text);
    style.contentBackground = palette.color(QPalette::Base);
    style.evenRowBackground = palette.color(QPalette::AlternateBase);
    style.headerFont = QApplication::font();
    style.headerBackground = palette.color(QPalette::Button);
    style.bandFont = QApplication::font();
    style.bandBackground = palette.color(QPalette::Button);
    style.selectionText = palette.color(QPalette::HighlightedText);
    style.selectionBackground = palette.color(QPalette::Highlight);
    return style;
}

} // namespace ui
