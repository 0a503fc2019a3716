// The consumption classification of a request: which accounts a material may be charged to,
// the account chosen when the material is entered, the checks of a typed account and cost
// object, and, under the unified chart of accounts, whether the account fixes, frees or takes
// away the cost object.

#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>

#include "data/Utilities.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"

namespace {

// Both search statements in this file list the code first and the description second. Any
// statement handed to pesquisa with this value has to keep that column order.
constexpr int CampoDescricao = 2;

// The trim comes first because the raw strings open and close with a line break. Without it, the
// statement would start and end with an empty line. Indentation inside the text is kept.
QStringList linhas(const QString &texto)
{
    return texto.trimmed().split(QLatin1Char('\n'));
}

// A ledger account C counts for the request's company when it is that company's or a company's
// of which the request's company is a branch.
QString escopoEmpresa(const QString &parametro)
{
    // Every %1 in the text is replaced by the same parameter name, so a caller binds one value for
    // both tests. The outer parentheses keep the OR from escaping into the AND conditions around
    // it. The surrounding query must give the ledger account table the alias C.
    return QStringLiteral("(C.CODIGO_EMPRESA = :%1 OR C.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM DURVO_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :%1))")
        .arg(parametro);
}

// A leaf is an account for which the database function reports no children. Like the company
// scope, this text only works inside a query where the ledger account table has the alias C.
const QString FolhaContabil = QStringLiteral("DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0");

// The accounts configured for the family and group: its account rows and its own account.
const QString ContasDoGrupo = QStringLiteral(
    "SELECT GOE.CODIGO_EMPENHO FROM DURVO_MAT.GRUPO_OBJETO_EMPENHO GOE"
    " WHERE GOE.CODIGO_FAMILIA = :CODIGO_FAMILIA AND GOE.CODIGO_GRUPO = :CODIGO_GRUPO"
    " UNION SELECT G.CODIGO_EMPENHO FROM DURVO_MAT.GRUPO G JOIN DURVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA"
    " WHERE G.CODIGO_FAMILIA = :CODIGO_FAMILIA AND G.CODIGO_GRUPO = :CODIGO_GRUPO AND G.CODIGO_EMPENHO IS NOT NULL");

// The quoted name is the column alias given inside the union, so this condition can only stand
// outside the derived table. There it filters both parts at once, while the test for group
// accounts inside still sees all of them.
const QString RestricaoUmaConta = QStringLiteral("WHERE \"CÓDIGO\" = :CODIGO_EMPENHO");

void defineNumero(dbe::Query &q, const QString &nome, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        q.paramByName(nome).clear();
    else
        q.paramByName(nome).setAsFloat(v.toDouble());
}

} // namespace

// The text has the parameters CODIGO_EMPRESA, CODIGO_FAMILIA and CODIGO_GRUPO, plus CODIGO_EMPENHO
// when umaConta is true, and the caller binds them. The two parts exclude each other, so all rows
// of one result carry the same mensagem. If the group has accounts 10 and 20 and only 20 is a leaf
// for the company, the result is account 20 with '1'. If neither is a leaf, the result is the
// general list with '0'.
QStringList TF_Detalhe_Solicitacao_Compra_Usuario::contasPermitidasSql(bool umaConta) const
{
    // Part "0": every active financial account that is a leaf of the company's chart, only when
    // no account of the group is; part "1": the group's accounts that are leaves of the chart.
    const QString escopo = escopoEmpresa(QStringLiteral("CODIGO_EMPRESA"));
    // The three texts go in together: %1 is the company scope, %2 the leaf test and %3 the
    // subquery of the group's accounts. Each is used more than once, which repeats the parameter
    // names in the statement, but each name still stands for one value.
    QStringList sql = linhas(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ * FROM (
SELECT E.DESCRICAO "DESCRIÇÃO", E.CODIGO_EMPENHO "CÓDIGO", '0' mensagem
  FROM DURVO_GER.EMPENHO E
 WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1
   AND EXISTS (SELECT 1 FROM DURVO_FIS.CONTA_CONTABIL C WHERE C.CONTA = E.CODIGO_EMPENHO AND %1 AND %2)
   AND NOT EXISTS (SELECT 1 FROM DURVO_FIS.CONTA_CONTABIL C
                    WHERE C.CONTA IN (%3) AND %1 AND %2)
UNION ALL
SELECT E.DESCRICAO "DESCRIÇÃO", E.CODIGO_EMPENHO "CÓDIGO", '1' mensagem
  FROM DURVO_GER.EMPENHO E
 WHERE E.CODIGO_EMPENHO IN (%3)
   AND EXISTS (SELECT 1 FROM DURVO_FIS.CONTA_CONTABIL C WHERE C.CONTA = E.CODIGO_EMPENHO AND %1 AND %2)
) CONTAS
)SQL").arg(escopo, FolhaContabil, ContasDoGrupo));
    // The condition has to follow the closing line of the derived table. Without a single account
    // an empty line is added, so the text remains a complete SELECT that SpeedButton5Click can
    // wrap in another one.
    sql << (umaConta ? RestricaoUmaConta : QString());
    return sql;
}

// The material is read from the text of the edit, not from the row, so the result follows what is
// typed at that moment. That is why CriaSolicitacao, which fills the row itself, does not use this
// method.
bool TF_Detalhe_Solicitacao_Compra_Usuario::familiaGrupoDoMaterial(double &familia, double &grupo) const
{
    auto q = newQuery({QStringLiteral("SELECT /*PRG #1598*/ codigo_familia, codigo_grupo FROM DURVO_MAT.Material"),
                       QStringLiteral("WHERE codigo_material = :cod_material")});
    const double material = codigoDigitado(DBEdit2);
    q->paramByName(QStringLiteral("cod_material")).setAsFloat(material);
    q->open();
    // familia and grupo keep the values the caller gave them, so callers set both to 0 first. What
    // a missing material means is left to them: DBEdit14Exit returns or refuses, depending on the
    // chart in use, and SpeedButton5Click goes on with 0 and 0.
    if (q->isEmpty())
        return false;
    familia = q->field(0).asFloat();
    grupo = q->field(1).asFloat();
    return true;
}

// Returns the query already open, owned by the caller, who tests isEmpty before reading a field.
// It looks only at the group's account rows, not at the account on the group record itself. A null
// empenho is bound as NULL and gives an empty result, which CriaSolicitacao relies on for a row
// that has no account yet.
std::unique_ptr<dbe::Query> TF_Detalhe_Solicitacao_Compra_Usuario::contaDoGrupo(double familia, double grupo,
                                                                               const QVariant &empenho)
{
    auto q = newQuery(linhas(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO FROM DURVO_MAT.GRUPO_OBJETO_EMPENHO
 WHERE CODIGO_FAMILIA = :familia AND CODIGO_GRUPO = :grupo AND CODIGO_EMPENHO = :empenho
)SQL")));
    q->paramByName(QStringLiteral("familia")).setAsFloat(familia);
    q->paramByName(QStringLiteral("grupo")).setAsFloat(grupo);
    defineNumero(*q, QStringLiteral("empenho"), empenho);
    q->open();
    return q;
}

// --- automatic account ---------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::contaAutomatica(double familia, double grupo)
{
    // An aggregate without GROUP BY returns one row even when nothing matches, so field(0) can be
    // read below without testing for an empty result.
    auto checagem = newQuery({QStringLiteral("SELECT /*PRG #1598*/ COUNT(*) CONTADOR FROM DURVO_MAT.GRUPO_OBJETO_EMPENHO"),
                              QStringLiteral("WHERE CODIGO_FAMILIA = :familia AND CODIGO_GRUPO = :grupo")});
    checagem->paramByName(QStringLiteral("familia")).setAsFloat(familia);
    checagem->paramByName(QStringLiteral("grupo")).setAsFloat(grupo);
    checagem->open();
    // A group with accounts of its own leaves the choice to the user on a direct application.
    if (checagem->field(0).asFloat() != 0 && tipo() == TipoAplicacaoDireta)
        return;

    // The unrestricted list is used because the number of allowed accounts decides what happens
    // next.
    auto contas = newQuery(contasPermitidasSql(false));
    defineNumero(*contas, QStringLiteral("CODIGO_GRUPO"), grupo);
    defineNumero(*contas, QStringLiteral("CODIGO_FAMILIA"), familia);
    defineNumero(*contas, QStringLiteral("CODIGO_EMPRESA"), valor(QStringLiteral("CODIGO_EMPRESA")));
    contas->open();
    const int quantas = contas->recordCount();
    // A direct application gets an account automatically only when exactly one is allowed; with 0
    // or 3 the row is left as it is. A stock request goes on with any count: 0 clears the account
    // below, while 1 or 3 take the first row.
    if (quantas != 1 && tipo() != TipoEstoque)
        return;
    contas->first();
    if (quantas == 0) {
        // No allowed account: the stock request stays without one (never a made-up account 0).
        escreve(QStringLiteral("CODIGO_EMPENHO"), QVariant());
        escreve(QStringLiteral("DESCRICAO_EMPENHO"), QVariant());
        return;
    }
    escreve(QStringLiteral("CODIGO_EMPENHO"), contas->fieldByName(QStringLiteral("CÓDIGO")).value());
    // On a direct application this puts the automatic account through the same checks as a typed
    // one and fills its description and cost object. For other types the handler returns at once.
    DBEdit14Exit();
}

// --- account -----------------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14Exit()
{
    // An empty account is not an error here, and the account is checked only on direct
    // applications. contaAutomatica also calls this handler, so the test has to hold for calls
    // that do not come from the user leaving the field.
    if (DBEdit14->text().trimmed().isEmpty() || tipo() != TipoAplicacaoDireta)
        return;
    const bool unificado = plano_contas_unificado == 1;
    // The accounts a request may use depend on the family and group of its material, so without a
    // material nothing can be checked. Both the text and the row value are cleared, so that no
    // unchecked account stays behind.
    if (DBEdit2->text().trimmed().isEmpty()) {
        DBEdit14->clear();
        escreve(QStringLiteral("CODIGO_EMPENHO"), QVariant());
        recusa(DBEdit2, ui::MessageType::Warning,
               unificado ? QStringLiteral("Material deve ser informado antes de selecionar  a Conta contábil !")
                         : QStringLiteral("Material deve ser informado antes de selecionar o empenho !"));
    }
    // From here on the steps rely on recusa not returning: no return follows its calls, and later
    // lines read fields that exist only when the earlier checks passed.
    const double conta = codigoDigitado(DBEdit14);

    auto empenho = newQuery({QStringLiteral("SELECT /*PRG #1598*/ Codigo_Empenho, ativo FROM DURVO_GER.Empenho"),
                             QStringLiteral("WHERE Codigo_Empenho = :empenho")});
    empenho->paramByName(QStringLiteral("empenho")).setAsFloat(conta);
    empenho->open();
    if (empenho->isEmpty()) {
        // The description is cleared before the refusal, so the name of the previous account does
        // not stand beside a code that does not exist.
        escreve(QStringLiteral("DESCRICAO_EMPENHO"), QVariant());
        recusa(DBEdit14, ui::MessageType::Error,
               unificado ? QStringLiteral("Conta contábil inexistente !") : QStringLiteral("Empenho Inexistente !"));
    }
    if (empenho->fieldByName(QStringLiteral("ativo")).asFloat() == 0)
        recusa(DBEdit14, ui::MessageType::Warning, QStringLiteral("Empenho Desativado!!"));
    escreve(QStringLiteral("DESCRICAO_EMPENHO"),
            BuscaValor(QStringLiteral("DURVO_GER.EMPENHO"), QStringLiteral("descricao"), QStringLiteral("codigo_empenho"),
                       QString(), conta));
    // Under the unified chart the ledger account decides the cost object and whether the user may
    // change it. Without that chart, the cost object comes from the group's account row in the
    // block below.
    if (unificado)
        verifica_conta_contabil(conta);

    double familia = 0;
    double grupo = 0;
    // Without the unified chart the account is not limited to a list of allowed ones. The group's
    // row can only supply a cost object, so an unknown material ends the handler quietly.
    if (!unificado) {
        if (!familiaGrupoDoMaterial(familia, grupo))
            return;
        const auto checagem3 = contaDoGrupo(familia, grupo, conta);
        // A group row without a cost object leaves the current one untouched. When there is one,
        // DBEdit12Exit then checks that it exists and is active and writes its description.
        if (!checagem3->isEmpty() && !checagem3->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).isNull()) {
            escreve(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), checagem3->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value());
            DBEdit12Exit();
        }
        return;
    }

    if (!familiaGrupoDoMaterial(familia, grupo))
        recusa(DBEdit2, ui::MessageType::Error, QStringLiteral("Material não Existente !"));
    // The first query asks only whether this account is allowed. The full list is read only after
    // a failure, to find out which message applies.
    auto contas = newQuery(contasPermitidasSql(true));
    defineNumero(*contas, QStringLiteral("CODIGO_EMPRESA"), valor(QStringLiteral("CODIGO_EMPRESA")));
    defineNumero(*contas, QStringLiteral("CODIGO_GRUPO"), grupo);
    defineNumero(*contas, QStringLiteral("CODIGO_FAMILIA"), familia);
    defineNumero(*contas, QStringLiteral("CODIGO_EMPENHO"), conta);
    contas->open();
    if (!contas->isEmpty())
        return;

    // The new text has no CODIGO_EMPENHO parameter, so only the other three are bound again after
    // the statement is replaced.
    contas->close();
    contas->setSql(contasPermitidasSql(false));
    defineNumero(*contas, QStringLiteral("CODIGO_EMPRESA"), valor(QStringLiteral("CODIGO_EMPRESA")));
    defineNumero(*contas, QStringLiteral("CODIGO_GRUPO"), grupo);
    defineNumero(*contas, QStringLiteral("CODIGO_FAMILIA"), familia);
    contas->open();
    // The first row is enough to choose the message, since all rows of the list carry the same
    // mensagem. If account 500 is typed and the group allows 20 and 30, the list has two rows with
    // '1' and the message names the material and its group. If the group has no usable account,
    // the rows carry '0' and the message speaks of the company. An empty list means that no
    // account is available at all.
    QString mensagem;
    if (contas->isEmpty())
        mensagem = QStringLiteral("Código conta contábil informado não existe");
    else if (contas->fieldByName(QStringLiteral("mensagem")).asString() != QLatin1String("1"))
        mensagem = QStringLiteral("Conta contábil inválida para esta empresa");
    else
        mensagem = QStringLiteral("Conta contábil inválida para o material informado (Material: ")
                   + valor(QStringLiteral("MATERIAL")).toString() + QStringLiteral(").") + QLatin1Char('\r')
                   + QStringLiteral("Só serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro do grupo deste material(Grupo: ")
                   + valor(QStringLiteral("GRUPO")).toString() + QStringLiteral(").");
    escreve(QStringLiteral("DESCRICAO_EMPENHO"), QVariant());
    recusa(DBEdit14, ui::MessageType::Warning, mensagem);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton5Click()
{
    if (DBEdit2->text().trimmed().isEmpty())
        recusa(DBEdit2, ui::MessageType::Warning, QStringLiteral("Material deve ser informado antes de selecionar o empenho!"));
    DBEdit14->setFocus(Qt::OtherFocusReason);
    QStringList sql;
    QVariantMap parametros;
    if (plano_contas_unificado == 1) {
        double familia = 0;
        double grupo = 0;
        // The result is not tested: with an unknown material the search still opens, using family
        // 0 and group 0.
        familiaGrupoDoMaterial(familia, grupo);
        // The allowed-accounts statement gives the description first and also carries mensagem.
        // The outer SELECT puts the code first, as CampoDescricao expects, and keeps mensagem out
        // of the search grid.
        sql << QStringLiteral("SELECT \"CÓDIGO\" \"Código\", \"DESCRIÇÃO\" \"Descrição\" FROM (");
        sql << contasPermitidasSql(false);
        sql << QStringLiteral(") PERMITIDAS");
        parametros.insert(QStringLiteral("CODIGO_EMPRESA"), valor(QStringLiteral("CODIGO_EMPRESA")));
        parametros.insert(QStringLiteral("CODIGO_FAMILIA"), familia);
        parametros.insert(QStringLiteral("CODIGO_GRUPO"), grupo);
    } else {
        // Without the unified chart the list is the same for every material: all active financial
        // accounts.
        sql << QStringLiteral("SELECT /*PRG #1598*/ codigo_empenho \"Código\", descricao \"Descrição\" FROM DURVO_GER.EMPENHO")
            << QStringLiteral("WHERE ATIVO = 1 AND TIPO_EMPENHO_FINANCEIRO = 1");
    }
    // Passing DBEdit14Exit makes a picked account subject to the same checks as a typed one.
    pesquisa(DBEdit14, false, QStringLiteral("CODIGO_EMPENHO"), sql, parametros, CampoDescricao,
             &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14Exit);
}

// Has three outcomes. An account with a cost centre and exactly one linked object writes that
// object and locks the field. One with a cost centre and 0 or several objects leaves the choice to
// the user unless the request is approved. One without a cost centre, or with no ledger row for
// the company, clears the cost object and locks it.
void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_conta_contabil(double codigo_empenho)
{
    // HAVING COUNT(*) = 1 makes the subqueries yield a cost object only when it is the sole one:
    // with 7 linked the result is 7, with 7 and 9 it is NULL and the count is 2. Several ledger
    // rows can match, one per company in scope. Only the first is read, so the ORDER BY settles
    // which one applies.
    auto q = newQuery(linhas(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ C.CONTA codigo_empenho, NVL(C.POSSUI_CENTRO_CUSTO, 0) possui_centro_custo,
       (SELECT COUNT(*) FROM DURVO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) possui_objeto_custo,
       (SELECT MAX(X.CODIGO_OBJETO_CUSTO) FROM DURVO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL HAVING COUNT(*) = 1) codigo_objeto_custo,
       C.CODIGO_CONTA_CONTABIL codigo_conta_contabil, C.CONTA conta,
       (SELECT OC.DESCRICAO FROM DURVO_GER.OBJETO_CUSTO OC
         WHERE OC.CODIGO_OBJETO_CUSTO = (SELECT MAX(X.CODIGO_OBJETO_CUSTO) FROM DURVO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X
                                          WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL HAVING COUNT(*) = 1)) descricao
  FROM DURVO_FIS.CONTA_CONTABIL C
 WHERE C.CONTA = :codigo_empenho
   AND %1
 ORDER BY C.CODIGO_CONTA_CONTABIL
)SQL").arg(escopoEmpresa(QStringLiteral("codigo_empresa")))));
    q->paramByName(QStringLiteral("codigo_empenho")).setAsFloat(codigo_empenho);
    defineNumero(*q, QStringLiteral("codigo_empresa"), valor(QStringLiteral("CODIGO_EMPRESA")));
    q->open();
    // The writes below change the row, so it is put into edit state first, but only when
    // gravaNaLinha allows it.
    if (!editando() && gravaNaLinha())
        MainTable->edit();
    const double centroCusto = q->isEmpty() ? 0 : q->fieldByName(QStringLiteral("possui_centro_custo")).asFloat();
    const double objetos = q->isEmpty() ? 0 : q->fieldByName(QStringLiteral("possui_objeto_custo")).asFloat();
    // These three values are the method's result for others: verificaContaContabil returns them
    // and SpeedButton4Click uses them to narrow its search. They are replaced on every call, also
    // when no ledger row was found.
    m_possuiCentroCusto = centroCusto;
    m_possuiObjetoCusto = objetos;
    m_contaContabil = q->isEmpty() ? QVariant() : q->fieldByName(QStringLiteral("codigo_conta_contabil")).value();

    // The edit and its search button are locked together, otherwise the search could still change
    // a fixed cost object. The palette is reset before repainting, so the colour of the previous
    // state does not remain.
    auto trava = [this](bool travado) {
        SpeedButton4->setEnabled(!travado);
        DBEdit12->setReadOnly(travado);
        DBEdit12->setPalette(QPalette());
        pintaSomenteLeitura();
    };
    if (centroCusto == 1 && objetos == 1) {
        // The account has exactly one cost object: it is the request's.
        escreve(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), q->fieldByName(QStringLiteral("codigo_objeto_custo")).value());
        escreve(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), q->fieldByName(QStringLiteral("descricao")).value());
        trava(true);
        return;
    }
    // The current cost object is kept here. Approval is looked up in two places, the editor's own
    // flag and the row's APROVADO, and either one locks the field.
    if (centroCusto != 0) {
        trava(m_aprovado || valor(QStringLiteral("APROVADO")).toString() == QLatin1String("S"));
        return;
    }
    // No cost object may stay on the request when the account takes none, so the code and its
    // description are cleared together before locking.
    escreve(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), QVariant());
    escreve(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), QVariant());
    trava(true);
}

// This is more than a reading: the call also writes or clears the cost object and sets its lock,
// exactly as when the user enters an account. The figures come from the members that call has just
// filled.
purchase::RequestEditorState::DadosConta TF_Detalhe_Solicitacao_Compra_Usuario::verificaContaContabil(double codigoEmpenho)
{
    verifica_conta_contabil(codigoEmpenho);
    return {m_possuiCentroCusto.toDouble(), m_possuiObjetoCusto.toDouble(), m_contaContabil};
}

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaPermissaoEmpenho()
{
    auto q = newQuery({QStringLiteral("SELECT /*PRG #1598*/ alterar_empenho_solicit_compra \"Empenho\" FROM durvo_rh.funcionario"),
                       QStringLiteral("WHERE UPPER(Username) = UPPER(:username)")});
    q->paramByName(QStringLiteral("username")).setAsString(UsuarioAtual());
    q->open();
    // The empty test comes first, so no field is read without an employee record. A user without a
    // record is treated as having no permission, and both the account edit and its search are
    // disabled.
    const bool pode = !q->isEmpty() && q->fieldByName(QStringLiteral("Empenho")).asFloat() == 1;
    DBEdit14->setEnabled(pode);
    SpeedButton5->setEnabled(pode);
    if (!q->isEmpty())
        Label15->setEnabled(pode);
}

// --- cost object -------------------------------------------------------------------------------

QStringList TF_Detalhe_Solicitacao_Compra_Usuario::objetosDoUsuarioSql() const
{
    // The active cost objects linked to the connected user's employee record, and the one named
    // on that record.
    return linhas(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ DISTINCT OC.CODIGO_OBJETO_CUSTO "Código", OC.DESCRICAO "Descrição"
  FROM DURVO_GER.OBJETO_CUSTO OC
 WHERE OC.ATIVO = 1
   AND (EXISTS (SELECT 1 FROM DURVO_GER.OBJETO_CUSTO_FUNCIONARIO OCF
                  JOIN DURVO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO
                 WHERE OCF.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO AND UPPER(F.USERNAME) = UPPER(:username))
        OR EXISTS (SELECT 1 FROM DURVO_RH.FUNCIONARIO F
                    WHERE F.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO AND UPPER(F.USERNAME) = UPPER(:username)))
)SQL"));
}

// Also called after a material or an account has been entered, when there may be no cost object
// yet. An empty field therefore ends it without a message, as does a hidden classification.
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12Exit()
{
    if (DBEdit12->text().trimmed().isEmpty() || !classificacaoVisivel())
        return;
    const double objeto = codigoDigitado(DBEdit12);
    auto q = newQuery({QStringLiteral("SELECT /*PRG #1598*/ Codigo_Objeto_Custo, ativo FROM DURVO_GER.Objeto_Custo"),
                       QStringLiteral("WHERE Codigo_Objeto_Custo = :objeto")});
    q->paramByName(QStringLiteral("objeto")).setAsFloat(objeto);
    q->open();
    if (q->isEmpty()) {
        // As with the account, the old description is removed before the refusal, so it cannot be
        // read as belonging to the unknown code.
        escreve(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), QVariant());
        recusa(DBEdit12, ui::MessageType::Error, QStringLiteral("Objeto de Custo Inexistente !"));
    }
    if (q->fieldByName(QStringLiteral("ativo")).asFloat() == 0)
        recusa(DBEdit12, ui::MessageType::Warning, QStringLiteral("Objeto de Custo não esta Ativo!!"));
    // Whether the user may use it is the save's question (the batch's cost-object permission).
    escreve(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"),
            BuscaValor(QStringLiteral("DURVO_GER.OBJETO_CUSTO"), QStringLiteral("descricao"),
                       QStringLiteral("codigo_objeto_custo"), QString(), objeto));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton4Click()
{
    DBEdit12->setFocus(Qt::OtherFocusReason);
    // Refreshes m_possuiObjetoCusto and m_contaContabil for the row's account before they are used
    // below; otherwise the filter could follow an account checked earlier. The call may also set
    // or clear the cost object and change its lock.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(valor(QStringLiteral("CODIGO_EMPENHO")).toDouble());
    QStringList sql = objetosDoUsuarioSql();
    QVariantMap parametros{{QStringLiteral("username"), UsuarioAtual()}};
    // The list is narrowed only when the account has several cost objects. With 3 linked, the user
    // sees those among the 3 that are also theirs; with 0, all of theirs. The condition can simply
    // be appended because the base statement ends inside its WHERE clause, with its OR in
    // parentheses and no ORDER BY.
    if (plano_contas_unificado == 1 && m_possuiObjetoCusto.toDouble() > 1) {
        sql << QStringLiteral("   AND OC.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM DURVO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.CODIGO_CONTA_CONTABIL = :codigo_conta_contabil)");
        parametros.insert(QStringLiteral("codigo_conta_contabil"), m_contaContabil);
    }
    pesquisa(DBEdit12, false, QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), sql, parametros, CampoDescricao,
             &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12Exit);
}

// --- a new request filled by a caller ----------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::CriaSolicitacao(dbe::Query &MTable, double CodigoMaterial, double Quantidade,
                                                            double CodigoObjetoCusto, double CodigoSolicitante)
{
    if (!MTable.isActive())
        MTable.open();
    // The filling is stored, not run here, because the values can only be written once the new row
    // exists. The arguments are captured by value, so the closure does not depend on this method's
    // parameters.
    m_preenchimento = [this, CodigoMaterial, Quantidade, CodigoObjetoCusto, CodigoSolicitante] {
        escreve(QStringLiteral("CODIGO_MATERIAL"), CodigoMaterial);
        escreve(QStringLiteral("QUANTIDADE"), Quantidade);
        escreve(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), CodigoObjetoCusto);
        escreve(QStringLiteral("CODIGO_FUNCIONARIO"), CodigoSolicitante);
        escreve(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"),
                BuscaValor(QStringLiteral("Durvo_Ger.Objeto_Custo"), QStringLiteral("descricao"),
                           QStringLiteral("codigo_objeto_custo"), QString(), CodigoObjetoCusto));
        escreve(QStringLiteral("NOME_FUNCIONARIO"),
                BuscaValor(QStringLiteral("DURVO_RH.FUNCIONARIO"), QStringLiteral("nome"),
                           QStringLiteral("codigo_funcionario"), QString(), CodigoSolicitante));
        // The LEFT JOINs keep the material's row when its family, group or unit is missing, so the
        // other names are still filled.
        auto nomes = newQuery(linhas(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ M.NOME MATERIAL, F.NOME FAMILIA, G.NOME GRUPO, U.DESCRICAO UNIDADE_MEDIDA, M.CODIGO_FAMILIA, M.CODIGO_GRUPO
  FROM DURVO_MAT.MATERIAL M
  LEFT JOIN DURVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
  LEFT JOIN DURVO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
  LEFT JOIN DURVO_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA
 WHERE M.CODIGO_MATERIAL = :material
)SQL")));
        nomes->paramByName(QStringLiteral("material")).setAsFloat(CodigoMaterial);
        nomes->open();
        // For an unknown material the four names are written as null, so nothing is left from
        // defaults or an earlier row. The account is then not touched, since there is no group to
        // take it from.
        for (const char *nome : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
            escreve(QLatin1String(nome), nomes->isEmpty() ? QVariant() : nomes->fieldByName(QLatin1String(nome)).value());
        if (nomes->isEmpty())
            return;
        // The row's material decides (the edit may not show the row yet).
        const double familia = nomes->fieldByName(QStringLiteral("CODIGO_FAMILIA")).asFloat();
        const double grupo = nomes->fieldByName(QStringLiteral("CODIGO_GRUPO")).asFloat();
        // The row's account stays if it is among the group's account rows. Otherwise the group's
        // own account replaces it, and if the group has none, the account becomes null. For
        // example, a row with account 40 in a group that lists 20 and has 30 as its own ends with
        // 30.
        const auto checagem3 = contaDoGrupo(familia, grupo, valor(QStringLiteral("CODIGO_EMPENHO")));
        QVariant conta;
        if (!checagem3->isEmpty()) {
            conta = valor(QStringLiteral("CODIGO_EMPENHO"));
        } else {
            auto checagem2 = newQuery(linhas(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ G.CODIGO_EMPENHO, COUNT(1) OVER() CONTADOR FROM DURVO_MAT.GRUPO G
 WHERE G.CODIGO_FAMILIA = :familia AND G.CODIGO_GRUPO = :grupo AND G.CODIGO_EMPENHO IS NOT NULL
)SQL")));
            checagem2->paramByName(QStringLiteral("familia")).setAsFloat(familia);
            checagem2->paramByName(QStringLiteral("grupo")).setAsInteger(int(grupo));
            checagem2->open();
            if (!checagem2->isEmpty())
                conta = checagem2->fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
        }
        escreve(QStringLiteral("CODIGO_EMPENHO"), conta);
        escreve(QStringLiteral("DESCRICAO_EMPENHO"),
                conta.isNull() ? QVariant()
                               : BuscaValor(QStringLiteral("Durvo_Ger.Empenho"), QStringLiteral("descricao"),
                                            QStringLiteral("codigo_empenho"), QString(), conta));
    };
    // A refused start (no right to insert) leaves nothing for a later new row.
    const auto limpa = qScopeGuard([this] { m_preenchimento = nullptr; });
    // The guard above outlives this call, so the stored filling is dropped both when the new
    // record is ready and when an exception leaves the method.
    NovoRegistro(MTable);
}
