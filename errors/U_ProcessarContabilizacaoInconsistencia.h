#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "framework/C_Form5.h"


namespace dbe {
class Query;
}

namespace report {
class Report;
}

namespace ui {
class DataSource;
class GridFooter;
}

// The accounting inconsistencies of the session: postings that failed inside the database, as
// DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia recorded them in
// DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO. The error dialog opens it, modally, when an error
// carries the marker "CTB_ONLINE"; it lives for that one showing.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Fields of the list that the screen and its report read by name.
    struct Campo
    {
        static constexpr const char *CodigoEmpresa = "CODIGO_EMPRESA";
        static constexpr const char *Data = "DATA";
        static constexpr const char *Chave = "CHAVE";
        static constexpr const char *Especie = "ESPECIE";
        static constexpr const char *Documento = "DOCUMENTO";
        static constexpr const char *Descricao = "DESCRICAO";            // the first 250 characters
        static constexpr const char *DescricaoErro = "DESCRICAO_ERRO";   // the whole text
    };

    QWidget *ToolButton1 = nullptr;                 // separator
    ui::SpeedButton *B_Imprime = nullptr;
    dbe::Query *Q_Inconsistencia = nullptr;
    ui::DataSource *DS_Inconsistencia = nullptr;
    ui::DataGrid *cxGrid1 = nullptr;                // its table view cxGrid1DBTableView1
    ui::GridFooter *cxGrid1Rodape = nullptr;        // footer: row count under "Empresa"

    // The report "Relação Inconsistências Contabilização" over the list's rows (the pipeline
    // Q_Relatorio over DS_Inconsistencia), A4 portrait, each description printed whole.
    std::unique_ptr<report::Report> Relatorio;

    QString sEmpresaContabil;                       // company named in the report
    QString sPeriodoContabil;                       // period named in the report

    void FormCreate() override;
    void FormShow() override;
    // Shows the report on screen; it prints through the print dialog or saves a PDF from there.
    virtual void B_ImprimeClick();
    // The report's company and period labels, from sEmpresaContabil and sPeriodoContabil.
    virtual void RelatorioBeforePrint();

protected:
    void retranslateUi() override;

private:
    void createComponents();
    void createRelatorio();
};

// The "CTB_ONLINE" path of the error dialog: records the pending accounting inconsistencies,
// lists them modally when there are any, then resets the bookkeeping and empties the list table.
// Each block runs in a transaction of its own. When listing fails, the reset still runs and the
// failure goes on; a failure of the recording or of the reset propagates. Returns whether the
// list was shown: with nothing to list the caller shows the error itself.
bool ProcessaInconsistenciasContabeis(QWidget *owner);
