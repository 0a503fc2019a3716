#pragma once

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include "ui/DataSetModel.h"
#include "ui/DataSource.h"
#include "ui/GridStyle.h"

namespace ui {



enum class SortState { None, Ascending, Descending };

// Column header with an optional row of band captions above the column captions. Captions
// are centred. Band and column captions both come from the model (BandRole, DisplayRole).
class BandedHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit BandedHeaderView(QWidget *parent = nullptr);

    bool hasBands() const;
    // The band row and the column row, in header coordinates.
    QRect bandRect(int band) const;
    int bandRowHeight() const;

    void setBandStyle(const QFont &font, const QColor &background);
    void setHeaderStyle(const QFont &font, const QColor &background);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QFont m_bandFont;
    QColor m_bandBackground;
    QColor m_headerBackground;
};

// The data grid: a read-only table over a dataset, plain or banded. The grid's current row
// follows the dataset's current record and the other way round: the grid is a view of the
// dataset's position. Rows are fetched as the user scrolls.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    dbe::Query *query() const;

    DataSetModel *dataModel() const { return m_model; }
    BandedHeaderView *bandedHeader() const { return m_header; }

    void setColumns(const QList<GridColumn> &columns);
    void setBands(const QList<GridBand> &bands);
    int columnOf(const QString &fieldName) const { return m_model->columnOf(fieldName); }
    void setColumnVisible(const QString &fieldName, bool visible);
    bool isColumnVisible(const QString &fieldName) const;
    void setColumnCaption(const QString &fieldName, const QString &caption);
    void setCellColorCallback(CellColorCallback callback);

    void setGridStyle(const GridStyle &style);
    const GridStyle &gridStyle() const { return m_model->gridStyle(); }

    // Current cell. The focused column is the model column (hidden columns count).
    int currentRow() const;                   // -1 when none
    int focusedColumn() const;                // -1 when none
    void setFocusedColumn(int column);
    QString focusedFieldName() const;
    bool isRowSelected(int row) const;
    // Moves the focused column one to the right among the visible columns, from the last back
    // to the first (Enter in a classic grid).
    void focusNextColumn();

    // Classic grids take Enter as "next column" on screens whose Enter key moves between
    // fields; the other grids leave Enter alone. Banded and table views are not classic.
    void setClassic(bool classic) { m_classic = classic; }
    bool isClassic() const { return m_classic; }

    // The sort mark of a column header; the grid does not sort rows itself (the screen orders
    // its query), it only shows and remembers the mark.
    SortState sortState(int column) const;
    void setSortState(int column, SortState state);   // clears the mark of the other columns

Q_SIGNALS:
    void cellDoubleClicked(int row, int column);
    void headerClicked(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void bindQuery(dbe::Query *query);
    void followRecord(int row);
    void adjustRowHeights(int first, int last);
    void fillViewport();
    void applyColumnLayout();

    DataSetModel *m_model;
    BandedHeaderView *m_header;
    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_queryConnections;
    bool m_classic = false;
    bool m_syncing = false;
    int m_focusedColumn = -1;          // kept while the rows are re-read
    int m_sortColumn = -1;
    SortState m_sortState = SortState::None;
};

} // namespace ui
