/*
 * Shows counts and sums in labels lined up under the columns of a grid. Two paths keep them
 * current: row changes in the model lead to scheduleRecalculation, which defers one recalculate to
 * the event loop, while header, scroll and resize changes only call placeCells. The getters go
 * through find, which recalculates at once if m_dirty is set, so a caller need not wait for the
 * timer. Once the grid is gone, recalculating and placing do nothing.
 */
#include "ui/GridFooter.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include "engine/DisplayFormat.h"
#include "engine/Query.h"
#include "ui/DataGrid.h"

namespace ui {

namespace {

constexpr int CellMargin = 2;   // pixels between the footer's edge and its cells

} // namespace

GridFooter::GridFooter(DataGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(grid->objectName() + QStringLiteral("Footer"));
    DataSetModel *model = grid->dataModel();
    const auto changed = [this] { scheduleRecalculation(); };
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { placeCells(); });

    QHeaderView *header = grid->horizontalHeader();
    const auto place = [this] { placeCells(); };
    connect(header, &QHeaderView::sectionResized, this, place);
    connect(header, &QHeaderView::sectionMoved, this, place);
    connect(header, &QHeaderView::geometriesChanged, this, place);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
}

void GridFooter::addSummary(const QString &fieldName, SummaryKind kind, const QString &format)
{
    // The label is a child of the footer, which deletes it; copies of the Summary share the
    // pointer.
    Summary summary{fieldName, kind, format, {}, new QLabel(this), {}};
    summary.cell->setObjectName(m_grid->objectName() + QStringLiteral("Footer_") + fieldName);
    summary.cell->setFrameShape(QFrame::Panel);
    summary.cell->setFrameShadow(QFrame::Sunken);
    summary.cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_summaries.append(summary);
    // For a label 17 pixels high the footer becomes 17 + 2 * 2 = 21, and placeCells takes the same
    // 4 off again.
    setFixedHeight(summary.cell->sizeHint().height() + 2 * CellMargin);
    m_dirty = true;
    recalculate();
}

void GridFooter::setSummaryAccessibleName(const QString &fieldName, const QString &name)
{
    // The stored name stops recalculate from putting the column caption back. A field without a
    // summary is ignored, so addSummary must come first.
    for (Summary &summary : m_summaries) {
        if (summary.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            summary.accessibleName = name;
            summary.cell->setAccessibleName(name);
        }
    }
}

const GridFooter::Summary *GridFooter::find(const QString &fieldName) const
{
    if (m_dirty)
        const_cast<GridFooter *>(this)->recalculate();
    for (const Summary &summary : m_summaries) {
        if (summary.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &summary;
    }
    return nullptr;
}

QVariant GridFooter::summaryValue(const QString &fieldName) const
{
    const Summary *summary = find(fieldName);
    return summary ? summary->value : QVariant();
}

QString GridFooter::summaryText(const QString &fieldName) const
{
    const Summary *summary = find(fieldName);
    return summary ? summary->cell->text() : QString();
}

QLabel *GridFooter::summaryCell(const QString &fieldName) const
{
    const Summary *summary = find(fieldName);
    return summary ? summary->cell : nullptr;
}

void GridFooter::scheduleRecalculation()
{
    // Reading every row fetches the rest of the result, which the model reports as new rows:
    // those changes are our own.
    if (m_calculating)
        return;
    m_dirty = true;
    if (m_scheduled)
        return;
    m_scheduled = true;
    // The timer fires once control is back in the event loop, so a burst of changes costs one
    // pass. With the footer as context, the call is dropped if the footer is deleted first.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        // find may have recalculated since the timer was set; then nothing is left to do.
        if (m_dirty)
            recalculate();
    });
}

void GridFooter::recalculate()
{
    if (!m_grid)
        return;
    m_calculating = true;
    DataSetModel *model = m_grid->dataModel();
    dbe::Query *query = m_grid->query();
    const bool active = query && query->isActive();
    const int rows = active ? query->recordCount() : 0;
    for (Summary &summary : m_summaries) {
        if (summary.kind == SummaryKind::Count) {
            summary.value = rows;
        } else {
            double sum = 0;
            for (int row = 0; row < rows; ++row)
                sum += model->value(row, summary.fieldName).toDouble();
            summary.value = sum;
        }
        // A closed dataset leaves the cell blank, though the stored value is 0 and not null.
        summary.cell->setText(active ? dbe::formatValue(summary.value, summary.format) : QString());
        // The name says what the figure is; a screen reader reads the figure as its description.
        summary.cell->setAccessibleDescription(summary.cell->text());
        if (summary.accessibleName.isEmpty()) {
            const int column = m_grid->columnOf(summary.fieldName);
            summary.cell->setAccessibleName(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
    }
    m_dirty = false;
    m_calculating = false;
    // A label just added by addSummary has no place under its column until this call.
    placeCells();
}

void GridFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCells();
}

void GridFooter::placeCells()
{
    if (!m_grid)
        return;
    QHeaderView *header = m_grid->horizontalHeader();
    // The footer is the grid's sibling: compare both on the screen.
    const int viewportLeft = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (const Summary &summary : std::as_const(m_summaries)) {
        const int column = m_grid->columnOf(summary.fieldName);
        const bool shown = column >= 0 && !header->isSectionHidden(column);
        summary.cell->setVisible(shown);
        // With the viewport at screen x 140 and the footer at 100, viewportLeft is 40. A column at
        // viewport position 60 gets its cell at x 100; scrolled by 150 it stands at -90 and its
        // cell at -50, where the footer's edge cuts it off.
        if (shown)
            summary.cell->setGeometry(viewportLeft + header->sectionViewportPosition(column), CellMargin,
                                      header->sectionSize(column), height() - 2 * CellMargin);
    }
}

} // namespace ui
