#pragma once

#include <QStringList>
#include <QVariant>
#include <memory>

#include "lookup/C_PesquisaGlobal5.h"

class QCheckBox;
class QStyledItemDelegate;

// What the caller asks of the report lookup; the defaults come back after every use, so each
// caller starts from them.
struct TParametrosPesquisa
{
    QString Sql;                          // the caller's SELECT, without a final semicolon
    QVariant ResultField = 1;             // multiple selection: 0-based field returned per ticked row
    QVariant DefaultField = 2;            // 1-based search column preselected in ComboBox1
    QVariant DefaultOperator = 3;         // 1-based comparison preselected in ComboBox2 ("Contendo")
    QString nomeCampoAtivo;               // column holding 1 for active rows; empty for none
    pgStyle Style = pgWordSearch;         // not read: the search panel is always shown
    bool utilizaMultiplasSelecao = false; // rows can be ticked and several keys come back
    bool EscondeCheckAtivoInativo = false;// hides the activity boxes, keeps the colours
};

// The lookup for report parameters: the search of TF_PesquisaGlobal5, plus a tick column so
// that several keys come back at once, and an optional activity column that filters the rows
// (active, inactive or both) and draws the inactive ones in red.
//
// With multiple selection the statement's first column is "SEL" (each row's initial tick, 0 or
// 1). Ticks live in the dialog's query only: it caches its updates and never writes them.
class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // Shows the rows of parametrosPesquisa.Sql and returns, on OK, the result strings (see
    // docs/lookup.md); null when the user cancels or an error occurs, which is reported
    // through the application's exception handler.
    std::unique_ptr<QStringList> Open();

    QWidget *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QWidget *pnlMultiplasSelecao = nullptr;
    ui::SpeedButton *b_SelecionarTodos = nullptr;
    ui::SpeedButton *b_DesmarcarTodos = nullptr;
    ui::SpeedButton *b_InverterSelecao = nullptr;

    void chkAtivosClick();
    void chkInativosClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // Ticks or unticks the grid's current row (Space, the tick's check box).
    void toggleCurrentTick();

    // The colours of the focused row and of the inactive rows.
    static const QColor FocusedText;
    static const QColor FocusedBackground;
    static const QColor InactiveText;
    static const QColor ActiveText;

    // The name of the tick column.
    static const QString TickColumn;

protected:
    // Not the plain lookup's showing: this one resets the activity boxes and searches.
    void FormShow() override;
    // The search of this dialog also filters by activity and leaves out an empty text (Enter,
    // F3 and the menus click the search button).
    void B_LocalizaClick() override { runSearch(true); }
    // With rows, ticks the current one (multiple selection) and accepts it.
    void DBGrid1DblClick() override;
    int minimumColumnWidth(int column) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void retranslateUi() override;

private:
    enum class TickChange { Tick, Untick, Invert };

    void resetParameters();
    std::unique_ptr<QStringList> openAndShow();
    // Binds the fields to the grid in order; the fields from `shownFields` on are only read.
    void configureGrid(const QStringList &fields, int shownFields);
    // The grid column of the statement's first data field (after the tick column, if any).
    int firstDataColumn() const;
    // Rebuilds the statement from the caller's one with the typed value and the activity
    // choice; `acceptsSingleHit` clicks OK when it finds exactly one row.
    void runSearch(bool acceptsSingleHit);
    QString activityCondition() const;
    void changeTicks(TickChange change);
    void setTick(const QVariant &value);
    std::unique_ptr<QStringList> result();
    bool m_multiple = false;
    QStyledItemDelegate *m_tickDelegate = nullptr;
    QString m_activityColumn;   // the statement's own column name, empty when no filter
    int m_reportTag = 0;
    int m_defaultMinimumSectionSize = 0;
};

namespace lookup {

// The module-wide instance: made by the module's load-time set-up, owned by its main window
// and kept for the module's life (made on first use where no module made it).
TF_PesquisaGlobal5Report *createPesquisaGlobal5Report(QWidget *owner);
TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report();
void freePesquisaGlobal5Report();

} // namespace lookup
