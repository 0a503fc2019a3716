// The material of a request and the stock panel: which materials the user may request on this
// request, what the material fills in (names, unit, account, delivery forecast), and the stock,
// consumption and pending figures of the chosen material.

#include <QLabel>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>

#include "data/Utilities.h"
#include "engine/DisplayFormat.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacoesPendentes.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"

// The answer of pesquisaMaterial. When existe is false, the family and group are still 0 and stand
// for no real group, so existe has to be tested before they are used.
struct TF_Detalhe_Solicitacao_Compra_Usuario::Material
{
    bool existe = false;
    double familia = 0;
    double grupo = 0;
};

namespace {

// The material search also lists the code first and the description second; its SELECT has to keep
// that order.
constexpr int CampoDescricao = 2;

// A query of the statement written as one text (a raw string of several lines).
std::unique_ptr<dbe::Query> consulta(const QString &sql)
{
    return newQuery(sql.trimmed().split(QLatin1Char('\n')));
}

// The stock panel's figures, in the order of the panel's query columns.
const char *const ColunasEstoque[] = {"estoque_atual", "estoque_minimo", "estoque_maximo",
                                      "consumo_mes_atual", "consumo_mes_anterior", "consumo_medio_trimestral",
                                      "qtde_solicitacao_pendente", "oc_pendente", "preco_ultima_compra"};
// Position of qtde_solicitacao_pendente in the list above, counted from 0. It has to move with
// that entry, because it decides when the button for the pending requests is shown.
constexpr int ColunaPendentes = 6;

// The grids' rule ("###,##0.00", Brazilian separators): the panel and the pending requests'
// grid print one figure alike.
QString figura(double v)
{
    return dbe::formatNumber(v, QStringLiteral("###,##0.00"));
}

} // namespace

// Builds the panel from top to bottom with two local helpers that share one row counter, so the
// order of the calls is the order on screen. The group box is returned without a parent and the
// caller places it. The labels start at zero and are filled later by AtualizaEstoque.
QGroupBox *TF_Detalhe_Solicitacao_Compra_Usuario::createEstoque()
{
    GrupoEstoque = new QGroupBox(QStringLiteral("Estoque"));
    GrupoEstoque->setObjectName(QStringLiteral("GrupoEstoque"));
    QFont negrito(QStringLiteral("Arial"));
    negrito.setBold(true);
    GrupoEstoque->setFont(negrito);
    auto *g = new QGridLayout(GrupoEstoque);
    g->setVerticalSpacing(2);
    int linha = 0;
    auto titulo = [&](const QString &texto) {
        auto *t = new QLabel(texto, GrupoEstoque);
        // A label does not paint its own background by default, so without this the palette's dark
        // window colour would not show behind the white text.
        t->setAutoFillBackground(true);
        QPalette p = t->palette();
        p.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
        p.setColor(QPalette::WindowText, Qt::white);
        t->setPalette(p);
        t->setAlignment(Qt::AlignCenter);
        g->addWidget(t, linha++, 0, 1, 3);
    };
    // Takes the label member by reference, creates the label and stores it there, so each call
    // both draws a row and sets a pointer that limpaEstoque and AtualizaEstoque use. Inside this
    // method the name hides the member function valor.
    auto valor = [&](const QString &legenda, QLabel *&texto, const char *nome) {
        texto = new QLabel(figura(0), GrupoEstoque);
        texto->setObjectName(QLatin1String(nome));
        texto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caption is a separate label, so the figure carries it as its accessible name for
        // screen readers to announce.
        texto->setAccessibleName(legenda);
        texto->setFrameShape(QFrame::StyledPanel);
        g->addWidget(new QLabel(legenda, GrupoEstoque), linha, 0);
        g->addWidget(texto, linha, 1);
        ++linha;
    };
    titulo(QStringLiteral("Estoque"));
    valor(QStringLiteral("Atual"), stEstoqueInicial, "stEstoqueInicial");
    valor(QStringLiteral("Mínimo"), stEstoqueMinimo, "stEstoqueMinimo");
    valor(QStringLiteral("Máximo"), stEstoqueMaximo, "stEstoqueMaximo");
    titulo(QStringLiteral("Consumo"));
    valor(QStringLiteral("Mês atual"), stConsumoAtual, "stConsumoAtual");
    valor(QStringLiteral("Mês anterior"), stConsumoAnterior, "stConsumoAnterior");
    valor(QStringLiteral("Consumo Médio"), stConsumoTrimestral, "stConsumoTrimestral");
    titulo(QStringLiteral("Solicitações e Compras Pendentes"));
    valor(QStringLiteral("Solicitações Pendentes"), stSolicitacoesPendentes, "stSolicitacoesPendentes");
    B_SolicitacoesPendentes = new ui::SpeedButton(GrupoEstoque);
    B_SolicitacoesPendentes->setObjectName(QStringLiteral("B_SolicitacoesPendentes"));
    B_SolicitacoesPendentes->setCaption(QStringLiteral("..."));
    B_SolicitacoesPendentes->setHint(QStringLiteral("Solicitações Pendentes"));
    B_SolicitacoesPendentes->setAccessibleName(QStringLiteral("Solicitações Pendentes"));
    // The helper has already moved to the next row, so the button goes one row back. The pending
    // requests are on row 9 and linha is 10 here. The button has to be added right after that row
    // and before the next call of the helper.
    g->addWidget(B_SolicitacoesPendentes, linha - 1, 2);
    valor(QStringLiteral("Ordens Pendentes"), stOrdensPendentes, "stOrdensPendentes");
    valor(QStringLiteral("Preço da última compra"), stPrecoUltimaCompra, "stPrecoUltimaCompra");
    // The figures take the spare width, while the captions and the button keep their own.
    g->setColumnStretch(1, 1);
    return GrupoEstoque;
}

// --- material ----------------------------------------------------------------------------------

TF_Detalhe_Solicitacao_Compra_Usuario::Material TF_Detalhe_Solicitacao_Compra_Usuario::pesquisaMaterial(double codigo) const
{
    // Materials with a stock row in a warehouse (of the typed warehouse, when there is one),
    // of an active group; a stock request takes no direct-application material.
    QString sql = QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ DISTINCT M.CODIGO_FAMILIA, M.CODIGO_GRUPO, M.CODIGO_MATERIAL, E.CODIGO_ALMOXARIFADO,
       M.APLICACAO_DIRETA, M.TIPO_MATERIAL, M.NOME
  FROM DURVO_MAT.ESTOQUE E
  JOIN DURVO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO
  LEFT JOIN DURVO_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO
  JOIN DURVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = E.CODIGO_MATERIAL
  JOIN DURVO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
 WHERE M.CODIGO_MATERIAL = :cod_material
   AND G.ATIVO = 1
)SQL");
    // A null APLICACAO_DIRETA counts as 0, so a material without the mark is accepted on a stock
    // request.
    if (tipo() == TipoEstoque)
        sql += QStringLiteral("   AND NVL(M.APLICACAO_DIRETA,0) = 0\n");
    // The flag is taken once and used twice, so the condition and the binding of its parameter go
    // together. Binding the parameter without the condition, or the reverse, would not match the
    // statement.
    const bool comAlmoxarifado = !DBEdit13->text().trimmed().isEmpty();
    if (comAlmoxarifado)
        sql += QStringLiteral("   AND E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado\n");
    // Added last, since conditions can no longer follow an ORDER BY.
    sql += QStringLiteral(" ORDER BY M.NOME");
    auto q = consulta(sql);
    q->paramByName(QStringLiteral("cod_material")).setAsFloat(codigo);
    if (comAlmoxarifado) {
        q->paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(codigoDigitado(DBEdit13));
    }
    q->open();
    // A material kept in 3 warehouses can give 3 rows, but family and group come from the material
    // itself and are the same in each. Reading the first row is therefore enough.
    Material m;
    if (q->isEmpty())
        return m;
    m.existe = true;
    m.familia = q->fieldByName(QStringLiteral("CODIGO_FAMILIA")).asFloat();
    m.grupo = q->fieldByName(QStringLiteral("CODIGO_GRUPO")).asFloat();
    return m;
}

// Works in a fixed order: all checks of the code, then account and cost object, then the names,
// the stock panel and, on a new request, the forecast. It serves both a typed code and one picked
// in the search, which calls it when done.
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2Exit()
{
    if (m_visualizacao)
        return;
    if (DBEdit2->text().trimmed().isEmpty()) {
        escreve(QStringLiteral("MATERIAL"), QVariant());
        // The forecast is cleared only on a new request, the same state in which this handler
        // calculates it. On an existing request the stored forecast stays.
        if (MainTable->state() == dbe::DataSetState::Insert)
            escreve(QStringLiteral("PREVISAO_ENTREGA"), QVariant());
        return;
    }
    const double codigo = codigoDigitado(DBEdit2);

    // Every check comes before account, cost object and unit are written. A refused code takes
    // away what the previous material had filled (its names and its stock figures): nothing on
    // screen belongs to a material the request does not have.
    const auto recusaMaterial = [this](const QString &texto) {
        // Names and figures are only taken away when the editor may write to the row. Otherwise
        // the refusal leaves the screen as it was.
        if (gravaNaLinha()) {
            for (const char *nome : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
                escreve(QLatin1String(nome), QVariant());
            limpaEstoque();
        }
        recusa(DBEdit2, ui::MessageType::Error, texto);
    };
    // Each call of recusaMaterial has to end the handler: the lines below do not return on their
    // own and read results that exist only after a passed check.
    if (MaterialBloqueado(codigo))
        recusaMaterial(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"));

    const Material material = pesquisaMaterial(codigo);
    // When requests are tied to a warehouse, an empty result may also mean that the material has
    // no stock row in the typed one, so the message names both causes.
    if (!material.existe)
        recusaMaterial(Utiliza_Baixa_Solicit_Compra == 1
                   ? QStringLiteral("Material não cadastrado para o almoxarifado informado ou não Existente !")
                   : QStringLiteral("Material não Existente !"));

    // The permission belongs to the family and group, not to the single material, and is looked up
    // for the database session user given by USER. The trimmed name has to match the stored one
    // exactly.
    auto validacao = consulta(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ M.CODIGO_MATERIAL
  FROM DURVO_MAT.MATERIAL M
  JOIN DURVO_MAT.GRUPO_USUARIO U ON U.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND U.CODIGO_GRUPO = M.CODIGO_GRUPO
  JOIN DURVO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
 WHERE U.USUARIO = TRIM(USER)
   AND G.ATIVO = 1
   AND U.SOLICITA_COMPRA = 1
   AND M.codigo_material = :cod_material
)SQL"));
    validacao->paramByName(QStringLiteral("cod_material")).setAsFloat(codigo);
    validacao->open();
    if (validacao->isEmpty())
        recusaMaterial(QStringLiteral("Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão \"Solicitar Compra\" no cadastro de grupos de Família!"));

    // The LEFT JOINs let a material without an identification or unit through with null fields.
    // The check below depends on this to tell a missing identification from one that forbids
    // buying.
    auto nomes = consulta(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ M.CODIGO_MATERIAL, M.NOME MATERIAL, M.CODIGO_FAMILIA, M.CODIGO_GRUPO, M.CODIGO_UNIDADE_MEDIDA,
       F.NOME FAMILIA, G.NOME GRUPO, G.ATIVO GRUPO_ATIVO, U.DESCRICAO UNIDADE_MEDIDA, I.COMPRA EFETUA_COMPRA
  FROM DURVO_MAT.MATERIAL M
  LEFT JOIN DURVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
  LEFT JOIN DURVO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
  LEFT JOIN DURVO_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA
  LEFT JOIN DURVO_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO
 WHERE M.CODIGO_MATERIAL = :material
)SQL"));
    nomes->paramByName(QStringLiteral("material")).setAsFloat(codigo);
    nomes->open();
    const dbe::Field &efetuaCompra = nomes->fieldByName(QStringLiteral("EFETUA_COMPRA"));
    // Only an explicit 0 forbids the purchase: COMPRA 0 refuses, 1 passes, and null, as for a
    // material without an identification, passes too. The empty test stands first, so the field is
    // not read when there is no row.
    if (nomes->isEmpty() || (!efetuaCompra.isNull() && efetuaCompra.asFloat() == 0))
        recusaMaterial(QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "));

    // The account comes first because it may bring a cost object with it. DBEdit12Exit then checks
    // the cost object the request has at that point, and returns at once if there is none.
    contaAutomatica(material.familia, material.grupo);
    DBEdit12Exit();

    // The row of nomes is known to exist here, since an empty result was refused above. The values
    // replace those of the previous material, including with null where a name is missing.
    for (const char *nome : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
        escreve(QLatin1String(nome), nomes->fieldByName(QLatin1String(nome)).value());
    // Names only: the request's unit (CODIGO_UNIDADE_MEDIDA) is the conversion unit the save's
    // checks choose, never the material's own unit.
    for (const char *nome : {"CODIGO_FAMILIA", "CODIGO_GRUPO"}) {
        // The two codes are written only if the dataset has such fields, so the editor also works
        // on one that does not carry them.
        if (campo(QLatin1String(nome)))
            escreve(QLatin1String(nome), nomes->fieldByName(QLatin1String(nome)).value());
    }

    // Uses the code just checked. The other values of the panel, such as warehouse, company and
    // date, are read from the row as it stands now.
    AtualizaEstoque(codigo);

    // The forecast follows a material the user enters on a new request.
    if (MainTable->state() != dbe::DataSetState::Insert)
        return;
    // Exactly 1 turns the lead time on. A missing configuration row or another value leaves the
    // forecast to the user.
    auto config = consulta(QStringLiteral("SELECT /*PRG #1598*/ UTILIZA_LEAD_TIME FROM DURVO.CONFIG_DURVO"));
    config->open();
    if (!config->isEmpty() && config->field(0).asFloat() == 1) {
        auto lead = consulta(QStringLiteral("SELECT /*PRG #1598*/ NVL(LEAD_TIME,0) LEAD_TIME FROM DURVO_MAT.MATERIAL WHERE CODIGO_MATERIAL=:material"));
        lead->paramByName(QStringLiteral("material")).setAsFloat(codigo);
        lead->open();
        // The lead time is used in whole days, so a fraction is cut off: 2.5 counts as 2. A null
        // or missing lead time counts as 0 and gives the request date itself.
        const int dias = lead->isEmpty() ? 0 : int(lead->field(0).asFloat());
        const QDateTime data = valor(QStringLiteral("DATA")).toDateTime();
        // The time of day is dropped. A request of 10 March 14:30 with a lead time of 5 days is
        // forecast for 15 March 00:00. Without a valid request date there is nothing to count
        // from, and the forecast stays null.
        escreve(QStringLiteral("PREVISAO_ENTREGA"), data.isValid() ? QVariant(QDateTime(data.date().addDays(dias), QTime(0, 0))) : QVariant());
        // A calculated forecast is not open to typing. The other branch has to enable the edit
        // again, because the handler runs once for every material entered.
        AdrockDBDateTimeEdit2->setEnabled(false);
    } else {
        AdrockDBDateTimeEdit2->setEnabled(true);
        // The old forecast may belong to the previous material, so it is cleared and the user
        // enters a new one.
        escreve(QStringLiteral("PREVISAO_ENTREGA"), QVariant());
    }
}

// With doAlmoxarifado the text contains :codigo_almoxarifado, which the caller must supply; the
// remaining conditions need no parameter. A material is left out when its most recent entry in the
// blocking history is of type 'B'. If it was blocked on the 1st and a different type was recorded
// on the 5th, it is listed again; one with no history is listed as well.
QStringList TF_Detalhe_Solicitacao_Compra_Usuario::materiaisPesquisaSql(bool estoque, bool doAlmoxarifado)
{
    // Group and permission are tested per material (EXISTS) rather than joined, so that the
    // materials can be read in name order from the name index and the first page shows at once;
    // joined, the database starts from the user's groups and sorts every material before the first.
    QString sql = QStringLiteral(R"SQL(
SELECT /*PRG #1598*/ M.CODIGO_MATERIAL "Código", M.NOME "Descrição"
  FROM DURVO_MAT.MATERIAL M
 WHERE EXISTS (SELECT 1 FROM DURVO_MAT.GRUPO G
                WHERE G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
                  AND G.ATIVO = 1)
   AND EXISTS (SELECT 1 FROM DURVO_MAT.GRUPO_USUARIO U
                WHERE U.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND U.CODIGO_GRUPO = M.CODIGO_GRUPO
                  AND U.USUARIO = TRIM(USER) AND U.SOLICITA_COMPRA = 1)
   AND NOT EXISTS (SELECT 1 FROM DURVO_MAT.HISTORICO_BLOQUEIO_MATERIAL H
                    WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                      AND H.TIPO = 'B'
                      AND H.DATA = (SELECT MAX(H2.DATA) FROM DURVO_MAT.HISTORICO_BLOQUEIO_MATERIAL H2
                                     WHERE H2.CODIGO_MATERIAL = M.CODIGO_MATERIAL))
)SQL").trimmed();
    // The base text was trimmed, so every appended condition starts with its own line break.
    // Without it, the words would run together and the split into lines would miss the boundary.
    if (estoque)
        sql += QStringLiteral("\n   AND NVL(M.APLICACAO_DIRETA,0) = 0");
    if (doAlmoxarifado) {
        sql += QStringLiteral("\n   AND EXISTS (SELECT 1 FROM DURVO_MAT.ESTOQUE E"
                              " JOIN DURVO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
                              " WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado)");
    }
    sql += QStringLiteral("\n ORDER BY M.NOME");
    return sql.split(QLatin1Char('\n'));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton6Click()
{
    // One setting decides both the warehouse condition in the statement and its parameter, so the
    // two cannot get out of step.
    const bool doAlmoxarifado = Utiliza_Baixa_Solicit_Compra == 1;
    QVariantMap parametros;
    if (doAlmoxarifado) {
        const QString almoxarifado = DBEdit13->text().trimmed();
        bool ok = false;
        // An empty or unreadable warehouse is passed as null instead of 0. Null equals no
        // warehouse code, so the search then finds no material rather than ignoring the warehouse.
        const double codigo = almoxarifado.toDouble(&ok);
        parametros.insert(QStringLiteral("codigo_almoxarifado"), ok ? QVariant(codigo) : QVariant());
    }
    // DBEdit2Exit runs after the choice, so the checks that the list does not make, such as the
    // identification's purchase mark, still apply to a picked material.
    pesquisa(DBEdit2, true, QStringLiteral("CODIGO_MATERIAL"), materiaisPesquisaSql(tipo() == TipoEstoque, doAlmoxarifado),
             parametros, CampoDescricao, &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2Exit);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaAplicacaoDireta()
{
    auto q = consulta(QStringLiteral("SELECT /*PRG #1598*/ nvl(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL FROM DURVO_MAT.Material  WHERE codigo_material = :cod_material"));
    // The material is taken from the row, not from the edit. A row without one finds nothing, and
    // the method then leaves the type alone.
    q->paramByName(QStringLiteral("cod_material")).setValue(valor(QStringLiteral("CODIGO_MATERIAL")));
    q->open();
    if (q->isEmpty())
        return;
    // All three conditions are needed: the material is marked for direct application, it is not of
    // type S, and the request is still a stock request. A material of type S keeps the chosen type
    // even when it carries the mark.
    if (q->fieldByName(QStringLiteral("TIPO_MATERIAL")).asString() != QLatin1String("S")
        && q->fieldByName(QStringLiteral("APLICACAO_DIRETA")).asFloat() == 1 && tipo() == TipoEstoque) {
        // The type is corrected before the refusal, so the user returns to the radio group with
        // the direct application already set and only has to confirm it.
        escreve(QStringLiteral("TIPO"), TipoAplicacaoDireta);
        recusa(AdrockDBRadioGroup1, ui::MessageType::Warning,
               QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."));
    }
}

// --- stock panel -------------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::limpaEstoque()
{
    // Zero is shown through the same format as real figures. The button is hidden with them, since
    // a pending quantity of 0 has no requests to list.
    for (QLabel *l : {stEstoqueInicial, stEstoqueMinimo, stEstoqueMaximo, stConsumoAtual, stConsumoAnterior,
                      stConsumoTrimestral, stSolicitacoesPendentes, stOrdensPendentes, stPrecoUltimaCompra})
        l->setText(figura(0));
    B_SolicitacoesPendentes->setVisible(false);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::AtualizaEstoque(double codigoMaterial)
{
    // A row without a warehouse gives 0 here, and the statement reads 0 as the material's default
    // warehouse.
    const double almoxarifado = valor(QStringLiteral("CODIGO_ALMOXARIFADO")).toDouble();
    // A code of zero or less stands for no material, so the panel is reset without asking the
    // database.
    if (codigoMaterial <= 0) {
        limpaEstoque();
        return;
    }
    // Consumption is the company of the material's default warehouse; pending quantities and
    // the last price are the request's company. The previous month runs to the current time of
    // day of its last day, as in the closing report, so the two figures agree.
    auto q = consulta(QStringLiteral(R"SQL(
SELECT /*PRG #1598*/
       durvo_mat.estoque_atual_almoxarifado(m.codigo_material, DECODE(:codigo_almoxarifado, 0, NVL(e.codigo_almoxarifado, m.codigo_almoxarifado), :codigo_almoxarifado), SYSDATE) estoque_atual,
       NVL(e.estoque_minimo, m.estoque_minimo) estoque_minimo,
       NVL(e.estoque_maximo, m.estoque_maximo) estoque_maximo,
       durvo_mat.saidas(m.codigo_material, TRUNC(SYSDATE, 'MM'), SYSDATE, a.codigo_empresa) consumo_mes_atual,
       durvo_mat.saidas(m.codigo_material, TRUNC(ADD_MONTHS(SYSDATE, -1), 'MM'), LAST_DAY(ADD_MONTHS(SYSDATE, -1)), a.codigo_empresa) consumo_mes_anterior,
       NVL(durvo_mat.pkg_solicitacao_compra.consumo_medio_trimestre(m.codigo_material, :data_solicitacao, a.codigo_empresa), 0) consumo_medio_trimestral,
       NVL(durvo_mat.pkg_solicitacao_compra.quantidade_solicitacao(m.codigo_material, DECODE(:codigo_almoxarifado, 0, NVL(e.codigo_almoxarifado, m.codigo_almoxarifado), :codigo_almoxarifado), :codigo_empresa, :data_solicitacao, :ano_solicitacao, :numero_solicitacao), 0) qtde_solicitacao_pendente,
       NVL(durvo_mat.pkg_ordem_compra.quantidade_pendente(m.codigo_material, :codigo_empresa), 0) oc_pendente,
       NVL(durvo_mat.pkg_solicitacao_compra.valor_ultima_compra(m.codigo_material, :data_solicitacao, :codigo_empresa), 0) preco_ultima_compra
  FROM durvo_mat.material m
  LEFT JOIN durvo_mat.estoque e ON e.codigo_material = m.codigo_material
  LEFT JOIN durvo_mat.almoxarifado a ON a.codigo_almoxarifado = m.codigo_almoxarifado
 WHERE m.codigo_material = :codigo_material
   AND NVL(e.codigo_almoxarifado, m.codigo_almoxarifado) = DECODE(:codigo_almoxarifado, 0, m.codigo_almoxarifado, :codigo_almoxarifado)
   AND e.ativo = 1
)SQL"));
    // Bound once, although the statement uses the name several times. With 0 and a default
    // warehouse of 3, the stock row of warehouse 3 is read; with 8, the row of warehouse 8. The
    // condition on e.ativo also drops materials without a stock row, despite the LEFT JOIN, so a
    // material with no active row there returns nothing.
    q->paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(almoxarifado);
    q->paramByName(QStringLiteral("codigo_material")).setAsFloat(codigoMaterial);
    // This value and those below keep their own type, and a null stays null. A new request may not
    // have a number yet.
    q->paramByName(QStringLiteral("data_solicitacao")).setValue(valor(QStringLiteral("DATA")));
    q->paramByName(QStringLiteral("codigo_empresa")).setValue(valor(QStringLiteral("CODIGO_EMPRESA")));
    q->paramByName(QStringLiteral("ano_solicitacao")).setValue(valor(QStringLiteral("ANO_SOLICITACAO")));
    q->paramByName(QStringLiteral("numero_solicitacao")).setValue(valor(QStringLiteral("NUMERO_SOLICITACAO")));
    q->open();
    // The labels must stand in the same order as ColunasEstoque, since one index serves both
    // lists. At index 3, for example, consumo_mes_atual goes to stConsumoAtual. A label added here
    // needs its column at the same position there.
    QLabel *const textos[] = {stEstoqueInicial, stEstoqueMinimo, stEstoqueMaximo, stConsumoAtual, stConsumoAnterior,
                              stConsumoTrimestral, stSolicitacoesPendentes, stOrdensPendentes, stPrecoUltimaCompra};
    double pendentes = 0;
    for (int i = 0; i < int(std::size(textos)); ++i) {
        // Without a row every figure becomes 0, so nothing of the previous material stays visible.
        const double v = q->isEmpty() ? 0 : q->fieldByName(QLatin1String(ColunasEstoque[i])).asFloat();
        textos[i]->setText(figura(v));
        if (i == ColunaPendentes)
            pendentes = v;
    }
    // The pending quantity itself decides, not its text in the user's number format.
    B_SolicitacoesPendentes->setVisible(pendentes != 0);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_SolicitacoesPendentesClick()
{
    abreSolicitacoesPendentes();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::abreSolicitacoesPendentes()
{
    // One viewer per opening, owned by the editor and released when it closes.
    TF_SolicitacoesPendentes viewer(this);
    viewer.atualiza_Grid(valor(QStringLiteral("CODIGO_MATERIAL")), valor(QStringLiteral("CODIGO_EMPRESA")),
                         valor(QStringLiteral("CODIGO_ALMOXARIFADO")), valor(QStringLiteral("DATA")).toDateTime(),
                         valor(QStringLiteral("ANO_SOLICITACAO")), valor(QStringLiteral("NUMERO_SOLICITACAO")));
    // The call blocks until the viewer is closed, so the local object lives as long as its window.
    // It is destroyed on leaving the method, which also takes it off the editor's list of
    // children.
    viewer.exec();
}
