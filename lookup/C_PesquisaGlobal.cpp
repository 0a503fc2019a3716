/*
 * Lets the user search the rows of a statement set by the caller and returns one column of the row
 * accepted. Open runs the dialog; FormShow binds the search text, if the search panel is in use,
 * and opens the query; B_PesquisaClick repeats that with what was typed. The statement lives in
 * Query itself, so a title click rewrites it in place and the new order stays for later searches.
 * Query must therefore hold its SQL before Open is called.
 */
#include "lookup/C_PesquisaGlobal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "engine/Errors.h"
#include "engine/Query.h"
#include "ui/DataGrid.h"
#include "ui/EventGuard.h"
#include "ui/MessageService.h"

namespace {

constexpr int PositionColumn = 5;   // the search panel's grid column for the position choice

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : LookupDialog(parent, {{}, /*hidesRowId=*/false, /*acceptsSingleHit=*/false, /*searchOnPanel=*/true,
                            /*setsTag=*/false, /*choosesColumn=*/false})
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    Word_Search->setText(QStringLiteral("%"));
    // Both pointers name one action, so the new object name applies to Localizar1 as well.
    Pesquisar2 = Localizar1;
    Pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));

    // The cast is unchecked: Panel1 must come from the base with a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(Panel1->layout());
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(Label1, 0, PositionColumn);
    auto *positions = new QHBoxLayout;
    RadioButton1 = new QRadioButton(Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    for (QRadioButton *radio : {RadioButton1, RadioButton2, RadioButton3}) {
        positions->addWidget(radio);
        // Enter on any control of the search panel searches.
        radio->installEventFilter(this);
    }
    grid->addLayout(positions, 1, PositionColumn);
    // Runs last because it writes to the label and the radio buttons created above.
    TF_PesquisaGlobal::retranslateUi();
}

void TF_PesquisaGlobal::retranslateUi()
{
    LookupDialog::retranslateUi();
    Label1->setText(tr("Modo de Pesquisa:"));
    RadioButton1->setText(tr("Conteúdo"));
    RadioButton1->setToolTip(tr("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2->setText(tr("Iniciado por"));
    RadioButton2->setToolTip(tr("Considera o início do campo para executar a pesquisa"));
    RadioButton3->setText(tr("Finalizado por"));
    RadioButton3->setToolTip(tr("Considera o final do campo para executar a pesquisa"));
    Word_Search->setAccessibleName(tr("Valor"));
}

QVariant TF_PesquisaGlobal::Open()
{
    QVariant result;
    if (exec() == QDialog::Accepted && Query->isActive() && !Query->isEmpty()) {
        m_results.clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            m_results << Query->field(i).value();
        // ResultField counts from 1 and the list from 0, so 3 reads index 2; a number outside the
        // row yields an invalid QVariant.
        result = m_results.value(ResultField - 1);
    }
    // Closing waits until the values are copied, and happens after a cancel too.
    Query->close();
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return m_results.value(index - 1);
}

void TF_PesquisaGlobal::FormShow()
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        // The empty text lists every row.
        bindWordSearch();
    } else {
        DBGrid1->setFocus();
    }
    Query->close();
    openQuery();
}

void TF_PesquisaGlobal::bindWordSearch()
{
    // With neither of the other two buttons checked the position is "Contendo", the initial
    // choice.
    const QString position = RadioButton2->isChecked() ? QStringLiteral("Iniciado")
        : RadioButton3->isChecked()                    ? QStringLiteral("Finalizado")
                                                       : QStringLiteral("Contendo");
    // Only the value of the predicate is used, since the comparison is already written in the
    // caller's statement.
    Query->paramByName(lookup::WordSearchParam).setAsString(lookup::predicate(position, Word_Search->text().toUpper()).value);
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    bindWordSearch();
    Query->close();
    openQuery();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    const QString fieldName = DBGrid1->dataModel()->column(column).fieldName;
    QHash<QString, QVariant> params;
    // Values are saved by name before the SQL is replaced; parameters without a value are left
    // out, so they stay unset.
    for (const dbe::Param *param : Query->params()) {
        if (param->isSet())
            params.insert(param->name(), param->value());
    }
    const auto restoreParams = [this, &params] {
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            if (dbe::Param *param = Query->findParam(it.key()))
                param->setValue(it.value());
        }
    };
    const QStringList previous = Query->sql();
    const QString text = previous.join(QLatin1Char('\n')) + QLatin1Char('\n');
    Query->setSql(QStringList{lookup::toggleOrderBy(text, fieldName)});
    restoreParams();
    // If the reordered statement fails to open, the previous text and values come back and the
    // query is reopened; an error from that second opening leaves this method.
    try {
        Query->close();
        openQuery();
    } catch (const dbe::Error &) {
        ui::error(tr("Erro no filtro!"), this);
        Query->setSql(previous);
        restoreParams();
        Query->close();
        openQuery();
    }
}
