#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <optional>

#include "engine/UpdateSql.h"
#include "framework/C_DetailGrid5.h"
#include "ui/DataSetModel.h"

// tModoOperacao, the operation mode both editors share.
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {
class DataGrid;
class DataSource;
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLabel;
class DBMemo;
class DBRadioGroup;
class SpeedButton;
}

namespace purchase {
class LoteEditor;
class RelatorioFechamento;
}

// "Detalhe Solicitação de Compra ": one batch of purchase requests, the current row of the request
// list's query (MainTable). The header edits the batch row; the grid lists the batch's requests in
// the colour of their situation; add, modify and delete of a request go through the single
// request editor on this screen's request query, whose insert defaults and before-post checks
// are this screen's. "Fechar" stamps the batch and stores its closing report; "Reabrir" undoes it
// while no request of the batch has been approved. A closed batch locks its header and requests.
class TF_SolicitacaoCompraLoteDetalhe : public TF_DetailGrid5
{
    Q_OBJECT
public:
    explicit TF_SolicitacaoCompraLoteDetalhe(QWidget *parent = nullptr);
    ~TF_SolicitacaoCompraLoteDetalhe() override;

    // Request situations, in the order of the legend under the grid.
    enum class Situacao { Aguardando, Aprovada, EmCompra, Reprovada, Comprada, Baixada };
    static QColor corDaSituacao(Situacao situacao);

    // --- components: header ------------------------------------------------------------------
    ui::DBLabel *DBTextLote = nullptr;             // ID_SOLICITACAO_LOTE
    ui::DBLabel *DBTextEmpresa = nullptr;          // DESCRICAO_EMPRESA
    ui::DBDateEdit *edtData = nullptr;             // "Data"
    ui::DBEdit *edtDescricao = nullptr;            // "Descrição"
    ui::DBEdit *edtAlmoxarifado = nullptr;         // "Almoxarifado"
    ui::SpeedButton *btnAlmoxarifado = nullptr;
    ui::DBLabel *DBTextAlmoxarifado = nullptr;     // DESCRICAO_ALMOXARIFADO
    ui::DBEdit *edtSolicitante = nullptr;          // "Solicitante"
    ui::SpeedButton *btnSolicitante = nullptr;
    ui::DBLabel *DBTextSolicitante = nullptr;      // NOME_FUNCIONARIO
    ui::DBEdit *edtOrdemServico = nullptr;         // "Ordem Serviço"
    ui::SpeedButton *btnOrdemServico = nullptr;
    ui::DBCheckBox *chkPrioridade = nullptr;       // "Prioridade Compra"
    ui::DBMemo *memoUsoInterno = nullptr;          // "Uso Interno"
    ui::DBRadioGroup *rgTipo = nullptr;            // "Tipo Solicitação"
    QGroupBox *GroupBoxSituacao = nullptr;         // "Situação"
    ui::DBLabel *DBTextSituacao = nullptr;
    ui::DBLabel *DBTextUsuarioFechamento = nullptr;
    ui::DBLabel *DBTextDataFechamento = nullptr;
    ui::SpeedButton *B_FecharReabrir = nullptr;    // "&Fechar" / "&Reabrir"

    // --- components: requests ----------------------------------------------------------------
    ui::DataGrid *cxGridSolicitacoes = nullptr;
    QPushButton *B_Adiciona = nullptr;
    QPushButton *B_Modifica = nullptr;
    QPushButton *B_Exclui = nullptr;
    QLabel *lblAguardando = nullptr;
    QLabel *lblAprovadas = nullptr;
    QLabel *lblEmCompra = nullptr;
    QLabel *lblReprovadas = nullptr;
    QLabel *lblCompradas = nullptr;
    QLabel *lblBaixadas = nullptr;

    ui::DataSource *dsMainTable = nullptr;
    dbe::Query *Q_SolicitacaoCompra = nullptr;
    dbe::UpdateSql *UPD_SolicitacaoCompra = nullptr;
    ui::DataSource *DS_SolicitacaoCompra = nullptr;

    // --- interface ---------------------------------------------------------------------------
    void setModoOperacao(tModoOperacao pModo) { _modoOperacao = pModo; }
    tModoOperacao modoOperacao() const { return _modoOperacao; }
    void setUtilizaBaixa(int value) { v_utiliza_baixa = value; }
    int utilizaBaixa() const { return v_utiliza_baixa; }

    // "F" when the batch row carries a closing stamp, "A" otherwise.
    QString SituacaoLote() const;
    // Applies the batch's state (open or closed, new or stored) to the controls.
    void AtualizaControles();

    // --- handlers ----------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    virtual void B_FecharReabrirClick();
    virtual void B_AdicionaClick();
    virtual void B_ModificaClick();
    virtual void B_ExcluiClick();
    virtual void cxGridSolicitacoesCellDblClick();
    virtual void edtAlmoxarifadoExit();
    virtual void edtSolicitanteExit();
    virtual void edtOrdemServicoExit();
    virtual void btnAlmoxarifadoClick();
    virtual void btnSolicitanteClick();
    virtual void btnOrdemServicoClick();
    virtual void Q_SolicitacaoCompraAfterOpen();
    virtual void Q_SolicitacaoCompraAfterInsert();
    virtual void Q_SolicitacaoCompraBeforePost();
    virtual void Q_SolicitacaoCompraBeforeDelete();
    // Whether a material is blocked (its latest block history entry, or its situation).
    void Material_Bloqueado(double codigo_material, bool &vResultado) const;
    // The font colour of a request's cells; nothing while a request is being edited.
    virtual std::optional<ui::CellColors> cxGridSolicitacoesCustomDrawCell(int row, int column);

protected:
    // The checks a request of this batch passes before it is stored (purchase::VerificacaoSolicitacao,
    // every one of them), run by the request query's before-post handler inside the save's
    // transaction. A refusal shows its message, focuses the field and aborts silently.
    virtual void VerificaSolicitacaoAntesDeGravar();

    // Refuses a save (consequencia: the sentence that says what was not done) when the database's
    // batch row is gone or no longer open, or closed, as the screen shows it.
    void VerificaLoteNoBanco(bool fechadoNaTela, const QString &consequencia);
    // Refuses a new request whose year and number another request already has.
    void VerificaNumeroLivre();
    // Refuses a changed warehouse that the batch's requests could not be saved with.
    void VerificaAlmoxarifadoDasSolicitacoes();

public:
    // The batch row's save: the header's warehouse is checked against the requests first.
    void Grava() override;

protected:

private:
    class EditorSolicitacao;

    void createComponents();
    void createHeader();
    void createRequests();
    void bindHandlers();
    void setCaptions();
    dbe::Query &lote() const;
    double empresaDoLote() const;
    // Saves a pending insert or edit of the batch row and leaves it in edit.
    void gravaCabecalho();
    // Runs a write of the batch row in one transaction that first checks the batch in the database.
    void emTransacaoComLoteConferido(const std::function<void()> &grava);
    void reabreSolicitacoes();
    // A coded header field left empty or at 0: the field and its name are cleared.
    bool codigoVazio(const char *campo, const char *campoNome);
    void verificaCodigo(ui::DBEdit *edit, const char *campo, const char *campoNome, const QString &tabela,
                        const QString &coluna, const QString &campoChave, bool daEmpresa, const QString &mensagem);
    void pesquisa(ui::DBEdit *edit, const char *campo, const QString &sql, const std::function<void()> &saida);
    void fechaLote();
    void reabreLote();
    // Writes the closing stamp (and what naTransacao writes) in one transaction; on failure the
    // batch row goes back to what the database holds and the error propagates.
    void gravaCarimbo(const QVariant &usuario, const QVariant &data, const QString &situacao,
                      const std::function<void()> &naTransacao);
    void travaCabecalho(bool fechado, bool inserindo, bool editando);
    EditorSolicitacao &editorSolicitacao();

    tModoOperacao _modoOperacao = tmInsertUpdate;
    int v_utiliza_baixa = 0;
    std::unique_ptr<purchase::RelatorioFechamento> m_relatorio;
    std::unique_ptr<EditorSolicitacao> m_editorSolicitacao;
};

// The batch editor as the request list uses it; owned by the list for the list's life.
std::unique_ptr<purchase::LoteEditor> criaEditorLote(QWidget *owner);
