#pragma once

// Driving screens from tests as a user does, and catching what they report:
//
//   testsupport::ReportedErrors errors;            // failures that reach the application
//                                                  // exception handler, for its lifetime
//   QVERIFY(testsupport::showActive(&screen));     // shown, active, ready for keys
//   testsupport::doubleClickCell(*grid, row, 1);   // a user's double click on a cell
//   testsupport::typeAndLeave(edit, "42");         // typed over the field's text, then Tab
//   QVERIFY(testsupport::showGrid(grid, source, columns, QSize(400, 300)));
//   QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include "ui/EventGuard.h"

class QWidget;

namespace ui {
class DataGrid;
class DataSource;
struct GridColumn;
}

namespace testsupport {

// Installs itself as the application exception handler and keeps the message of every failure
// that reaches it (the silent abort never does); the previous handler comes back with its end.
class ReportedErrors : public QStringList
{
public:
    ReportedErrors();
    ~ReportedErrors();
    ReportedErrors(const ReportedErrors &) = delete;
    ReportedErrors &operator=(const ReportedErrors &) = delete;

private:
    ui::ExceptionHandler m_previous;
};

// Shows a window and makes it the active one, so keys and focus behave as for a user.
bool showActive(QWidget *window);

// A double click on a cell, after the click that selects it (as item views expect).
void doubleClickCell(ui::DataGrid &grid, int row, int column);

// Types text into an edit as a user does: focus, Ctrl+A over what it holds, the text (Delete when
// it is empty), then Tab, which runs the field's exit check.
void typeAndLeave(QWidget *edit, const QString &text);

// A grid of the given columns over a data source, shown at the given size.
bool showGrid(ui::DataGrid &grid, ui::DataSource &source, const QList<ui::GridColumn> &columns, const QSize &size);

} // namespace testsupport
