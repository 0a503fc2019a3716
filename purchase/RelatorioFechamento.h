#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include "report/Report.h"

class QWidget;

namespace dbe {
class Query;
}

namespace purchase {

// The closing report of a batch: one entry per request with its material's stock, consumption,
// pending quantities, last purchase price and average cost, under the batch's header, on Letter
// paper. The batch editor owns one for its whole life (the company logo is read the first time it
// prints) and stores the PDF bytes with the closed batch. Nothing is written to disk.
class RelatorioFechamento : public QObject
{
    Q_OBJECT
public:
    explicit RelatorioFechamento(QObject *parent = nullptr);
    ~RelatorioFechamento() override;

    // One row per request of the batch (parameter id_solicitacao_lote), ordered by material.
    dbe::Query *Q_Relatorio = nullptr;
    // The bands; its rows are Q_Relatorio's.
    report::Report Layout;

    // The statement of Q_Relatorio.
    static QStringList sqlRelatorio();
    // Stores a batch's report (parameters relatorio, id_solicitacao_lote).
    static QStringList sqlGravaRelatorio();

    // Runs Q_Relatorio for the batch and prints the report into PDF bytes.
    QByteArray ImprimePdf(double idSolicitacaoLote);
    // The same report in the print preview.
    void Visualiza(double idSolicitacaoLote, QWidget *parent = nullptr);

    // Before printing: the logo the first time, the user line of the footer.
    void RelatorioFechamentoBeforePrint();

    // Elements the before-print handler and the tests reach by name.
    report::Element *imgLogo = nullptr;
    report::Element *lblUsuario = nullptr;

private:
    void abreConsulta(double idSolicitacaoLote);
    void montaCabecalho();
    void montaDetalhe();
    void montaRodape();
    bool m_logoCarregado = false;
};

// A batch's closing report as PDF bytes, with a report object of its own.
QByteArray relatorioFechamentoPdf(double idSolicitacaoLote);

} // namespace purchase
