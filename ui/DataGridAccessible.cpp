#include "ui/DataGridAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

#include "ui/DataGrid.h"

namespace ui {

QList<int> accessibleColumns(const DataGrid *grid)
{
    QList<int> columns;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !grid->isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

int accessibleChildIndex(const DataGrid *grid, int row, int column)
{
    const QList<int> columns = accessibleColumns(grid);
    const int shown = columns.indexOf(column);
    if (shown < 0)
        return -1;
    // The header row comes first.
    return (row + 1) * int(columns.size()) + shown;
}

namespace {

constexpr int HeaderRow = -1;

QString stripAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// One cell, or the header of one column (row HeaderRow), of the model; the grid's interface
// keeps it while the rows stay.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CellAccessible(DataGrid *grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}

    bool isValid() const override
    {
        return m_grid && m_column < m_grid->model()->columnCount() && !m_grid->isColumnHidden(m_column)
               && m_row < m_grid->model()->rowCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_grid ? QAccessible::queryAccessibleInterface(m_grid) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        if (m_row == HeaderRow)
            return m_grid->model()->headerData(m_column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        return m_grid->model()->index(m_row, m_column).data(Qt::AccessibleTextRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_row == HeaderRow) {
            const QHeaderView *header = m_grid->horizontalHeader();
            const QRect section(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column), header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = m_grid->visualRect(m_grid->model()->index(m_row, m_column));
        return QRect(m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return m_row == HeaderRow ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid())
            return st;
        const QRect shown = m_grid->viewport()->rect();
        if (m_row != HeaderRow) {
            st.selectable = true;
            st.focusable = true;
            st.selected = isSelected();
            const QModelIndex index = m_grid->model()->index(m_row, m_column);
            st.focused = m_grid->hasFocus() && m_grid->currentIndex() == index;
            st.invisible = !m_grid->visualRect(index).intersects(shown);
            st.readOnly = true;
            st.multiLine = m_grid->model()->data(index, DataSetModel::MultiLineRole).toBool();
        }
        return st;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface && m_row != HeaderRow)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override { return m_row != HeaderRow && m_grid && m_grid->isRowSelected(m_row); }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_grid ? int(accessibleColumns(m_grid).indexOf(m_column)) : -1; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    int row() const { return m_row; }
    int column() const { return m_column; }

private:
    QPointer<DataGrid> m_grid;
    int m_row;
    int m_column;
};

// The grid: a table of the shown columns, its header row first.
class GridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(DataGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override { forgetCells(); }

    DataGrid *grid() const { return static_cast<DataGrid *>(widget()); }

    CellAccessible *cell(int row, int column) const
    {
        const auto key = qMakePair(row, column);
        if (const auto found = m_cells.constFind(key); found != m_cells.constEnd()) {
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(found.value()))
                return static_cast<CellAccessible *>(iface);
        }
        auto *created = new CellAccessible(grid(), row, column);
        m_cells.insert(key, QAccessible::registerAccessibleInterface(created));
        return created;
    }

    // QAccessibleInterface
    int childCount() const override
    {
        return (grid()->model()->rowCount() + 1) * int(accessibleColumns(grid()).size());
    }
    QAccessibleInterface *child(int index) const override
    {
        const QList<int> columns = accessibleColumns(grid());
        if (index < 0 || columns.isEmpty() || index >= childCount())
            return nullptr;
        return cell(index / int(columns.size()) - 1, columns.at(index % int(columns.size())));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return accessibleChildIndex(grid(), it.key().first, it.key().second);
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        const QHeaderView *header = grid()->horizontalHeader();
        const QPoint inHeader = header->viewport()->mapFromGlobal(global);
        if (header->viewport()->rect().contains(inHeader)) {
            const int column = header->logicalIndexAt(inHeader.x());
            return column >= 0 && !grid()->isColumnHidden(column) ? cell(HeaderRow, column) : nullptr;
        }
        const QModelIndex index = grid()->indexAt(grid()->viewport()->mapFromGlobal(global));
        if (!index.isValid() || grid()->isColumnHidden(index.column()))
            return nullptr;
        return cell(index.row(), index.column());
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = grid()->currentIndex();
        if (!grid()->hasFocus() || !current.isValid() || grid()->isColumnHidden(current.column()))
            return nullptr;
        return cell(current.row(), current.column());
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const QList<int> columns = accessibleColumns(grid());
        if (row < 0 || row >= rowCount() || column < 0 || column >= columns.size())
            return nullptr;
        return cell(row, columns.at(column));
    }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int row : selectedRows()) {
            for (int column = 0; column < columnCount(); ++column)
                cells << cellAt(row, column);
        }
        return cells;
    }
    QString columnDescription(int column) const override
    {
        const QList<int> columns = accessibleColumns(grid());
        if (column < 0 || column >= columns.size())
            return {};
        return grid()->model()->headerData(columns.at(column), Qt::Horizontal, Qt::AccessibleTextRole).toString();
    }
    int columnCount() const override { return int(accessibleColumns(grid()).size()); }
    QString rowDescription(int) const override { return {}; }
    int rowCount() const override { return grid()->model()->rowCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (const QModelIndex &index : grid()->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return grid()->isRowSelected(row); }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        grid()->selectRow(row);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Rows came or went: cells made for the old rows are no longer the same cells.
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetCells(); }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        return t == QAccessible::Name ? stripAmpersands(text) : text;
    }

private:
    void forgetCells()
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface *> CellAccessible::columnHeaderCells() const
{
    auto *table = m_grid ? static_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(m_grid)) : nullptr;
    if (!table || !isValid())
        return {};
    return {table->cell(HeaderRow, m_column)};
}

QAccessibleInterface *dataGridFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(DataGrid::staticMetaObject.className())) {
        if (auto *grid = qobject_cast<DataGrid *>(object))
            return new GridAccessible(grid);
    }
    return nullptr;
}

} // namespace

void installDataGridAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(dataGridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace ui
