/*
 * Runs the screen of one purchase request batch: a header bound to MainTable, a grid of the
 * batch's requests from Q_SolicitacaoCompra, and the button that closes or reopens the batch.
 * Adding, changing or deleting a request in an open batch first saves the header through
 * gravaCabecalho, then hands the query to one shared request editor and reads the list again. That
 * query's event handlers fill in new requests from the header and check each post and delete
 * against the batch row in the database. Header saves, closes and reopens pass through
 * emTransacaoComLoteConferido, which compares the stored batch with the one shown before writing.
 * Between operations MainTable is put back in edit, because the field locks and save paths depend
 * on its state.
 */
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/Utilities.h"
#include "engine/Errors.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Transaction.h"
#include "framework/DetailSave.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "purchase/Editors.h"
#include "purchase/RelatorioFechamento.h"
#include "purchase/SolicitacaoCompraLoteSql.h"
#include "purchase/VerificacaoSolicitacao.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/EventGuard.h"
#include "ui/GridStyle.h"
#include "ui/MessageService.h"

namespace {

const char SequenciaSolicitacao[] = "DURVO_MAT.SQ_SOLICITACAO_COMPRA";
// Applied in the constructor and again at the end of FormShow, so the height holds even if showing
// the base form changes it.
const int AlturaJanela = 660;
const int FormaPadrao = 1;
// Compared with the plano_contas_unificado setting in FormShow; with this value the CODIGO_EMPENHO
// column is titled "Conta Contábil", and with any other value or none it is "Empenho".
const int PlanoContasUnificado = 1;
// Compared both with v_utiliza_baixa, which drives the row colours and the legend, and with the
// UTILIZA_BAIXA_SOLICIT_COMPRA setting read for the warehouse check.
const int UtilizaBaixa = 1;
const QColor CorSelecaoTexto{0xFF, 0xFF, 0xFF};
const QColor CorSelecaoFundo{10, 36, 106};
const QColor CorNomeCodigo{0x00, 0x00, 0x80};    // navy names beside the coded fields
// The sizes of the batch's text columns: the edits take no more than their column stores.
const int MaximoDescricao = 200;
const int MaximoUsoInterno = 250;

// The message literals hold accented UTF-8 bytes, so they are turned into text with
// QString::fromUtf8; fromLatin1 would garble the accents.
const char SemSolicitacoesParaExcluir[] = "ATENÇÃO! Não existem solicitações para excluir.";
const char SemItens[] = "Náo há itens informados na Solicitação de Compra";
const char PerguntaFechar[] = "Deseja fechar a Solicitação de Compra?";
const char PerguntaReabrir[] = "Deseja reabrir a Solicitação de Compra?";
// The batch changed in the database since the screen read it; %1 the batch, the last argument
// what was refused.
const char LoteFechadoPorOutro[] = "O lote %1 foi fechado por %2 em %3 enquanto esta tela estava aberta.\n%4";
// This text and the deleted-batch one take two arguments, while the closed-batch text takes four.
// The number of placeholders must match the arg call in VerificaLoteNoBanco.
const char LoteReabertoPorOutro[] = "O lote %1 foi reaberto enquanto esta tela estava aberta.\n%2";
const char LoteExcluidoPorOutro[] = "O lote %1 foi excluído enquanto esta tela estava aberta.\n%2";
const char SolicitacaoNaoGravada[] = "A solicitação não foi gravada.";
const char SolicitacaoNaoExcluida[] = "A solicitação não foi excluída.";
const char NadaGravado[] = "Nada foi gravado.";
// The request the user chose is gone: another connection deleted it after the grid was read.
const char SolicitacaoExcluidaPorOutro[] =
    "A solicitação %1/%2 foi excluída por outro usuário enquanto esta tela estava aberta.\nNenhuma solicitação foi aberta.";
// A new request whose number another request already has.
const char NumeroJaExiste[] = "Já existe a solicitação %1/%2. Informe outro número.";
// A warehouse the batch's requests could not be saved with; %1 the warehouse, %2 the request,
// %3 its material, %4 the refusal its save would give.
const char AlmoxarifadoRecusadoPelasSolicitacoes[] =
    "O almoxarifado %1 não foi gravado no lote: a solicitação %2 (material %3) não poderia mais ser gravada com ele.\n%4";
const char SoAguardandoAprovacao[] =
    "Só é possível reabrir Solicitações de Compra que estejam na situação \"Aguardando Aprovação\".";

// Columns of the batch row (the request list's query) and of the request query.
namespace Campo {
// These names are looked up at run time by fieldByName, locate and the grid model, so a name that
// differs from a column the queries return fails only when that line runs, not when it compiles.
const char IdLote[] = "ID_SOLICITACAO_LOTE";
const char Empresa[] = "CODIGO_EMPRESA";
const char Data[] = "DATA_SOLICITACAO";
const char Almoxarifado[] = "CODIGO_ALMOXARIFADO";
const char NomeAlmoxarifado[] = "DESCRICAO_ALMOXARIFADO";
const char Funcionario[] = "CODIGO_FUNCIONARIO";
const char NomeFuncionario[] = "NOME_FUNCIONARIO";
const char OrdemServico[] = "SEQUENCIAL_ORDEM_SERVICO";
const char UsuarioFechamento[] = "USUARIO_FECHAMENTO";
const char DataFechamento[] = "DATA_FECHAMENTO";
const char SituacaoFechamento[] = "SITUACAO_FECHAMENTO";
const char Aprovado[] = "APROVADO";
const char DataAprovacao[] = "DATA_APROVACAO";
const char NumeroProcesso[] = "NUMERO_PROCESSO";
const char OrdemCompra[] = "ORDEM_COMPRA";
const char DataBaixa[] = "DATA_BAIXA";
const char Empenho[] = "CODIGO_EMPENHO";
const char IdSolicitacao[] = "ID_SOLICITACAO_COMPRA";
} // namespace Campo

// Display text written into SITUACAO_FECHAMENTO along with the closing stamp. Whether a batch
// counts as closed is decided from the user and date columns, not from this text.
const char SituacaoAberta[] = "ABERTA";
const char SituacaoFechada[] = "FECHADA";

// One row of the grid's column table. ColunasGrade fills it by position, so reordering these
// members without reordering the table would mix up its values.
struct ColunaGrade
{
    const char *campo;
    const char *titulo;     // null: hidden, read by the colouring
    bool numerica;
    int largura;
};

// The order here is the order on screen. The last four entries have no title and are hidden, but
// they must stay: cxGridSolicitacoesCustomDrawCell reads them through the grid's model to choose a
// row's colour.
const ColunaGrade ColunasGrade[] = {
    {"ID_SOLICITACAO_COMPRA", "Chave", true, 55},
    {"ANO_SOLICITACAO", "Ano", true, 40},
    {"NUMERO_SOLICITACAO", "N° Solicitação", true, 85},
    {"CODIGO_MATERIAL", "Código", true, 55},
    {"MATERIAL", "Material", false, 240},
    {"QUANTIDADE", "Qtde", true, 50},
    {"CODIGO_UNIDADE_MEDIDA", "Und", false, 40},
    {"CODIGO_OBJETO_CUSTO_ORCAMENTO", "Obj. de Custo", true, 80},
    {"CODIGO_EMPENHO", "Empenho", true, 90},
    {"DATA_APROVACAO", "Data Aprovação", false, 110},
    {"AUTORIZANTE", "Usuário Aprovação", false, 110},
    {"APROVADO", nullptr, false, 0},
    {"ORDEM_COMPRA", nullptr, true, 0},
    {"NUMERO_PROCESSO", nullptr, true, 0},
    {"DATA_BAIXA", nullptr, false, 0},
};

// The batch's requests, with the names the request editor shows beside its codes.
QStringList sqlSolicitacoes()
{
    // The view's own columns come through v.*, and the joins only add names. They are left joins
    // so that a request with an empty or unknown code still appears in the list, with the name
    // blank. The single parameter is set by reabreSolicitacoes before each open.
    return {
        QStringLiteral("SELECT /*PRG# 2076*/ v.*,"),
        QStringLiteral("       e.razao_social,"),
        QStringLiteral("       oc.descricao desc_objeto_custo_orcamento,"),
        QStringLiteral("       emp.descricao descricao_empenho,"),
        QStringLiteral("       f.nome nome_funcionario,"),
        QStringLiteral("       a.nome nome_almoxarifado"),
        QStringLiteral("  FROM durvo_mat.v_solicitacao_compra_usuario v"),
        QStringLiteral("  LEFT JOIN durvo_fis.empresa e ON e.codigo_empresa = v.codigo_empresa"),
        QStringLiteral("  LEFT JOIN durvo_ger.objeto_custo oc ON oc.codigo_objeto_custo = v.codigo_objeto_custo_orcamento"),
        QStringLiteral("  LEFT JOIN durvo_ger.empenho emp ON emp.codigo_empenho = v.codigo_empenho"),
        QStringLiteral("  LEFT JOIN durvo_rh.funcionario f ON f.codigo_funcionario = v.codigo_funcionario"),
        QStringLiteral("  LEFT JOIN durvo_mat.almoxarifado a ON a.codigo_almoxarifado = v.codigo_almoxarifado"),
        QStringLiteral(" WHERE v.id_solicitacao_lote = :id_solicitacao_lote"),
        QStringLiteral(" ORDER BY v.ano_solicitacao, v.numero_solicitacao"),
    };
}

// A request of a batch is inserted with its origin; changes and deletes are those of any request.
QStringList sqlInsereSolicitacao()
{
    // The parameters carry the names of the request query's fields. :CODIGO_OBJETO_CUSTO_ORCAMENTO
    // appears twice, so CODIGO_OBJETO_CUSTO and CODIGO_OBJETO_CUSTO_ORCAMENTO are stored with the
    // same value. A column added to the list needs its parameter at the same position in VALUES.
    return {
        QStringLiteral("INSERT /*PRG# 2076*/ INTO DURVO_MAT.SOLICITACAO_COMPRA"),
        QStringLiteral("  (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_OBJETO_CUSTO, CODIGO_MATERIAL, ANO_PROCESSO,"),
        QStringLiteral("   NUMERO_PROCESSO, DATA, QUANTIDADE, PREVISAO_ENTREGA, APROVADO, AUTORIZANTE, MARCA,"),
        QStringLiteral("   CODIGO_USUARIO, TIPO, FORMA, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, OBSERVACAO,"),
        QStringLiteral("   CODIGO_FUNCIONARIO, USO_INTERNO, CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA, DATA_APROVACAO,"),
        QStringLiteral("   PRIORIDADE, CODIGO_ALMOXARIFADO, ID_SOLICITACAO_LOTE, SEQUENCIAL_ORDEM_SERVICO, ORIGEM)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:ANO_SOLICITACAO, :NUMERO_SOLICITACAO, :CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_MATERIAL, :ANO_PROCESSO,"),
        QStringLiteral("   :NUMERO_PROCESSO, :DATA, :QUANTIDADE, :PREVISAO_ENTREGA, :APROVADO, :AUTORIZANTE, :MARCA,"),
        QStringLiteral("   :CODIGO_USUARIO, :TIPO, :FORMA, :CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_EMPENHO, :OBSERVACAO,"),
        QStringLiteral("   :CODIGO_FUNCIONARIO, :USO_INTERNO, :CODIGO_UNIDADE_MEDIDA, :CODIGO_EMPRESA, :DATA_APROVACAO,"),
        QStringLiteral("   :PRIORIDADE, :CODIGO_ALMOXARIFADO, :ID_SOLICITACAO_LOTE, :SEQUENCIAL_ORDEM_SERVICO, :ORIGEM)"),
    };
}

// Requests of the batch that no longer await approval, as the database holds them now.
QStringList sqlSolicitacoesNaoAguardando()
{
    // Mirrors the test reabreLote makes on the rows shown: a request awaits approval only with
    // APROVADO = 'P' and no approval date. The IS NULL part is needed because in SQL NULL <> 'P'
    // is not true, so a request with no status would otherwise slip past.
    return {QStringLiteral("SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT.SOLICITACAO_COMPRA"),
            QStringLiteral(" WHERE ID_SOLICITACAO_LOTE = :id_solicitacao_lote"),
            QStringLiteral("   AND (APROVADO IS NULL OR APROVADO <> 'P' OR DATA_APROVACAO IS NOT NULL)"),
            QStringLiteral(" ORDER BY ANO_SOLICITACAO, NUMERO_SOLICITACAO")};
}

// The batch's closing stamp as the database holds it now; on Oracle the row stays locked until the
// save ends, so a close on another connection waits for it.
QStringList sqlEstadoDoLote()
{
    return {QStringLiteral("SELECT USUARIO_FECHAMENTO, DATA_FECHAMENTO FROM DURVO_MAT.SOLICITACAO_LOTE"),
            QStringLiteral(" WHERE ID_SOLICITACAO_LOTE = :id_solicitacao_lote"),
            QStringLiteral("   FOR UPDATE")};
}

// The batch's requests as the database holds them, for the checks a new header value must pass.
QStringList sqlSolicitacoesDoLote()
{
    // Year and number identify the request in the refusal message; material and type are what the
    // warehouse check needs. The ordering makes the first refused request the lowest year and
    // number.
    return {QStringLiteral("SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_MATERIAL, TIPO FROM DURVO_MAT.SOLICITACAO_COMPRA"),
            QStringLiteral(" WHERE ID_SOLICITACAO_LOTE = :id_solicitacao_lote"),
            QStringLiteral(" ORDER BY ANO_SOLICITACAO, NUMERO_SOLICITACAO")};
}

// Looks across the whole request table, not just this batch, because year and number must be free
// everywhere. A constant is selected since only the presence of a row matters.
QStringList sqlNumeroExistente()
{
    return {QStringLiteral("SELECT 1 FROM DURVO_MAT.SOLICITACAO_COMPRA"),
            QStringLiteral(" WHERE ANO_SOLICITACAO = :ano_solicitacao AND NUMERO_SOLICITACAO = :numero_solicitacao")};
}

// The spelling :EMPRESA matters here: pesquisa searches the SQL text for it to decide whether to
// pass the batch's company.
QString sqlPesquisaAlmoxarifado()
{
    return QStringLiteral("SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\" FROM DURVO_MAT.ALMOXARIFADO"
                          " WHERE CODIGO_EMPRESA = :EMPRESA");
}

// Offers only service orders of the batch's company that have neither a pre-closing nor a closing
// date, newest first.
QString sqlPesquisaOrdemServico()
{
    return QStringLiteral("SELECT SEQUENCIAL_ORDEM_SERVICO \"Código\", DATA_ABERTURA \"Data Abertura\","
                          " DESCRICAO_ORDEM_SERVICO \"Descrição\" FROM DURVO_MAN.ORDEM_SERVICO"
                          " WHERE CODIGO_EMPRESA = :EMPRESA AND DATA_PRE_ENCERRAMENTO IS NULL"
                          " AND DATA_ENCERRAMENTO IS NULL ORDER BY DATA_ABERTURA DESC");
}

// Has no company parameter, so employees of all companies are offered, in line with
// edtSolicitanteExit, which checks the code without a company condition.
QString sqlPesquisaSolicitante()
{
    return QStringLiteral("SELECT CODIGO_FUNCIONARIO \"Código\", NOME \"Nome\" FROM DURVO_RH.FUNCIONARIO");
}

// An invalid QVariant and a valid one holding null both count as no value, so callers need a
// single test for a lookup that found nothing and for a null column.
bool vazio(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Turns no value into 0, which the callers treat as "none": a request without a process number
// compares equal to 0 in the colouring. Use vazio instead where 0 and null must be told apart.
double numero(const QVariant &value)
{
    return vazio(value) ? 0.0 : value.toDouble();
}

// Accepts a null query, so it can be asked of MainTable before a batch is attached. A query that
// is closed or merely browsing gives false.
bool editando(const dbe::Query *query)
{
    return query && query->isActive()
        && (query->state() == dbe::DataSetState::Edit || query->state() == dbe::DataSetState::Insert);
}

// Starts from the widget's current palette, so only the text colours change. Both roles are set
// because labels draw with WindowText and edit-like widgets with Text.
void pintaTexto(QWidget *widget, const QColor &cor)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, cor);
    palette.setColor(QPalette::Text, cor);
    widget->setPalette(palette);
}

// Raised inside the reopen's transaction when a request of the batch was approved meanwhile.
struct SolicitacaoJaAvaliada
{
    // Lets reabreLote move the grid to the approved request after the transaction has been
    // abandoned.
    QVariant idSolicitacao;
};

// The batch editor behind the request list's interface.
class EditorLote final : public purchase::LoteEditor
{
public:
    explicit EditorLote(QWidget *owner)
        : m_form(new TF_SolicitacaoCompraLoteDetalhe(owner))
    {
    }
    // If the owner widget was destroyed first, Qt has already deleted the form as its child and
    // the QPointer is null, which makes this delete a no-op instead of a second delete.
    ~EditorLote() override { delete m_form.data(); }
    void setUtilizaBaixa(int value) override { m_form->setUtilizaBaixa(value); }
    void NovoRegistro(dbe::Query &mainTable) override { m_form->NovoRegistro(mainTable); }
    void AlteraRegistro(dbe::Query &mainTable) override { m_form->AlteraRegistro(mainTable); }
    void ExcluiRegistro(dbe::Query &mainTable, bool pergunta, int retorno) override
    {
        m_form->ExcluiRegistro(mainTable, pergunta, retorno);
    }

private:
    // Cleared by Qt when the form dies. The forwarding methods use it without a test, so they may
    // be called only while the form's owner is alive.
    QPointer<TF_SolicitacaoCompraLoteDetalhe> m_form;
};

} // namespace

// The single request editor as this screen uses it: one instance for the screen's life, created
// the first time a request is added, changed or deleted. Its saves run this screen's request
// query handlers (defaults of a new request, checks before post).
class TF_SolicitacaoCompraLoteDetalhe::EditorSolicitacao
{
public:
    explicit EditorSolicitacao(QWidget *owner)
        : m_form(std::make_unique<TF_Detalhe_Solicitacao_Compra_Usuario>(owner))
    {
    }

    void novo(dbe::Query &solicitacoes)
    {
        // The origin is set before each call on the editor, because the same form instance serves
        // adding, changing and deleting and keeps its state between them.
        m_form->vOrigem = QStringLiteral("L");
        m_form->setModoOperacao(tmInsertUpdate);
        m_form->NovoRegistro(solicitacoes);
    }

    void altera(dbe::Query &solicitacoes, tModoOperacao modo)
    {
        // The mode is set on each opening, since the last use may have left another: a closed
        // batch's request opens with tmVisualizacao, and the next one in an open batch may need
        // editing again.
        m_form->vOrigem = QStringLiteral("L");
        m_form->setModoOperacao(modo);
        m_form->AlteraRegistro(solicitacoes);
    }

    void exclui(dbe::Query &solicitacoes)
    {
        m_form->vOrigem = QStringLiteral("L");
        m_form->ExcluiRegistro(solicitacoes);
    }

    // What the checks on save read from the editor showing the request.
    purchase::RequestEditorState &estado() { return *m_form; }

private:
    // The form also has a parent widget. Deleting it here removes it from that parent's children,
    // so the parent does not delete it a second time.
    std::unique_ptr<TF_Detalhe_Solicitacao_Compra_Usuario> m_form;
};

// Gives callers the batch editor through the LoteEditor interface, so they need not know the form
// class. The caller owns the wrapper, and destroying the wrapper deletes the form.
std::unique_ptr<purchase::LoteEditor> criaEditorLote(QWidget *owner)
{
    return std::make_unique<EditorLote>(owner);
}

// The single source of status colours: the legend labels and the grid rows both ask here, so
// changing a colour changes the two together.
QColor TF_SolicitacaoCompraLoteDetalhe::corDaSituacao(Situacao situacao)
{
    switch (situacao) {
    case Situacao::Aguardando:
        return {0x80, 0x00, 0x80};
    case Situacao::Aprovada:
        return {0x00, 0x80, 0x00};
    case Situacao::EmCompra:
        return {0x00, 0x00, 0xFF};
    case Situacao::Reprovada:
        return {0xFF, 0x00, 0x00};
    case Situacao::Comprada:
        return {0x00, 0x00, 0x00};
    case Situacao::Baixada:
        return {0x80, 0x80, 0x80};
    }
    // Reached only for a value outside the listed ones; it returns an invalid QColor. The switch
    // has no default, which lets a compiler warn when a new status is added without a colour.
    return {};
}

// The order of the calls matters. bindHandlers and setCaptions use the widgets and queries without
// testing them, so createComponents must come first, and FormCreate runs last, on a complete
// screen.
TF_SolicitacaoCompraLoteDetalhe::TF_SolicitacaoCompraLoteDetalhe(QWidget *parent)
    : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_SolicitacaoCompraLoteDetalhe"));
    createComponents();
    bindHandlers();
    setCaptions();
    resize(940, AlturaJanela);
    ui::guard([this] { FormCreate(); });
}

// Defined here rather than in the header because EditorSolicitacao is completed only in this file,
// and deleting it through its smart pointer needs the complete type.
TF_SolicitacaoCompraLoteDetalhe::~TF_SolicitacaoCompraLoteDetalhe() = default;

// --- components --------------------------------------------------------------------------------

void TF_SolicitacaoCompraLoteDetalhe::createComponents()
{
    // Created without a dataset, since the batch row belongs to the caller. The header's controls
    // are attached to this source now and receive data when FormShow points it at MainTable.
    dsMainTable = new ui::DataSource(this);
    dsMainTable->setObjectName(QStringLiteral("dsMainTable"));

    Q_SolicitacaoCompra = new dbe::Query(this);
    Q_SolicitacaoCompra->setObjectName(QStringLiteral("Q_SolicitacaoCompra"));
    Q_SolicitacaoCompra->setDatabaseName(QStringLiteral("Data_Base"));
    Q_SolicitacaoCompra->setSql(sqlSolicitacoes());
    // Changes to requests are held as cached updates and written with the statements of
    // UPD_SolicitacaoCompra, because the SELECT reads a view joined to several tables while the
    // writes go to SOLICITACAO_COMPRA. The click handlers drop leftovers with cancelUpdates before
    // opening the editor to add or change a request.
    Q_SolicitacaoCompra->setCachedUpdates(true);
    UPD_SolicitacaoCompra = new dbe::UpdateSql(this);
    UPD_SolicitacaoCompra->setObjectName(QStringLiteral("UPD_SolicitacaoCompra"));
    UPD_SolicitacaoCompra->insertSql = sqlInsereSolicitacao();
    UPD_SolicitacaoCompra->modifySql = SolicitacaoCompraLoteSql::alteraSolicitacaoPadrao();
    UPD_SolicitacaoCompra->deleteSql = SolicitacaoCompraLoteSql::excluiSolicitacaoPadrao();
    Q_SolicitacaoCompra->setUpdateObject(UPD_SolicitacaoCompra);
    DS_SolicitacaoCompra = new ui::DataSource(this, Q_SolicitacaoCompra);
    DS_SolicitacaoCompra->setObjectName(QStringLiteral("DS_SolicitacaoCompra"));

    // A child, so the report is found with the screen.
    m_relatorio = std::make_unique<purchase::RelatorioFechamento>(this);

    // The header goes into ClientLayout before the requests, which puts it above the grid. Both
    // need the data sources created above.
    createHeader();
    createRequests();

    ToolBar1->addSeparator();
    B_FecharReabrir = ToolBar1->addButton(new ui::SpeedButton(ToolBar1));
    B_FecharReabrir->setObjectName(QStringLiteral("B_FecharReabrir"));
}

// Lays the header out in a grid: column 0 holds captions, 1 the fields, 2 the lookup buttons, 3
// the names, which take the spare width, and 4 the closing status box. The local helpers create
// each control, store it in the member passed by reference and return it for further settings.
void TF_SolicitacaoCompraLoteDetalhe::createHeader()
{
    auto *cabecalho = new QWidget(ClientArea);
    cabecalho->setObjectName(QStringLiteral("PanelCabecalho"));
    auto *grade = new QGridLayout(cabecalho);
    grade->setContentsMargins(0, 0, 0, 0);

    // Leaves the label without a data source; the caller sets it, either directly or through the
    // nome helper, so a label made here shows no data until then.
    auto rotulo = [cabecalho](ui::DBLabel *&label, const char *nome, const char *campo) {
        label = new ui::DBLabel(cabecalho);
        label->setObjectName(QLatin1String(nome));
        label->setDataField(QLatin1String(campo));
        return label;
    };
    auto edit = [cabecalho, this](ui::DBEdit *&e, const char *nome, const char *campo) {
        e = new ui::DBEdit(cabecalho);
        e->setObjectName(QLatin1String(nome));
        e->setDataSource(dsMainTable);
        e->setDataField(QLatin1String(campo));
        return e;
    };
    // Needs the edit to exist already, because it ties the button to it with setLookupButton. That
    // is why codigo creates the edit first.
    auto botao = [cabecalho](ui::SpeedButton *&b, const char *nome, ui::DBEdit *e) {
        b = new ui::SpeedButton(cabecalho);
        b->setObjectName(QLatin1String(nome));
        b->setCaption(QStringLiteral("..."));
        b->setFixedWidth(24);
        e->setLookupButton(b);
        return b;
    };
    auto nome = [this](ui::DBLabel *label) {
        label->setDataSource(dsMainTable);
        QFont fonte = label->font();
        fonte.setBold(true);
        label->setFont(fonte);
        pintaTexto(label, CorNomeCodigo);
        return label;
    };

    auto *loteLinha = new QHBoxLayout;
    rotulo(DBTextLote, "DBTextLote", Campo::IdLote)->setDataSource(dsMainTable);
    rotulo(DBTextEmpresa, "DBTextEmpresa", "DESCRICAO_EMPRESA")->setDataSource(dsMainTable);
    auto *lblLote = new QLabel(QStringLiteral("Lote"), cabecalho);
    auto *lblEmpresa = new QLabel(QStringLiteral("Empresa"), cabecalho);
    loteLinha->addWidget(lblLote);
    loteLinha->addWidget(DBTextLote);
    loteLinha->addSpacing(16);
    loteLinha->addWidget(lblEmpresa);
    loteLinha->addWidget(DBTextEmpresa, 1);
    grade->addLayout(loteLinha, 0, 0, 1, 4);

    edtData = new ui::DBDateEdit(cabecalho);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDataSource(dsMainTable);
    edtData->setDataField(QLatin1String(Campo::Data));
    edtData->setMaximumWidth(110);
    grade->addWidget(ui::captionLabel(QStringLiteral("Data"), edtData, cabecalho), 1, 0);
    grade->addWidget(edtData, 1, 1, 1, 2, Qt::AlignLeft);

    edit(edtDescricao, "edtDescricao", "DESCRICAO")->setCharCase(ui::CharCase::Upper);
    edtDescricao->setMaxLength(MaximoDescricao);
    grade->addWidget(ui::captionLabel(QStringLiteral("Descrição"), edtDescricao, cabecalho), 2, 0);
    grade->addWidget(edtDescricao, 2, 1, 1, 3);

    // A coded field: caption, code, lookup button and, for some, the name beside it.
    auto codigo = [&](int linha, const char *legenda, ui::DBEdit *&e, const char *nomeEdit, const char *campo,
                      ui::SpeedButton *&b, const char *nomeBotao, ui::DBLabel **texto, const char *nomeTexto,
                      const char *campoTexto) {
        edit(e, nomeEdit, campo)->setMaximumWidth(80);
        botao(b, nomeBotao, e);
        grade->addWidget(ui::captionLabel(QString::fromUtf8(legenda), e, cabecalho), linha, 0);
        grade->addWidget(e, linha, 1);
        grade->addWidget(b, linha, 2);
        // Passing a null texto skips the name label, as the service order does. The last two
        // arguments are then not read and may be null as well.
        if (texto)
            grade->addWidget(nome(rotulo(*texto, nomeTexto, campoTexto)), linha, 3);
    };
    codigo(3, "Almoxarifado", edtAlmoxarifado, "edtAlmoxarifado", Campo::Almoxarifado, btnAlmoxarifado,
           "btnAlmoxarifado", &DBTextAlmoxarifado, "DBTextAlmoxarifado", Campo::NomeAlmoxarifado);
    codigo(4, "Solicitante", edtSolicitante, "edtSolicitante", Campo::Funcionario, btnSolicitante, "btnSolicitante",
           &DBTextSolicitante, "DBTextSolicitante", Campo::NomeFuncionario);
    codigo(5, "Ordem Serviço", edtOrdemServico, "edtOrdemServico", Campo::OrdemServico, btnOrdemServico,
           "btnOrdemServico", nullptr, nullptr, nullptr);

    chkPrioridade = new ui::DBCheckBox(cabecalho);
    chkPrioridade->setObjectName(QStringLiteral("chkPrioridade"));
    chkPrioridade->setDataSource(dsMainTable);
    chkPrioridade->setDataField(QStringLiteral("PRIORIDADE"));
    // A checked box stores "1" in PRIORIDADE and an unchecked one "0". New requests copy the field
    // from the header as it is.
    chkPrioridade->setValues(QStringLiteral("1"), QStringLiteral("0"));
    grade->addWidget(chkPrioridade, 6, 1, 1, 3);

    memoUsoInterno = new ui::DBMemo(cabecalho);
    memoUsoInterno->setObjectName(QStringLiteral("memoUsoInterno"));
    memoUsoInterno->setDataSource(dsMainTable);
    memoUsoInterno->setDataField(QStringLiteral("USO_INTERNO"));
    memoUsoInterno->setMaxLength(MaximoUsoInterno);
    memoUsoInterno->setMaximumHeight(60);
    grade->addWidget(ui::captionLabel(QStringLiteral("Uso Interno"), memoUsoInterno, cabecalho), 7, 0, Qt::AlignTop);
    grade->addWidget(memoUsoInterno, 7, 1, 1, 3);

    rgTipo = new ui::DBRadioGroup(cabecalho);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->setDataSource(dsMainTable);
    rgTipo->setDataField(QStringLiteral("TIPO"));
    // The numbers are the values stored in TIPO: 1 for "Estoque" and 2 for "Aplicação Direta".
    // Requests inherit them, so renumbering would change the meaning of stored batches.
    rgTipo->setItems({{QStringLiteral("Estoque"), 1.0}, {QStringLiteral("Aplicação Direta"), 2.0}}, 2);
    grade->addWidget(rgTipo, 8, 1, 1, 3);
    grade->setColumnStretch(3, 1);

    GroupBoxSituacao = new QGroupBox(cabecalho);
    GroupBoxSituacao->setObjectName(QStringLiteral("GroupBoxSituacao"));
    auto *situacao = new QGridLayout(GroupBoxSituacao);
    // The three status labels are created as children of the header panel. Adding them to the
    // group box's layout below makes Qt move them into the group box.
    rotulo(DBTextSituacao, "DBTextSituacao", Campo::SituacaoFechamento)->setDataSource(dsMainTable);
    QFont fonte = DBTextSituacao->font();
    fonte.setBold(true);
    DBTextSituacao->setFont(fonte);
    rotulo(DBTextUsuarioFechamento, "DBTextUsuarioFechamento", Campo::UsuarioFechamento)->setDataSource(dsMainTable);
    rotulo(DBTextDataFechamento, "DBTextDataFechamento", Campo::DataFechamento)->setDataSource(dsMainTable);
    situacao->addWidget(DBTextSituacao, 0, 0, 1, 2);
    situacao->addWidget(new QLabel(QStringLiteral("Usuário: "), GroupBoxSituacao), 1, 0);
    situacao->addWidget(DBTextUsuarioFechamento, 1, 1);
    situacao->addWidget(new QLabel(QStringLiteral("Data: "), GroupBoxSituacao), 2, 0);
    situacao->addWidget(DBTextDataFechamento, 2, 1);
    situacao->setColumnStretch(1, 1);
    grade->addWidget(GroupBoxSituacao, 0, 4, 4, 1, Qt::AlignTop);
    GroupBoxSituacao->setMinimumWidth(220);

    ClientLayout->addWidget(cabecalho);

    // Tab order of the header, as the fields are read.
    QWidget *ordem[] = {edtData, edtDescricao, edtAlmoxarifado, edtSolicitante, edtOrdemServico,
                        chkPrioridade, memoUsoInterno, rgTipo};
    // Links each pair of neighbours, so eight fields take seven calls. Starting at 1 keeps ordem[i
    // - 1] inside the array.
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    FirstTabField = edtData;
}

// Builds the request grid with its three buttons at the side and the colour legend underneath. The
// buttons get their texts later, in setCaptions.
void TF_SolicitacaoCompraLoteDetalhe::createRequests()
{
    auto *area = new QWidget(ClientArea);
    area->setObjectName(QStringLiteral("PanelSolicitacoes"));
    auto *linha = new QHBoxLayout(area);
    linha->setContentsMargins(0, 0, 0, 0);

    cxGridSolicitacoes = new ui::DataGrid(area);
    cxGridSolicitacoes->setObjectName(QStringLiteral("cxGridSolicitacoes"));
    QList<ui::GridColumn> colunas;
    // An entry with a null title becomes a hidden column, still present in the grid so its value
    // can be read. Numbers are aligned right and text left.
    for (const ColunaGrade &c : ColunasGrade) {
        ui::GridColumn coluna(QLatin1String(c.campo), c.titulo ? QString::fromUtf8(c.titulo) : QString(), -1, c.largura);
        coluna.visible = c.titulo != nullptr;
        coluna.alignment = (c.numerica ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        colunas << coluna;
    }
    cxGridSolicitacoes->setColumns(colunas);
    cxGridSolicitacoes->setDataSource(DS_SolicitacaoCompra);
    cxGridSolicitacoes->setGridStyle(ui::GridStyle::windowsStandard());
    // The callback runs when cells are drawn and reads v_utiliza_baixa at that moment, so a value
    // set after construction still takes effect on the next paint.
    cxGridSolicitacoes->setCellColorCallback(
        [this](int row, int column) { return cxGridSolicitacoesCustomDrawCell(row, column); });
    linha->addWidget(cxGridSolicitacoes, 1);

    auto *botoes = new QVBoxLayout;
    auto botao = [area, botoes](QPushButton *&b, const char *nome) {
        b = new QPushButton(area);
        b->setObjectName(QLatin1String(nome));
        botoes->addWidget(b);
    };
    botao(B_Adiciona, "B_Adiciona");
    botao(B_Modifica, "B_Modifica");
    botao(B_Exclui, "B_Exclui");
    botoes->addStretch();
    linha->addLayout(botoes);
    ClientLayout->addWidget(area, 1);

    auto *legenda = new QHBoxLayout;
    // Takes the colour from corDaSituacao, so a legend label cannot drift from the rows it
    // explains.
    auto item = [this, legenda](QLabel *&label, const char *nome, Situacao situacao) {
        label = new QLabel(ClientArea);
        label->setObjectName(QLatin1String(nome));
        pintaTexto(label, corDaSituacao(situacao));
        legenda->addWidget(label);
    };
    item(lblAguardando, "lblAguardando", Situacao::Aguardando);
    item(lblAprovadas, "lblAprovadas", Situacao::Aprovada);
    item(lblEmCompra, "lblEmCompra", Situacao::EmCompra);
    item(lblReprovadas, "lblReprovadas", Situacao::Reprovada);
    item(lblCompradas, "lblCompradas", Situacao::Comprada);
    item(lblBaixadas, "lblBaixadas", Situacao::Baixada);
    // "Compradas" is written in the default text colour.
    lblCompradas->setPalette(QPalette());
    legenda->addStretch();
    ClientLayout->addLayout(legenda);

    bindChildCommands(cxGridSolicitacoes, B_Adiciona, B_Modifica, B_Exclui);
}

// Connects buttons, field exits and query events to the methods. The request query's events fire
// while the separate request editor works on the same query, which is how this screen's defaults
// and checks reach saves made there.
void TF_SolicitacaoCompraLoteDetalhe::bindHandlers()
{
    // Every click runs inside ui::guard because the handlers stop by throwing, for example through
    // dbe::abortSilently, and Qt does not support exceptions leaving a slot.
    auto clique = [this](QAbstractButton *b, void (TF_SolicitacaoCompraLoteDetalhe::*acao)()) {
        connect(b, &QAbstractButton::clicked, this, [this, acao] { ui::guard([this, acao] { (this->*acao)(); }); });
    };
    clique(B_FecharReabrir, &TF_SolicitacaoCompraLoteDetalhe::B_FecharReabrirClick);
    clique(B_Adiciona, &TF_SolicitacaoCompraLoteDetalhe::B_AdicionaClick);
    clique(B_Modifica, &TF_SolicitacaoCompraLoteDetalhe::B_ModificaClick);
    clique(B_Exclui, &TF_SolicitacaoCompraLoteDetalhe::B_ExcluiClick);
    clique(btnAlmoxarifado, &TF_SolicitacaoCompraLoteDetalhe::btnAlmoxarifadoClick);
    clique(btnSolicitante, &TF_SolicitacaoCompraLoteDetalhe::btnSolicitanteClick);
    clique(btnOrdemServico, &TF_SolicitacaoCompraLoteDetalhe::btnOrdemServicoClick);
    connect(cxGridSolicitacoes, &ui::DataGrid::cellDoubleClicked, this,
            [this] { ui::guard([this] { cxGridSolicitacoesCellDblClick(); }); });
    // Exit handlers run inside the edit's own guard, which keeps the focus on a refusal.
    edtAlmoxarifado->onExit = [this] { edtAlmoxarifadoExit(); };
    edtSolicitante->onExit = [this] { edtSolicitanteExit(); };
    edtOrdemServico->onExit = [this] { edtOrdemServicoExit(); };
    Q_SolicitacaoCompra->afterOpen = [this](dbe::Query &) { Q_SolicitacaoCompraAfterOpen(); };
    Q_SolicitacaoCompra->afterInsert = [this](dbe::Query &) { Q_SolicitacaoCompraAfterInsert(); };
    // Raised for inserts and changes alike. A check stops the post by throwing, so the row does
    // not go through.
    Q_SolicitacaoCompra->beforePost = [this](dbe::Query &) { Q_SolicitacaoCompraBeforePost(); };
    Q_SolicitacaoCompra->beforeDelete = [this](dbe::Query &) { Q_SolicitacaoCompraBeforeDelete(); };
}

// The screen's own texts are Portuguese in every language.
void TF_SolicitacaoCompraLoteDetalhe::setCaptions()
{
    setWindowTitle(QStringLiteral("Detalhe Solicitação de Compra "));
    btnAlmoxarifado->setHint(QStringLiteral("Pesquisar Almoxarifado"));
    btnSolicitante->setHint(QStringLiteral("Pesquisar Solicitante"));
    btnOrdemServico->setHint(QStringLiteral("Pesquisar Ordem Serviço"));
    chkPrioridade->setText(QStringLiteral("Prioridade Compra"));
    rgTipo->setTitle(QStringLiteral("Tipo Solicitação"));
    rgTipo->setAccessibleName(QStringLiteral("Tipo Solicitação"));
    GroupBoxSituacao->setTitle(QStringLiteral("Situação"));
    B_FecharReabrir->setCaption(QStringLiteral("&Fechar"));
    B_FecharReabrir->setHint(QStringLiteral("Fechar/Reabrir Solicitação"));
    B_Adiciona->setText(QStringLiteral("Adiciona"));
    B_Modifica->setText(QStringLiteral("Modifica"));
    B_Exclui->setText(QStringLiteral("Exclui"));
    cxGridSolicitacoes->setAccessibleName(QStringLiteral("Solicitações"));
    lblAguardando->setText(QStringLiteral("Aguardando Aprovação"));
    lblAprovadas->setText(QStringLiteral("Aprovadas"));
    lblEmCompra->setText(QStringLiteral("Em Compra"));
    lblReprovadas->setText(QStringLiteral("Reprovadas"));
    lblCompradas->setText(QStringLiteral("Compradas"));
    lblBaixadas->setText(QStringLiteral("Baixadas"));
}

// --- form events -------------------------------------------------------------------------------

void TF_SolicitacaoCompraLoteDetalhe::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    FirstTabField = edtData;
    // Editing is the starting mode. A caller that only wants to show the batch has to set its mode
    // after construction, or this line would overwrite it.
    _modoOperacao = tmInsertUpdate;
}

// Attaches the batch, reads its requests and sets the locks each time the form appears. The
// request query depends on the batch's id, so this cannot happen at construction, when no batch is
// known.
void TF_SolicitacaoCompraLoteDetalhe::FormShow()
{
    TF_DetailGrid5::FormShow();
    dsMainTable->setDataSet(MainTable);
    // Shown before any protocol call: there is no batch to show.
    if (!MainTable)
        return;

    // Runs the exit check once to fill in the requester's name beside a code the batch already
    // holds. It writes to the batch row, hence the test that the row is being edited.
    if (!lote().fieldByName(QLatin1String(Campo::Funcionario)).isNull() && editando(MainTable))
        ui::guard([this] { edtSolicitanteExit(); });

    const QVariant plano = ParametroConfig(QStringLiteral("plano_contas_unificado"));
    cxGridSolicitacoes->setColumnCaption(QLatin1String(Campo::Empenho),
                                         !vazio(plano) && plano.toDouble() == PlanoContasUnificado
                                             ? QStringLiteral("Conta Contábil")
                                             : QStringLiteral("Empenho"));
    // The write-off status can occur only when the setting is on, so its legend entry is shown
    // only then.
    lblBaixadas->setVisible(v_utiliza_baixa == UtilizaBaixa);

    reabreSolicitacoes();
    AtualizaControles();
    resize(width(), AlturaJanela);

    // A batch that is only shown must not stay in edit, or closing the form could treat it as
    // having changes. The cancel comes after the requests were read, and only when there is an
    // edit to cancel.
    if (_modoOperacao == tmVisualizacao && editando(MainTable))
        MainTable->cancel();
    // The cancel changed the row's state, so the controls are set once more from the state the
    // form will stay in.
    if (_modoOperacao == tmVisualizacao)
        AtualizaControles();
}

// --- state -------------------------------------------------------------------------------------

dbe::Query &TF_SolicitacaoCompraLoteDetalhe::lote() const
{
    // Turns a missing batch into a clear error instead of a null dereference. Code that may run
    // without a batch has to test MainTable or editando(MainTable) before calling this.
    if (!MainTable)
        throw dbe::Error(QStringLiteral("%1: nenhum lote").arg(objectName()));
    return *MainTable;
}

// Gives 0 for a batch without a company. The value feeds the warehouse and service order lookups,
// which are limited to the batch's company.
double TF_SolicitacaoCompraLoteDetalhe::empresaDoLote() const
{
    return numero(lote().fieldByName(QLatin1String(Campo::Empresa)).value());
}

// Returns "F" for closed and "A" for open, from the row in memory and not from the database. One
// filled column of the two is enough to count as closed: a date without a user still gives "F".
// VerificaLoteNoBanco applies the same rule to the stored row, and the two must agree or a batch
// could look changed when it was not.
QString TF_SolicitacaoCompraLoteDetalhe::SituacaoLote() const
{
    dbe::Query &q = lote();
    const bool fechado = !q.fieldByName(QLatin1String(Campo::UsuarioFechamento)).isNull()
        || !q.fieldByName(QLatin1String(Campo::DataFechamento)).isNull();
    return fechado ? QStringLiteral("F") : QStringLiteral("A");
}

// Has to be called after each operation that changes the closing stamp or the state of the row,
// because the locks are computed here and do not follow those changes by themselves.
void TF_SolicitacaoCompraLoteDetalhe::AtualizaControles()
{
    const bool fechado = SituacaoLote() == QLatin1String("F");
    B_FecharReabrir->setCaption(fechado ? QStringLiteral("&Reabrir") : QStringLiteral("&Fechar"));
    const dbe::DataSetState estado = lote().state();
    travaCabecalho(fechado, estado == dbe::DataSetState::Insert, estado == dbe::DataSetState::Edit);
}

// Receives the state as flags instead of reading the query. The parameter editando hides the
// helper function of the same name inside this method.
void TF_SolicitacaoCompraLoteDetalhe::travaCabecalho(bool fechado, bool inserindo, bool editando)
{
    const bool visualizacao = _modoOperacao == tmVisualizacao;
    // A closed batch, or a batch only shown, keeps its header and its requests as they are.
    const bool livre = !fechado && !visualizacao && (inserindo || editando);
    // The add and delete buttons share the header's condition, since both save the header first.
    // The close button is handled apart below, because it must stay usable in a closed batch to
    // reopen it.
    QWidget *campos[] = {edtDescricao, edtAlmoxarifado, edtSolicitante, edtOrdemServico, chkPrioridade,
                         memoUsoInterno, btnAlmoxarifado, btnSolicitante, btnOrdemServico, B_Adiciona, B_Exclui};
    for (QWidget *w : campos)
        w->setEnabled(livre);
    // Changing a request stays possible in view-only mode: it opens the request without saving.
    B_Modifica->setEnabled(livre || visualizacao);
    // The date only while the batch has no request; the type only while the batch is new.
    edtData->setEnabled(livre && inserindo);
    // gravaCabecalho leaves the row in edit rather than insert, so once the first save of a new
    // batch is done, the next refresh of the controls locks the date and the type.
    rgTipo->setEnabled(livre && inserindo);
    B_FecharReabrir->setEnabled(!visualizacao);
    // New and save are only ever switched off here; in the other modes their state is left to the
    // rest of the form.
    if (visualizacao) {
        B_Novo->setEnabled(false);
        B_Grava->setEnabled(false);
    }
}

// --- header ------------------------------------------------------------------------------------

void TF_SolicitacaoCompraLoteDetalhe::gravaCabecalho()
{
    // A toolbar button takes no focus: the value typed into the field the user is still in is
    // part of the header, and its exit check may refuse it before anything is saved.
    ExecutaOnExit();
    // A row that is only browsed has nothing pending, and the request buttons may carry on with it
    // as it is.
    if (!editando(MainTable))
        return;
    emTransacaoComLoteConferido([this] { Grava(); });
    // Saving ends the edit. Going back to it keeps the header's fields usable and lets the next
    // gravaCabecalho save again; if Grava throws, this line is not reached.
    MainTable->edit();
}

// Closes and opens the query so rows changed by the request editor or by other users are read from
// the database. The cursor does not keep its place, so callers that care about the row save its id
// and locate it afterwards.
void TF_SolicitacaoCompraLoteDetalhe::reabreSolicitacoes()
{
    Q_SolicitacaoCompra->close();
    const dbe::Field &id = lote().fieldByName(QLatin1String(Campo::IdLote));
    dbe::Param &param = Q_SolicitacaoCompra->paramByName(QStringLiteral("id_solicitacao_lote"));
    // A batch without an id sets the parameter to null. In SQL nothing equals null, so the list
    // comes back empty rather than showing another batch's requests.
    if (id.isNull())
        param.clear();
    else
        param.setAsFloat(id.asFloat());
    Q_SolicitacaoCompra->open();
}

// Reports whether the code chooses nothing and, if so, clears the name beside it so that an old
// name is not left next to an empty code. Both null and 0 give true; a code of 15 gives false and
// leaves both fields alone. It may write to the row, so the batch must be in edit.
bool TF_SolicitacaoCompraLoteDetalhe::codigoVazio(const char *campo, const char *campoNome)
{
    dbe::Field &codigo = lote().fieldByName(QLatin1String(campo));
    if (!codigo.isNull() && codigo.asFloat() != 0)
        return false;
    // A code of 0 names nothing: it is stored as empty, never pushed into the requests.
    if (!codigo.isNull())
        codigo.clear();
    if (campoNome)
        lote().fieldByName(QLatin1String(campoNome)).clear();
    return true;
}

// Shared exit check of the coded fields: looks the code up, stores what was found in campoNome,
// and refuses a code that finds nothing. campoNome must name a field here, because the result is
// written to it unconditionally. The service order passes its own field as campoNome, which is how
// an unknown order ends up empty.
void TF_SolicitacaoCompraLoteDetalhe::verificaCodigo(ui::DBEdit *edit, const char *campo, const char *campoNome,
                                                    const QString &tabela, const QString &coluna,
                                                    const QString &campoChave, bool daEmpresa, const QString &mensagem)
{
    // An empty code is accepted, since these fields may be left blank here. The state test comes
    // first because codigoVazio may write to the row.
    if (!editando(MainTable) || codigoVazio(campo, campoNome))
        return;
    // The format prints the company as a plain whole number: company 12 gives CODIGO_EMPRESA = 12.
    // The default format would write a large code such as 1234567 as 1.23457e+06.
    const QString condicao = daEmpresa ? QStringLiteral("CODIGO_EMPRESA = %1").arg(empresaDoLote(), 0, 'f', 0) : QString();
    const QVariant achado = BuscaValor(tabela, coluna, campoChave, condicao, lote().fieldByName(QLatin1String(campo)).value());
    // Written before the result is tested, so a failed lookup also removes the name of the code
    // that stood there before.
    lote().fieldByName(QLatin1String(campoNome)).setValue(achado);
    if (vazio(achado)) {
        ui::warning(mensagem, this);
        edit->setFocus(Qt::OtherFocusReason);
        // The throw does more than end this method: gravaCabecalho and the close button run the
        // exit checks first, so a bad code stops the save or the close that was about to start.
        dbe::abortSilently();
    }
}

void TF_SolicitacaoCompraLoteDetalhe::edtAlmoxarifadoExit()
{
    verificaCodigo(edtAlmoxarifado, Campo::Almoxarifado, Campo::NomeAlmoxarifado, QStringLiteral("DURVO_MAT.ALMOXARIFADO"),
                   QStringLiteral("NOME"), QLatin1String(Campo::Almoxarifado), true,
                   QStringLiteral("Almoxarifado não cadastrado!"));
}

void TF_SolicitacaoCompraLoteDetalhe::edtSolicitanteExit()
{
    verificaCodigo(edtSolicitante, Campo::Funcionario, Campo::NomeFuncionario, QStringLiteral("DURVO_RH.FUNCIONARIO"),
                   QStringLiteral("NOME"), QLatin1String(Campo::Funcionario), false,
                   QStringLiteral("Funcionário não cadastrado!"));
}

// A service order that is not found (or of another company) empties the field.
void TF_SolicitacaoCompraLoteDetalhe::edtOrdemServicoExit()
{
    verificaCodigo(edtOrdemServico, Campo::OrdemServico, Campo::OrdemServico, QStringLiteral("DURVO_MAN.ORDEM_SERVICO"),
                   QLatin1String(Campo::OrdemServico), QLatin1String(Campo::OrdemServico), true,
                   QStringLiteral("Ordem Serviço não cadastrada!"));
}

// Opens the search window and puts the chosen code into the field. saida is the field's own exit
// check, so a picked code takes the same route as a typed one and its name is filled in.
void TF_SolicitacaoCompraLoteDetalhe::pesquisa(ui::DBEdit *edit, const char *campo, const QString &sql,
                                               const std::function<void()> &saida)
{
    if (!editando(MainTable))
        return;
    QVariantMap parametros;
    // The company is passed only to a search whose SQL names the parameter; the employee search
    // does not.
    if (sql.contains(QLatin1String(":EMPRESA")))
        parametros.insert(QStringLiteral("EMPRESA"), empresaDoLote());
    const QVariant escolhido = lookup::F_PesquisaGlobal5()->Open(sql, 1, 2, 1, pgWordSearch, QString(), parametros);
    // No choice means the user gave up: the code already in the field stays untouched.
    if (vazio(escolhido))
        return;
    lote().fieldByName(QLatin1String(campo)).setValue(escolhido);
    edit->setFocus(Qt::OtherFocusReason);
    saida();
}

void TF_SolicitacaoCompraLoteDetalhe::btnAlmoxarifadoClick()
{
    pesquisa(edtAlmoxarifado, Campo::Almoxarifado, sqlPesquisaAlmoxarifado(), [this] { edtAlmoxarifadoExit(); });
}

void TF_SolicitacaoCompraLoteDetalhe::btnSolicitanteClick()
{
    pesquisa(edtSolicitante, Campo::Funcionario, sqlPesquisaSolicitante(), [this] { edtSolicitanteExit(); });
}

void TF_SolicitacaoCompraLoteDetalhe::btnOrdemServicoClick()
{
    pesquisa(edtOrdemServico, Campo::OrdemServico, sqlPesquisaOrdemServico(), [this] { edtOrdemServicoExit(); });
}

// --- requests ----------------------------------------------------------------------------------

TF_SolicitacaoCompraLoteDetalhe::EditorSolicitacao &TF_SolicitacaoCompraLoteDetalhe::editorSolicitacao()
{
    // Created on first need, so a screen opened only to look at the list never builds the request
    // editor. Later calls return the same instance, and the checks before post rely on that to
    // read what the user is editing.
    if (!m_editorSolicitacao)
        m_editorSolicitacao = std::make_unique<EditorSolicitacao>(this);
    return *m_editorSolicitacao;
}

// Saves the header first, so a new batch has its row in the database before a request refers to
// it. A refusal in gravaCabecalho throws, and the editor is then not opened. The list is read
// again afterwards whether or not the user saved a request.
void TF_SolicitacaoCompraLoteDetalhe::B_AdicionaClick()
{
    // The button is off in a closed batch; its key in the grid follows it, this covers the rest.
    if (SituacaoLote() == QLatin1String("F") || _modoOperacao == tmVisualizacao)
        return;
    gravaCabecalho();
    Q_SolicitacaoCompra->cancelUpdates();
    editorSolicitacao().novo(*Q_SolicitacaoCompra);
    reabreSolicitacoes();
    AtualizaControles();
}

// Opens the request under the cursor, for editing in an open batch or just for viewing otherwise.
// The list is refreshed first, so the editor starts from current data, and the request is found
// again by its id because the refresh may have added, removed or moved rows.
void TF_SolicitacaoCompraLoteDetalhe::B_ModificaClick()
{
    // With no request there is nothing to change (an edit of an empty query would insert one).
    if (!Q_SolicitacaoCompra->isActive() || Q_SolicitacaoCompra->isEmpty())
        return;
    // A closed batch's requests are shown, never changed: its report was stored with them.
    const tModoOperacao modo =
        SituacaoLote() == QLatin1String("F") ? tmVisualizacao : _modoOperacao;
    // Viewing writes nothing, so neither the header save nor its check of the stored batch is
    // needed.
    if (modo != tmVisualizacao)
        gravaCabecalho();
    Q_SolicitacaoCompra->cancelUpdates();
    // Read before the refresh: the id finds the row again, and the year and number name the
    // request in the warning if the row no longer exists.
    const QVariant atual = Q_SolicitacaoCompra->fieldByName(QLatin1String(Campo::IdSolicitacao)).value();
    const QString ano = Q_SolicitacaoCompra->fieldByName(QStringLiteral("ANO_SOLICITACAO")).asString();
    const QString numeroSolicitacao = Q_SolicitacaoCompra->fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asString();
    bool achada = false;
    // Keeps the grid from following the close, the open and the search. The controls must be
    // switched on again on both paths, or the grid would stay frozen after an error.
    Q_SolicitacaoCompra->disableControls();
    try {
        reabreSolicitacoes();
        achada = !vazio(atual) && Q_SolicitacaoCompra->locate({QLatin1String(Campo::IdSolicitacao)}, {atual});
    } catch (...) {
        Q_SolicitacaoCompra->enableControls();
        throw;
    }
    Q_SolicitacaoCompra->enableControls();
    // Opening whichever row the grid fell on would let the user change another request.
    if (!achada) {
        ui::warning(QString::fromUtf8(SolicitacaoExcluidaPorOutro).arg(ano, numeroSolicitacao), this);
        AtualizaControles();
        return;
    }
    editorSolicitacao().altera(*Q_SolicitacaoCompra, modo);
    // Shows the request as it was saved and returns to it. If it cannot be found by now, the
    // cursor just stays where the refresh put it.
    reabreSolicitacoes();
    if (!vazio(atual))
        Q_SolicitacaoCompra->locate({QLatin1String(Campo::IdSolicitacao)}, {atual});
    AtualizaControles();
}

// Saves the header before deleting, as adding does. The empty list is tested after that save, so
// the warning appears with the header already stored.
void TF_SolicitacaoCompraLoteDetalhe::B_ExcluiClick()
{
    if (SituacaoLote() == QLatin1String("F") || _modoOperacao == tmVisualizacao)
        return;
    gravaCabecalho();
    if (!Q_SolicitacaoCompra->isActive() || Q_SolicitacaoCompra->isEmpty()) {
        ui::warning(QString::fromUtf8(SemSolicitacoesParaExcluir), this);
        return;
    }
    editorSolicitacao().exclui(*Q_SolicitacaoCompra);
    reabreSolicitacoes();
    AtualizaControles();
}

void TF_SolicitacaoCompraLoteDetalhe::cxGridSolicitacoesCellDblClick()
{
    B_ModificaClick();
}

// Runs on every refresh of the list, so the date becomes editable again when the last request is
// removed, as far as travaCabecalho allows. The button colour as background shows the field as
// locked, and the default palette's base colour undoes it.
void TF_SolicitacaoCompraLoteDetalhe::Q_SolicitacaoCompraAfterOpen()
{
    // Requests are dated by the batch: its date is fixed once the first request exists.
    const bool temSolicitacoes = !Q_SolicitacaoCompra->isEmpty();
    edtData->setReadOnly(temSolicitacoes);
    QPalette palette = edtData->palette();
    palette.setColor(QPalette::Base, temSolicitacoes ? palette.color(QPalette::Button) : QPalette().color(QPalette::Base));
    edtData->setPalette(palette);
}

// Fills a new request before the user sees it: cost object from the logged-in user's employee
// record, number from the sequence, and the rest from the batch header. The header is read from
// memory, which matches the database because B_AdicionaClick saved it just before.
void TF_SolicitacaoCompraLoteDetalhe::Q_SolicitacaoCompraAfterInsert()
{
    dbe::Query &s = *Q_SolicitacaoCompra;
    dbe::Query &l = lote();
    auto campo = [&s](const char *nome) -> dbe::Field & { return s.fieldByName(QLatin1String(nome)); };
    auto doLote = [&l](const char *nome) -> dbe::Field & { return l.fieldByName(QLatin1String(nome)); };

    {
        // The block ends the life of this query as soon as the two values are copied. A user
        // without an employee record is no error: the request simply starts without a cost object.
        dbe::Query funcionario;
        funcionario.setDatabaseName(QStringLiteral("Data_Base"));
        funcionario.setSql(QStringList{QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO FROM DURVO_RH.FUNCIONARIO"),
                                       QStringLiteral(" WHERE UPPER(USERNAME) = UPPER(:username)")});
        funcionario.paramByName(QStringLiteral("username")).setAsString(UsuarioAtual());
        funcionario.open();
        if (!funcionario.isEmpty()) {
            campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(funcionario.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value());
            campo(Campo::Funcionario).setValue(funcionario.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).value());
        }
    }
    campo(Campo::Empresa).setValue(doLote(Campo::Empresa).value());
    campo(Campo::IdLote).setValue(doLote(Campo::IdLote).value());
    campo("NUMERO_SOLICITACAO").setAsFloat(ProximoSequencial(QLatin1String(SequenciaSolicitacao)));
    // The year is today's, while DATA below is the batch's. A request added in January to a batch
    // dated in December gets the new year and the December date.
    campo("ANO_SOLICITACAO").setAsInteger(QDate::currentDate().year());
    campo("FORMA").setAsInteger(FormaPadrao);
    campo("DATA").setValue(doLote(Campo::Data).value());

    // The header's values as they are typed (a number stays a number); an empty one, or a code
    // of 0, leaves the request's field empty.
    const char *const codigos[] = {Campo::Almoxarifado, Campo::Funcionario, Campo::OrdemServico};
    // Runs after the employee lookup above, so the header decides the requester: a filled code
    // replaces the user's own, and an empty one or 0 clears it.
    for (const char *nome : codigos) {
        const QVariant valor = doLote(nome).value();
        if (vazio(valor) || valor.toDouble() == 0)
            campo(nome).clear();
        else
            campo(nome).setValue(valor);
    }
    // Here 0 is copied like any other value, unlike in the codes above, because it is meaningful:
    // PRIORIDADE 0 is the unchecked box.
    for (const char *nome : {"ORIGEM", "PRIORIDADE", "TIPO", "USO_INTERNO"}) {
        const QVariant valor = doLote(nome).value();
        if (vazio(valor))
            campo(nome).clear();
        else
            campo(nome).setValue(valor);
    }
}

// The stored batch is checked first, since that locks its row on Oracle and a closed batch makes
// the other checks pointless. Each step throws to refuse, so the order decides which message the
// user gets.
void TF_SolicitacaoCompraLoteDetalhe::Q_SolicitacaoCompraBeforePost()
{
    VerificaLoteNoBanco(false, QString::fromUtf8(SolicitacaoNaoGravada));
    VerificaNumeroLivre();

    VerificaSolicitacaoAntesDeGravar();
}

// The batch must be open in the database too, whatever the screen shows, so a request cannot leave
// a batch that someone has just closed.
void TF_SolicitacaoCompraLoteDetalhe::Q_SolicitacaoCompraBeforeDelete()
{
    VerificaLoteNoBanco(false, QString::fromUtf8(SolicitacaoNaoExcluida));
}

// The header on the screen was read when the batch was opened: another connection may have closed,
// reopened or deleted the batch since. The database's row decides, read inside the save's
// transaction, so no request enters, changes in or leaves a batch closed with its report, and
// no header save undoes someone else's close.
void TF_SolicitacaoCompraLoteDetalhe::VerificaLoteNoBanco(bool fechadoNaTela, const QString &consequencia)
{
    // fechadoNaTela is what the caller expects to find. Expecting open, a stored closing stamp is
    // refused; expecting closed, a missing stamp is refused; a missing row is refused in both
    // cases. Matching states return silently, and a refusal shows its reason followed by
    // consequencia and then throws.
    const double idLote = numero(lote().fieldByName(QLatin1String(Campo::IdLote)).value());
    dbe::Query estado;
    estado.setDatabaseName(QStringLiteral("Data_Base"));
    estado.setSql(sqlEstadoDoLote());
    estado.paramByName(QStringLiteral("id_solicitacao_lote")).setAsFloat(idLote);
    // On Oracle this waits while another connection holds the row. The lock lasts only as long as
    // the surrounding transaction, so the caller must write within that same transaction.
    estado.open();
    const QString numeroLote = QString::number(idLote, 'f', 0);
    QString recusa;
    if (estado.isEmpty()) {
        recusa = QString::fromUtf8(LoteExcluidoPorOutro).arg(numeroLote, consequencia);
    } else {
        const dbe::Field &usuario = estado.fieldByName(QLatin1String(Campo::UsuarioFechamento));
        const dbe::Field &data = estado.fieldByName(QLatin1String(Campo::DataFechamento));
        const bool fechado = !usuario.isNull() || !data.isNull();
        // The four texts go through a single arg call, which replaces all placeholders in one
        // pass. Chained calls would misread a user name that itself contains something like %4.
        if (fechado && !fechadoNaTela)
            recusa = QString::fromUtf8(LoteFechadoPorOutro)
                         .arg(numeroLote, usuario.asString(),
                              data.isNull() ? QString() : data.asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                              consequencia);
        else if (!fechado && fechadoNaTela)
            recusa = QString::fromUtf8(LoteReabertoPorOutro).arg(numeroLote, consequencia);
    }
    if (recusa.isEmpty())
        return;
    // The check may run while the request editor is open on top of this screen. The warning then
    // belongs to that window, because one attached to the screen behind it could end up hidden or
    // blocked.
    QWidget *janela = QApplication::activeModalWidget();
    ui::warning(recusa, janela ? janela : this);
    dbe::abortSilently();
}

// The number of a new request comes from the sequence, but the user may type over it: one that
// another request already has is refused in words, not by the database's key.
void TF_SolicitacaoCompraLoteDetalhe::VerificaNumeroLivre()
{
    dbe::Query &s = *Q_SolicitacaoCompra;
    // Only new requests are tested. An existing one would find its own row in the table and be
    // refused for having its own number.
    if (s.state() != dbe::DataSetState::Insert)
        return;
    const dbe::Field &ano = s.fieldByName(QStringLiteral("ANO_SOLICITACAO"));
    const dbe::Field &numeroSolicitacao = s.fieldByName(QStringLiteral("NUMERO_SOLICITACAO"));
    dbe::Query existente;
    existente.setDatabaseName(QStringLiteral("Data_Base"));
    existente.setSql(sqlNumeroExistente());
    existente.paramByName(QStringLiteral("ano_solicitacao")).setValue(ano.value());
    existente.paramByName(QStringLiteral("numero_solicitacao")).setValue(numeroSolicitacao.value());
    existente.open();
    if (existente.isEmpty())
        return;
    QWidget *janela = QApplication::activeModalWidget();
    ui::warning(QString::fromUtf8(NumeroJaExiste).arg(ano.asString(), numeroSolicitacao.asString()), janela ? janela : this);
    // Puts the user back on the number in the still open editor. The editor already exists at this
    // point, as the insert being posted was started through it.
    editorSolicitacao().estado().focaCampo(purchase::RequestEditorState::Campo::Numero);
    dbe::abortSilently();
}

// The header's warehouse goes into every request of the batch when it is saved. A warehouse that
// the requests' own checks on save would refuse (the material has no stock row there, or, with
// the write-off setting, is not kept there for this user) is refused here, before anything is
// pushed, naming the first request it would break.
void TF_SolicitacaoCompraLoteDetalhe::VerificaAlmoxarifadoDasSolicitacoes()
{
    dbe::Query &l = lote();
    // A new batch has no stored requests to compare with, and a browsed one has nothing to save.
    if (l.state() != dbe::DataSetState::Edit)
        return;
    const dbe::Field &almoxarifado = l.fieldByName(QLatin1String(Campo::Almoxarifado));
    // An empty warehouse (or 0) chooses none; it is checked where each request is saved.
    if (almoxarifado.isNull() || almoxarifado.asFloat() == 0)
        return;
    // An unchanged warehouse needs no check: stored 3 and typed 3 returns here without a query,
    // while stored 3 or nothing and typed 7 goes on to test the requests.
    const QVariant anterior = almoxarifado.oldValue();
    if (!vazio(anterior) && anterior.toDouble() == almoxarifado.asFloat())
        return;
    dbe::Query solicitacoes;
    solicitacoes.setDatabaseName(QStringLiteral("Data_Base"));
    solicitacoes.setSql(sqlSolicitacoesDoLote());
    solicitacoes.paramByName(QStringLiteral("id_solicitacao_lote")).setValue(l.fieldByName(QLatin1String(Campo::IdLote)).value());
    solicitacoes.open();
    const QVariant baixa = ParametroConfig(QStringLiteral("UTILIZA_BAIXA_SOLICIT_COMPRA"));
    const bool utilizaBaixa = !vazio(baixa) && baixa.toDouble() == UtilizaBaixa;
    // Stops at the first refusal by throwing, so the user sees one message and not one for each
    // request. A batch without requests passes.
    for (solicitacoes.first(); !solicitacoes.eof(); solicitacoes.next()) {
        const QVariant material = solicitacoes.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value();
        const QString recusa = purchase::VerificacaoSolicitacao::recusaDoAlmoxarifado(
            material, almoxarifado.value(), solicitacoes.fieldByName(QStringLiteral("TIPO")).asInteger(), utilizaBaixa);
        if (recusa.isEmpty())
            continue;
        const QString solicitacao = QStringLiteral("%1/%2").arg(solicitacoes.fieldByName(QStringLiteral("ANO_SOLICITACAO")).asString(),
                                                                solicitacoes.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asString());
        ui::warning(QString::fromUtf8(AlmoxarifadoRecusadoPelasSolicitacoes)
                        .arg(almoxarifado.asString(), solicitacao, solicitacoes.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asString(),
                             recusa),
                    this);
        // The check also runs from the close button, where the field may be disabled; focus is
        // moved only when the user can type there.
        if (edtAlmoxarifado->isEnabled() && edtAlmoxarifado->isVisible())
            edtAlmoxarifado->setFocus(Qt::OtherFocusReason);
        dbe::abortSilently();
    }
}

// Puts the warehouse check in front of the base class's save, so a refusal comes before anything
// is written, whichever route led to the save.
void TF_SolicitacaoCompraLoteDetalhe::Grava()
{
    VerificaAlmoxarifadoDasSolicitacoes();
    TF_DetailGrid5::Grava();
}

// Runs grava in a transaction after checking that the stored batch is as this screen shows it. The
// check and the write share the transaction, so nobody can close or reopen the batch between them
// while its row is locked.
void TF_SolicitacaoCompraLoteDetalhe::emTransacaoComLoteConferido(const std::function<void()> &grava)
{
    dbe::Database *banco = lote().database();
    if (!banco)
        throw dbe::Error(QStringLiteral("%1: nenhum banco de dados para gravar").arg(objectName()));
    // Opened only when none is running. If a caller already has a transaction, the work joins it
    // and the commit is left to that caller.
    std::optional<dbe::Transaction> transacao;
    if (!banco->inTransaction())
        transacao.emplace(*banco);
    // A new batch is stored by this very save: there is nothing of it to check yet.
    if (lote().state() != dbe::DataSetState::Insert)
        VerificaLoteNoBanco(SituacaoLote() == QLatin1String("F"), QString::fromUtf8(NadaGravado));
    grava();
    // Reached only when grava returns normally. A refusal or error leaves by exception and skips
    // the commit.
    if (transacao)
        transacao->commit();
}

// Gathers the batch's id and date, the request row and the state of the open editor, and leaves
// the rules to VerificacaoSolicitacao. It throws away nothing and returns nothing: a post
// continues when this method returns.
void TF_SolicitacaoCompraLoteDetalhe::VerificaSolicitacaoAntesDeGravar()
{
    dbe::Query &l = lote();
    const purchase::VerificacaoSolicitacao::Lote doLote{l.fieldByName(QLatin1String(Campo::IdLote)).value(),
                                                       l.fieldByName(QLatin1String(Campo::Data)).asDateTime()};
    purchase::VerificacaoSolicitacao(editorSolicitacao().estado(), *Q_SolicitacaoCompra, doLote).verificaTudo();
}

void TF_SolicitacaoCompraLoteDetalhe::Material_Bloqueado(double codigo_material, bool &vResultado) const
{
    vResultado = MaterialBloqueado(codigo_material);
}

// Chooses the colours of a row from its status; each column of the row gets the same ones. No
// colours are returned while a request is being edited, and the grid then draws with its defaults.
std::optional<ui::CellColors> TF_SolicitacaoCompraLoteDetalhe::cxGridSolicitacoesCustomDrawCell(int row, int column)
{
    Q_UNUSED(column);
    if (editando(Q_SolicitacaoCompra))
        return std::nullopt;
    const ui::DataSetModel *modelo = cxGridSolicitacoes->dataModel();
    const QString aprovado = modelo->value(row, QLatin1String(Campo::Aprovado)).toString();
    const double processo = numero(modelo->value(row, QLatin1String(Campo::NumeroProcesso)));
    const double ordemCompra = numero(modelo->value(row, QLatin1String(Campo::OrdemCompra)));
    const bool baixada = !vazio(modelo->value(row, QLatin1String(Campo::DataBaixa)));
    // With the setting at 0 the write-off date is ignored and every row counts as not written off.
    // With it at 1, only rows without a date do, and a dated row falls through to the last branch
    // as Baixada.
    const bool naoBaixada = v_utiliza_baixa == 0 || (v_utiliza_baixa == UtilizaBaixa && !baixada);

    Situacao situacao = Situacao::Aguardando;
    // The first match wins, so the order matters. With 'S' and no write-off: no process gives
    // Aprovada, process 120 without an order gives EmCompra, and process 120 with order 45 gives
    // Comprada. 'N' is tested before the purchase data, so a refused request stays Reprovada. A
    // row matching no branch keeps Aguardando.
    if (aprovado == QLatin1String("P") && naoBaixada)
        situacao = Situacao::Aguardando;
    else if (aprovado == QLatin1String("S") && processo == 0 && naoBaixada)
        situacao = Situacao::Aprovada;
    else if (aprovado == QLatin1String("N") && naoBaixada)
        situacao = Situacao::Reprovada;
    else if (processo != 0 && ordemCompra == 0 && aprovado != QLatin1String("N") && naoBaixada)
        situacao = Situacao::EmCompra;
    else if (ordemCompra > 0 && naoBaixada)
        situacao = Situacao::Comprada;
    else if (v_utiliza_baixa == UtilizaBaixa && baixada)
        situacao = Situacao::Baixada;

    ui::CellColors cores;
    cores.text = corDaSituacao(situacao);
    // Selection replaces the status colour, because dark status texts such as black or blue would
    // be hard to read on the dark selection background.
    if (cxGridSolicitacoes->isRowSelected(row)) {
        cores.text = CorSelecaoTexto;
        cores.background = CorSelecaoFundo;
    }
    return cores;
}

// --- closing and reopening ---------------------------------------------------------------------

void TF_SolicitacaoCompraLoteDetalhe::B_FecharReabrirClick()
{
    if (_modoOperacao == tmVisualizacao)
        return;
    // What the user typed into the header and did not leave yet is checked before anything else.
    ExecutaOnExit();
    VerificaAlmoxarifadoDasSolicitacoes();
    // A batch without requests can be neither closed nor reopened. The test uses the list already
    // on the screen.
    if (!Q_SolicitacaoCompra->isActive() || Q_SolicitacaoCompra->isEmpty()) {
        ui::information(QString::fromUtf8(SemItens), this);
        return;
    }
    if (SituacaoLote() == QLatin1String("A"))
        fechaLote();
    else
        reabreLote();
}

namespace {

// A close or reopen that failed wrote nothing: the batch row goes back to what the database
// holds (the header was saved before), still in edit.
void desfazCarimbo(dbe::Query &lote)
{
    // cancel drops an edit still in progress, and cancelUpdates drops a stamp that was already
    // posted but not stored. Both are needed because the failure may come before or after the
    // post. Without this the screen would show a batch as closed that is open in the database.
    if (editando(&lote))
        lote.cancel();
    lote.cancelUpdates();
    lote.edit();
}

// Sets or, with null values, removes the closing stamp in the row in memory; nothing is stored
// yet. The status text is set along with it so that the label on the screen changes without
// reading the batch again.
void aplicaCarimbo(dbe::Query &lote, const QVariant &usuario, const QVariant &data, const QString &situacao)
{
    if (!editando(&lote))
        lote.edit();
    lote.fieldByName(QLatin1String(Campo::UsuarioFechamento)).setValue(usuario);
    lote.fieldByName(QLatin1String(Campo::DataFechamento)).setValue(data);
    lote.fieldByName(QLatin1String(Campo::SituacaoFechamento)).setValue(situacao);
}

// Stores the closing report in the batch, or removes it when given a null value, as the reopen
// does. It writes straight to the database, so it must run inside the caller's transaction to
// stand or fall with the stamp.
void gravaRelatorio(double idLote, const QVariant &relatorio)
{
    dbe::Query grava;
    grava.setDatabaseName(QStringLiteral("Data_Base"));
    grava.setSql(purchase::RelatorioFechamento::sqlGravaRelatorio());
    grava.paramByName(QStringLiteral("relatorio")).setValue(relatorio);
    grava.paramByName(QStringLiteral("id_solicitacao_lote")).setAsFloat(idLote);
    grava.execSql();
}

} // namespace

// The stamp and the report are stored in one transaction, so a batch is never closed without its
// report. The report is rendered inside it, after the batch row was checked and locked: a request
// another user saves into the batch meanwhile either is in the report or waits and is then
// refused because the batch is closed.
void TF_SolicitacaoCompraLoteDetalhe::fechaLote()
{
    if (!ui::confirm(QString::fromUtf8(PerguntaFechar), this)) {
        AtualizaControles();
        return;
    }
    // Saves the header in its own transaction before the stamp. If the close then fails, the
    // header's changes remain stored and only the stamp is undone.
    gravaCabecalho();
    const double idLote = numero(lote().fieldByName(QLatin1String(Campo::IdLote)).value());

    try {
        // The comparison with the stored batch happens before gravaCarimbo touches the row, while
        // SituacaoLote still says open. Stamping first would make the check expect a batch that is
        // already closed.
        emTransacaoComLoteConferido([&] {
            gravaCarimbo(UsuarioAtual(), DataHoraServidor(), QString::fromLatin1(SituacaoFechada),
                         [&] { gravaRelatorio(idLote, m_relatorio->ImprimePdf(idLote)); });
        });
    } catch (...) {
        // A silent abort also arrives here as an exception. The button caption and locks are set
        // from the restored row, then the exception goes on to the click's guard.
        AtualizaControles();
        throw;
    }
    AtualizaControles();
}

// The statuses shown may be old: the reopen reads them again inside its transaction, so an
// approval made meanwhile on another connection stops it.
void TF_SolicitacaoCompraLoteDetalhe::reabreLote()
{
    const double idLote = numero(lote().fieldByName(QLatin1String(Campo::IdLote)).value());
    // Shared by both refusals, the one from the rows on screen and the one from the database. It
    // moves the grid to the request that stands in the way, so the user sees which one it is.
    auto recusa = [this](const QVariant &idSolicitacao) {
        ui::warning(QString::fromUtf8(SoAguardandoAprovacao), this);
        if (!vazio(idSolicitacao))
            Q_SolicitacaoCompra->locate({QLatin1String(Campo::IdSolicitacao)}, {idSolicitacao});
        AtualizaControles();
    };

    Q_SolicitacaoCompra->disableControls();
    QVariant avaliada;
    // Spares the user the question when the rows shown already rule out a reopen. It stops at the
    // first request with a status other than 'P' or with an approval date; 'P' with a date is
    // refused too.
    for (Q_SolicitacaoCompra->first(); !Q_SolicitacaoCompra->eof(); Q_SolicitacaoCompra->next()) {
        if (Q_SolicitacaoCompra->fieldByName(QLatin1String(Campo::Aprovado)).asString() != QLatin1String("P")
            || !Q_SolicitacaoCompra->fieldByName(QLatin1String(Campo::DataAprovacao)).isNull()) {
            avaliada = Q_SolicitacaoCompra->fieldByName(QLatin1String(Campo::IdSolicitacao)).value();
            break;
        }
    }
    // Switched on again before any message, so the grid can follow the locate in recusa.
    Q_SolicitacaoCompra->enableControls();
    if (!vazio(avaliada)) {
        recusa(avaliada);
        return;
    }
    if (!ui::confirm(QString::fromUtf8(PerguntaReabrir), this)) {
        AtualizaControles();
        return;
    }
    gravaCabecalho();

    try {
        // The statuses as the database holds them now, then the stored report goes with the stamp.
        const auto conferidasEApagaRelatorio = [&] {
            dbe::Query avaliadas;
            avaliadas.setDatabaseName(QStringLiteral("Data_Base"));
            avaliadas.setSql(sqlSolicitacoesNaoAguardando());
            avaliadas.paramByName(QStringLiteral("id_solicitacao_lote")).setAsFloat(idLote);
            avaliadas.open();
            if (!avaliadas.isEmpty())
                throw SolicitacaoJaAvaliada{avaliadas.field(0).value()};
            gravaRelatorio(idLote, QVariant());
        };
        // The stored batch must still be closed here, since the screen shows it so. Someone else
        // having reopened it is refused before the statuses are read.
        emTransacaoComLoteConferido([&] {
            gravaCarimbo(QVariant(), QVariant(), QString::fromLatin1(SituacaoAberta), conferidasEApagaRelatorio);
        });
    } catch (const SolicitacaoJaAvaliada &avaliadaAgora) {
        // By now gravaCarimbo has undone the stamp and the transaction has ended without a commit.
        // The list is read again first, so the grid shows the approval that caused the refusal and
        // the row can be located.
        reabreSolicitacoes();
        recusa(avaliadaAgora.idSolicitacao);
        return;
    } catch (...) {
        AtualizaControles();
        throw;
    }
    AtualizaControles();
}

// Stamps the batch row and stores it together with the work in naTransacao: saving the report for
// a close, checking statuses and removing the report for a reopen. It expects to run inside
// emTransacaoComLoteConferido and leaves the row in edit whether it succeeds or fails.
void TF_SolicitacaoCompraLoteDetalhe::gravaCarimbo(const QVariant &usuario, const QVariant &data, const QString &situacao,
                                                   const std::function<void()> &naTransacao)
{
    aplicaCarimbo(lote(), usuario, data, situacao);
    try {
        framework::gravaRegistro(lote(), [&] {
            // Runs as part of storing the record, before the commit made by
            // emTransacaoComLoteConferido, so an exception from here cancels the stamp as well.
            // OnCommit is optional and is called only after that work succeeded.
            naTransacao();
            if (OnCommit)
                OnCommit(false);
        });
    } catch (...) {
        // Only the row in memory is put right here. The rethrow is what makes the surrounding
        // transaction end without a commit.
        desfazCarimbo(lote());
        throw;
    }
    lote().edit();
}
