#pragma once

#include <QVariant>
#include <functional>
#include <memory>

#include "framework/C_DetailGrid2.h"
#include "purchase/RequestEditorState.h"
#include "ui/MessageService.h"

class QAction;
class QGroupBox;
class TF_SolicitacaoAnexos;
class QLabel;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

namespace ui {
class DataSource;
class DBEdit;
class DBMemo;
class DBLabel;
class DBCheckBox;
class DBRadioGroup;
class DBDateEdit;
class SpeedButton;
}

namespace purchase {
class SolicitacaoEditor;
}

// Operation mode of the request editor: view only, or insert and change.
enum tModoOperacao { tmVisualizacao = 0, tmInsertUpdate = 1 };

// "Detalhe Solicitação de Compra": one purchase request (one material in one quantity for one
// company) on the current row of the caller's query: the request list's single-request query
// (vOrigem "P": change and delete only) or a batch's request query (vOrigem "L"). Coded fields
// check their code when left and fill the name beside it; F3 opens their lookup. The material
// decides the allowed accounts, the unit and the stock panel; under the unified chart of
// accounts the account decides whether the cost object is fixed, free or absent.
class TF_Detalhe_Solicitacao_Compra_Usuario : public TF_DetailGrid2, public purchase::RequestEditorState
{
    Q_OBJECT
public:
    explicit TF_Detalhe_Solicitacao_Compra_Usuario(QWidget *parent = nullptr);
    ~TF_Detalhe_Solicitacao_Compra_Usuario() override;

    // --- components: header ------------------------------------------------------------------
    QWidget *Panel1 = nullptr;
    ui::DBDateEdit *AdrockDBDateTimeEdit1 = nullptr;      // "Data"
    ui::DBEdit *DBEdit7 = nullptr;                         // NUMERO_SOLICITACAO
    ui::DBEdit *DBEdit8 = nullptr;                         // ANO_SOLICITACAO
    ui::DBRadioGroup *AdrockDBRadioGroup1 = nullptr;      // "Tipo Solicitação"
    ui::DBEdit *DBEdit1 = nullptr;                         // CODIGO_EMPRESA
    ui::SpeedButton *b_Empresa = nullptr;
    ui::DBLabel *DBTxtEmpresa = nullptr;

    // --- components: tabs --------------------------------------------------------------------
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;                          // "Geral"
    QWidget *Anexos = nullptr;                             // "Anexos"
    QVBoxLayout *AnexosLayout = nullptr;
    TF_SolicitacaoAnexos *PainelAnexos = nullptr;          // the tab's attachment list and buttons
    QAction *Visualiza1 = nullptr;                         // PopupMenu2: "Visualiza Anexo"

    ui::DBEdit *DBEdit2 = nullptr;                         // CODIGO_MATERIAL
    ui::SpeedButton *SpeedButton6 = nullptr;
    ui::DBLabel *DBTxtMaterial = nullptr;
    ui::DBLabel *DBText2 = nullptr;                        // FAMILIA
    ui::DBLabel *DBText3 = nullptr;                        // GRUPO
    ui::DBEdit *DBEdit3 = nullptr;                         // QUANTIDADE
    ui::DBLabel *DBTxtQuantidade = nullptr;                // UNIDADE_MEDIDA
    ui::DBDateEdit *AdrockDBDateTimeEdit2 = nullptr;      // PREVISAO_ENTREGA
    ui::DBEdit *DBEdit5 = nullptr;                         // MARCA
    ui::DBMemo *DBMemo1 = nullptr;                         // OBSERVACAO
    ui::DBEdit *DBEdit11 = nullptr;                        // CODIGO_FUNCIONARIO
    ui::SpeedButton *b_usuario = nullptr;
    ui::DBLabel *DBTxtSolicitante = nullptr;
    ui::DBMemo *DBMemo2 = nullptr;                         // USO_INTERNO
    ui::DBEdit *DBEdit13 = nullptr;                        // CODIGO_ALMOXARIFADO
    ui::SpeedButton *B_Almoxarifado = nullptr;
    ui::DBLabel *DBTxtAlmoxarifado = nullptr;
    ui::DBEdit *edtOrdemServico = nullptr;                 // SEQUENCIAL_ORDEM_SERVICO
    ui::SpeedButton *btnOrdemServico = nullptr;
    QLabel *txtOrdemServico = nullptr;
    ui::DBCheckBox *DBCheckBox1 = nullptr;                 // PRIORIDADE

    QGroupBox *GroupBox1 = nullptr;                        // "Classificação Consumo"
    ui::DBEdit *DBEdit12 = nullptr;                        // CODIGO_OBJETO_CUSTO_ORCAMENTO
    ui::SpeedButton *SpeedButton4 = nullptr;
    ui::DBLabel *DBText4 = nullptr;
    QLabel *Label15 = nullptr;                             // "Empenho" / "Conta Contábil"
    ui::DBEdit *DBEdit14 = nullptr;                        // CODIGO_EMPENHO
    ui::SpeedButton *SpeedButton5 = nullptr;
    ui::DBLabel *DBText1 = nullptr;

    // The stock panel: display only, but for the pending-requests button.
    QGroupBox *GrupoEstoque = nullptr;
    QLabel *stEstoqueInicial = nullptr;
    QLabel *stEstoqueMinimo = nullptr;
    QLabel *stEstoqueMaximo = nullptr;
    QLabel *stConsumoAtual = nullptr;
    QLabel *stConsumoAnterior = nullptr;
    QLabel *stConsumoTrimestral = nullptr;
    QLabel *stSolicitacoesPendentes = nullptr;
    QLabel *stOrdensPendentes = nullptr;
    QLabel *stPrecoUltimaCompra = nullptr;
    ui::SpeedButton *B_SolicitacoesPendentes = nullptr;

    ui::DataSource *dsSolicitacaoCompra = nullptr;

    // --- fields ------------------------------------------------------------------------------
    tModoOperacao _modoOperacao = tmInsertUpdate;
    QString vOrigem = QStringLiteral("P");
    int plano_contas_unificado = 0;
    int Utiliza_Baixa_Solicit_Compra = 0;

    // The form heights of the classification rule.
    static constexpr int AlturaPlanoUnificado = 685;
    static constexpr int AlturaPlanoProprio = 660;
    // Request types (TIPO).
    static constexpr int TipoEstoque = 1;
    static constexpr int TipoAplicacaoDireta = 2;

    // --- interface ---------------------------------------------------------------------------
    void setModoOperacao(tModoOperacao pModo) { _modoOperacao = pModo; }
    // Opens the editor on a new row of MTable filled with a material, quantity, cost object and
    // requester; the account is kept when configured for the material's group, else the group's
    // own account, else none.
    void CriaSolicitacao(dbe::Query &MTable, double CodigoMaterial, double Quantidade, double CodigoObjetoCusto,
                         double CodigoSolicitante);

    // What a request of the list is checked for before it is stored, beyond the focused field's
    // exit check: a quantity above zero, and the checks of the filled requester, warehouse and
    // cost object. Validation only: nothing is rewritten. A batch's request gets the
    // batch's checks when its query posts the row. A refusal shows its message, puts the focus
    // on the field and aborts silently.
    virtual void VerificaAoGravar();

    // --- purchase::RequestEditorState --------------------------------------------------------
    int planoContasUnificado() const override { return plano_contas_unificado; }
    int utilizaBaixaSolicitCompra() const override { return Utiliza_Baixa_Solicit_Compra; }
    QString origem() const override { return vOrigem; }
    bool somenteVisualizacao() const override { return m_visualizacao; }
    bool classificacaoVisivel() const override;
    QVariant valorCampo(const QString &nomeCampo) const override;
    QWidget *controle(Campo campo) const override;
    void focaCampo(Campo campo) override;
    DadosConta verificaContaContabil(double codigoEmpenho) override;
    void verificaCampoConta() override { DBEdit14Exit(); }

    // --- handlers ----------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    void FormClose(QCloseEvent *event) override;
    // Deletes the request and its attachments in one transaction.
    bool ExcluiRegistro(dbe::Query &MTable) override;
    void B_NovoClick() override;
    void B_GravaClick() override;
    void Novo() override;
    void Grava() override;
    void AdrockDBRadioGroup1Click();
    void DBEdit1Exit();
    void b_EmpresaClick();
    void DBEdit13Exit();
    void B_AlmoxarifadoClick();
    void DBEdit11Exit();
    void b_usuarioClick();
    void edtOrdemServicoExit();
    void btnOrdemServicoClick();

    // The material and the stock panel.
    void DBEdit2Exit();
    void SpeedButton6Click();
    // The material lookup's statement: the materials the connected user may request, code and
    // name in name order; only non-direct-application ones for a stock request, and only those
    // stocked in :codigo_almoxarifado when requests draw from a warehouse's stock.
    static QStringList materiaisPesquisaSql(bool estoque, bool doAlmoxarifado);
    void VerificaAplicacaoDireta();
    void AtualizaEstoque(double codigoMaterial);
    void B_SolicitacoesPendentesClick();

    // Account and cost object.
    void DBEdit14Exit();
    void SpeedButton5Click();
    void DBEdit12Exit();
    void SpeedButton4Click();
    void verifica_conta_contabil(double codigo_empenho);
    void VerificaPermissaoEmpenho();

private:
    void createComponents();
    QWidget *createGeral();
    QGroupBox *createClassificacao();
    QGroupBox *createEstoque();
    void bindHandlers();

    // The show preparation, steps before the base's focus step: every lock first, then the
    // exit checks of the filled fields, which may refuse.
    void preparaExibicao();
    void verificaCamposAoExibir();
    void preparaAlteracao();
    void preparaLote();
    // View-only: every control read-only, no save or new, the row out of edit.
    void aplicaVisualizacao();
    void pintaSomenteLeitura();
    void aplicaClassificacao();
    void aplicaOrdemServicoPorTipo();
    int tipo() const;

    // Field access on the edited row.
    dbe::Field *campo(const QString &nome) const;
    QVariant valor(const QString &nome) const;
    bool nulo(const QString &nome) const;
    // Writes a field of the row, putting it into edit; does nothing while the row may not be
    // written (gravaNaLinha).
    void escreve(const QString &nome, const QVariant &valor);
    // Whether anything may be written to the row: never to an approved or view-only request,
    // nor to a stored one while it is being shown.
    bool gravaNaLinha() const;
    bool editando() const;

    // The code typed into an edit as a number; text that is none fails as a conversion.
    static double codigoDigitado(const QLineEdit *edit);
    // The group's account row of a family, group and account (its cost object, if any).
    static std::unique_ptr<dbe::Query> contaDoGrupo(double familia, double grupo, const QVariant &empenho);

    // A check that only warns: the message and the focus back on the field.
    void avisa(QWidget *campo, ui::MessageType tipoMensagem, const QString &texto);
    // A refused exit: the message, the focus back on the field, the silent abort.
    [[noreturn]] void recusa(QWidget *campo, ui::MessageType tipoMensagem, const QString &texto);
    // The lookup-button pattern: the chosen code goes to the field and the exit runs.
    void pesquisa(ui::DBEdit *edit, bool foca, const QString &nomeCampo, const QStringList &sql,
                  const QVariantMap &parametros, int campoPadrao, void (TF_Detalhe_Solicitacao_Compra_Usuario::*saida)());

    // Material: the rows of the existence check and the names of the material.
    struct Material;
    Material pesquisaMaterial(double codigo) const;
    void contaAutomatica(double familia, double grupo);
    // Opens the pending-requests viewer of the row's material.
    void abreSolicitacoesPendentes();
    void limpaEstoque();

    // Accounts.
    QStringList contasPermitidasSql(bool umaConta) const;
    QStringList objetosDoUsuarioSql() const;
    bool familiaGrupoDoMaterial(double &familia, double &grupo) const;

    bool m_visualizacao = false;
    // The show preparation is running.
    bool m_preparando = false;
    // The row is approved: the preparation left every control read-only.
    bool m_aprovado = false;
    // Filled by CriaSolicitacao; runs right after the new row is inserted.
    std::function<void()> m_preenchimento;
    // Q_ContaContabil's first row of the last verifica_conta_contabil.
    QVariant m_possuiCentroCusto;
    QVariant m_possuiObjetoCusto;
    QVariant m_contaContabil;
};

// The single request editor as the request list uses it: one form per change or delete,
// released with the returned object.
std::unique_ptr<purchase::SolicitacaoEditor> criaEditorSolicitacao();
