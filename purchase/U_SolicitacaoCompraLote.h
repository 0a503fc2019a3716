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
class QPushButton;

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

    // The situation of a row, decided from its approval state, process, purchase order and
    // write-off by the first rule that applies; each has its colour and its status box.
    enum class Situacao { Aguardando, Aprovada, Reprovada, EmCompra, Comprada, Baixada, Incompleta, Outra };
    static Situacao situacaoDaLinha(const QString &aprovado, double numeroProcesso, double ordemCompra, bool baixada,
                                    const QVariant &utilizaBaixa);
    static QColor corDaSituacao(Situacao situacao);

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
    QCheckBox *chkBaixadas = nullptr;       // gray; shown only when write-offs are in use
    // The criteria filter in force, and how to clear it; hidden while no criterion applies.
    QWidget *PnlFiltroAtivo = nullptr;
    QLabel *LabelFiltroAtivo = nullptr;
    QPushButton *B_LimpaFiltro = nullptr;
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
    void B_FiltroClick() override;
    void FormClose(QCloseEvent *event) override;
    virtual void B_NovoClick();
    // "Novo" also stays off while the user has no company to create a batch in.
    void Ativa_Desativa_Botoes() override;
    // Forgets the criteria filter: the list shows every row of the company, period and boxes.
    virtual void B_LimpaFiltroClick();
    // A click on a column title orders the list by that column (again: the other way round).
    virtual void cxGridPrincipalDBBandedTableView1HeaderClick(int column);
    virtual void cxGridPrincipalDBBandedTableView1CellDblClick();
    // Colours of one cell of the grid; nothing while a row is being edited.
    virtual std::optional<ui::CellColors> cxGridPrincipalDBBandedTableView1CustomDrawCell(int row, int column);
    virtual void DBComboBoxEmpresaCloseUp();
    virtual void edtDataInicialExit();
    virtual void edtDataFinalExit();
    virtual void MainTableAfterInsert();
    virtual void MainTableBeforePost();

private:
    // The text of "Novo"'s hint while the user has no company; empty when there is one.
    QString motivoSemNovo() const;
    QString m_dicaNovo;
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
    void entregaAoEditorDaLinha(const std::function<void(purchase::SolicitacaoEditor &)> &avulsa,
                                const std::function<void(purchase::LoteEditor &)> &lote);
    void dataEditorExit(ui::DateEdit *editor, const QDate &pesquisada);
    // The status box that lists a situation; null for none.
    QCheckBox *caixaDaSituacao(Situacao situacao) const;
    // The row that identifies a list row: its batch key and its request key (one of them null).
    struct ChaveLinha
    {
        QVariant lote;
        QVariant solicitacao;
        bool valida() const { return lote.isValid() || solicitacao.isValid(); }
    };
    ChaveLinha chaveAtual() const;
    // Makes the row with this key current, reading on only as far as the rows read before plus
    // some; false when it is not listed there.
    bool posicionaEm(const ChaveLinha &chave, int alem);
    // Runs action (which searches again) and stands again on the row that was current.
    void mantemPosicao(const std::function<void()> &acao);
    // After "Novo": the batch saved is listed (ticking the status box it needs) and current.
    void mostraLoteNovo(const QVariant &lote);
    void atualizaFiltroAtivo();
    void ajustaAoMonitor();
    void guardaTamanho() const;

    std::unique_ptr<purchase::LoteEditor> F_SolicitacaoCompraLoteDetalhe;
    // Dates of the last search, so leaving a date editor searches again only after a change.
    QDate m_dataInicialPesquisada;
    QDate m_dataFinalPesquisada;
    bool m_localizando = false;
    // An impossible date typed in a date editor, already refused once: leaving it again puts
    // the searched date back instead of holding the focus.
    const ui::DateEdit *m_editorRecusado = nullptr;
    QString m_dataRecusada;
    QVariant m_loteInserido;     // key of the last batch row inserted into the list
};

