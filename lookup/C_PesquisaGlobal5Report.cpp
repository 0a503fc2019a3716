/*
 * Runs a lookup that can return several ticked rows and can filter by an activity column. The
 * caller fills parametrosPesquisa and calls Open, which opens the statement once to learn its
 * columns, sets up the grid and the controls from them, and shows the dialog. Each search then
 * rebuilds the SQL from the caller's statement plus the current conditions. Ticks are edits of the
 * query's first column held in its update cache, so a new search or the end of Open discards them.
 * The chosen values leave as a list of strings built before the query is closed.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/UpdateSql.h"
#include "lookup/LookupStatement.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/EventGuard.h"
#include "ui/MessageService.h"

using lookup::quoteIdentifier;
using lookup::SearchParam;
using lookup::setWhereLine;
using lookup::wrapStatement;

const QColor TF_PesquisaGlobal5Report::FocusedText = QColor(Qt::white);
const QColor TF_PesquisaGlobal5Report::FocusedBackground = QColor(10, 36, 106);
const QColor TF_PesquisaGlobal5Report::InactiveText = QColor(Qt::red);
const QColor TF_PesquisaGlobal5Report::ActiveText = QColor(Qt::black);
// Kept in upper case because openAndShow compares it with the upper-cased name of the first field.
const QString TF_PesquisaGlobal5Report::TickColumn = QStringLiteral("SEL");

namespace {

// The view binds the tick column and nine data columns.
constexpr int DataColumns = 9;
constexpr int TickColumns = 1;
// Beyond this many search columns the columns fit their contents instead of the grid's width.
constexpr int FittedColumnsFrom = 4;
// The first data column never gets narrower than this, whatever its contents or the user's drag.
constexpr int FirstDataColumnMinWidth = 50;
const QString ActivityWord = QStringLiteral("ATIVO");

// The tick column: a check box for the row's "SEL" value (1 ticked, anything else not); a
// click on the cell ticks or unticks that row.
class TickDelegate : public QStyledItemDelegate
{
public:
    // The callback receives the view's row, counted from 0; the delegate itself changes no data.
    TickDelegate(QObject *parent, std::function<void(int row)> toggle)
        : QStyledItemDelegate(parent)
        , m_toggle(std::move(toggle))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(ui::DataSetModel::RawValueRole).toString() == QLatin1String("1")
            ? Qt::Checked : Qt::Unchecked;
        // Without this the raw value would be drawn beside the check box.
        option->text.clear();
        option->displayAlignment = Qt::AlignCenter;
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &index) override
    {
        // Other events are reported as unhandled, so a press still reaches the view and can select
        // the row.
        if (event->type() != QEvent::MouseButtonRelease
            || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        ui::guard([this, &index] { m_toggle(index.row()); });
        return true;
    }

private:
    std::function<void(int row)> m_toggle;
};

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : TF_PesquisaGlobal5(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));

    // Ticks are posted into the query's cache only: its update object has no statements.
    Query->setCachedUpdates(true);
    Query->setUpdateObject(new dbe::UpdateSql(this));

    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto *activity = new QHBoxLayout(pnlAtivo);
    activity->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    activity->addWidget(chkAtivos);
    activity->addWidget(chkInativos);
    Panel1->layout()->addWidget(pnlAtivo);
    // The clicked signal comes from the user only, so the setChecked calls in FormShow do not
    // start extra searches.
    connect(chkAtivos, &QAbstractButton::clicked, this, [this] { ui::guard([this] { chkAtivosClick(); }); });
    connect(chkInativos, &QAbstractButton::clicked, this, [this] { ui::guard([this] { chkInativosClick(); }); });

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto *selection = new QHBoxLayout(pnlMultiplasSelecao);
    selection->setContentsMargins(6, 2, 6, 2);
    auto addButton = [this, selection](const char *name, void (TF_PesquisaGlobal5Report::*handler)()) {
        auto *button = new ui::SpeedButton(pnlMultiplasSelecao);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::StrongFocus);
        selection->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, handler] { ui::guard([this, handler] { (this->*handler)(); }); });
        return button;
    };
    b_SelecionarTodos = addButton("b_SelecionarTodos", &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
    b_DesmarcarTodos = addButton("b_DesmarcarTodos", &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
    b_InverterSelecao = addButton("b_InverterSelecao", &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);
    selection->addStretch();
    // Assumes the dialog's layout is a QVBoxLayout; the selection buttons go directly above the
    // grid.
    auto *form = static_cast<QVBoxLayout *>(layout());
    form->insertWidget(form->indexOf(DBGrid1), pnlMultiplasSelecao);

    // View rows count from 0 and records from 1, so row 0 is record 1. The record has to be made
    // current first, because toggleCurrentTick works on the current one.
    m_tickDelegate = new TickDelegate(this, [this](int row) {
        Query->setRecNo(row + 1);
        toggleCurrentTick();
    });
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    // Remembered here because configureGrid changes the header's minimum on each opening and needs
    // the original to go back to.
    m_defaultMinimumSectionSize = DBGrid1->horizontalHeader()->minimumSectionSize();
    // Dragging the first data column to 30 sets it back to 50. That resize emits the signal again,
    // but 50 is not below the minimum, so it ends there. Stretched columns are skipped because the
    // header sizes them itself.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column == firstDataColumn() && width < FirstDataColumnMinWidth
            && DBGrid1->horizontalHeader()->sectionResizeMode(column) == QHeaderView::Interactive)
            DBGrid1->horizontalHeader()->resizeSection(column, FirstDataColumnMinWidth);
    });
    // The current row is tested first, so its colours win over the inactive ones. Any activity
    // value other than 1, null included, counts as inactive.
    DBGrid1->setCellColorCallback([this](int row, int) -> std::optional<ui::CellColors> {
        if (row == DBGrid1->currentRow())
            return ui::CellColors{FocusedText, FocusedBackground};
        if (!m_activityColumn.isEmpty()
            && DBGrid1->dataModel()->value(row, m_activityColumn).toString() != QLatin1String("1"))
            return ui::CellColors{InactiveText, {}};
        return ui::CellColors{ActiveText, {}};
    });

    TF_PesquisaGlobal5Report::retranslateUi();
}

void TF_PesquisaGlobal5Report::retranslateUi()
{
    TF_PesquisaGlobal5::retranslateUi();
    if (!chkAtivos)
        return;   // the base builds before this part exists
    chkAtivos->setText(tr("Ativos"));
    chkInativos->setText(tr("Inativos"));
    for (QCheckBox *box : {chkAtivos, chkInativos})
        box->setAccessibleName(box->text());
    const QList<std::pair<ui::SpeedButton *, QString>> buttons{{b_SelecionarTodos, tr("Selecionar Todos")},
                                                               {b_DesmarcarTodos, tr("Desmarcar Todos")},
                                                               {b_InverterSelecao, tr("Inverter Seleção")}};
    for (const auto &[button, hint] : buttons) {
        button->setCaption(hint);
        button->setHint(hint);
    }
}

void TF_PesquisaGlobal5Report::resetParameters()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// --- opening ---------------------------------------------------------------------------------

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::unique_ptr<QStringList> list;
    try {
        list = openAndShow();
    } catch (const std::exception &error) {
        // Shown, not mistaken for a cancel: the caller gets none and the user sees why.
        ui::handleException(error);
        list.reset();
    }
    // Cleared only now because the searches and result read the parameters while the dialog is
    // open. The next caller starts from defaults and must fill in everything it needs.
    resetParameters();
    if (Query->updatesPending())
        Query->cancelUpdates();
    Query->close();
    return list;
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::openAndShow()
{
    m_multiple = parametrosPesquisa.utilizaMultiplasSelecao;
    m_activityColumn.clear();
    QString activity = parametrosPesquisa.nomeCampoAtivo.trimmed();
    // Without a configured name, ATIVO is assumed when the SQL mentions it in any letter case; the
    // check further down then requires it to be a result column.
    if (activity.isEmpty() && parametrosPesquisa.Sql.toUpper().contains(ActivityWord))
        activity = ActivityWord;

    if (Query->updatesPending())
        Query->cancelUpdates();
    Query->close();
    Query->clearSql();
    Query->params();
    // Opened without conditions first, because the field names decide the grid, the search columns
    // and the activity column. FormShow runs the search the user sees.
    Query->setSql(wrapStatement(parametrosPesquisa.Sql, QString()));
    forgetUserWidths();
    openQuery();

    const QStringList fields = Query->fieldNames();
    // With multiple selection up to 10 columns are accepted, the tick column and nine of data;
    // otherwise 9. The errors thrown here are shown by Open, which then returns null.
    const int maxFields = m_multiple ? TickColumns + DataColumns : DataColumns;
    if (fields.size() > maxFields)
        throw dbe::Error(tr("A pesquisa tem %1 colunas; o máximo é %2.").arg(fields.size()).arg(maxFields));
    // The tick column must come first, since the delegate is set on column 0 and firstDataColumn
    // counts from there.
    if (m_multiple && (fields.isEmpty() || fields.first().toUpper() != TickColumn))
        throw dbe::Error(tr("A primeira coluna da pesquisa deve ser %1.").arg(TickColumn));
    // The activity column reaches the SQL as an identifier, so only one of the statement's own
    // columns is accepted.
    if (!activity.isEmpty()) {
        // The match ignores case but keeps the field's own spelling, which the exact comparison
        // below and the quoted identifier in activityCondition depend on.
        for (const QString &field : fields) {
            if (field.toUpper() == activity.toUpper())
                m_activityColumn = field;
        }
        if (m_activityColumn.isEmpty())
            throw dbe::Error(tr("A coluna de situação %1 não é uma coluna da pesquisa.").arg(activity));
    }
    noteColumnTypes();

    pnlMultiplasSelecao->setVisible(m_multiple);
    pnlAtivo->setVisible(!m_activityColumn.isEmpty());
    // Hiding the boxes does not lift the filter: FormShow still checks chkAtivos, so only rows
    // with 1 in the activity column are listed.
    chkAtivos->setVisible(!parametrosPesquisa.EscondeCheckAtivoInativo);
    chkInativos->setVisible(!parametrosPesquisa.EscondeCheckAtivoInativo);
    B_Localiza->setVisible(true);
    Panel1->setVisible(true);
    Pesquisar1->setEnabled(true);

    ComboBox1->clear();
    for (const QString &field : fields) {
        if (field != m_activityColumn)
            ComboBox1->addItem(field);
    }
    // The count still includes the tick column, which is why that entry is removed only
    // afterwards. With SEL, CODE, NAME and ATIVO the count is 3, so the grid shows the first three
    // columns, and the combo box ends up with CODE and NAME.
    configureGrid(fields, ComboBox1->count());
    if (m_multiple)
        ComboBox1->removeItem(ComboBox1->findText(fields.first()));
    // Both defaults count from 1, and the field number skips the tick column: 1 selects the first
    // data column. An unset value converts to 0 and gives index -1, which selects nothing.
    ComboBox1->setCurrentIndex(parametrosPesquisa.DefaultField.toInt() - 1);
    ComboBox2->setCurrentIndex(parametrosPesquisa.DefaultOperator.toInt() - 1);
    Word_SearchChange();
    // Set before exec because FormShow reads it to put the focus in the search text.
    m_reportTag = 1;

    if (exec() != QDialog::Accepted)
        return nullptr;
    return result();
}

// Columns are hidden by position, so the activity column has to be the last one of the statement.
void TF_PesquisaGlobal5Report::configureGrid(const QStringList &fields, int shownFields)
{
    QList<ui::GridColumn> columns;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        ui::GridColumn column(fields.at(i));
        // The columns after the search columns (the activity column) are read, not shown.
        column.visible = i < shownFields;
        columns << column;
    }
    if (m_multiple) {
        // The tick column has no title; an empty caption would show the field name.
        columns.first().caption = QStringLiteral(" ");
        columns.first().alignment = Qt::AlignCenter;
    }
    DBGrid1->setColumns(columns);
    // The dialog is reused, so an earlier opening with ticks may have left its delegate on this
    // column.
    DBGrid1->setItemDelegateForColumn(0, nullptr);
    if (m_multiple)
        DBGrid1->setItemDelegateForColumn(0, m_tickDelegate);
    QHeaderView *header = DBGrid1->horizontalHeader();
    // The tick column counts here: SEL with three data columns makes 4 and is fitted to the
    // contents, while three data columns alone share the grid's width.
    if (shownFields >= FittedColumnsFrom) {
        header->setMinimumSectionSize(m_defaultMinimumSectionSize);
        header->setSectionResizeMode(QHeaderView::Interactive);
        // Fitted to the content only: the grid's width is not shared out.
        setFillsWidth(false);
        fitColumns();
    } else {
        // Stretched columns share the width: the floor holds for each of them.
        header->setMinimumSectionSize(std::max(m_defaultMinimumSectionSize, FirstDataColumnMinWidth));
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
}

int TF_PesquisaGlobal5Report::firstDataColumn() const
{
    return m_multiple ? TickColumns : 0;
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::result()
{
    auto list = std::make_unique<QStringList>();
    if (!Query->isActive() || Query->isEmpty())
        return list;
    // One row (or single selection): every field of it, ticked or not, as callers expect.
    if (!m_multiple || Query->recordCount() == 1) {
        if (m_multiple)
            Query->first();
        for (int i = 0; i < Query->fieldCount(); ++i)
            *list << Query->field(i).asString();
        return list;
    }
    // Used as an index from 0 over all fields, where 0 is the tick column, so 1 is the first data
    // column. The values come in the order of the rows, not in the order of ticking.
    const int resultField = parametrosPesquisa.ResultField.toInt();
    for (Query->first(); !Query->eof(); Query->next()) {
        if (Query->fieldByName(TickColumn).asString() == QLatin1String("1"))
            *list << Query->field(resultField).asString();
    }
    return list;
}

// --- showing and searching ---------------------------------------------------------------------

void TF_PesquisaGlobal5Report::FormShow()
{
    if (m_reportTag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
    // The boxes go back to active rows at each showing, before the search below reads them.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The dialog opens on what this first search finds, even a single row.
    runSearch(false);
}

// A click on either box searches with single-hit acceptance, so the dialog closes at once when the
// new filter leaves one row.
void TF_PesquisaGlobal5Report::chkAtivosClick()
{
    runSearch(true);
}

void TF_PesquisaGlobal5Report::chkInativosClick()
{
    runSearch(true);
}

// Both boxes checked means no condition, which is also the only way rows with a value other than 0
// or 1, or null, are listed. With only chkInativos checked the result is the quoted column
// followed by " = 0". The case of neither box is stopped earlier, in runSearch.
QString TF_PesquisaGlobal5Report::activityCondition() const
{
    if (m_activityColumn.isEmpty() || chkAtivos->isChecked() == chkInativos->isChecked())
        return QString();
    return quoteIdentifier(m_activityColumn) + (chkAtivos->isChecked() ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
}

// Rebuilds the statement and reopens the query. With acceptsSingleHit, a search that finds exactly
// one row accepts it as if OK were clicked.
void TF_PesquisaGlobal5Report::runSearch(bool acceptsSingleHit)
{
    if (!m_activityColumn.isEmpty() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::showMessage(ui::MessageType::Information, tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                        int(ui::MessageButton::Ok), ui::MessageButton::Ok, this);
        return;
    }
    // Starts from the caller's SQL each time, so conditions of earlier searches never pile up.
    QStringList lines = wrapStatement(parametrosPesquisa.Sql, QString());
    QStringList conditions;
    // Kept until the new SQL is set, because its value can be bound only once the statement
    // carries the parameter.
    std::optional<SearchCondition> typed;
    // An empty text narrows nothing: a condition on it would drop the rows whose column is null.
    if (!Word_Search->text().trimmed().isEmpty()) {
        typed = searchCondition();
        conditions << typed->text;
    }
    const QString activity = activityCondition();
    if (!activity.isEmpty())
        conditions << activity;
    // The typed condition and the activity condition must both hold; with neither, the wrapped
    // statement runs unfiltered.
    if (!conditions.isEmpty())
        setWhereLine(lines, conditions.join(QStringLiteral(" AND ")));

    // Every search starts from the statement's own ticks.
    if (Query->updatesPending())
        Query->cancelUpdates();
    Query->close();
    Query->setSql(lines);
    if (typed)
        Query->paramByName(SearchParam).setAsString(typed->value);
    openQuery();

    if (!acceptsSingleHit || Query->isEmpty())
        return;
    // Stepping once past the first row reaches the end only if there is no second one. Going back
    // to the first row makes it the current record again before OK reads it.
    Query->first();
    Query->next();
    const bool singleHit = Query->eof();
    Query->first();
    if (singleHit)
        ui::clickButton(B_OK);
}

// --- ticking -----------------------------------------------------------------------------------

void TF_PesquisaGlobal5Report::setTick(const QVariant &value)
{
    Query->edit();
    Query->fieldByName(TickColumn).setValue(value);
    Query->post();
}

void TF_PesquisaGlobal5Report::toggleCurrentTick()
{
    if (!m_multiple || !Query->isActive() || Query->isEmpty())
        return;
    // Anything but 1, null included, counts as not ticked and becomes 1.
    const bool ticked = Query->fieldByName(TickColumn).asString() == QLatin1String("1");
    setTick(ticked ? 0 : 1);
}

void TF_PesquisaGlobal5Report::changeTicks(TickChange change)
{
    if (!m_multiple || !Query->isActive() || Query->isEmpty())
        return;
    // The loop ends past the last row, so the user's record is remembered and made current again
    // afterwards.
    const int current = Query->recNo();
    for (Query->first(); !Query->eof(); Query->next()) {
        switch (change) {
        case TickChange::Tick:
            setTick(1);
            break;
        case TickChange::Untick:
            setTick(0);
            break;
        case TickChange::Invert: {
            const dbe::Field &tick = Query->fieldByName(TickColumn);
            // Only a 0 becomes 1 here; a null tick becomes 0, whereas toggleCurrentTick would turn
            // it into 1.
            setTick(!tick.isNull() && tick.asString() == QLatin1String("0") ? 1 : 0);
            break;
        }
        }
    }
    Query->setRecNo(current);
}

void TF_PesquisaGlobal5Report::DBGrid1DblClick()
{
    // On a row or on the blank area under the rows alike: with rows, the current one is ticked
    // and accepted; an empty result leaves the dialog open.
    if (!Query->isActive() || Query->isEmpty())
        return;
    // Sets the tick instead of toggling it, so a row that was already ticked stays in the result.
    // Rows ticked before are returned along with it.
    if (m_multiple)
        setTick(1);
    ui::clickButton(B_OK);
}

// The same floor that the sectionResized handler keeps while the user drags; 0 means the column
// has none.
int TF_PesquisaGlobal5Report::minimumColumnWidth(int column) const
{
    return column == firstDataColumn() ? FirstDataColumnMinWidth : 0;
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    changeTicks(TickChange::Tick);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    changeTicks(TickChange::Untick);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    changeTicks(TickChange::Invert);
}

// Space toggles the current row's tick and is consumed, so the grid does not act on it as well.
// With single selection it goes on to the base filter like any other key.
bool TF_PesquisaGlobal5Report::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space && m_multiple) {
        ui::guard([this] { toggleCurrentTick(); });
        return true;
    }
    return TF_PesquisaGlobal5::eventFilter(watched, event);
}

// --- the module-wide instance ------------------------------------------------------------------

namespace lookup {

namespace {

// Becomes null by itself when the dialog is destroyed, whether by freePesquisaGlobal5Report or by
// its owner.
QPointer<TF_PesquisaGlobal5Report> &reportInstance()
{
    static QPointer<TF_PesquisaGlobal5Report> dialog;
    return dialog;
}

} // namespace

TF_PesquisaGlobal5Report *createPesquisaGlobal5Report(QWidget *owner)
{
    // An earlier instance is destroyed first, so pointers callers kept to it are no longer valid
    // after this call.
    freePesquisaGlobal5Report();
    reportInstance() = new TF_PesquisaGlobal5Report(owner);
    return reportInstance();
}

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report()
{
    // Created here the dialog has no parent, so it lasts until freePesquisaGlobal5Report deletes
    // it.
    if (!reportInstance())
        reportInstance() = new TF_PesquisaGlobal5Report;
    return reportInstance();
}

void freePesquisaGlobal5Report()
{
    delete reportInstance().data();
}

} // namespace lookup
