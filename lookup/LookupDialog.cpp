/*
 * Builds and runs a modal lookup window: a toolbar, a search panel and a grid over one query.
 * openLookup sets the caller's statement, binds its parameters, opens the query, runs the dialog
 * and reads one field of the current row on OK. While the window is up, a search or a header click
 * edits lines of the query's own SQL and reopens it through openQuery, which also refits the
 * columns. The Generation passed to the constructor selects the variant: where the search button
 * sits, whether a single hit is accepted, whether ROWID is hidden and how focus is set. Keys, menu
 * items and double clicks are routed to the clicks of the OK, cancel and search buttons.
 */
#include "lookup/LookupDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/Errors.h"
#include "engine/Query.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/EnterNavigation.h"
#include "ui/EventGuard.h"

namespace {

// The top strip (5) and the buttons (26) take 31 of these 37 pixels; the rest is left for the
// bevel line and the toolbar's own spacing.
constexpr int ToolBarHeight = 37;
constexpr int TopStripHeight = 5;
constexpr int SearchPanelHeight = 54;
const QSize ToolButtonSize(70, 26);
// Must stay in upper case: field names are converted with toUpper() before they are compared with
// it, so "rowid" matches too.
const QString RowIdColumn = QStringLiteral("ROWID");
// A column fitted to its content never gets wider than this (a long description scrolls).
constexpr int MaxFittedColumnWidth = 480;
// On showing, the dialog widens to show its columns, up to this share of the screen's width.
constexpr double MaxScreenShare = 0.9;

// The hourglass while the database works; the ordinary cursor comes back also on error.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each one set here needs exactly one restore; nested
    // waits then unwind correctly.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time in its destructor and take away an override
    // that belongs to someone else.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A caption and the name a screen reader announces for its control: the same text.
void setCaption(QLabel *label, const QString &caption)
{
    label->setText(caption);
    // The ampersand only marks the shortcut letter, so it is dropped from the announced name:
    // "C&ampo" is read as "Campo". The label must already have its buddy when this runs.
    label->buddy()->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
}

} // namespace

namespace lookup {

// The order of construction matters: the data source needs the query, the grid needs the data
// source, buildMenus attaches to the grid, and retranslateUi touches nearly every control, so it
// comes last.
LookupDialog::LookupDialog(QWidget *parent, Generation generation)
    : QDialog(parent)
    , m_generation(std::move(generation))
{
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);

    Query = new dbe::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    // Runs again on every opening of the query, so columns hidden by QueryAfterOpen are hidden
    // after a search or a sort as well as after the first opening.
    Query->afterOpen = [this](dbe::Query &) { QueryAfterOpen(); };
    DataSource1 = new ui::DataSource(this, Query);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(Panel_ToolBar);
    buildSearchPanel();
    layout->addWidget(Panel1);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    QFont titleFont = DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titleFont);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(DBGrid1, 1);
    connect(DBGrid1, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) { ui::guard([this] { DBGrid1DblClick(); }); });
    connect(DBGrid1, &ui::DataGrid::headerClicked, this, [this](int column) { ui::guard([this, column] { DBGrid1TitleClick(column); }); });
    // The blank area under the rows is the viewport's: DataGrid reports double clicks on cells only.
    DBGrid1->viewport()->installEventFilter(this);
    // A width the user drags stays; the widths the dialog sets are not the user's.
    DBGrid1->horizontalHeader()->viewport()->installEventFilter(this);
    // Widths are kept by field name, not by position, so they survive the reopenings of a search
    // or a sort. m_userResizing is true only between press and release on the header (see
    // eventFilter), and m_fitting excludes the changes fitColumns makes meanwhile.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_userResizing && !m_fitting)
            m_userWidths.insert(DBGrid1->dataModel()->column(column).fieldName, width);
    });

    buildMenus();
    resize(560, 400);
    // A virtual call from a constructor does not reach a subclass, and the qualified name makes
    // that plain: a subclass has to set the texts of its own controls itself.
    LookupDialog::retranslateUi();
}

LookupDialog::~LookupDialog() = default;

void LookupDialog::buildToolBar()
{
    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    Panel_ToolBar->setFixedHeight(ToolBarHeight);
    auto *strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(TopStripHeight);
    strip->addWidget(Panel_TopToolBar);
    ToolBar2 = new ui::ToolBar(Panel_ToolBar, ToolButtonSize);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    strip->addWidget(ToolBar2);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    strip->addWidget(Bevel_Panel);

    auto addButton = [this](const char *name) {
        auto *button = ToolBar2->addButton(new ui::SpeedButton(ToolBar2));
        button->setObjectName(QLatin1String(name));
        return button;
    };
    B_OK = addButton("B_OK");
    QFont bold = B_OK->font();
    bold.setBold(true);
    B_OK->setFont(bold);
    B_Cancela = addButton("B_Cancela");
    ToolButton2 = ToolBar2->addSeparator();
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    Panel2 = ToolBar2->addSeparator(1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // With the search button on the panel, B_Localiza stays null, and other methods test that
    // pointer to tell the two layouts apart. m_searchButton points to whichever button exists, so
    // menus and keys need not know the layout.
    if (!m_generation.searchOnPanel) {
        B_Localiza = addButton("B_Localiza");
        // Matches the empty edit box; Word_SearchChange enables the button once there is text.
        B_Localiza->setEnabled(false);
        m_searchButton = B_Localiza;
    }
    B_Tabela = addButton("B_Tabela");
    B_Tabela->setVisible(false);
    ToolBar2->addStretch();

    connect(B_OK, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_OKClick(); }); });
    connect(B_Cancela, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_CancelaClick(); }); });
    if (B_Localiza)
        connect(B_Localiza, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_LocalizaClick(); }); });
}

void LookupDialog::buildSearchPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(SearchPanelHeight);
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(1);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->installEventFilter(this);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    if (!m_generation.searchOnPanel)
        connect(Word_Search, &QLineEdit::textChanged, this, [this] { ui::guard([this] { Word_SearchChange(); }); });
    // PopupMenu2 is created later, in buildMenus. The lambda reads the member only when the menu
    // is requested, so the order does no harm.
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });

    RadioMaiuscula = new QRadioButton(Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // The starting choice, and also the one caseMode falls back to when neither of the other two
    // is checked.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    // The labels start empty and get their text in retranslateUi. They are made after the controls
    // because each one is tied to its control.
    m_columnLabel = ui::captionLabel(QString(), ComboBox1, Panel1);
    m_comparisonLabel = ui::captionLabel(QString(), ComboBox2, Panel1);
    m_valueLabel = ui::captionLabel(QString(), Word_Search, Panel1);
    grid->addWidget(m_columnLabel, 0, 0);
    grid->addWidget(m_comparisonLabel, 0, 1);
    grid->addWidget(m_valueLabel, 0, 2);
    grid->addWidget(ComboBox1, 1, 0);
    grid->addWidget(ComboBox2, 1, 1);
    grid->addWidget(Word_Search, 1, 2);
    auto *cases = new QHBoxLayout;
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    grid->addLayout(cases, 1, 3);
    if (m_generation.searchOnPanel) {
        // Its search button stays enabled, and Enter on any control of the panel searches.
        B_Pesquisa = new QPushButton(Panel1);
        B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
        // Push buttons inside a QDialog are auto-default unless told otherwise, which would let Qt
        // pick this one for Enter. Enter is handled by the event filter and the OK1 shortcut
        // instead.
        B_Pesquisa->setAutoDefault(false);
        grid->addWidget(B_Pesquisa, 1, 4);
        connect(B_Pesquisa, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_PesquisaClick(); }); });
        m_searchButton = B_Pesquisa;
        for (QWidget *control : QList<QWidget *>{ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico})
            control->installEventFilter(this);
    }
    // The controls are hidden rather than left out, so retranslateUi, openLookup and caseMode can
    // use them without testing for null.
    if (!m_generation.choosesColumn) {
        // Only the value is typed: the generation puts its own choices on the panel.
        for (QWidget *choice : QList<QWidget *>{m_columnLabel, ComboBox1, m_comparisonLabel, ComboBox2, m_valueLabel,
                                               RadioMaiuscula, RadioMinuscula, RadioIdentico})
            choice->hide();
    }
    // Column 2 holds Word_Search, so the edit box takes the extra width when the dialog grows.
    grid->setColumnStretch(2, 1);
}

void LookupDialog::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = ui::addMenuItem(PopupMenu1, this, {QKeySequence(Qt::Key_F3)});
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    N1 = ui::addMenuSeparator(PopupMenu1);
    // Return is the main key and Enter the one on the numeric keypad; Qt treats them as two
    // different keys, so both are listed.
    OK1 = ui::addMenuItem(PopupMenu1, this, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    OK1->setObjectName(QStringLiteral("OK1"));
    Cancela1 = ui::addMenuItem(PopupMenu1, this, {QKeySequence(Qt::Key_Escape)});
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    connect(Pesquisar1, &QAction::triggered, this, [this] { ui::guard([this] { Pesquisar1Click(); }); });
    connect(OK1, &QAction::triggered, this, [this] { ui::guard([this] { OK1Click(); }); });
    connect(Cancela1, &QAction::triggered, this, [this] { ui::guard([this] { Cancela1Click(); }); });
    ui::setContextMenu(this, PopupMenu1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the grid, Qt gives this position in viewport coordinates, hence
    // the mapping through viewport(); mapping through the grid itself would shift the menu by the
    // header's height.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    // The edit box's own menu: Enter there searches (the edit box takes the key first, see
    // eventFilter), so the item's shortcut is only shown.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QString());
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    // OK1 also uses Return. A window-wide shortcut here would make the key ambiguous, and Qt would
    // then trigger neither action normally.
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    connect(Localizar1, &QAction::triggered, this, [this] { ui::guard([this] { Localizar1Click(); }); });
}

void LookupDialog::retranslateUi()
{
    setWindowTitle(tr("Pesquisa "));
    DBGrid1->setAccessibleName(tr("Registros encontrados"));
    B_OK->setCaption(tr("&OK"));
    B_Cancela->setCaption(tr("&Cancela"));
    if (B_Localiza) {
        B_Localiza->setCaption(tr("&Localizar"));
        B_Localiza->setHint(tr("Localiza um registro"));
        Pesquisar1->setText(tr("&Localizar"));
        Localizar1->setText(tr("Localizar"));
    } else {
        B_Pesquisa->setText(tr("&Pesquisar"));
        Pesquisar1->setText(tr("&Pesquisar"));
        Localizar1->setText(tr("&Localizar"));
    }
    B_Tabela->setCaption(tr("&Tabela"));
    OK1->setText(tr("OK"));
    Cancela1->setText(tr("Cancela"));
    setCaption(m_columnLabel, tr("C&ampo"));
    setCaption(m_comparisonLabel, tr("Com&paração"));
    setCaption(m_valueLabel, tr("&Valor"));
    RadioMaiuscula->setText(tr("&Maiúsculas"));
    RadioMinuscula->setText(tr("Mi&núsculas"));
    RadioIdentico->setText(tr("&Idêntico"));
    for (QRadioButton *radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        radio->setAccessibleName(radio->text().remove(QLatin1Char('&')));
    // The comparison names are written into the search as they are: they stay untranslated.
    const int selected = ComboBox2->currentIndex();
    // Refilling a combo box loses its selection, so the index is saved and put back. On the first
    // call the box is empty and the index is -1, which leaves nothing selected until openLookup
    // chooses the comparison.
    ComboBox2->clear();
    ComboBox2->addItems(m_generation.comparisons);
    ComboBox2->setCurrentIndex(selected);
}

void LookupDialog::changeEvent(QEvent *event)
{
    // The call is virtual, so a subclass that overrides retranslateUi renews its own texts on a
    // language change too.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// --- opening ---------------------------------------------------------------------------------

QVariant LookupDialog::openLookup(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField, const QVariantMap &params)
{
    // search() binds the typed value under this name, so a caller's parameter of the same name
    // would be overwritten by the first search. The check comes before the query is touched.
    if (params.contains(SearchParam))
        throw dbe::Error(tr("O parâmetro %1 é reservado à pesquisa.").arg(SearchParam));
    Query->close();
    // No value of an earlier opening stays bound: the parameter list of an empty statement is
    // empty (it is rebuilt when read), so the new statement's parameters start unset.
    Query->clearSql();
    Query->params();
    Query->setSql(wrapStatement(SQL, OrderField));
    // The values can be bound only once the statement that declares the parameters is set, and
    // they must be there before openQuery.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        Query->paramByName(it.key()).setValue(it.value());
    // Must come before openQuery, which fits the columns: otherwise a width dragged in an earlier
    // lookup would be applied to a field of the same name in this one.
    forgetUserWidths();
    openQuery();

    // Needs the opened query's fields. Once per lookup is enough, since searching and sorting
    // change the condition and the order but not the column list.
    noteColumnTypes();
    const QStringList names = Query->fieldNames();

    const bool search = Style == pgWordSearch;
    if (B_Localiza)
        B_Localiza->setVisible(search);
    Panel1->setVisible(search);
    Pesquisar1->setEnabled(search);
    if (search) {
        ComboBox1->clear();
        ComboBox1->addItems(names);
        // DefaultField is 1-based and counts ROWID, so the selection is made before that item is
        // removed. With ROWID, CODE, NAME and DefaultField 3, index 2 selects NAME; removing item
        // 0 moves it to index 1 and NAME stays selected.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        for (qsizetype i = names.size() - 1; m_generation.hidesRowId && i >= 0; --i) {
            if (names.at(i).toUpper() == RowIdColumn) {
                ComboBox1->removeItem(int(i));
                break;
            }
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // The edit box is not cleared between lookups, so the button's state is matched to
        // whatever text it still holds.
        if (!m_generation.searchOnPanel)
            Word_SearchChange();
    }
    // Tells FormShow whether to focus the edit box (1) or the grid (0), so it has to be set before
    // exec() shows the dialog.
    if (m_generation.setsTag)
        m_tag = search ? 1 : 0;

    QVariant result;
    // ResultField is 1-based: 1 reads field 0. OK without an open query or without rows ends like
    // a cancel, with a null QVariant. The value is read before the query closes, from the row that
    // was current when the dialog ended.
    if (exec() == QDialog::Accepted && Query->isActive() && !Query->isEmpty())
        result = Query->field(ResultField - 1).value();
    Query->close();
    return result;
}

// The common way to open the query, used by the first opening, each search and each sort. Fitting
// follows the opening because it needs the new columns and rows.
void LookupDialog::openQuery()
{
    const WaitCursor wait;
    Query->open();
    fitColumns();
}

// Zero sets no lower bound. An override is applied after the cap in fitColumns, so a minimum above
// MaxFittedColumnWidth wins over the cap.
int LookupDialog::minimumColumnWidth(int) const
{
    return 0;
}

// Works in three steps: measure each shown column, widen the dialog once per showing if they do
// not fit, then give spare room to one column. Nothing is resized until all widths are known.
void LookupDialog::fitColumns()
{
    // Resizing the dialog below also resizes the grid's viewport, and eventFilter answers that by
    // calling this method again; the flag stops the nested call.
    if (m_fitting)
        return;
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    QHeaderView *header = DBGrid1->horizontalHeader();
    const ui::DataSetModel *model = DBGrid1->dataModel();
    QList<int> shown;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (DBGrid1->isColumnHidden(column))
            continue;
        // One shown column whose width is not freely adjustable is enough to leave all the widths
        // alone, as the header or other code is then managing them.
        if (header->sectionResizeMode(column) != QHeaderView::Interactive)
            return;
        shown << column;
    }
    if (shown.isEmpty())
        return;
    // The rows of the first screenful tell the content's width (sizeHintForColumn is public in
    // QAbstractItemView only).
    const QAbstractItemView *view = DBGrid1;
    QHash<int, int> widths;
    int total = 0;
    // Only columns without a user width can become the widest, so spare room never changes a width
    // the user dragged. It stays -1 if the user has sized every shown column.
    int widest = -1;
    for (const int column : std::as_const(shown)) {
        const QString name = model->column(column).fieldName;
        int width = 0;
        if (m_userWidths.contains(name)) {
            width = m_userWidths.value(name);
        } else {
            // The larger of content and header caption, capped: content 700 and caption 90 give
            // 480; content 40 and caption 90 give 90.
            width = std::min(std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column)),
                             MaxFittedColumnWidth);
            width = std::max(width, minimumColumnWidth(column));
            if (widest < 0 || width > widths.value(widest))
                widest = column;
        }
        widths.insert(column, width);
        total += width;
    }
    if (m_mayGrow && isVisible()) {
        // Shown too narrow for its columns: the dialog widens, within the screen.
        m_mayGrow = false;
        // With a dialog 560 wide, a viewport of 540 and columns totalling 900, 360 pixels are
        // missing and the dialog becomes 920. On a screen 1920 wide the limit is 1728, so a total
        // of 2000 stops there. A dialog already wider than the limit keeps its width, as
        // max(limit, width()) never lets it shrink.
        const int missing = total - DBGrid1->viewport()->width();
        if (missing > 0 && screen()) {
            const int limit = int(screen()->availableGeometry().width() * MaxScreenShare);
            resize(std::min(width() + missing, std::max(limit, width())), height());
        }
    }
    // Room left: the widest fitted column takes it, so nothing stays empty at the right.
    const int room = DBGrid1->viewport()->width() - total;
    // The extra may take the column past the cap: widths of 100 and 480 in a viewport of 700 leave
    // 120, so the second becomes 600.
    if (m_fillsWidth && room > 0 && widest >= 0)
        widths[widest] += room;
    for (const int column : std::as_const(shown))
        header->resizeSection(column, widths.value(column));
}

void LookupDialog::QueryAfterOpen()
{
    if (!m_generation.hidesRowId)
        return;
    const QStringList names = Query->fieldNames();
    for (const QString &name : names) {
        if (name.toUpper() == RowIdColumn)
            DBGrid1->setColumnVisible(name, false);
    }
}

void LookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them keeps the focus and the dialog's size as the user left them.
    if (!event->spontaneous()) {
        // The layout has its sizes now: the rows on screen tell the columns' widths.
        m_mayGrow = true;
        ui::guard([this] { fitColumns(); });
        ui::guard([this] { FormShow(); });
    }
}

void LookupDialog::FormShow()
{
    // Without the tag the panel's visibility decides, and with the panel hidden the focus is left
    // where Qt puts it. With the tag, the old text is also selected so that typing replaces it.
    if (!m_generation.setsTag) {
        if (Word_Search->isVisible() && Word_Search->isEnabled())
            Word_Search->setFocus();
    } else if (m_tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// --- search ----------------------------------------------------------------------------------

CaseMode LookupDialog::caseMode() const
{
    if (RadioMinuscula->isChecked())
        return CaseMode::Lower;
    if (RadioIdentico->isChecked())
        return CaseMode::Exact;
    return CaseMode::Upper;
}

void LookupDialog::noteColumnTypes()
{
    // Kinds of an earlier statement must not linger, since a column of the same name may have
    // another type now.
    m_columnKinds.clear();
    const QStringList names = Query->fieldNames();
    for (const QString &name : names) {
        switch (Query->fieldByName(name).dataType()) {
        case dbe::FieldType::Float:
        case dbe::FieldType::Integer:
            m_columnKinds.insert(name, ColumnKind::Number);
            break;
        case dbe::FieldType::DateTime:
            m_columnKinds.insert(name, ColumnKind::Date);
            break;
        default:
            m_columnKinds.insert(name, ColumnKind::Text);
            break;
        }
    }
}

LookupDialog::SearchCondition LookupDialog::searchCondition() const
{
    const QString column = ComboBox1->currentText();
    // Covers an empty choice too, for example when DefaultField was out of range. Throwing here
    // leaves the current statement and rows as they were, because search() calls this first.
    if (!isResultColumn(column))
        throw dbe::Error(tr("Escolha a coluna da pesquisa."));
    const CaseMode mode = caseMode();
    const QString comparison = ComboBox2->currentText();
    const Predicate predicate = Predicado(comparison, Word_Search->text());
    // The same case mode goes to the column expression and to the value, so both sides are
    // compared alike. The value is returned apart from the text because search() binds it as a
    // parameter instead of writing it into the SQL.
    return {columnExpression(mode, column, m_columnKinds.value(column), comparison) + QLatin1Char(' ')
                + predicate.comparison,
            valueInCase(mode, predicate.value)};
}

Predicate LookupDialog::Predicado(const QString &operador, const QString &valor) const
{
    return predicate(operador, valor);
}

void LookupDialog::B_LocalizaClick()
{
    search();
}

void LookupDialog::B_PesquisaClick()
{
    search();
}

void LookupDialog::search()
{
    // The condition is built before any SQL changes, and the parameter is bound after setSql
    // because the new statement is what contains it.
    const SearchCondition condition = searchCondition();
    QStringList lines = Query->sql();
    setWhereLine(lines, condition.text);
    Query->setSql(lines);
    Query->paramByName(SearchParam).setAsString(condition.value);
    openQuery();

    // One row found is the row the user wants: accept it at once.
    if (!m_generation.acceptsSingleHit || Query->isEmpty())
        return;
    Query->first();
    int rows = 0;
    while (!Query->eof()) {
        // Counting stops at the second row, so a large result is not walked to its end just to
        // learn that it has more than one hit. The first row becomes current again.
        if (++rows == 2) {
            Query->first();
            return;
        }
        Query->next();
    }
    // The loop has moved past the only row. Going back matters, since openLookup reads the result
    // from the current row once OK closes the dialog.
    Query->first();
    ui::clickButton(B_OK);
}

void LookupDialog::DBGrid1TitleClick(int column)
{
    const QString fieldName = DBGrid1->dataModel()->column(column).fieldName;
    // Starts from the current lines, not from the caller's statement, so a condition set by an
    // earlier search is carried into the sorted result.
    QStringList lines = Query->sql();
    setOrderByLine(lines, fieldName);
    Query->setSql(lines);
    openQuery();
}

// --- buttons and keys --------------------------------------------------------------------------

void LookupDialog::B_OKClick()
{
    // Ends the exec() in openLookup, which then reads the row. The dialog is only hidden, so it
    // can be opened again.
    done(QDialog::Accepted);
}

void LookupDialog::B_CancelaClick()
{
    done(QDialog::Rejected);
}

void LookupDialog::DBGrid1DblClick()
{
    ui::clickButton(B_OK);
}

void LookupDialog::OK1Click()
{
    ui::clickButton(B_OK);
}

void LookupDialog::Cancela1Click()
{
    ui::clickButton(B_Cancela);
}

void LookupDialog::Pesquisar1Click()
{
    ui::clickButton(m_searchButton);
}

void LookupDialog::Localizar1Click()
{
    // The search may accept a single hit and close the dialog, hence the visibility test.
    // Otherwise the grid gets the focus, so a second Enter reaches OK1 and accepts the current
    // row.
    ui::clickButton(m_searchButton);
    if (isVisible())
        DBGrid1->setFocus();
}

void LookupDialog::Word_SearchChange()
{
    if (B_Localiza)
        B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void LookupDialog::Word_SearchKeyDown(QKeyEvent *event)
{
    if (ui::isEnterKey(event)) {
        event->accept();
        Localizar1Click();
    }
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The search panel's controls send events before the grid exists.
    if (DBGrid1 && watched == DBGrid1->viewport()) {
        // Any change of the viewport's width calls for a new fit, so that the widest column keeps
        // filling the grid as the dialog is resized.
        if (event->type() == QEvent::Resize)
            ui::guard([this] { fitColumns(); });
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // An invalid index means the click hit no cell. Clicks on cells are left to the grid's
            // cellDoubleClicked signal; handling them here as well would accept twice.
            if (mouse->button() == Qt::LeftButton && !DBGrid1->indexAt(mouse->position().toPoint()).isValid()) {
                ui::guard([this] { DBGrid1DblClick(); });
                return true;
            }
        }
    }
    // The events are only observed, not consumed, so the header still does the dragging itself.
    if (DBGrid1 && watched == DBGrid1->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_userResizing = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_userResizing = false;
    }
    // The ancestor test also covers controls that a subclass adds to the panel, provided they have
    // this filter installed.
    const bool searchesOnEnter = watched == Word_Search
        || (m_generation.searchOnPanel && Panel1->isAncestorOf(qobject_cast<QWidget *>(watched)));
    const bool isKey = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (searchesOnEnter && isKey) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter belongs to the edit box's own menu (search), not to the form's (accept).
        if (event->type() == QEvent::ShortcutOverride && ui::isEnterKey(key)) {
            // Accepting the override tells Qt not to run a shortcut for this key, so it arrives
            // next as an ordinary KeyPress, which the branch below turns into a search.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && ui::isEnterKey(key)) {
            ui::guard([this, key] { Word_SearchKeyDown(key); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LookupDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter and Esc are the menu items' (OK1, Cancela1): the dialog's default button and its
    // own Esc would bypass them.
    if (ui::isEnterKey(event) || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lookup
