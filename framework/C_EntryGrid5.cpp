/*
 * Builds a list screen: a toolbar, a context menu whose items click the toolbar buttons, a main
 * query with cached updates, and a second query that keeps the filter criteria. The constructor
 * creates the components first; showing the screen then opens the criteria, reads the user's
 * rights, opens the main query if it is closed and sets the button states. The main query's open,
 * post and delete events lead back to the same button update. Sorting by a column rewrites the
 * query's SQL around marker lines and reopens it. The click handlers for new, change and delete
 * are empty here.
 */
#include "framework/C_EntryGrid5.h"

#include <QApplication>
#include <QHash>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "data/Utilities.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/C_Listagem5.h"
#include "framework/FilterCriteria.h"
#include "framework/FormKeys.h"
#include "framework/ToolbarStrip.h"
#include "framework/UserRights.h"
#include "ui/Actions.h"
#include "ui/MessageService.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/EnterNavigation.h"
#include "ui/EventGuard.h"

// Static, so one report function serves all list screens. It may be emptied: B_PrintClick then
// does nothing.
std::function<void(TF_EntryGrid5 &, ui::DataGrid &, const QString &)> TF_EntryGrid5::listingReport = &TF_Listagem5::Imprime;

namespace {

// Hourglass for the lifetime of the object.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Doing the
    // restore in the destructor also covers an exception thrown while the query opens.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

namespace framework {

// Cuts the old ordering off the statement and appends a new one. For the lines SELECT, where
// marker, order marker, ORDER BY A, a sort by B finds last = 2, keeps the first two lines and adds
// the order marker and ORDER BY B. The input list is left unchanged.
QStringList orderedStatement(const QStringList &lines, const QString &fieldName, const QString &direction,
                             WhereMarkerRule rule)
{
    const QString where = QString::fromLatin1(WhereMarker);
    const QString orderBy = QString::fromLatin1(OrderByMarker);
    const bool hadWhere = lines.join(QLatin1Char('\n')).contains(where);
    // -1 means that no order marker was found. The loop has no early exit, so with several markers
    // the cut is made at the last one.
    qsizetype last = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(orderBy))
            last = i;
    }
    // A marker on the first line is kept: that line is the statement itself.
    QStringList result = last > 0 ? lines.mid(0, last) : lines;
    // WhenMissing looks at the text: the where marker is added only if the statement had none. The
    // other rule looks at the cut: the marker is added whenever nothing was cut off (last is -1 or
    // 0), even if the statement already has one.
    const bool addWhere = rule == WhereMarkerRule::WhenMissing ? !hadWhere : last <= 0;
    if (addWhere)
        result << where;
    // The field name is quoted, but the direction goes in as it stands, so it must be empty or a
    // keyword such as ASC or DESC. When empty, the database's default order applies.
    QString order = QStringLiteral("ORDER BY ") + quotedName(fieldName);
    if (!direction.isEmpty())
        order += QLatin1Char(' ') + direction;
    // The marker goes directly before the clause, so the next sort finds it and removes both.
    // Without it, ORDER BY clauses would pile up.
    result << orderBy << order;
    return result;
}

// Replaces the query's own SQL, so the new order stays in the text that the next sort starts from.
void orderQueryBy(dbe::Query &query, const QString &fieldName, const QString &direction, WhereMarkerRule rule)
{
    WaitCursor wait;
    query.setSql(orderedStatement(query.sql(), fieldName, direction, rule));
    query.open();
}

} // namespace framework

TF_EntryGrid5::TF_EntryGrid5(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    createComponents();
    // Must follow createComponents, because it writes to the buttons and menu items through their
    // pointers.
    retranslateUi();
    resize(800, 500);
    // While this constructor runs, the object is still a TF_EntryGrid5, so an override of
    // FormCreate in a derived screen is not reached from here.
    ui::guard([this] { FormCreate(); });
}

// MainTable is a child object, deleted later by the QObject base, so it can still be used here.
// The FormDestroy call is qualified because the derived part no longer exists.
TF_EntryGrid5::~TF_EntryGrid5()
{
    // The derived screen is gone by now: its handlers on MainTable must not run while it closes.
    for (dbe::Query::Handler *handler :
         {&MainTable->beforeOpen, &MainTable->afterOpen, &MainTable->afterClose, &MainTable->beforeInsert,
          &MainTable->afterInsert, &MainTable->beforeEdit, &MainTable->afterEdit, &MainTable->beforePost,
          &MainTable->afterPost, &MainTable->afterCancel, &MainTable->beforeDelete, &MainTable->afterDelete,
          &MainTable->afterScroll})
        *handler = nullptr;
    MainTable->disconnect(this);
    ui::guard([this] { TF_EntryGrid5::FormDestroy(); });
}

// The order matters: the buttons come before the menu items that click them, and MainTable before
// the data source that takes it. Objects created here get a parent, which deletes them with the
// screen.
void TF_EntryGrid5::createComponents()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Template_Panel1 = new QWidget(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    auto *templateLayout = new QVBoxLayout(Template_Panel1);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    templateLayout->setSpacing(0);

    const framework::ToolbarStrip strip = framework::createToolbarStrip(Template_Panel1);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.topMargin;
    ToolBar1 = strip.toolBar;
    Bevel_Panel = strip.bevel;

    auto button = [this](const char *name) {
        auto *b = new ui::SpeedButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        return ToolBar1->addButton(b);
    };
    Template_Separator1 = ToolBar1->addSeparator(5);
    B_Novo = button("B_Novo");
    B_Altera = button("B_Altera");
    B_Exclui = button("B_Exclui");
    Template_Separator2 = ToolBar1->addSeparator(8);
    B_Localiza = button("B_Localiza");
    B_Pesquisa_Principal = button("B_Pesquisa_Principal");
    // Starts hidden and gets neither a menu item nor a click connection below, so a screen that
    // shows it has to connect it as well.
    B_Pesquisa_Principal->hide();
    B_Filtro = button("B_Filtro");
    B_Print = button("B_Print");
    Template_Separator3 = ToolBar1->addSeparator(8);
    B_Sair = button("B_Sair");

    templateLayout->addWidget(Panel_ToolBar);
    layout->addWidget(Template_Panel1);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientLayout = new QVBoxLayout(ClientArea);
    layout->addWidget(ClientArea, 1);

    // Each menu item clicks its button.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = ui::addMenuItem(PopupMenu1, this, B_Novo, {QKeySequence(Qt::Key_Insert)});
    // Qt reports the main Return key and the keypad Enter key as different keys, so both need a
    // shortcut.
    Altera1 = ui::addMenuItem(PopupMenu1, this, B_Altera,
                              {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    Exclui1 = ui::addMenuItem(PopupMenu1, this, B_Exclui, {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    N1 = ui::addMenuSeparator(PopupMenu1);
    Filtro1 = ui::addMenuItem(PopupMenu1, this, B_Filtro, {QKeySequence(Qt::CTRL | Qt::Key_F)});
    Imprime1 = ui::addMenuItem(PopupMenu1, this, B_Print, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    N2 = ui::addMenuSeparator(PopupMenu1);
    Sair1 = ui::addMenuItem(PopupMenu1, this, B_Sair, {QKeySequence(Qt::ALT | Qt::Key_F4)});
    Novo1->setObjectName(QStringLiteral("Novo1"));
    Altera1->setObjectName(QStringLiteral("Altera1"));
    Exclui1->setObjectName(QStringLiteral("Exclui1"));
    Filtro1->setObjectName(QStringLiteral("Filtro1"));
    Imprime1->setObjectName(QStringLiteral("Imprime1"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    ui::setContextMenu(this, PopupMenu1);

    // The handler is called through a member pointer, which still reaches the override when the
    // handler is virtual. A derived screen therefore replaces the handler without connecting the
    // button again.
    auto bind = [this](ui::SpeedButton *b, void (TF_EntryGrid5::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { ui::guard([this, handler] { (this->*handler)(); }); });
    };
    bind(B_Novo, &TF_EntryGrid5::B_NovoClick);
    bind(B_Altera, &TF_EntryGrid5::B_AlteraClick);
    bind(B_Exclui, &TF_EntryGrid5::B_ExcluiClick);
    bind(B_Localiza, &TF_EntryGrid5::B_LocalizaClick);
    bind(B_Filtro, &TF_EntryGrid5::B_FiltroClick);
    bind(B_Print, &TF_EntryGrid5::B_PrintClick);
    bind(B_Sair, &TF_EntryGrid5::B_SairClick);

    MainTable = new dbe::Query(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->setDatabaseName(QStringLiteral("Data_Base"));
    MainTable->setCachedUpdates(true);
    UPD_MainTable = new dbe::UpdateSql(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->setUpdateObject(UPD_MainTable);
    // Opening, posting and deleting can each change whether the table has a row, and the states of
    // the change, delete and print buttons depend on that.
    MainTable->afterOpen = [this](dbe::Query &) { MainTableAfterOpen(); };
    MainTable->afterPost = [this](dbe::Query &) { MainTableAfterPost(); };
    MainTable->afterDelete = [this](dbe::Query &) { MainTableAfterDelete(); };
    DS_MainTable = new ui::DataSource(this, MainTable);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));

    Q_Criterio_Filtro2 = new dbe::Query(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    Upd_Criterio = new dbe::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    framework::makeCriteriaSet(*Q_Criterio_Filtro2, *Upd_Criterio);

    m_keyPreview = new ui::KeyPreview(this, [this](QKeyEvent *event) {
        ui::guard([this, event] { FormKeyPress(event); });
    });
}

// Runs from the constructor and again on each language change, so it only sets texts and can be
// repeated at any time once the components exist.
void TF_EntryGrid5::retranslateUi()
{
    B_Novo->setCaption(tr("&Novo"));
    B_Novo->setHint(tr("Cria um novo registro"));
    B_Altera->setCaption(tr("&Altera"));
    B_Altera->setHint(tr("Altera o registro corrente"));
    B_Exclui->setCaption(tr("&Exclui"));
    B_Exclui->setHint(tr("Exclui o registro corrente"));
    B_Localiza->setCaption(tr("&Localiza"));
    B_Localiza->setHint(tr("Localiza um registro"));
    B_Pesquisa_Principal->setCaption(tr("&Pesquisa"));
    B_Pesquisa_Principal->setHint(tr("Localiza um registro"));
    B_Filtro->setCaption(tr("&Filtro"));
    B_Filtro->setHint(tr("Filtra os dados"));
    B_Print->setCaption(tr("&Imprime"));
    B_Print->setHint(tr("Imprime relatório de conferência"));
    B_Sair->setCaption(tr("&Sair"));
    B_Sair->setHint(tr("Fechar a janela"));

    Novo1->setText(tr("&Novo"));
    Altera1->setText(tr("&Altera"));
    Exclui1->setText(tr("&Exclui"));
    Filtro1->setText(tr("&Filtro"));
    Imprime1->setText(tr("&Imprime"));
    Sair1->setText(tr("&Sair"));
}

void TF_EntryGrid5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

QString TF_EntryGrid5::IDS_0() const
{
    // The trailing space is needed: B_PrintClick appends the window title directly, so a title
    // "Clientes" gives "Listagem Clientes". A translation has to keep it.
    return tr("Listagem ");
}

// Looks the name up among the buttons first, then among the message types. Names are
// case-sensitive: "OK" is found, while "Ok" gives an empty string, as does any other unknown name.
QString TF_EntryGrid5::DialogPartCaption(const QString &part)
{
    // The message service owns these captions; this is the base screen's view of them by name.
    using ui::MessageButton;
    using ui::MessageType;
    static const QHash<QString, MessageButton> buttons{
        {QStringLiteral("Abort"), MessageButton::Abort}, {QStringLiteral("All"), MessageButton::All},
        {QStringLiteral("Cancel"), MessageButton::Cancel}, {QStringLiteral("Help"), MessageButton::Help},
        {QStringLiteral("Ignore"), MessageButton::Ignore}, {QStringLiteral("No"), MessageButton::No},
        {QStringLiteral("NoToAll"), MessageButton::NoToAll}, {QStringLiteral("OK"), MessageButton::Ok},
        {QStringLiteral("Retry"), MessageButton::Retry}, {QStringLiteral("Yes"), MessageButton::Yes},
        {QStringLiteral("YesToAll"), MessageButton::YesToAll}};
    static const QHash<QString, MessageType> types{
        {QStringLiteral("Confirm"), MessageType::Confirmation}, {QStringLiteral("Error"), MessageType::Error},
        {QStringLiteral("Information"), MessageType::Information}, {QStringLiteral("Warning"), MessageType::Warning}};
    if (const auto button = buttons.constFind(part); button != buttons.cend())
        return ui::buttonCaption(*button);
    if (const auto type = types.constFind(part); type != types.cend())
        return ui::typeCaption(*type);
    return {};
}

void TF_EntryGrid5::setKeyPreview(bool on)
{
    m_keyPreview->setEnabled(on);
}

bool TF_EntryGrid5::keyPreview() const
{
    return m_keyPreview->isEnabled();
}

// The first grid that is set wins, in the order Grid, cxGridTV, cxGridBandTV. The result is null
// when none is set, so callers must check it.
ui::DataGrid *TF_EntryGrid5::listingGrid() const
{
    if (Grid)
        return Grid;
    if (cxGridTV)
        return cxGridTV;
    return cxGridBandTV;
}

// --- form events -------------------------------------------------------------------------------

void TF_EntryGrid5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. It must not run the opening sequence again.
    if (!event->spontaneous())
        ui::guard([this] { FormShow(); });
}

void TF_EntryGrid5::closeEvent(QCloseEvent *event)
{
    // Accepted beforehand, so FormClose only has to act when it wants to refuse: if it calls
    // ignore() on the event, the window stays open.
    event->accept();
    ui::guard([this, event] { FormClose(event); });
    if (event->isAccepted())
        QDialog::closeEvent(event);
}

// The key goes on to QWidget rather than QDialog, whose own handler would reject the dialog on Esc
// and press the default button on Enter.
void TF_EntryGrid5::keyPressEvent(QKeyEvent *event)
{
    // FormKeyPress sees the controls' keys only through the key preview, and otherwise only while
    // no control of the screen has the focus (so Enter in a grid keeps the focus in the grid).
    // Esc does not close a list screen (the menu's Alt+F4 does).
    if (framework::handleFormKey(this, event, [this](QKeyEvent *key) { FormKeyPress(key); }))
        QWidget::keyPressEvent(event);
}

void TF_EntryGrid5::FormCreate()
{
}

void TF_EntryGrid5::FormShow()
{
    Q_Criterio_Filtro2->open();
    // Let the window paint before the queries run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Must come before the open: MainTable's afterOpen sets the buttons from these flags and would
    // otherwise use old rights.
    readPermissions();
    if (!MainTable->isActive())
        MainTable->open();
    // Needed when the table was already open, since afterOpen does not fire then and the rights
    // just read would not reach the buttons.
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::readPermissions()
{
    const framework::UserRights rights = framework::readUserRights(this);
    NO_Insert = rights.noInsert;
    NO_Update = rights.noUpdate;
    NO_Delete = rights.noDelete;
}

// Only the criteria are closed. MainTable stays open until the destructor, so a screen shown again
// keeps its rows and FormShow skips the open.
void TF_EntryGrid5::FormClose(QCloseEvent *event)
{
    Q_UNUSED(event);
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::FormDestroy()
{
    MainTable->close();
}

void TF_EntryGrid5::FormKeyPress(QKeyEvent *event)
{
    // Enter with Alt or Ctrl is left alone, as Alt+Enter is the shortcut of Altera1. Shift+Enter
    // is treated like plain Enter.
    if (!ui::isEnterKey(event) || event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return;
    QWidget *focused = QApplication::focusWidget();
    // The cast gives null for another kind of control and also when nothing has the focus; both
    // cases move on to the next field.
    auto *grid = qobject_cast<ui::DataGrid *>(focused);
    if (grid && isAncestorOf(grid) && grid->isClassic())
        grid->focusNextColumn();
    else
        ui::focusNextField(this);
    event->accept();
}

// For an open but empty table and a user with full rights, only B_Novo is enabled among the four
// buttons handled here. NO_Update plays no part: B_Altera depends on a row being present.
// TF_DetailGrid5 shows the row read-only to a user who may not update.
void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    const bool hasRecord = MainTable->isActive() && !MainTable->isEmpty();
    // A hidden button keeps its state.
    if (!B_Altera->isHidden())
        B_Altera->setEnabled(hasRecord);
    if (!B_Exclui->isHidden())
        B_Exclui->setEnabled(hasRecord && !NO_Delete);
    if (!B_Print->isHidden())
        B_Print->setEnabled(hasRecord);
    // Must come after the buttons are set, because the items take over their state. A disabled
    // item also stops its shortcut, so Ctrl+Del does nothing while B_Exclui is off.
    ui::followButton(Novo1, B_Novo);
    ui::followButton(Altera1, B_Altera);
    ui::followButton(Exclui1, B_Exclui);
    ui::followButton(Imprime1, B_Print);
}

void TF_EntryGrid5::MainTableAfterOpen()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterDelete()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::B_NovoClick()
{
}

void TF_EntryGrid5::B_AlteraClick()
{
}

void TF_EntryGrid5::B_ExcluiClick()
{
}

void TF_EntryGrid5::B_LocalizaClick()
{
    // Leaving the focused control runs its exit handler before the search.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void TF_EntryGrid5::B_FiltroClick()
{
    // The dialog lives for this one filter and starts from the criteria applied last time.
    F_FiltroGlobal2 = new TF_FiltroGlobal2(this);
    // Runs on every way out, including an exception from Filtro, so the member does not keep
    // pointing to a deleted dialog.
    const auto release = qScopeGuard([this] {
        delete F_FiltroGlobal2;
        F_FiltroGlobal2 = nullptr;
    });
    // FormClose closes this query, and the copy below has to read its rows.
    if (!Q_Criterio_Filtro2->isActive())
        Q_Criterio_Filtro2->open();
    CopiaCriterios(*F_FiltroGlobal2->Q_Criterio, *Q_Criterio_Filtro2);
    F_FiltroGlobal2->Filtro(*MainTable);
    // Copied back only after OK, so a cancelled dialog leaves the criteria applied last time in
    // place.
    if (F_FiltroGlobal2->OK)
        CopiaCriterios(*Q_Criterio_Filtro2, *F_FiltroGlobal2->Q_Criterio);
}

void TF_EntryGrid5::B_PrintClick()
{
    ui::DataGrid *grid = listingGrid();
    if (!grid || !listingReport)
        return;
    listingReport(*this, *grid, IDS_0() + windowTitle());
}

void TF_EntryGrid5::B_SairClick()
{
    close();
}

// Passes no direction, so a second click on the same title gives the same order again instead of
// reversing it. A missing grid or query, or a column out of range, is ignored.
void TF_EntryGrid5::CliqueTitulo(ui::DataGrid *grid, int column)
{
    if (!grid || !grid->query() || column < 0 || column >= grid->dataModel()->columnCount())
        return;
    framework::orderQueryBy(*grid->query(), grid->dataModel()->column(column).fieldName, QString(),
                            framework::WhereMarkerRule::WhenMissing);
}

// Sorts by a column and reverses the order on repeated use: an unsorted or descending column
// becomes ascending, an ascending one descending.
void TF_EntryGrid5::CliqueTituloCxGrid(ui::DataGrid *view, int column)
{
    if (!view || !view->query())
        return;
    // The view's focused column decides; the clicked one only when no column has the focus.
    int sorted = view->focusedColumn();
    if (sorted < 0)
        sorted = column;
    if (sorted < 0 || sorted >= view->dataModel()->columnCount())
        return;
    // Read before the query is reopened, because the new direction is the opposite of the current
    // mark.
    const bool ascending = view->sortState(sorted) == ui::SortState::Ascending;
    const QString direction = Condicional(ascending, QStringLiteral("DESC"), QStringLiteral("ASC")).toString();
    framework::orderQueryBy(*view->query(), view->dataModel()->column(sorted).fieldName, direction,
                            framework::WhereMarkerRule::WhenMissing);
    // Set only after the reopening, so the mark stays as it was if the open throws an error.
    view->setSortState(sorted, direction == QLatin1String("DESC") ? ui::SortState::Descending
                                                                   : ui::SortState::Ascending);
}

// Replaces the target's rows with those of the source. Nothing is deleted row by row, so the copy
// relies on the reopened target starting without old rows. The source must be open, and it is left
// at its end.
void TF_EntryGrid5::CopiaCriterios(dbe::Query &target, dbe::Query &source)
{
    target.close();
    target.open();
    source.first();
    while (!source.eof()) {
        target.append();
        // Fields are matched by position, not by name, so both queries need the same column order.
        // With 5 and 3 fields, only fields 0 to 2 are copied.
        const int fields = std::min(target.fieldCount(), source.fieldCount());
        for (int i = 0; i < fields; ++i)
            target.field(i).setValue(source.field(i).value());
        // Each row is posted before the source moves on, so the next append starts a new row.
        target.post();
        source.next();
    }
}
