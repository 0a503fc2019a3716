/*
 * Shows a dataset as a read-only table whose header can carry a row of band captions above the
 * column captions. A data source hands its query to the model, and the model's reset then drives
 * column layout, the first fetch, row heights and the current row, in that order. Position travels
 * both ways: a new current cell moves the query's record, and a moved record moves the current
 * cell, with m_syncing keeping the second path from triggering the first. Column visibility,
 * captions and bands live in the model; the view and header only mirror them.
 */
#include "ui/DataGrid.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include "ui/DataGridAccessible.h"
#include "ui/DataSource.h"
#include "ui/EventGuard.h"

namespace ui {

// --- BandedHeaderView --------------------------------------------------------------------------

BandedHeaderView::BandedHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // A header installed by hand is not clickable by default, and without this sectionClicked
    // would not fire, so the grid could not report header clicks.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

bool BandedHeaderView::hasBands() const
{
    // The cast gives null for a missing model or one of another type, and the header then behaves
    // as a plain one without bands.
    auto *dataModel = qobject_cast<DataSetModel *>(model());
    return dataModel && !dataModel->bands().isEmpty();
}

int BandedHeaderView::bandRowHeight() const
{
    if (!hasBands())
        return 0;
    // A band font with an empty family name falls back to the header's own font. paintEvent makes
    // the same choice, so the measured row fits the text it draws. The 8 pixels are padding: a
    // font 16 high gives a row of 24.
    const QFont font = m_bandFont.family().isEmpty() ? this->font() : m_bandFont;
    return QFontMetrics(font).height() + 8;
}

QSize BandedHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // This extra height is the room that paintSection leaves free at the top. With a plain header
    // of 24 and a band row of 24 the hint is 48; without bands it is unchanged.
    size.setHeight(size.height() + bandRowHeight());
    return size;
}

void BandedHeaderView::setBandStyle(const QFont &font, const QColor &background)
{
    m_bandFont = font;
    m_bandBackground = background;
    // The band row's height depends on the font, so the size hint may have changed and the layout
    // must ask for it again.
    updateGeometry();
    viewport()->update();
}

void BandedHeaderView::setHeaderStyle(const QFont &font, const QColor &background)
{
    setFont(font);
    m_headerBackground = background;
    updateGeometry();
    viewport()->update();
}

// Joins the shown sections that belong to the band into one rectangle in viewport coordinates, so
// it moves with horizontal scrolling. Sections at 100 (80 wide) and 180 (60 wide) give 100 to 240.
// It is a bounding rectangle, so it also spans a foreign section lying between two of the band's
// own. An index out of range, or a band whose columns are all hidden, gives a null rectangle.
QRect BandedHeaderView::bandRect(int band) const
{
    auto *dataModel = qobject_cast<DataSetModel *>(model());
    if (!dataModel || band < 0 || band >= dataModel->bands().size())
        return {};
    QRect rect;
    for (int logical = 0; logical < count(); ++logical) {
        if (isSectionHidden(logical) || dataModel->column(logical).band != band)
            continue;
        const QRect section(sectionViewportPosition(logical), 0, sectionSize(logical), bandRowHeight());
        rect = rect.isNull() ? section : rect.united(section);
    }
    return rect;
}

void BandedHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Column captions take the lower row when there are bands above them.
    QRect columnRect = rect;
    // Only the top edge moves; the bottom stays, so a section 48 high with a band row of 24 is
    // painted in its lower 24. Without bands the offset is 0 and the section keeps its full
    // height.
    columnRect.setTop(rect.top() + bandRowHeight());
    if (m_headerBackground.isValid())
        painter->fillRect(columnRect, m_headerBackground);
    QHeaderView::paintSection(painter, columnRect, logicalIndex);
}

void BandedHeaderView::paintEvent(QPaintEvent *event)
{
    // The sections go first and leave the upper row free; the bands are then painted into that
    // row.
    QHeaderView::paintEvent(event);
    auto *dataModel = qobject_cast<DataSetModel *>(model());
    if (!dataModel || dataModel->bands().isEmpty())
        return;
    QPainter painter(viewport());
    const QFont font = m_bandFont.family().isEmpty() ? this->font() : m_bandFont;
    for (int band = 0; band < dataModel->bands().size(); ++band) {
        const GridBand &bandInfo = dataModel->bands().at(band);
        const QRect rect = bandRect(band);
        // An invisible band is skipped, but its space stays: the row's height depends on whether
        // bands exist, not on whether they are shown.
        if (!bandInfo.visible || rect.isNull())
            continue;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = band;
        option.text = bandInfo.caption;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        if (m_bandBackground.isValid()) {
            option.palette.setColor(QPalette::Button, m_bandBackground);
            option.palette.setColor(QPalette::Window, m_bandBackground);
            painter.fillRect(rect, m_bandBackground);
        }
        painter.save();
        painter.setFont(font);
        style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
        style()->drawControl(QStyle::CE_HeaderLabel, &option, &painter, this);
        painter.restore();
    }
}

// --- DataGrid ----------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new DataSetModel(this))
    , m_header(new BandedHeaderView(this))
{
    // The model is set before the header is installed, because setHorizontalHeader passes the
    // view's model on to a header that has none.
    setModel(m_model);
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of walking through the cells.
    setTabKeyNavigation(false);
    setWordWrap(false);   // one shown line per text line, so row heights count them exactly
    setFocusPolicy(Qt::StrongFocus);
    installDataGridAccessibility();

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        // The header flips its arrow on a click; the mark shows what the screen set.
        setSortState(m_sortColumn, m_sortState);
        // Emitted after the mark was restored, so a mark that a handler sets in response stays in
        // place.
        Q_EMIT headerClicked(column);
    });
    // Hiding or showing a column changes the extent of its band, so the whole header is repainted,
    // not just the one section.
    connect(m_model, &DataSetModel::columnVisibilityChanged, this,
            [this](int column, bool visible) { setColumnHidden(column, !visible); m_header->viewport()->update(); });
    // Connected after setModel and setHorizontalHeader, so the view's and header's own reset
    // handling has already run when this does. Rows are fetched before the record is followed,
    // since followRecord ignores a row the model has not loaded.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        // A grid that is not visible leaves its first fetch to showEvent.
        if (isVisible())
            fillViewport();
        adjustRowHeights(0, m_model->rowCount() - 1);
        // recNo counts from 1 and rows from 0, so record 1 is row 0.
        if (dbe::Query *q = query(); q && q->isActive())
            followRecord(q->recNo() - 1);
    });
    // Rows that arrive by scrolling are measured as they come, and only the new ones.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { adjustRowHeights(first, last); });
}

void DataGrid::setDataSource(DataSource *source)
{
    // Drops the old source's connections to this grid, so a later dataset change there cannot
    // rebind it. m_source is a QPointer and reads null once the source is destroyed.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &DataSource::dataSetChanged, this, [this](dbe::Query *q) { bindQuery(q); });
    // The signal reports later changes only, so the dataset the source already has is bound here.
    bindQuery(source ? source->dataSet() : nullptr);
}

dbe::Query *DataGrid::query() const
{
    return m_model->query();
}

void DataGrid::bindQuery(dbe::Query *q)
{
    // The connections are kept by handle, so the previous query's can be dropped without holding
    // on to that query.
    for (const auto &connection : std::as_const(m_queryConnections))
        disconnect(connection);
    m_queryConnections.clear();
    m_model->setQuery(q);
    if (q)
        m_queryConnections << connect(q, &dbe::Query::currentRowChanged, this,
                                      [this](int row) { followRecord(row); });
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
}

void DataGrid::setBands(const QList<GridBand> &bands)
{
    m_model->setBands(bands);
    m_header->updateGeometry();
    // Lays out the view again with the header's new height; otherwise the cells would keep the
    // space they had before the band row appeared or went away.
    updateGeometries();
    m_header->viewport()->update();
}

void DataGrid::applyColumnLayout()
{
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, !columns.at(i).visible);
        // A width of 0 or less leaves the section at its present width.
        if (columns.at(i).width > 0)
            setColumnWidth(i, columns.at(i).width);
    }
    m_header->updateGeometry();
    updateGeometries();
}

void DataGrid::setColumnVisible(const QString &fieldName, bool visible)
{
    m_model->setColumnVisible(m_model->columnOf(fieldName), visible);
}

bool DataGrid::isColumnVisible(const QString &fieldName) const
{
    // An unknown field gives a negative column and counts as not visible.
    const int column = m_model->columnOf(fieldName);
    return column >= 0 && m_model->column(column).visible;
}

void DataGrid::setColumnCaption(const QString &fieldName, const QString &caption)
{
    m_model->setColumnCaption(m_model->columnOf(fieldName), caption);
}

void DataGrid::setCellColorCallback(CellColorCallback callback)
{
    m_model->setCellColorCallback(std::move(callback));
    viewport()->update();
}

void DataGrid::setGridStyle(const GridStyle &style)
{
    m_model->setGridStyle(style);
    QPalette pal = palette();
    // Both groups get the same colours, so the selected row looks the same when the grid loses
    // focus. The disabled group is left as it was.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, style.selectionBackground);
        pal.setColor(group, QPalette::HighlightedText, style.selectionText);
        pal.setColor(group, QPalette::Base, style.contentBackground);
        pal.setColor(group, QPalette::AlternateBase, style.evenRowBackground);
        pal.setColor(group, QPalette::Text, style.contentText);
    }
    setPalette(pal);
    setFont(style.contentFont);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(style.contentFont).height() + 6);
    m_header->setHeaderStyle(style.headerFont, style.headerBackground);
    m_header->setBandStyle(style.bandFont, style.bandBackground);
    // Comes last because it reads the font and the default row height set above.
    adjustRowHeights(0, m_model->rowCount() - 1);
}

// A shown grid gets its first rowset (more than a screen holds) now rather than on the view's
// next timer turn, so the rows are there as soon as the query opened.
void DataGrid::fillViewport()
{
    // With a height of 400 and rows of 25 this is 17, and a batch is fetched while fewer than 18
    // rows are loaded. The inner max keeps a zero row height from dividing by zero.
    const int screenful = std::max(height(), viewport()->height()) / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
    if (m_model->canFetchMore() && m_model->rowCount() < screenful + 1)
        m_model->fetchMore();
}

// The double-clicked cell becomes the current one (and its row the dataset's current record)
// before anyone hears of the double click.
void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // currentChanged runs inside this call, so the query is asked to move before the signal below
    // goes out. The base handler is not called on this path, so the view's own doubleClicked
    // signal stays silent.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    event->accept();
    Q_EMIT cellDoubleClicked(index.row(), index.column());
}

void DataGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Showing the grid again fetches nothing once enough rows are loaded, because fillViewport
    // checks the count first.
    fillViewport();
}

void DataGrid::adjustRowHeights(int first, int last)
{
    QList<int> multiLine;
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).multiLine && columns.at(i).visible)
            multiLine << i;
    }
    if (multiLine.isEmpty())
        return;
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    const int single = verticalHeader()->defaultSectionSize();
    // An empty model passes -1 as last, and the loop does not run.
    for (int row = std::max(first, 0); row <= last; ++row) {
        int lines = 1;
        for (int column : std::as_const(multiLine)) {
            const QString text = m_model->displayText(row, column).trimmed();
            // Line breaks plus one, capped by the column's maxLines; the tallest column decides.
            // Text with 3 breaks has 4 lines, and a cap of 3 makes it 3. With a single row of 22
            // and a line spacing of 16 the row becomes 22 + 2 * 16 = 54.
            lines = std::max(lines, std::min<int>(int(text.count(QLatin1Char('\n'))) + 1, columns.at(column).maxLines));
        }
        if (lines > 1)
            verticalHeader()->resizeSection(row, single + (lines - 1) * lineHeight);
    }
}

int DataGrid::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

int DataGrid::focusedColumn() const
{
    const QModelIndex index = currentIndex();
    if (index.isValid())
        return index.column();
    // Without a current cell, as while rows are re-read, the remembered column answers, unless the
    // model no longer has that many columns.
    return m_focusedColumn < m_model->columnCount() ? m_focusedColumn : -1;
}

void DataGrid::setFocusedColumn(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    m_focusedColumn = column;
    // With no current row the first one is taken, which can also move the dataset to its first
    // record through currentChanged.
    const int row = std::max(currentRow(), 0);
    if (row >= m_model->rowCount())
        return;   // no rows: the column is remembered for when they come
    selectionModel()->setCurrentIndex(m_model->index(row, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString DataGrid::focusedFieldName() const
{
    const int column = focusedColumn();
    return column >= 0 ? m_model->column(column).fieldName : QString();
}

void DataGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // As currentChanged: announced by the accessible numbering, hidden columns left out.
    if (QAccessible::isActive()) {
        auto announce = [this](const QItemSelection &selection, QAccessible::Event type) {
            // The first shown cell stands for the row, as the table view announces one cell.
            for (const QModelIndex &index : selection.indexes()) {
                if (const int child = accessibleChildIndex(this, index.row(), index.column()); child >= 0) {
                    QAccessibleEvent event(this, type);
                    event.setChild(child);
                    QAccessible::updateAccessibility(&event);
                    return;
                }
            }
        };
        announce(selected, QAccessible::SelectionAdd);
        announce(deselected, QAccessible::SelectionRemove);
    }
    // Calls past QTableView on purpose: its version would announce the selection a second time, by
    // its own numbering.
    QAbstractItemView::selectionChanged(selected, deselected);
}

bool DataGrid::isRowSelected(int row) const
{
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void DataGrid::focusNextColumn()
{
    QList<int> visible;
    // Walks the columns in the order they appear on screen, which differs from the model's order
    // once sections are moved. With 0, 2 and 3 shown, 0 leads to 2 and 3 wraps to 0; a hidden or
    // missing focused column leads to the first.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            visible << logical;
    }
    if (visible.isEmpty())
        return;
    const int position = visible.indexOf(focusedColumn());
    const int next = (position < 0 || position + 1 >= visible.size()) ? visible.first() : visible.at(position + 1);
    setFocusedColumn(next);
}

SortState DataGrid::sortState(int column) const
{
    return column == m_sortColumn ? m_sortState : SortState::None;
}

void DataGrid::setSortState(int column, SortState state)
{
    // Column -1 and SortState::None go together: passing None for any column clears the mark, and
    // a negative column is stored as None.
    m_sortColumn = state == SortState::None ? -1 : column;
    m_sortState = m_sortColumn < 0 ? SortState::None : state;
    if (m_sortColumn < 0) {
        m_header->setSortIndicatorShown(false);
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
    } else {
        m_header->setSortIndicatorShown(true);
        m_header->setSortIndicator(m_sortColumn, m_sortState == SortState::Ascending ? Qt::AscendingOrder
                                                                                     : Qt::DescendingOrder);
    }
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The table view would announce the cell by its own numbering, which counts hidden columns;
    // the grid's accessible children leave them out (DataGridAccessible.h).
    if (QAccessible::isActive() && current.isValid()) {
        if (const int child = accessibleChildIndex(this, current.row(), current.column()); child >= 0) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(child);
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::currentChanged(current, previous);
    // Only a valid cell updates the remembered column, so it survives a reset that leaves no
    // current cell.
    if (current.isValid())
        m_focusedColumn = current.column();
    dbe::Query *q = query();
    if (m_syncing || !q || !q->isActive() || !current.isValid())
        return;
    // Nothing is sent when the query already stands on this record, nor while it is in a state
    // other than Browse, such as during an edit.
    if (current.row() == q->recNo() - 1 || q->state() != dbe::DataSetState::Browse)
        return;
    const int row = current.row();
    ui::guard([q, row] { q->setRecNo(row + 1); });
}

void DataGrid::followRecord(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Also ends the echo of the grid's own move: after setRecNo the query reports the row that is
    // already current here.
    if (currentRow() == row)
        return;
    // setCurrentIndex calls currentChanged before it returns; the flag keeps that call from moving
    // the query again.
    m_syncing = true;
    int column = focusedColumn();
    // Stays in the focused column if it is shown, otherwise takes the first shown one in model
    // order. If all are hidden, the column ends at columnCount and the current cell is left alone.
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() && isColumnHidden(column))
            ++column;
    }
    if (column < m_model->columnCount())
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

} // namespace ui
