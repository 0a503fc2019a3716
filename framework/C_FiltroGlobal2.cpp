/*
 * Lets the user edit a list of filter criteria in a modal dialog and rewrites a list query's
 * statement to match them. Filtro reads the query's fields and parameters, shows one row of
 * editors per record of Q_Criterio, and on OK hands over to applyCriteria, which builds the
 * clause, tries it on QryTeste and then reopens the list. Q_Criterio is the store: the editors
 * write their changes straight to it, and the rows are torn down and rebuilt after an insert or a
 * delete. Row n of m_rows stands for record n + 1, and m_current with the DB* pointers names the
 * row in use. Filtro has to fill m_campos and m_columns before rows or a clause are built.
 */
#include "framework/C_FiltroGlobal2.h"

#include <QAction>
#include <algorithm>
#include <functional>
#include <QHash>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/Errors.h"
#include "framework/ToolbarStrip.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/EventGuard.h"
#include "ui/MessageService.h"

namespace {

// Field names of the criteria set. criteria() fills a framework::Criterion by position in this
// same order.
const char *const Conector = "CONECTOR";
const char *const Campo = "CAMPO";
const char *const Operador = "OPERADOR";
const char *const Valor1 = "VALOR1";
const char *const Valor2 = "VALOR2";

// Parameters with this prefix, in any letter case, belong to an earlier filter and are not kept as
// the list's own.
const QString CriterioPrefix = QStringLiteral("CRITERIO_");
const QString Nulo = QStringLiteral("NULO");
const QString Entre = QStringLiteral("ENTRE");

// Sets the least height of the scroll area, not a limit on the number of criteria.
constexpr int VisibleRows = 8;
// The titles and the row editors share these widths so that the columns line up; for the value
// boxes of a row the width is a minimum.
constexpr int ConnectorWidth = 60;
constexpr int FieldWidth = 200;
constexpr int OperatorWidth = 120;
constexpr int ValueWidth = 160;

// Read-only rather than disabled, so a locked box can still take the focus and make its row
// current through eventFilter.
void setEditable(QLineEdit *edit, bool editable)
{
    edit->setReadOnly(!editable);
    edit->setCursor(editable ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// A stored text that is not in the list gives index -1, which leaves the combo with no selection.
void selectText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text.trimmed()));
}

// Searches the field name kept as item data, since the visible title may differ from it.
void selectData(QComboBox *combo, const QString &data)
{
    combo->setCurrentIndex(combo->findData(data.trimmed()));
}

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    // Only the system menu on the border.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The components must exist first: retranslateUi uses the labels and buttons without checking
    // them.
    createComponents();
    retranslateUi();
}

TF_FiltroGlobal2::~TF_FiltroGlobal2()
{
    // The handler captures this, and Q_Criterio, a child object, is destroyed only after this
    // class's own part is gone. Unhooking it keeps a late insert from calling into a
    // half-destroyed dialog.
    Q_Criterio->afterInsert = nullptr;
}

void TF_FiltroGlobal2::createComponents()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const framework::ToolbarStrip strip = framework::createToolbarStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar1 = strip.toolBar;
    B_OK = ToolBar1->addButton(new ui::SpeedButton(ToolBar1));
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela = ToolBar1->addButton(new ui::SpeedButton(ToolBar1));
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    layout->addWidget(Panel_ToolBar);
    connect(B_OK, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_OK1Click(); }); });
    connect(B_Cancela, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_Cancela1Click(); }); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    layout->addWidget(Panel1, 1);

    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *header = new QGridLayout(Panel2);
    header->setContentsMargins(0, 0, 0, 0);
    Label5 = new QLabel(Panel2);
    // Row 0 holds the heading across columns 0 to 4 and the navigator in column 5; row 1 holds the
    // five column titles.
    header->addWidget(Label5, 0, 0, 1, 5);
    DBNavigator1 = new QWidget(Panel2);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *navigator = new QHBoxLayout(DBNavigator1);
    navigator->setContentsMargins(0, 0, 0, 0);
    NavInsere = new QToolButton(DBNavigator1);
    NavInsere->setObjectName(QStringLiteral("NavInsere"));
    NavInsere->setText(QStringLiteral("+"));
    NavExclui = new QToolButton(DBNavigator1);
    NavExclui->setObjectName(QStringLiteral("NavExclui"));
    NavExclui->setText(QStringLiteral("-"));
    for (QToolButton *button : {NavInsere, NavExclui}) {
        button->setFocusPolicy(Qt::StrongFocus);
        navigator->addWidget(button);
    }
    header->addWidget(DBNavigator1, 0, 5);
    connect(NavInsere, &QAbstractButton::clicked, this, [this] { ui::guard([this] { NavInsereClick(); }); });
    connect(NavExclui, &QAbstractButton::clicked, this, [this] { ui::guard([this] { NavExcluiClick(); }); });
    // Ins adds a criterion and Ctrl+Del deletes the current one anywhere in the dialog.
    auto *insertKey = new QAction(this);
    insertKey->setShortcut(QKeySequence(Qt::Key_Insert));
    // The shortcuts click the buttons instead of calling the handlers, so both ways share the same
    // guard.
    connect(insertKey, &QAction::triggered, NavInsere, &QAbstractButton::click);
    auto *deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(deleteKey, &QAction::triggered, NavExclui, &QAbstractButton::click);
    addActions({insertKey, deleteKey});

    Label4 = new QLabel(Panel2);
    Label1 = new QLabel(Panel2);
    Label2 = new QLabel(Panel2);
    Label3 = new QLabel(Panel2);
    Label6 = new QLabel(Panel2);
    // The position in this list is the grid column, so it must follow the order in which addRow
    // lays out the editors.
    const QList<std::pair<QLabel *, int>> titles{
        {Label4, ConnectorWidth}, {Label1, FieldWidth}, {Label2, OperatorWidth}, {Label3, ValueWidth}, {Label6, ValueWidth}};
    for (int i = 0; i < titles.size(); ++i) {
        titles.at(i).first->setFixedWidth(titles.at(i).second);
        header->addWidget(titles.at(i).first, 1, i);
    }
    // The spare width goes to the navigator's column, which keeps the titles from drifting away
    // from the editors below.
    header->setColumnStretch(5, 1);
    panelLayout->addWidget(Panel2);

    DBCtrlGrid1 = new QScrollArea(Panel1);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setWidgetResizable(true);
    // Created without a parent because setWidget gives the scroll area ownership of it.
    m_rowsPanel = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsPanel);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last and pushes the rows to the top; addRow inserts in front of it.
    m_rowsLayout->addStretch();
    DBCtrlGrid1->setWidget(m_rowsPanel);
    DBCtrlGrid1->setMinimumHeight(VisibleRows * QLineEdit().sizeHint().height() + VisibleRows * m_rowsLayout->spacing());
    panelLayout->addWidget(DBCtrlGrid1, 1);

    Q_Criterio = new dbe::Query(this);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Upd_Criterio = new dbe::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    framework::makeCriteriaSet(*Q_Criterio, *Upd_Criterio);
    Q_Criterio->afterInsert = [this](dbe::Query &) { Q_CriterioAfterInsert(); };
    DS_Criterio = new ui::DataSource(this, Q_Criterio);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));

    QryTeste = new dbe::Query(this);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));
    QryTeste->setDatabaseName(QStringLiteral("Data_Base"));
    // 800 pixels wide: the five columns need at least 60 + 200 + 120 + 160 + 160 = 700, and the
    // rest is left for spacing, margins and a scroll bar.
    resize(FieldWidth * 4, 360);
}

void TF_FiltroGlobal2::retranslateUi()
{
    setWindowTitle(tr("Filtro"));
    DBCtrlGrid1->setAccessibleName(tr("Critérios"));
    B_OK->setCaption(tr("&OK"));
    B_Cancela->setCaption(tr("&Cancela"));
    Label5->setText(tr("Critério de Seleção"));
    Label4->setText(tr("Conector"));
    Label1->setText(tr("Campo"));
    Label2->setText(tr("Operador"));
    Label3->setText(tr("Valor"));
    Label6->setText(tr("Valor final"));
    NavInsere->setToolTip(tr("Insere um critério"));
    NavInsere->setAccessibleName(tr("Insere um critério"));
    NavExclui->setToolTip(tr("Exclui o critério"));
    NavExclui->setAccessibleName(tr("Exclui o critério"));
    // Comes after the labels are set, because the editors take their accessible names from them.
    for (const CriterionEditors &row : std::as_const(m_rows)) {
        row.conector->setAccessibleName(Label4->text());
        row.campo->setAccessibleName(Label1->text());
        row.operador->setAccessibleName(Label2->text());
        row.valor1->setAccessibleName(Label3->text());
        row.valor2->setAccessibleName(Label6->text());
    }
}

void TF_FiltroGlobal2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// --- criteria grid -----------------------------------------------------------------------------

void TF_FiltroGlobal2::rebuildRows()
{
    // Deleting the panel deletes its five editors too, so the pointers in m_rows and the DB*
    // members dangle until they are cleared just below.
    for (const CriterionEditors &row : std::as_const(m_rows))
        delete row.conector->parentWidget();
    m_rows.clear();
    m_current = -1;
    DBComboBox3 = DBComboBox1 = DBComboBox2 = nullptr;
    DBEdit1 = DBEdit2 = nullptr;
    if (!Q_Criterio->isActive())
        return;
    // Read before the loop moves the set. recNo counts from 1 and rows from 0, so record 3 is row
    // 2.
    const int current = Q_Criterio->recNo() - 1;
    // While this is set, writeValue and the operator handler return at once, so filling the
    // editors cannot write to the set or move its record in mid-loop.
    m_loading = true;
    int row = 0;
    // addRow reads the current record, so the row number and the record have to advance together.
    for (Q_Criterio->first(); !Q_Criterio->eof(); Q_Criterio->next())
        addRow(row++);
    m_loading = false;
    // Gives the new editors their accessible names.
    retranslateUi();
    // The clamp covers a position that no longer fits: with 3 rows, 5 becomes 2 and -1 becomes 0.
    if (!m_rows.isEmpty())
        makeCurrent(std::clamp(current, 0, int(m_rows.size()) - 1));
}

// One row of editors over the current record of Q_Criterio, which is criterion row.
void TF_FiltroGlobal2::addRow(int row)
{
    auto *panel = new QWidget(m_rowsPanel);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    CriterionEditors e;
    e.conector = new QComboBox(panel);
    e.conector->addItems(framework::filterConnectors());
    e.conector->setFixedWidth(ConnectorWidth);
    e.campo = new QComboBox(panel);
    for (const auto &[title, field] : std::as_const(m_campos))
        e.campo->addItem(title, field);
    e.campo->setFixedWidth(FieldWidth);
    e.operador = new QComboBox(panel);
    e.operador->addItems(framework::filterOperators());
    e.operador->setFixedWidth(OperatorWidth);
    e.valor1 = new QLineEdit(panel);
    e.valor2 = new QLineEdit(panel);
    e.valor1->setMinimumWidth(ValueWidth);
    e.valor2->setMinimumWidth(ValueWidth);
    // The filter is what lets a click or focus in any of the five editors make this row current.
    for (QWidget *w : std::initializer_list<QWidget *>{e.conector, e.campo, e.operador, e.valor1, e.valor2}) {
        layout->addWidget(w);
        w->installEventFilter(this);
    }
    // The stored values are shown before the signals are connected, so showing them is not taken
    // for an edit.
    selectText(e.conector, Q_Criterio->fieldByName(QLatin1String(Conector)).asString());
    selectData(e.campo, Q_Criterio->fieldByName(QLatin1String(Campo)).asString());
    selectText(e.operador, Q_Criterio->fieldByName(QLatin1String(Operador)).asString());
    e.valor1->setText(Q_Criterio->fieldByName(QLatin1String(Valor1)).asString());
    e.valor2->setText(Q_Criterio->fieldByName(QLatin1String(Valor2)).asString());

    connect(e.conector, &QComboBox::currentTextChanged, this,
            [this, row](const QString &text) { writeValue(row, Conector, text); });
    // The combo itself is captured to turn the index into the field name; index -1 yields an empty
    // name.
    connect(e.campo, &QComboBox::currentIndexChanged, this,
            [this, row, campo = e.campo](int index) { writeValue(row, Campo, campo->itemData(index).toString()); });
    // The order matters: the operator is stored, then the row is made current, because
    // DBComboBox2Change works on m_current and the DB* pointers.
    connect(e.operador, &QComboBox::currentTextChanged, this, [this, row](const QString &text) {
        writeValue(row, Operador, text);
        if (m_loading)
            return;
        makeCurrent(row);
        ui::guard([this] { DBComboBox2Change(); });
    });
    // textEdited reports typing but not setText or clear, so code that empties a box must write
    // the empty value itself, as DBComboBox2Change does.
    connect(e.valor1, &QLineEdit::textEdited, this, [this, row](const QString &text) { writeValue(row, Valor1, text); });
    connect(e.valor2, &QLineEdit::textEdited, this, [this, row](const QString &text) { writeValue(row, Valor2, text); });

    // count() - 1 is the place of the stretch: with two rows the layout has 3 items and the new
    // panel goes in at index 2.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, panel);
    // Shown now, not when the layout gets to it, so the new criterion can take the focus.
    panel->show();
    // Must precede lockValues, which looks the editors up in m_rows by row number.
    m_rows.append(e);
    lockValues(row);
}

// Moves the set and the DB* pointers to the same criterion, so later handlers and a delete act on
// the row the user is in. A row out of range changes nothing.
void TF_FiltroGlobal2::makeCurrent(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_current = row;
    // Row 0 is record 1. The set is moved only if it stands on another record.
    if (Q_Criterio->recNo() != row + 1)
        Q_Criterio->setRecNo(row + 1);
    const CriterionEditors &e = m_rows.at(row);
    DBComboBox3 = e.conector;
    DBComboBox1 = e.campo;
    DBComboBox2 = e.operador;
    DBEdit1 = e.valor1;
    DBEdit2 = e.valor2;
    // The column titles name the current criterion's editors.
    Label4->setBuddy(e.conector);
    Label1->setBuddy(e.campo);
    Label2->setBuddy(e.operador);
    Label3->setBuddy(e.valor1);
    Label6->setBuddy(e.valor2);
}

// Posts the change at once, so criteria() finds it without a separate save step. It leaves the set
// on the edited record, which is why row must match that record's position.
void TF_FiltroGlobal2::writeValue(int row, const char *field, const QString &value)
{
    if (m_loading)
        return;
    ui::guard([this, row, field, &value] {
        Q_Criterio->setRecNo(row + 1);
        Q_Criterio->edit();
        Q_Criterio->fieldByName(QLatin1String(field)).setAsString(value);
        Q_Criterio->post();
    });
}

// A value box takes text only when the comparison uses it.
void TF_FiltroGlobal2::lockValues(int row)
{
    const CriterionEditors &e = m_rows.at(row);
    const QString operador = e.operador->currentText();
    // With IGUAL the first box is open and the second locked; NULO locks both and ENTRE opens
    // both.
    setEditable(e.valor1, operador != Nulo);
    setEditable(e.valor2, operador == Entre);
}

// Follows the user's focus and clicks so that the current criterion is the one last touched, which
// is the one NavExcluiClick deletes. The event is passed on, so the editor still reacts to it.
bool TF_FiltroGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        for (int row = 0; row < m_rows.size(); ++row) {
            const CriterionEditors &e = m_rows.at(row);
            if (watched != e.conector && watched != e.campo && watched != e.operador && watched != e.valor1
                && watched != e.valor2)
                continue;
            // Has to come before the click handlers below, which work on DBEdit1, DBEdit2 and
            // DBComboBox2 of the current row.
            makeCurrent(row);
            if (watched == e.valor1)
                ui::guard([this] { DBEdit1Click(); });
            else if (watched == e.valor2)
                ui::guard([this] { DBEdit2Click(); });
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- handlers ----------------------------------------------------------------------------------

void TF_FiltroGlobal2::B_OK1Click()
{
    // Ends exec() in Filtro, which then tries the criteria and may open the dialog again.
    done(QDialog::Accepted);
}

void TF_FiltroGlobal2::B_Cancela1Click()
{
    // Ends the loop in Filtro before the list's query is touched; OK stays false.
    done(QDialog::Rejected);
}

// Fills in the record being inserted, so it neither calls edit nor posts; NavInsereClick posts
// afterwards.
void TF_FiltroGlobal2::Q_CriterioAfterInsert()
{
    Q_Criterio->fieldByName(QLatin1String(Conector)).setAsString(QStringLiteral("E"));
    Q_Criterio->fieldByName(QLatin1String(Operador)).setAsString(QStringLiteral("IGUAL"));
    // A field already given is kept. The default is the query's first field, or empty when the
    // query has none.
    if (Q_Criterio->fieldByName(QLatin1String(Campo)).isNull())
        Q_Criterio->fieldByName(QLatin1String(Campo)).setAsString(m_campoDefault);
}

// Drops values the new operator does not use, so they cannot linger in the set and reach
// criteria(). Going from ENTRE to IGUAL keeps the first value and empties the second.
void TF_FiltroGlobal2::DBComboBox2Change()
{
    if (!DBComboBox2)
        return;
    const QString operador = DBComboBox2->currentText();
    if (operador == Nulo) {
        DBEdit1->clear();
        writeValue(m_current, Valor1, QString());
    }
    // NULO passes this test as well, so it ends up emptying both boxes.
    if (operador != Entre) {
        DBEdit2->clear();
        writeValue(m_current, Valor2, QString());
    }
    lockValues(m_current);
}

// Runs after makeCurrent, so the operator read here belongs to the same row as the box.
void TF_FiltroGlobal2::DBEdit1Click()
{
    if (DBEdit1)
        setEditable(DBEdit1, DBComboBox2->currentText() != Nulo);
}

void TF_FiltroGlobal2::DBEdit2Click()
{
    if (DBEdit2)
        setEditable(DBEdit2, DBComboBox2->currentText() == Entre);
}

void TF_FiltroGlobal2::NavInsereClick()
{
    if (!Q_Criterio->isActive())
        Q_Criterio->open();
    // A new criterion goes after the others: criteria join in the order they are listed.
    Q_Criterio->append();
    // Posted at once with its defaults, so the rebuild below finds a finished record to show.
    Q_Criterio->post();
    rebuildRows();
    // rebuildRows keeps the set's record current, which puts the focus on the criterion just
    // added.
    if (DBComboBox1)
        DBComboBox1->setFocus();
}

void TF_FiltroGlobal2::NavExcluiClick()
{
    // With no open set or no criterion there is nothing to delete.
    if (!Q_Criterio->isActive() || Q_Criterio->isEmpty())
        return;
    Q_Criterio->deleteRecord();
    rebuildRows();
    // Null once the last remaining criterion is deleted, as no row is current then.
    if (DBComboBox1)
        DBComboBox1->setFocus();
}

// --- the filter --------------------------------------------------------------------------------

QList<framework::Criterion> TF_FiltroGlobal2::criteria()
{
    QList<framework::Criterion> list;
    // Reading moves the set to its end; makeCurrent or writeValue puts it back on a row
    // afterwards.
    for (Q_Criterio->first(); !Q_Criterio->eof(); Q_Criterio->next()) {
        list.append({Q_Criterio->fieldByName(QLatin1String(Conector)).asString(),
                     Q_Criterio->fieldByName(QLatin1String(Campo)).asString(),
                     Q_Criterio->fieldByName(QLatin1String(Operador)).asString(),
                     Q_Criterio->fieldByName(QLatin1String(Valor1)).asString(),
                     Q_Criterio->fieldByName(QLatin1String(Valor2)).asString()});
    }
    return list;
}

// Call it after setSql, as the values go to the parameters of the statement just set. The clause
// comes second, so its value wins if a name occurs in both lists.
void TF_FiltroGlobal2::applyParameters(dbe::Query &query, const framework::CriteriaClause &clause) const
{
    for (const auto &[name, value] : m_parametersValues) {
        // A saved parameter may have no place in the new statement and is then skipped; those of
        // the clause are looked up by paramByName because the statement was built from that same
        // clause.
        if (dbe::Param *param = query.findParam(name))
            param->setValue(value);
    }
    for (const auto &[name, value] : clause.values)
        query.paramByName(name).setValue(value);
}

void TF_FiltroGlobal2::showCriteriaError()
{
    ui::showMessage(ui::MessageType::Error, tr("Erro no Critério de Seleção!"), int(ui::MessageButton::Ok),
                    ui::MessageButton::Ok, this);
}

// Opens the query just to learn whether the database accepts it, and leaves it closed in either
// case.
bool TF_FiltroGlobal2::TestaCriterio(dbe::Query &candidate)
{
    try {
        candidate.open();
    } catch (const std::exception &) {
        // A statement the database refuses is the answer, not a failure.
    }
    // Has to be read before close(), which would make the answer false every time.
    const bool opens = candidate.isActive();
    candidate.close();
    return opens;
}

// Builds the pairs of title and field name for the field combo: first the visible columns of the
// grids bound to this query, in the order shown on screen, then the remaining fields under their
// own names.
QList<std::pair<QString, QString>> TF_FiltroGlobal2::fieldChoices(const QWidget *list, dbe::Query &MTable)
{
    QStringList fields;
    for (int i = 0; i < MTable.fieldCount(); ++i)
        fields << MTable.field(i).fieldName();
    QList<std::pair<QString, QString>> choices;
    // Keeps a field from being offered twice; the first column that shows it supplies the title.
    const auto chosen = [&choices](const QString &field) {
        return std::any_of(choices.cbegin(), choices.cend(), [&field](const auto &c) { return c.second == field; });
    };
    QHash<QString, QString> bands;   // field name -> its band's caption
    const QList<ui::DataGrid *> grids = list ? list->findChildren<ui::DataGrid *>() : QList<ui::DataGrid *>();
    for (const ui::DataGrid *grid : grids) {
        // The screen may hold grids over other queries, whose fields do not belong in this filter.
        if (grid->query() != &MTable)
            continue;
        const QHeaderView *header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            // The user may have moved columns, so the position on screen is translated to the
            // model's column.
            const int column = header->logicalIndex(visual);
            if (grid->isColumnHidden(column))
                continue;
            // The grid names its fields in any case; the criterion keeps the query's spelling.
            const QString gridField = grid->dataModel()->column(column).fieldName;
            const auto field = std::find_if(fields.cbegin(), fields.cend(), [&gridField](const QString &f) {
                return f.compare(gridField, Qt::CaseInsensitive) == 0;
            });
            // simplified() turns a title broken over several lines into one line.
            const QString title = grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
            if (field != fields.cend() && !chosen(*field)) {
                choices.append({title.isEmpty() ? *field : title, *field});
                bands.insert(*field, grid->model()->headerData(column, Qt::Horizontal, ui::DataSetModel::BandRole)
                                         .toString().simplified());
            }
        }
    }
    // Hidden columns, and fields no grid shows, can still be filtered on; they are listed last.
    for (const QString &field : std::as_const(fields)) {
        if (!chosen(field))
            choices.append({field, field});
    }
    // A title two columns share ("Data" of the request, of the closing, of the approval) says
    // whose it is: its band's caption, else the field's name.
    const auto disambiguate = [&choices](const std::function<QString(const QString &field)> &whose) {
        // The titles are counted from a copy taken before any suffix is added. Counting the live
        // list would let the first rename make its twin look unique, and the twin would keep the
        // bare title.
        QStringList titles;
        for (const auto &choice : std::as_const(choices))
            titles << choice.first.toUpper();
        for (auto &[title, field] : choices) {
            // A title equal to the field's name is left alone, and so is one for which whose has
            // nothing to add.
            if (titles.count(title.toUpper()) > 1 && title != field && !whose(field).isEmpty())
                title += QStringLiteral(" (%1)").arg(whose(field));
        }
    };
    // The band goes first and the field name settles what is still shared. Two columns "Data"
    // without bands, over fields F1 and F2, become "Data (F1)" and "Data (F2)".
    disambiguate([&bands](const QString &field) { return bands.value(field); });
    disambiguate([](const QString &field) { return field; });
    return choices;
}

void TF_FiltroGlobal2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reopened on a refused value: the focus goes to it, its text selected.
    if (QWidget *box = valueBox(m_focusRow, m_focusValue)) {
        makeCurrent(m_focusRow);
        box->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->selectAll();
    }
    // Used once: the next showing must not jump to an old refusal.
    m_focusRow = -1;
    m_focusValue = 0;
}

// Value 1 or 2 selects that value box and any other number the field combo; null when there is no
// such row.
QWidget *TF_FiltroGlobal2::valueBox(int row, int value) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    const CriterionEditors &e = m_rows.at(row);
    return value == 2 ? e.valor2 : value == 1 ? static_cast<QWidget *>(e.valor1) : e.campo;
}

// Runs the whole dialog over the given query and returns when the criteria are applied or the user
// cancels; OK tells which.
void TF_FiltroGlobal2::Filtro(dbe::Query &MTable)
{
    // The names and types are noted now, before the query is closed or changed; criteriaClause
    // later reads the typed values by them.
    m_columns.clear();
    for (int i = 0; i < MTable.fieldCount(); ++i) {
        const dbe::Field &field = MTable.field(i);
        m_columns.append({field.fieldName(), field.dataType()});
    }
    // The parent is searched for grids, so the dialog should be created with the list screen as
    // its parent; without one the choices are plain field names.
    m_campos = fieldChoices(parentWidget(), MTable);
    m_campoDefault = MTable.fieldCount() > 0 ? MTable.field(0).fieldName() : QString();
    // The list's own parameters (the criteria of the last filter are rewritten anyway).
    m_parametersValues.clear();
    for (const dbe::Param *param : MTable.params()) {
        if (param->isSet() && !param->name().startsWith(CriterioPrefix, Qt::CaseInsensitive))
            m_parametersValues.append({param->name(), param->value()});
    }
    // Each attempt starts from this statement, so a refused one leaves nothing behind in the next.
    const QStringList previous = MTable.sql();

    // Empties the saved values on every way out of the method: acceptance, cancel or an exception.
    struct ClearSaved
    {
        QList<std::pair<QString, QVariant>> &saved;
        ~ClearSaved() { saved.clear(); }
    } clearSaved{m_parametersValues};

    if (!Q_Criterio->isActive())
        Q_Criterio->open();
    // Makes the first criterion the current one, since rebuildRows keeps the set's position.
    Q_Criterio->first();
    OK = false;
    rebuildRows();
    // A refused value or statement opens the dialog again on what was typed, so the user
    // corrects it instead of typing every criterion again; Cancel leaves everything as it was.
    m_focusRow = -1;
    while (exec() == QDialog::Accepted) {
        if (applyCriteria(MTable, previous)) {
            OK = true;
            return;
        }
    }
}

// Returns true once the list is open on the new statement. On false the user has seen a message
// and the list has its previous statement, so Filtro can show the dialog again.
bool TF_FiltroGlobal2::applyCriteria(dbe::Query &MTable, const QStringList &previous)
{
    const framework::FilterStatement parts = framework::splitFilterStatement(previous);
    const framework::CriteriaClause clause = framework::criteriaClause(criteria(), m_columns);
    // Kept for showEvent, which puts the focus on the refused value when the dialog reopens.
    m_focusRow = clause.failedCriterion;
    m_focusValue = clause.failedValue;
    if (clause.error == framework::CriteriaError::InvalidDate) {
        ui::showMessage(ui::MessageType::Error,
                        tr("Data Inválida!") + QStringLiteral("\n\r") + tr("Formato válido : DD/MM/AAAA"),
                        int(ui::MessageButton::Ok), ui::MessageButton::Ok, this);
        return false;
    }
    if (clause.error == framework::CriteriaError::InvalidNumber) {
        ui::showMessage(ui::MessageType::Error,
                        tr("Número Inválido!") + QStringLiteral("\n\r") + tr("Formato válido : 1.234,56"),
                        int(ui::MessageButton::Ok), ui::MessageButton::Ok, this);
        return false;
    }
    if (clause.error != framework::CriteriaError::None) {
        showCriteriaError();
        return false;
    }
    const QStringList filtered = parts.head + clause.lines;
    // The false condition makes the database check the statement without returning rows. It
    // extends the criteria with AND, or starts a WHERE of its own when there are none. The tail is
    // left out of this test.
    QryTeste->setSql(filtered + QStringList{clause.lines.isEmpty() ? QStringLiteral("WHERE 1 = 0")
                                                                    : QStringLiteral("AND 1 = 0")});
    applyParameters(*QryTeste, clause);
    if (!TestaCriterio(*QryTeste)) {
        showCriteriaError();
        return false;
    }
    // The test fetches no row, so a value the database converts row by row may only fail now:
    // the list then goes back to its previous statement and rows.
    QList<std::pair<QString, QVariant>> previousValues;
    // Unlike m_parametersValues this includes the parameters of an earlier filter, which the
    // previous statement needs if it has to be restored.
    for (const dbe::Param *param : MTable.params()) {
        if (param->isSet())
            previousValues.append({param->name(), param->value()});
    }
    // With no criteria the clause is empty and the list reopens without a filter from this dialog.
    MTable.setSql(filtered + parts.tail);
    applyParameters(MTable, clause);
    try {
        MTable.open();
    } catch (const dbe::Error &) {
        // The statement goes back first, then its values, then it is opened. This open is outside
        // the try, so a failure here passes to the caller.
        MTable.setSql(previous);
        for (const auto &[name, value] : previousValues)
            MTable.paramByName(name).setValue(value);
        MTable.open();
        showCriteriaError();
        return false;
    }
    return true;
}
