#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;

namespace ui {

class DataGrid;

enum class SummaryKind {
    Count,   // the number of rows
    Sum      // the sum of the column's values; nulls count as 0
};

// The footer row of a data grid: a summary cell under each summarised column, kept under its
// column as it moves, resizes, scrolls or hides. Summaries cover every row of the dataset, not
// only those the grid has fetched; they are worked out again, once per turn of the event loop,
// whenever the rows change. Place it in the layout right under its grid.
//
//   auto *footer = new ui::GridFooter(grid, this);
//   footer->addSummary(QStringLiteral("QUANTIDADE"), ui::SummaryKind::Sum, QStringLiteral(" ,0.00;- ,0.00"));
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(DataGrid *grid, QWidget *parent = nullptr);

    // A summary under the column of `fieldName`, its text under a display format
    // (engine/DisplayFormat.h: "Total:,0" counts with a caption).
    void addSummary(const QString &fieldName, SummaryKind kind, const QString &format = {});
    // The name a screen reader gives the cell (the column's caption by default); the figure is
    // the cell's description.
    void setSummaryAccessibleName(const QString &fieldName, const QString &name);

    // The current figure and its text (worked out now if the rows changed since).
    QVariant summaryValue(const QString &fieldName) const;
    QString summaryText(const QString &fieldName) const;
    // The cell that shows it (what a screen reader reads).
    QLabel *summaryCell(const QString &fieldName) const;

    // Works every figure out again from the rows.
    void recalculate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Summary
    {
        QString fieldName;
        SummaryKind kind;
        QString format;
        QString accessibleName;
        QLabel *cell = nullptr;
        QVariant value;
    };

    void scheduleRecalculation();
    void placeCells();
    const Summary *find(const QString &fieldName) const;

    QPointer<DataGrid> m_grid;
    QList<Summary> m_summaries;
    bool m_dirty = true;
    bool m_scheduled = false;
    bool m_calculating = false;
};

} // namespace ui
