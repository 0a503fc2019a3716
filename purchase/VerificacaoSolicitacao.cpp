/*
 * Checks one purchase request row before it is stored and completes the fields that the checks
 * decide. verificaTudo runs the checks in a fixed order, each querying the database with values
 * from the row held in m_solicitacao. A failed check goes through recusa, which shows the message,
 * moves the focus and aborts, so the later checks do not run. Some checks also write the unit,
 * approval state, account or cost object, and later checks read those values. m_familia, m_grupo,
 * m_confirmaCompra and m_agora carry results from one check to another, so their order matters.
 */
#include "purchase/VerificacaoSolicitacao.h"

#include <QWidget>
#include <cmath>
#include <iterator>

#include "data/ShortDate.h"
#include "data/Utilities.h"
#include "engine/Errors.h"
#include "engine/Query.h"

namespace purchase {

namespace {

// These are compared with the row's TIPO. Type 1 is judged by the approval rules of family and
// group and takes its account from the stock setup; type 2 is judged by the rules of its cost
// object.
constexpr int TipoEstoque = 1;
constexpr int TipoAplicacaoDireta = 2;
constexpr int Ativado = 1;
// Values of CONFIRMA as read by liberadoParaCompra: with 0 the request is stored already approved,
// with 1 it waits for approval. situacaoDeAprovacao leaves APROVADO empty for other values.
constexpr int SemConfirmacao = 0;
constexpr int ComConfirmacao = 1;

// Columns of the request row.
namespace Coluna {
const char Empresa[] = "CODIGO_EMPRESA";
const char Ano[] = "ANO_SOLICITACAO";
const char Numero[] = "NUMERO_SOLICITACAO";
const char Tipo[] = "TIPO";
const char Material[] = "CODIGO_MATERIAL";
const char Almoxarifado[] = "CODIGO_ALMOXARIFADO";
const char ObjetoCusto[] = "CODIGO_OBJETO_CUSTO_ORCAMENTO";
const char DescricaoObjetoCusto[] = "DESC_OBJETO_CUSTO_ORCAMENTO";
const char CodigoFamilia[] = "CODIGO_FAMILIA";
const char Familia[] = "FAMILIA";
const char CodigoGrupo[] = "CODIGO_GRUPO";
const char Grupo[] = "GRUPO";
const char Aprovado[] = "APROVADO";
const char DataAprovacao[] = "DATA_APROVACAO";
const char Autorizante[] = "AUTORIZANTE";
const char Unidade[] = "CODIGO_UNIDADE_MEDIDA";
const char Empenho[] = "CODIGO_EMPENHO";
const char Quantidade[] = "QUANTIDADE";
const char Funcionario[] = "CODIGO_FUNCIONARIO";
const char PrevisaoEntrega[] = "PREVISAO_ENTREGA";
} // namespace Coluna

// Trimming drops the line breaks that the raw string literals have after their opening and before
// their closing delimiter, so a statement starts and ends on a line with text. Statements stay
// lists of lines so that more conditions can be appended before the query is built.
QStringList linhas(const char *texto)
{
    return QString::fromUtf8(texto).trimmed().split(QLatin1Char('\n'));
}

// A value as the messages show it: a whole number without decimals.
QString texto(const QVariant &v)
{
    // Null gives an empty text instead of a 0, so a message never shows a code that the row does
    // not have.
    if (v.isNull() || !v.isValid())
        return {};
    bool numero = false;
    const double d = v.toDouble(&numero);
    // A numeric 12.0 is shown as "12", while 12.5 falls through to the variant's own text. Values
    // that are already strings skip this branch, so a code such as "007" keeps its leading zeros.
    if (numero && v.typeId() != QMetaType::QString && std::floor(d) == d)
        return QString::number(qint64(d));
    return v.toString();
}

// Tests for a missing value only: an empty string is not vazio. The member nulo also counts the
// empty string as missing, which is what the checks of typed fields need.
bool vazio(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// A ledger account C counts for the request's company when it is that company's or a company's
// of which the request's company is a branch, and it is a leaf of the chart.
const char ContasDaEmpresa[] = R"SQL(
   AND (C.CODIGO_EMPRESA = :codigo_empresa
        OR C.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM DURVO_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :codigo_empresa))
   AND DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0
)SQL";

// --- statements --------------------------------------------------------------------------------

const char SqlAlcadasAtivas[] = R"SQL(
SELECT /*PRG# 2076*/ NVL(ATIVAR_ALCADAS_COMPRAS, 0) ATIVAR_ALCADAS_COMPRAS
  FROM DURVO_MAT.PARAMETRO_MATERIAIS
 WHERE CODIGO_EMPRESA = :codigo_empresa
)SQL";

// The reference item of the batch: its oldest stored request (by year and number, which the
// request sequence hands out in order) other than the one being saved.
const char SqlItemDeReferencia[] = R"SQL(
SELECT /*PRG# 2076*/ S.TIPO, NVL(S.CODIGO_OBJETO_CUSTO_ORCAMENTO, 0) CODIGO_OBJETO_CUSTO_ORCAMENTO,
       NVL(M.CODIGO_FAMILIA, 0) CODIGO_FAMILIA, NVL(M.CODIGO_GRUPO, 0) CODIGO_GRUPO
  FROM DURVO_MAT.SOLICITACAO_COMPRA S
  JOIN DURVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL
 WHERE S.ID_SOLICITACAO_LOTE = :id_solicitacao_lote
   AND NOT (S.ANO_SOLICITACAO = NVL(:ano_solicitacao, 0) AND S.NUMERO_SOLICITACAO = NVL(:numero_solicitacao, 0))
 ORDER BY S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO
)SQL";

// Only asks whether the cost object has a rule at all, whether by plain levels or by value. What
// the rule says is compared afterwards by the two statements below.
const char SqlRegraObjetoCusto[] = R"SQL(
SELECT /*PRG# 2076*/ 1
  FROM DURVO_GER.ALCADA_WF_CUSTO C
  JOIN DURVO_GER.ALCADA_WF W ON W.ID_ALCADA_WF = C.ID_ALCADA_WF
 WHERE W.CODIGO_EMPRESA = :codigo_empresa
   AND C.CODIGO_OBJETO_CUSTO = :objeto_custo
)SQL";

// The levels of one item's approval rule; "%1" ends the names of the item's parameters. A
// comparison is the new item's levels MINUS the reference item's, whose parameters end in "_ref".
const char NiveisObjetoCusto[] = R"SQL(
SELECT /*PRG# 2076*/ C.NIVEL_1, C.NIVEL_2, C.NIVEL_3, C.NIVEL_4
  FROM DURVO_GER.ALCADA_WF_CUSTO C
  JOIN DURVO_GER.ALCADA_WF W ON W.ID_ALCADA_WF = C.ID_ALCADA_WF
 WHERE W.CODIGO_EMPRESA = :codigo_empresa AND C.ALCADA_VALOR = 0 AND C.CODIGO_OBJETO_CUSTO = :objeto_custo%1
)SQL";

// The by-value counterpart: a rule may have several rows here, and ALCADA_VALOR of the row is
// selected with the levels. Two items therefore agree only when the same value carries the same
// four levels.
const char ValoresObjetoCusto[] = R"SQL(
SELECT /*PRG# 2076*/ V.ALCADA_VALOR, V.NIVEL_1, V.NIVEL_2, V.NIVEL_3, V.NIVEL_4
  FROM DURVO_GER.ALCADA_WF_CUSTO_VALOR V
  JOIN DURVO_GER.ALCADA_WF_CUSTO C ON C.ID_ALCADA_WF_CUSTO = V.ID_ALCADA_WF_CUSTO
  JOIN DURVO_GER.ALCADA_WF W ON W.ID_ALCADA_WF = C.ID_ALCADA_WF
 WHERE W.CODIGO_EMPRESA = :codigo_empresa AND C.ALCADA_VALOR = 1 AND C.CODIGO_OBJETO_CUSTO = :objeto_custo%1
)SQL";

// The group is identified by family and group together, since every join to the group tables in
// these statements uses both codes.
const char SqlRegraGrupo[] = R"SQL(
SELECT /*PRG# 2076*/ 1
  FROM DURVO_GER.ALCADA_WF_GRUPO G
  JOIN DURVO_GER.ALCADA_WF W ON W.ID_ALCADA_WF = G.ID_ALCADA_WF
 WHERE W.CODIGO_EMPRESA = :codigo_empresa
   AND G.CODIGO_FAMILIA = :codigo_familia
   AND G.CODIGO_GRUPO = :codigo_grupo
)SQL";

// "%1" stands after both parameters, so the reference half of the comparison gets its own family
// and its own group. The company parameter has no "%1" because both halves are read for the same
// company.
const char NiveisGrupo[] = R"SQL(
SELECT /*PRG# 2076*/ G.NIVEL_1, G.NIVEL_2, G.NIVEL_3, G.NIVEL_4
  FROM DURVO_GER.ALCADA_WF_GRUPO G
  JOIN DURVO_GER.ALCADA_WF W ON W.ID_ALCADA_WF = G.ID_ALCADA_WF
 WHERE W.CODIGO_EMPRESA = :codigo_empresa AND G.ALCADA_VALOR = 0
   AND G.CODIGO_FAMILIA = :codigo_familia%1 AND G.CODIGO_GRUPO = :codigo_grupo%1
)SQL";

const char ValoresGrupo[] = R"SQL(
SELECT /*PRG# 2076*/ V.ALCADA_VALOR, V.NIVEL_1, V.NIVEL_2, V.NIVEL_3, V.NIVEL_4
  FROM DURVO_GER.ALCADA_WF_GRUPO_VALOR V
  JOIN DURVO_GER.ALCADA_WF_GRUPO G ON G.ID_ALCADA_WF_GRUPO = V.ID_ALCADA_WF_GRUPO
  JOIN DURVO_GER.ALCADA_WF W ON W.ID_ALCADA_WF = G.ID_ALCADA_WF
 WHERE W.CODIGO_EMPRESA = :codigo_empresa AND G.ALCADA_VALOR = 1
   AND G.CODIGO_FAMILIA = :codigo_familia%1 AND G.CODIGO_GRUPO = :codigo_grupo%1
)SQL";

// Builds both halves from one statement: "%1" becomes nothing in the first and "_ref" in the
// second, so :objeto_custo is set against :objeto_custo_ref. With levels 1,2,0,0 for the new item
// and 1,3,0,0 for the reference, MINUS leaves one row; with equal levels it leaves none. Rows that
// only the reference has do not show up.
QStringList comparacaoDeNiveis(const char *niveis)
{
    const QString item = QString::fromUtf8(niveis).trimmed();
    return (item.arg(QString()) + QStringLiteral("\nMINUS\n") + item.arg(QStringLiteral("_ref"))).split(QLatin1Char('\n'));
}

// Finds the material when it has a stock row in the warehouse, its group is active and the
// database session's user may request purchases of that group. The address table is outer joined,
// so a stock row without an address still counts. The statement must end inside its WHERE, because
// a further condition may be appended to it.
const char SqlMaterialDoAlmoxarifado[] = R"SQL(
SELECT /*PRG# 2076*/ DISTINCT M.CODIGO_MATERIAL
  FROM DURVO_MAT.ESTOQUE E
  JOIN DURVO_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO
  LEFT JOIN DURVO_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO
  JOIN DURVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = E.CODIGO_MATERIAL
  JOIN DURVO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
  JOIN DURVO_MAT.GRUPO_USUARIO GU ON GU.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND GU.CODIGO_GRUPO = M.CODIGO_GRUPO
 WHERE E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado
   AND M.CODIGO_MATERIAL = :codigo_material
   AND G.ATIVO = 1
   AND GU.USUARIO = TRIM(USER)
   AND GU.SOLICITA_COMPRA = 1
   AND M.TIPO_MATERIAL IN ('M', 'S')
)SQL";

// Appended for stock requests only. A null APLICACAO_DIRETA counts as 0, so a material without the
// flag is accepted as a stock material.
const char SemAplicacaoDireta[] = "   AND NVL(M.APLICACAO_DIRETA, 0) = 0";

// G.ATIVO is selected rather than filtered on, so that materialPermitido can tell a deactivated
// group from a material the user may not request and give each its own message.
const char SqlMaterialPermitido[] = R"SQL(
SELECT /*PRG# 2076*/ M.NOME MATERIAL, F.CODIGO_FAMILIA, F.NOME FAMILIA, G.CODIGO_GRUPO, G.NOME GRUPO, G.ATIVO
  FROM DURVO_MAT.MATERIAL M
  JOIN DURVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
  JOIN DURVO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
  JOIN DURVO_MAT.GRUPO_USUARIO GU ON GU.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND GU.CODIGO_GRUPO = M.CODIGO_GRUPO
 WHERE GU.USUARIO = TRIM(USER)
   AND GU.SOLICITA_COMPRA = 1
   AND M.CODIGO_MATERIAL = :codigo_material
)SQL";

const char SqlProduto[] = R"SQL(
SELECT /*PRG# 2076*/ 1 FROM DURVO_MAT.MATERIAL
 WHERE CODIGO_MATERIAL = :codigo_material AND TIPO_MATERIAL = 'P'
)SQL";

const char SqlAplicacaoDireta[] = R"SQL(
SELECT /*PRG# 2076*/ APLICACAO_DIRETA FROM DURVO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :codigo_material
)SQL";

// The ordering makes the choice repeatable if a material has more than one default unit: the first
// in order is used.
const char SqlUnidadePadrao[] = R"SQL(
SELECT /*PRG# 2076*/ UNIDADE_MEDIDA_CONVERSAO FROM DURVO_MAT.CONVERSAO_UNIDADE
 WHERE CODIGO_MATERIAL = :codigo_material AND UNIDADE_DEFAULT = 1
 ORDER BY UNIDADE_MEDIDA_CONVERSAO
)SQL";

// The inner join means a material without an identification yields no row, which
// liberadoParaCompra refuses just like one without DATA_VISTO. SYSDATE is fetched along so that
// the approval time comes from the database's clock and not from the workstation's.
const char SqlIdentificacao[] = R"SQL(
SELECT /*PRG# 2076*/ SYSDATE AGORA, NVL(I.CONFIRMA, 0) CONFIRMA, NVL(I.COMPRA, 0) COMPRA, M.DATA_VISTO
  FROM DURVO_MAT.MATERIAL M
  JOIN DURVO_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO
 WHERE M.CODIGO_MATERIAL = :codigo_material
)SQL";

const char SqlGrupoAtivo[] = R"SQL(
SELECT /*PRG# 2076*/ 1
  FROM DURVO_MAT.MATERIAL M
  JOIN DURVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
  JOIN DURVO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
 WHERE M.CODIGO_MATERIAL = :codigo_material
   AND G.ATIVO = 1
)SQL";

// Must end inside its WHERE and keep the alias C for the ledger account, because ContasDaEmpresa
// is appended to it and refers to C.
const char SqlCentroCustoDaConta[] = R"SQL(
SELECT /*PRG# 2076*/ NVL(C.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO
  FROM DURVO_GER.EMPENHO E
  JOIN DURVO_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :codigo_empenho
)SQL";

const char SqlFuncionario[] = R"SQL(
SELECT /*PRG# 2076*/ CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO FROM DURVO_RH.FUNCIONARIO
 WHERE UPPER(USERNAME) = UPPER(:username)
)SQL";

// A cost object is allowed when it is linked to the employee or is the employee's own. The second
// half is what lets the value filled in by objetoCustoDoFuncionario pass the permission check that
// follows it.
const char SqlObjetoDoFuncionario[] = R"SQL(
SELECT /*PRG# 2076*/ OCF.CODIGO_OBJETO_CUSTO
  FROM DURVO_GER.OBJETO_CUSTO_FUNCIONARIO OCF
  JOIN DURVO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO
 WHERE UPPER(F.USERNAME) = UPPER(:username)
   AND OCF.CODIGO_OBJETO_CUSTO = :objeto_custo
UNION ALL
SELECT F.CODIGO_OBJETO_CUSTO
  FROM DURVO_RH.FUNCIONARIO F
 WHERE UPPER(F.USERNAME) = UPPER(:username)
   AND F.CODIGO_OBJETO_CUSTO = :objeto_custo
)SQL";

// The cost object must be active and also linked to the account. An empty cost object matches
// nothing, so it counts as not allowed.
const char SqlObjetoDaConta[] = R"SQL(
SELECT /*PRG# 2076*/ 1
  FROM DURVO_GER.OBJETO_CUSTO OC
  JOIN DURVO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X ON X.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO
 WHERE OC.ATIVO = 1
   AND OC.CODIGO_OBJETO_CUSTO = :objeto_custo
   AND X.CODIGO_CONTA_CONTABIL = :codigo_conta_contabil
)SQL";

// As with SqlCentroCustoDaConta, the company condition is appended to this text, so it needs the
// alias C and an open WHERE.
const char SqlContaFinanceira[] = R"SQL(
SELECT /*PRG# 2076*/ 1
  FROM DURVO_GER.EMPENHO E
  JOIN DURVO_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :codigo_empenho
   AND E.ATIVO = 1
   AND E.TIPO_EMPENHO_FINANCEIRO = 1
)SQL";

// The stock account of the material's family and group: the group's own, or with per-company
// group accounts configured, the one of the request's company (or of its head office).
const char SqlContaDeEstoque[] = R"SQL(
SELECT /*PRG# 2076*/ G.CONTA_CONTABIL CONTA
  FROM DURVO_MAT.MATERIAL M
  JOIN DURVO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
  JOIN DURVO.CONFIG_DURVO CFG ON NVL(CFG.UTILIZA_GRUPO_CONTAS, 0) = 0
 WHERE M.CODIGO_MATERIAL = :codigo_material
UNION ALL
SELECT C.CONTA
  FROM DURVO_MAT.MATERIAL M
  JOIN DURVO_MAT.GRUPO_CONTA_CONTABIL GCC ON GCC.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND GCC.CODIGO_GRUPO = M.CODIGO_GRUPO
  JOIN DURVO_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = GCC.CONTA_ESTOQUE
  JOIN DURVO.CONFIG_DURVO CFG ON CFG.UTILIZA_GRUPO_CONTAS = 1
 WHERE M.CODIGO_MATERIAL = :codigo_material
   AND (GCC.CODIGO_EMPRESA = :codigo_empresa
        OR GCC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM DURVO_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :codigo_empresa))
)SQL";

const char SqlObjetoDoAlmoxarifado[] = R"SQL(
SELECT /*PRG# 2076*/ CODIGO_OBJETO_CUSTO FROM DURVO_MAT.V_ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :codigo_almoxarifado
)SQL";

// Asks for a stock row only, whatever its quantity, and without the group, user and type
// conditions of SqlMaterialDoAlmoxarifado.
const char SqlEstoqueDoAlmoxarifado[] = R"SQL(
SELECT /*PRG# 2076*/ 1 FROM DURVO_MAT.ESTOQUE
 WHERE CODIGO_ALMOXARIFADO = :codigo_almoxarifado AND CODIGO_MATERIAL = :codigo_material
)SQL";

// --- messages ----------------------------------------------------------------------------------

const char MisturaTipos[] =
    "Não é permitido misturar itens de \"Aplicação Direta\" e \"Estoque\"  no mesma solicitação de compras";
const char SemRegraObjetoCusto[] = "Este item não pode ser incluído na solicitação de compras porque não possui Regras "
                                   "de Alçada de compras tipo \"Aplicação Direta\" para o \rObjeto de Custo: ";
const char RegraObjetoCustoDiverge[] =
    "Este item não pode ser incluído na solicitação de compras porque a Regra de Alçada para o Objeto de Custo ";
const char ValoresObjetoCustoDivergem[] =
    "Este item não pode ser incluído na solicitação de compras porque a Regra de Alçada (POR VALOR) para o Objeto de Custo ";
const char SemRegraGrupo[] = "Este item não pode ser incluído na solicitação de compras porque não possui Regras de "
                             "Alçada de compras tipo \"Estoque\" para a Família: ";
const char RegraGrupoDiverge[] =
    "Este item não pode ser incluído na solicitação de compras porque a Regra de Alçada para a Família ";
const char ValoresGrupoDivergem[] =
    "Este item não pode ser incluído na solicitação de compras porque a Regra de Alçada (POR VALOR) para a Família ";
// Closes the four messages about diverging rules, after the name of the cost object or of the
// family and group, so those texts must end ready for a name.
const char DivergeDosItens[] = " diverge da regra dos ítens já incluídos!";
const char ForaDoAlmoxarifado[] = "Material não pertence ao almoxarifado informado, verifique!";
const char Bloqueado[] = "Não é possível realizar esta operação com um material bloqueado !";
const char NaoPermitido[] = "Material inexistente ou não permitido!";
// Opens a parenthesis that the callers close after adding the family and the group. Both users of
// this text must build the same ending.
const char GrupoDesativado[] = "Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(FAMILIA = ";
const char Produto[] = "ATENÇÃO: Informe um material válido, pois este, é um produto !";
const char TipoIncompativel[] =
    "Material imcompatível com o tipo de solicitação\rPara o tipo de soliticação:\r1) ESTOQUE: somente serão aceitos "
    "materiais de estoque\r2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de aplicação direta";
const char SemUnidadePadrao[] = "ATENÇÃO: Este material não possui uma unidade conversão default !";
const char NaoLiberado[] =
    "ATENÇÃO: Este material não está liberado para compra.\rPor favor entre em contato com o Departamento de Compras.";
const char CompraProibida[] = "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ";
const char FuncionarioSemObjeto[] = "ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!";
const char ObjetoNaoPermitidoAoUsuario[] =
    "ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !";
const char QuantidadeZero[] = "A quantidade deve ser maior ZERO !";
const char ObjetoNaoPermitidoNaConta[] = "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ";
const char ContaInvalida[] = "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no "
                             "cadastro de Plano de Contas! ";
// %1 takes the day of the request and %2 the delivery day, which is left blank when the row has
// none.
const char DataAnterior[] = "A data de solicitação (%1)\rnão pode ser maior do que a\rdata prevista para entrega (%2).";
const char InformeEmpenho[] = "É necessário informar o Empenho !";
const char InformeConta[] = "É necessário informar a Conta contábil!";
const char InformeSolicitante[] = "Precisa digitar Solicitante !";
const char SemEstoque[] = "ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!";

QString msg(const char *texto)
{
    return QString::fromUtf8(texto);
}

// The keys of parametros must be the parameter names used in the statement, without the colon. The
// query comes back already open and belongs to the caller, who has to keep it for as long as its
// fields are read.
std::unique_ptr<dbe::Query> consulta(const char *sql, const QVariantMap &parametros)
{
    auto q = newQuery(linhas(sql));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q->paramByName(it.key()).setValue(it.value());
    q->open();
    return q;
}

} // namespace

// Without a lote the delivery date check is skipped, as the request date it compares with comes
// from there. The other checks run the same way; the approval rules take the batch's id from the
// request row.
VerificacaoSolicitacao::VerificacaoSolicitacao(RequestEditorState &editor, dbe::Query &solicitacao, std::optional<Lote> lote)
    : m_editor(editor)
    , m_solicitacao(solicitacao)
    , m_lote(std::move(lote))
{
}

// The order is part of the result. The approval rules see the cost object as it was entered,
// before the later steps fill, clear or replace it. contaInformada comes after the account steps
// because contaDeEstoque may have supplied the account of a stock request that had none.
void VerificacaoSolicitacao::verificaTudo()
{
    decideAprovacaoSoSeGravar([this] {
        regrasDeAlcada();
        materialEAprovacao();
        contasEQuantidade();
        dataDeEntrega();
        contaInformada();
        solicitanteInformado();
        estoqueDoAlmoxarifado();
    });
}

// The approval state is decided for the request as it is saved. A refusal after step 10 would
// otherwise leave "S" and the typist as approver in the row, and the next attempt, for another
// material perhaps, would skip step 10 and store it approved.
void VerificacaoSolicitacao::decideAprovacaoSoSeGravar(const std::function<void()> &verificacoes)
{
    // These are the three columns that situacaoDeAprovacao writes. A further column written there
    // has to be added here, or a refused save would leave it changed.
    const char *const colunas[] = {Coluna::Aprovado, Coluna::DataAprovacao, Coluna::Autorizante};
    QVariantList antes;
    for (const char *coluna : colunas)
        antes << valor(coluna);
    // Catches everything, so both a refusal's silent abort and a database error put the approval
    // columns back. The unit, account and cost object written by the checks are not restored.
    try {
        verificacoes();
    } catch (...) {
        // escreve looks a column up with fieldByName, so the loop first makes sure that the column
        // exists in this query. An old value that was null is restored by clearing the field.
        for (std::size_t i = 0; i < std::size(colunas); ++i)
            if (m_solicitacao.findField(QLatin1String(colunas[i])))
                escreve(colunas[i], antes.at(int(i)));
        // The exception must go on to the caller: swallowing it here would let the save continue
        // after a refusal.
        throw;
    }
}

// Two pairs depend on this order. materialPermitido fills the family and group names that
// grupoAtivo shows, and liberadoParaCompra reads the confirmation flag and the time that
// situacaoDeAprovacao uses. The approval state comes last so that it is decided only for a
// material that passed all the other checks here.
void VerificacaoSolicitacao::materialEAprovacao()
{
    materialDoAlmoxarifado();
    materialNaoBloqueado();
    materialPermitido();
    naoEProduto();
    aplicacaoDiretaEmEstoque();
    unidadePadrao();
    liberadoParaCompra();
    grupoAtivo();
    situacaoDeAprovacao();
}

// The cost object is filled in first, then checked for permission, then checked or cleared by the
// account's rules. For stock requests contaDeEstoque afterwards replaces account and cost object,
// so the checks before it judge the values the row had until then. verificaCampoConta runs last
// and works on the final account.
void VerificacaoSolicitacao::contasEQuantidade()
{
    objetoCustoDoFuncionario();
    permissaoObjetoCusto();
    quantidade();
    regrasDaConta();
    contaDeEstoque();
    verificaCampoConta();
}

// --- row access --------------------------------------------------------------------------------

QVariant VerificacaoSolicitacao::valor(const char *campo) const
{
    // A column the query does not have reads like an empty one, so the checks also work on a
    // request query with fewer columns.
    const dbe::Field *f = m_solicitacao.findField(QLatin1String(campo));
    return f ? f->value() : QVariant();
}

// The string test is needed because a cleared text field may hold an empty string rather than a
// null, and both mean that nothing was entered.
bool VerificacaoSolicitacao::nulo(const char *campo) const
{
    const QVariant v = valor(campo);
    return vazio(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Missing values become 0, which lets callers compare directly: an empty quantity fails the
// "greater than zero" check and an empty type matches neither request type.
double VerificacaoSolicitacao::numero(const char *campo) const
{
    return nulo(campo) ? 0.0 : valor(campo).toDouble();
}

// An empty value clears the field instead of being set, so that callers can pass on a query's null
// or a plain QVariant() to empty a column.
void VerificacaoSolicitacao::escreve(const char *campo, const QVariant &v)
{
    dbe::Field &f = m_solicitacao.fieldByName(QLatin1String(campo));
    if (vazio(v))
        f.clear();
    else
        f.setValue(v);
}

// Both conditions are needed for the account rules: a single chart of accounts (1) and the
// classification fields shown to the user. Otherwise objetoCustoDoFuncionario and regrasDaConta do
// nothing.
bool VerificacaoSolicitacao::unificadoEVisivel() const
{
    return m_editor.planoContasUnificado() == 1 && m_editor.classificacaoVisivel();
}

// Does not return to the caller. The checks rely on this: several go on to read the first row of a
// query right after refusing an empty one.
void VerificacaoSolicitacao::recusa(ui::MessageType tipo, const QString &texto, std::optional<Campo> foco,
                                    std::optional<Campo> alternativo)
{
    // The quantity control only serves to find the editor's window as the message's parent; it has
    // nothing to do with the refused field.
    QWidget *controle = m_editor.controle(Campo::Quantidade);
    ui::showMessage(tipo, texto, int(ui::MessageButton::Ok), ui::MessageButton::Ok, controle ? controle->window() : nullptr);
    // A disabled or absent control cannot take the focus, so the alternative is used if one was
    // given. Without an alternative the first choice is tried anyway, and without foco the focus
    // stays where it is.
    if (foco) {
        QWidget *w = m_editor.controle(*foco);
        if ((!w || !w->isEnabled()) && alternativo)
            m_editor.focaCampo(*alternativo);
        else
            m_editor.focaCampo(*foco);
    }
    dbe::abortSilently();
}

// The warehouse gets the focus first, since another warehouse may solve the problem; if that field
// is disabled or absent, the material field gets it.
void VerificacaoSolicitacao::recusaMaterial(ui::MessageType tipo, const QString &texto)
{
    recusa(tipo, texto, Campo::Almoxarifado, Campo::Material);
}

// --- 1: approval rules -------------------------------------------------------------------------

bool VerificacaoSolicitacao::niveisDivergem(const char *niveis, const QVariantMap &novo, const QVariantMap &referencia) const
{
    // Tells whether the new item has a rule row that the reference item lacks. Both maps must use
    // the same keys, because each key is bound once for the new item and once with "_ref" for the
    // reference; a key missing from referencia would be bound as an empty value.
    auto q = newQuery(comparacaoDeNiveis(niveis));
    q->paramByName(QStringLiteral("codigo_empresa")).setValue(valor(Coluna::Empresa));
    for (auto it = novo.cbegin(); it != novo.cend(); ++it) {
        q->paramByName(it.key()).setValue(it.value());
        q->paramByName(it.key() + QStringLiteral("_ref")).setValue(referencia.value(it.key()));
    }
    q->open();
    return !q->isEmpty();
}

// Applies only when the company has the approval rules switched on. The item must have a rule of
// its own kind, and its levels must match those of the batch's reference item, so that one
// approval path fits the whole batch.
void VerificacaoSolicitacao::regrasDeAlcada()
{
    const QVariant empresa = valor(Coluna::Empresa);
    const auto ativas = consulta(SqlAlcadasAtivas, {{QStringLiteral("codigo_empresa"), empresa}});
    // A company without a parameter row is treated like one with the rules switched off.
    if (ativas->isEmpty() || ativas->field(0).asInteger() != Ativado)
        return;

    // The request being saved is excluded by year and number, so changing a stored request does
    // not compare it with itself. The first request of a batch has no reference and only needs a
    // rule to exist.
    const auto referencia = consulta(SqlItemDeReferencia, {{QStringLiteral("id_solicitacao_lote"), valor("ID_SOLICITACAO_LOTE")},
                                                           {QStringLiteral("ano_solicitacao"), valor(Coluna::Ano)},
                                                           {QStringLiteral("numero_solicitacao"), valor(Coluna::Numero)}});
    const bool temReferencia = !referencia->isEmpty();
    const int tipo = int(numero(Coluna::Tipo));
    // This comes before the rule checks because the two types are compared through different
    // tables; past this point the item and its reference have the same type.
    if (temReferencia && referencia->fieldByName(QStringLiteral("TIPO")).asInteger() != tipo)
        recusa(ui::MessageType::Warning, msg(MisturaTipos));

    if (tipo == TipoAplicacaoDireta) {
        const QVariant objeto = valor(Coluna::ObjetoCusto);
        const QString nome = texto(objeto) + QStringLiteral(" - ") + valor(Coluna::DescricaoObjetoCusto).toString();
        const auto regra = consulta(SqlRegraObjetoCusto, {{QStringLiteral("codigo_empresa"), empresa},
                                                          {QStringLiteral("objeto_custo"), objeto}});
        if (regra->isEmpty())
            recusa(ui::MessageType::Warning, msg(SemRegraObjetoCusto) + nome);
        if (!temReferencia)
            return;
        const QVariantMap novo{{QStringLiteral("objeto_custo"), objeto}};
        const QVariantMap daReferencia{
            {QStringLiteral("objeto_custo"), referencia->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).value()}};
        // The plain levels are compared first, then the levels by value. If the new item's rule
        // has plain levels and the reference's goes by value, the reference half is empty here, so
        // the new item's row remains and the item is refused.
        if (niveisDivergem(NiveisObjetoCusto, novo, daReferencia))
            recusa(ui::MessageType::Warning, msg(RegraObjetoCustoDiverge) + nome + msg(DivergeDosItens));
        if (niveisDivergem(ValoresObjetoCusto, novo, daReferencia))
            recusa(ui::MessageType::Warning, msg(ValoresObjetoCustoDivergem) + nome + msg(DivergeDosItens));
        return;
    }

    // Anything other than direct application is handled here as stock. The family and group come
    // from the request row, whereas those of the reference were read through its material.
    const QVariant familia = valor(Coluna::CodigoFamilia);
    const QVariant grupo = valor(Coluna::CodigoGrupo);
    const auto regra = consulta(SqlRegraGrupo, {{QStringLiteral("codigo_empresa"), empresa},
                                                {QStringLiteral("codigo_familia"), familia},
                                                {QStringLiteral("codigo_grupo"), grupo}});
    if (regra->isEmpty())
        recusa(ui::MessageType::Warning, msg(SemRegraGrupo) + texto(familia) + QStringLiteral(" - ")
                                             + valor(Coluna::Familia).toString() + QStringLiteral(" e o ") + QStringLiteral("Grupo: ")
                                             + texto(grupo) + QStringLiteral(" - ") + valor(Coluna::Grupo).toString());
    if (!temReferencia)
        return;
    // The keys are the parameter names of the group statements before "%1", and niveisDivergem
    // adds "_ref" to them for the second map.
    const QVariantMap novo{{QStringLiteral("codigo_familia"), familia}, {QStringLiteral("codigo_grupo"), grupo}};
    const QVariantMap daReferencia{{QStringLiteral("codigo_familia"), referencia->fieldByName(QStringLiteral("CODIGO_FAMILIA")).value()},
                                   {QStringLiteral("codigo_grupo"), referencia->fieldByName(QStringLiteral("CODIGO_GRUPO")).value()}};
    const QString nome = texto(familia) + QStringLiteral(" - ") + valor(Coluna::Familia).toString() + QStringLiteral(" e Grupo ")
                         + texto(grupo) + QStringLiteral(" - ") + valor(Coluna::Grupo).toString();
    if (niveisDivergem(NiveisGrupo, novo, daReferencia))
        recusa(ui::MessageType::Warning, msg(RegraGrupoDiverge) + nome + msg(DivergeDosItens));
    if (niveisDivergem(ValoresGrupo, novo, daReferencia))
        recusa(ui::MessageType::Warning, msg(ValoresGrupoDivergem) + nome + msg(DivergeDosItens));
}

// --- 2 to 10: the material and the approval state ---------------------------------------------

namespace {

// For a stock request, materials of direct application are left out; a direct application request
// accepts both kinds. tipo is the row's TIPO, so an empty type, read as 0, gets no extra
// condition.
bool materialGuardadoNoAlmoxarifado(const QVariant &material, const QVariant &almoxarifado, int tipo)
{
    QStringList sql = linhas(SqlMaterialDoAlmoxarifado);
    if (tipo == TipoEstoque)
        sql << QLatin1String(SemAplicacaoDireta);
    auto q = newQuery(sql);
    q->paramByName(QStringLiteral("codigo_almoxarifado")).setValue(almoxarifado);
    q->paramByName(QStringLiteral("codigo_material")).setValue(material);
    q->open();
    return !q->isEmpty();
}

bool almoxarifadoTemEstoqueDoMaterial(const QVariant &material, const QVariant &almoxarifado)
{
    return !consulta(SqlEstoqueDoAlmoxarifado, {{QStringLiteral("codigo_almoxarifado"), almoxarifado},
                                                {QStringLiteral("codigo_material"), material}})
                ->isEmpty();
}

} // namespace

// The warehouse tests of steps 2 and 20 in the same order, but returning the message instead of
// showing it, with an empty text meaning accepted. It works only on its arguments, so a material
// can be tried against a warehouse other than the one in the row. A change to either step belongs
// here too.
QString VerificacaoSolicitacao::recusaDoAlmoxarifado(const QVariant &material, const QVariant &almoxarifado, int tipo,
                                                     bool utilizaBaixa)
{
    if (utilizaBaixa && !materialGuardadoNoAlmoxarifado(material, almoxarifado, tipo))
        return msg(ForaDoAlmoxarifado);
    if (!almoxarifadoTemEstoqueDoMaterial(material, almoxarifado))
        return msg(SemEstoque);
    return {};
}

// Runs only when the configuration uses write-off. Without it, estoqueDoAlmoxarifado at the end is
// the remaining test that the warehouse holds the material.
void VerificacaoSolicitacao::materialDoAlmoxarifado()
{
    if (m_editor.utilizaBaixaSolicitCompra() != 1)
        return;
    if (!materialGuardadoNoAlmoxarifado(valor(Coluna::Material), valor(Coluna::Almoxarifado), int(numero(Coluna::Tipo))))
        recusaMaterial(ui::MessageType::Information, msg(ForaDoAlmoxarifado));
}

void VerificacaoSolicitacao::materialNaoBloqueado()
{
    if (MaterialBloqueado(numero(Coluna::Material)))
        recusaMaterial(ui::MessageType::Error, msg(Bloqueado));
}

void VerificacaoSolicitacao::materialPermitido()
{
    // The code is cut to a whole number before it is bound, so 12.9 would be looked up as 12; an
    // empty material becomes 0.
    const auto q = consulta(SqlMaterialPermitido, {{QStringLiteral("codigo_material"), double(qint64(numero(Coluna::Material)))}});
    if (q->isEmpty())
        recusaMaterial(ui::MessageType::Error, msg(NaoPermitido));
    // Kept in members because grupoAtivo shows the same text later without reading the names
    // again.
    m_familia = texto(q->fieldByName(QStringLiteral("CODIGO_FAMILIA")).value()) + QStringLiteral(" - ")
                + q->fieldByName(QStringLiteral("FAMILIA")).asString();
    m_grupo = texto(q->fieldByName(QStringLiteral("CODIGO_GRUPO")).value()) + QStringLiteral(" - ")
              + q->fieldByName(QStringLiteral("GRUPO")).asString();
    if (q->fieldByName(QStringLiteral("ATIVO")).asInteger() == 0)
        recusaMaterial(ui::MessageType::Error,
                       msg(GrupoDesativado) + m_familia + QStringLiteral("; GRUPO = ") + m_grupo + QLatin1Char(')'));
}

void VerificacaoSolicitacao::naoEProduto()
{
    if (!consulta(SqlProduto, {{QStringLiteral("codigo_material"), valor(Coluna::Material)}})->isEmpty())
        recusaMaterial(ui::MessageType::Error, msg(Produto));
}

// A material without the flag set to 1 passes, and so does one that is not found. Direct
// application materials are refused only in stock requests.
void VerificacaoSolicitacao::aplicacaoDiretaEmEstoque()
{
    const auto q = consulta(SqlAplicacaoDireta, {{QStringLiteral("codigo_material"), valor(Coluna::Material)}});
    if (!q->isEmpty() && q->field(0).asInteger() == 1 && int(numero(Coluna::Tipo)) == TipoEstoque)
        recusaMaterial(ui::MessageType::Error, msg(TipoIncompativel));
}

void VerificacaoSolicitacao::unidadePadrao()
{
    const auto q = consulta(SqlUnidadePadrao, {{QStringLiteral("codigo_material"), double(qint64(numero(Coluna::Material)))}});
    if (q->isEmpty())
        recusaMaterial(ui::MessageType::Error, msg(SemUnidadePadrao));
    // Written on each save, whatever the row held before, so the stored unit follows the
    // material's default even after the material was changed.
    escreve(Coluna::Unidade, q->field(0).value());
}

void VerificacaoSolicitacao::liberadoParaCompra()
{
    const auto q = consulta(SqlIdentificacao, {{QStringLiteral("codigo_material"), valor(Coluna::Material)}});
    if (q->isEmpty() || q->fieldByName(QStringLiteral("DATA_VISTO")).isNull())
        recusaMaterial(ui::MessageType::Error, msg(NaoLiberado));
    // Both values are kept for situacaoDeAprovacao, which sets the approval from them without
    // another query.
    m_confirmaCompra = q->fieldByName(QStringLiteral("CONFIRMA")).asInteger();
    m_agora = q->fieldByName(QStringLiteral("AGORA")).asDateTime();
    if (q->fieldByName(QStringLiteral("COMPRA")).asFloat() == 0)
        recusaMaterial(ui::MessageType::Error, msg(CompraProibida));
}

// Unlike materialPermitido, which looks for 0, this demands exactly 1, so a group whose ATIVO
// holds anything else is refused here. It also ignores the user's permissions.
void VerificacaoSolicitacao::grupoAtivo()
{
    if (consulta(SqlGrupoAtivo, {{QStringLiteral("codigo_material"), valor(Coluna::Material)}})->isEmpty())
        recusaMaterial(ui::MessageType::Error,
                       msg(GrupoDesativado) + m_familia + QStringLiteral("; GRUPO = ") + m_grupo + QLatin1Char(')'));
}

void VerificacaoSolicitacao::situacaoDeAprovacao()
{
    // A state that is already there is kept, so saving a decided or pending request again neither
    // approves it nor sends it back to pending.
    if (!nulo(Coluna::Aprovado))
        return;
    if (m_confirmaCompra == SemConfirmacao) {
        escreve(Coluna::Aprovado, QStringLiteral("S"));
        // The approval date and the approver are written only along with "S"; a request stored as
        // "P" gets neither from this step.
        escreve(Coluna::DataAprovacao, m_agora);
        escreve(Coluna::Autorizante, UsuarioAtual());
    } else if (m_confirmaCompra == ComConfirmacao) {
        escreve(Coluna::Aprovado, QStringLiteral("P"));
    }
}

// --- 11 to 16: cost object, quantity, accounts -------------------------------------------------

void VerificacaoSolicitacao::objetoCustoDoFuncionario()
{
    if (!unificadoEVisivel())
        return;
    QStringList sql = linhas(SqlCentroCustoDaConta);
    sql << linhas(ContasDaEmpresa);
    auto conta = newQuery(sql);
    conta->paramByName(QStringLiteral("codigo_empenho")).setValue(valor(Coluna::Empenho));
    conta->paramByName(QStringLiteral("codigo_empresa")).setValue(valor(Coluna::Empresa));
    conta->open();
    // Only an account with a cost centre (1) needs a cost object, and one that is already entered
    // is kept. An account not found for the company, or left empty, ends the step here.
    if (conta->isEmpty() || conta->field(0).asFloat() != 1 || !nulo(Coluna::ObjetoCusto))
        return;
    const auto funcionario = consulta(SqlFuncionario, {{QStringLiteral("username"), UsuarioAtual()}});
    // A user who is no employee has no cost object to give: it stays empty, without a word.
    if (funcionario->isEmpty())
        return;
    if (funcionario->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).isNull())
        recusa(ui::MessageType::Error, msg(FuncionarioSemObjeto), Campo::ObjetoCusto);
    escreve(Coluna::ObjetoCusto, funcionario->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value());
}

// Covers an entered cost object as well as the one the step before has just filled in. An empty
// one is not refused here; regrasDaConta does that if the account requires it.
void VerificacaoSolicitacao::permissaoObjetoCusto()
{
    if (nulo(Coluna::ObjetoCusto) || !m_editor.classificacaoVisivel())
        return;
    const auto q = consulta(SqlObjetoDoFuncionario, {{QStringLiteral("username"), UsuarioAtual()},
                                                     {QStringLiteral("objeto_custo"), valor(Coluna::ObjetoCusto)}});
    if (q->isEmpty())
        recusa(ui::MessageType::Error, msg(ObjetoNaoPermitidoAoUsuario), Campo::ObjetoCusto);
}

void VerificacaoSolicitacao::quantidade()
{
    // An empty quantity reads as 0 and is refused like a negative one, while 0.01 passes.
    if (numero(Coluna::Quantidade) <= 0)
        recusa(ui::MessageType::Error, msg(QuantidadeZero), Campo::Quantidade);
}

void VerificacaoSolicitacao::regrasDaConta()
{
    if (!unificadoEVisivel())
        return;
    const RequestEditorState::DadosConta conta = m_editor.verificaContaContabil(numero(Coluna::Empenho));
    // Since an empty cost object finds no link, this also makes the cost object mandatory for such
    // an account.
    if (conta.possuiObjetoCusto >= 1) {
        const auto q = consulta(SqlObjetoDaConta, {{QStringLiteral("objeto_custo"), valor(Coluna::ObjetoCusto)},
                                                   {QStringLiteral("codigo_conta_contabil"), conta.codigoContaContabil}});
        if (q->isEmpty())
            recusa(ui::MessageType::Error, msg(ObjetoNaoPermitidoNaConta), Campo::ObjetoCusto);
    }
    // An account without a cost centre must not store a cost object, so the entered one is dropped
    // without a message. This follows the check above, which still needs the value.
    if (conta.possuiCentroCusto == 0 && !nulo(Coluna::ObjetoCusto))
        escreve(Coluna::ObjetoCusto, QVariant());
    // An empty account is no error yet: contaDeEstoque may still supply it for a stock request,
    // and contaInformada refuses it later if it stays empty.
    if (nulo(Coluna::Empenho))
        return;
    QStringList sql = linhas(SqlContaFinanceira);
    sql << linhas(ContasDaEmpresa);
    auto q = newQuery(sql);
    q->paramByName(QStringLiteral("codigo_empenho")).setValue(valor(Coluna::Empenho));
    q->paramByName(QStringLiteral("codigo_empresa")).setValue(valor(Coluna::Empresa));
    q->open();
    if (q->isEmpty())
        recusa(ui::MessageType::Error, msg(ContaInvalida), Campo::Empenho);
}

// Stock requests take their account from the material's group and their cost object from the
// warehouse, replacing what was entered. If a query finds no row the entered value stays; if it
// finds a row with a null value, the field is cleared.
void VerificacaoSolicitacao::contaDeEstoque()
{
    if (int(numero(Coluna::Tipo)) != TipoEstoque)
        return;
    const auto conta = consulta(SqlContaDeEstoque, {{QStringLiteral("codigo_material"), valor(Coluna::Material)},
                                                    {QStringLiteral("codigo_empresa"), valor(Coluna::Empresa)}});
    if (!conta->isEmpty())
        escreve(Coluna::Empenho, conta->field(0).value());
    const auto almoxarifado = consulta(SqlObjetoDoAlmoxarifado, {{QStringLiteral("codigo_almoxarifado"), valor(Coluna::Almoxarifado)}});
    if (!almoxarifado->isEmpty())
        escreve(Coluna::ObjetoCusto, almoxarifado->field(0).value());
}

void VerificacaoSolicitacao::verificaCampoConta()
{
    if (!nulo(Coluna::Empenho))
        m_editor.verificaCampoConta();
}

// --- 17 to 20: delivery date, account, requester, stock row ------------------------------------

void VerificacaoSolicitacao::dataDeEntrega()
{
    // The request date belongs to the batch, so without one there is nothing to compare with.
    if (!m_lote)
        return;
    // A request without a delivery date is refused as an earlier one: it has none to compare.
    const QVariant previsao = valor(Coluna::PrevisaoEntrega);
    const QDate entrega = vazio(previsao) ? QDate() : m_solicitacao.fieldByName(QLatin1String(Coluna::PrevisaoEntrega)).asDateTime().date();
    // Both sides are reduced to the day, so a delivery on the day of the request is accepted
    // whatever the times. For a request of day 10, a delivery on day 10 passes and one on day 9 is
    // refused.
    const QDate pedido = m_lote->dataSolicitacao.date();
    if (entrega.isValid() && entrega >= pedido)
        return;
    recusa(ui::MessageType::Warning,
           msg(DataAnterior).arg(DateToStr(pedido), entrega.isValid() ? DateToStr(entrega) : QString()),
           Campo::PrevisaoEntrega);
}

// The account is only required when the user can see the classification fields, since otherwise
// there would be no field to fill in.
void VerificacaoSolicitacao::contaInformada()
{
    if (!m_editor.classificacaoVisivel() || !nulo(Coluna::Empenho))
        return;
    const QVariant unificado = ParametroConfig(QStringLiteral("plano_contas_unificado"));
    // Only a configured 0 asks for the "Empenho"; a missing parameter or another value asks for
    // the "Conta contábil". The same column is meant and the same field gets the focus in both
    // cases.
    const bool empenho = !vazio(unificado) && unificado.toDouble() == 0;
    recusa(ui::MessageType::Error, msg(empenho ? InformeEmpenho : InformeConta), Campo::Empenho);
}

void VerificacaoSolicitacao::solicitanteInformado()
{
    if (nulo(Coluna::Funcionario))
        recusa(ui::MessageType::Error, msg(InformeSolicitante), Campo::Solicitante);
}

// Runs whatever the configuration says about write-off, unlike materialDoAlmoxarifado, and asks
// for nothing but a stock row of the material in the warehouse.
void VerificacaoSolicitacao::estoqueDoAlmoxarifado()
{
    if (!almoxarifadoTemEstoqueDoMaterial(valor(Coluna::Material), valor(Coluna::Almoxarifado)))
        recusaMaterial(ui::MessageType::Error, msg(SemEstoque));
}

} // namespace purchase
