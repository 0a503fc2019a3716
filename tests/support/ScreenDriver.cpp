#include "tests/support/ScreenDriver.h"

#include <QApplication>
#include <QTest>

#include "ui/DataGrid.h"

namespace testsupport {

ReportedErrors::ReportedErrors()
    : m_previous(ui::exceptionHandler())
{
    ui::setExceptionHandler([this](const std::exception &error) { append(ui::errorMessage(error)); });
}

ReportedErrors::~ReportedErrors()
{
    ui::setExceptionHandler(m_previous);
}

bool showActive(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

void doubleClickCell(ui::DataGrid &grid, int row, int column)
{
    const QPoint centre = grid.visualRect(grid.model()->index(row, column)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre);
}

bool showGrid(ui::DataGrid &grid, ui::DataSource &source, const QList<ui::GridColumn> &columns, const QSize &size)
{
    grid.resize(size);
    grid.setColumns(columns);
    grid.setDataSource(&source);
    grid.show();
    return QTest::qWaitForWindowExposed(&grid);
}

void typeAndLeave(QWidget *edit, const QString &text)
{
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

} // namespace testsupport
