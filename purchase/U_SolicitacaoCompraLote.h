#pragma once

#include <QColor>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "framework/C_EntryGrid5.h"
#include "ui/DataSetModel.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;

namespace ui {
class DataSource;
class DateEdit;
class DBLookupComboBox;
}

namespace purchase {
class LoteEditor;
class SolicitacaoEditor;
}

// The purchase-request workbench ("Solicitação de Compra"): the batches and single requests of
// one company and period, filtered and coloured by status. New rows are always batches and go
// to the batch editor; changes and deletes go to the batch editor or, for single requests, to
// the single request editor. The batch editor edits this screen's current row: this screen
// gives it its defaults, its check on save and its update statements.
class TF_SolicitacaoCompraLote : public TF_EntryGrid5
{
    Q_OBJECT
public:
    explicit TF_SolicitacaoCompraLote(QWidget *parent = nullptr);
    ~TF_SolicitacaoCompraLote() override;

    // Columns of the list that the screen reads by name.
    struct Coluna
    {
        static constexpr const char *Aprovado = "APROVADO";
        static constexpr const char *NumeroProcesso = "NUMERO_PROCESSO";
        static constexpr const char *OrdemCompra = "ORDEM_COMPRA";
        static constexpr const char *DataBaixa = "DATA_BAIXA";
        static constexpr const char *Baixadas = "BAIXADAS";
        static constexpr const char *Materiais = "MATERIAIS";
        static constexpr const char *Origem = "ORIGEM";
        static constexpr const char *IdSolicitacaoCompra = "ID_SOLICITACAO_COMPRA";
        static constexpr const char *IdSolicitacaoLote = "ID_SOLICITACAO_LOTE";
    };

    // Text colours of the situations; the status check boxes use them as the legend.
    static const QColor CorAguardando;      // purple
    static const QColor CorAprovada;        // green
    static const QColor CorReprovada;       // red
    static const QColor CorEmCompra;        // blue
    static const QColor CorComprada;        // black
    static const QColor CorBaixada;         // gray
    static const QColor CorIncompleta;      // black
    static const QColor CorSelecaoTexto;    // selected row: white on navy
    static const QColor CorSelecaoFundo;

    // --- components ------------------------------------------------------------------------
    QWidget *PnlParametros = nullptr;
    QGroupBox *GroupBoxEmpresa = nullptr;
    QGroupBox *GroupBoxPeriodo = nullptr;
    QGroupBox *GroupBoxSituacao = nullptr;
    ui::DBLookupComboBox *DBComboBoxEmpresa = nullptr;
    ui::DateEdit *edtDataInicial = nullptr;
    ui::DateEdit *edtDataFinal = nullptr;
    QLabel *LabelDataInicial = nullptr;     // captions of the date editors (their buddies)
    QLabel *LabelDataFinal = nullptr;
    QCheckBox *chkAguardaAprovacao = nullptr;
    QCheckBox *chkAprovadas = nullptr;
    QCheckBox *chkNaoAprovadas = nullptr;
    QCheckBox *chkEmCompras = nullptr;
    QCheckBox *chkCompradas = nullptr;
    QCheckBox *chkIncompletas = nullptr;
    // The banded view cxGridPrincipalDBBandedTableView1 of the grid cxGridPrincipal.
    ui::DataGrid *cxGridPrincipal = nullptr;
    QAction *ExecutarConsultaF91 = nullptr;    // "Executar Consulta F9": no action

    dbe::Query *Q_Empresa = nullptr;
    ui::DataSource *DS_Empresa = nullptr;
    dbe::Query *Q_SolicitacaoRelacionada = nullptr;
    dbe::Query *Q_SolicitacaoCompraPadrao = nullptr;
    dbe::UpdateSql *UPD_SolicitacaoCompraPadrao = nullptr;

    // The write-off setting "Utiliza_Baixa_Solicit_Compra", read at each show.
    QVariant utiliza_baixa;

    // The batch editor, owned for the life of the screen (a registered factory, tests, comes first).
    purchase::LoteEditor *loteEditor() const { return F_SolicitacaoCompraLoteDetalhe.get(); }

    // --- handlers --------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void MainTableAfterOpen() override;
    void B_LocalizaClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    virtual void B_NovoClick();
    virtual void cxGridPrincipalDBBandedTableView1CellDblClick();
    // Colours of one cell of the grid; nothing while a row is being edited.
    virtual std::optional<ui::CellColors> cxGridPrincipalDBBandedTableView1CustomDrawCell(int row, int column);
    virtual void DBComboBoxEmpresaCloseUp();
    virtual void edtDataInicialExit();
    virtual void edtDataFinalExit();
    virtual void MainTableAfterInsert();
    virtual void MainTableBeforePost();

private:
    void createComponents();
    void setCaptions();
    void createGrid();
    void bindHandlers();
    // The chosen company as the list binds it: null (no row at all) when nothing can be chosen.
    QVariant empresaEscolhida() const;
    // utiliza_baixa as an integer; a null setting cannot be converted and fails.
    int utilizaBaixaInteiro() const;
    // The search itself: the list reopened with the filter panel's values.
    void pesquisa();
    void abreSolicitacaoPadrao();
    // Hands the current row to its editor (a single request to a single editor made for this
    // call, a batch to the batch editor), then searches again; without that editor the user is
    // told it is not available.
    void entregaAoEditor(const std::function<void(purchase::SolicitacaoEditor &)> &avulsa,
                         const std::function<void(purchase::LoteEditor &)> &lote);
    void dataEditorExit(ui::DateEdit *editor);

    std::unique_ptr<purchase::LoteEditor> F_SolicitacaoCompraLoteDetalhe;
    // Dates of the last search, so leaving a date editor searches again only after a change.
    QDate m_dataInicialPesquisada;
    QDate m_dataFinalPesquisada;
    bool m_localizando = false;
};

