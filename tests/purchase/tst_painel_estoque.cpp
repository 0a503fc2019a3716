// The stock panel of the single request editor, opened from the request list on the demo database
// with a material of its own: every figure against planted movements (some on the last day of the
// previous month, before and after the current time of day), the figures printed as the grids
// print them, the pending requests of a request without a warehouse, and the delivery forecast
// from the lead time when a request is added to a batch.

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>

#include "data/Utilities.h"
#include "engine/Query.h"
#include "purchase/U_SolicitacoesPendentes.h"
#include "tests/purchase/EditorPelaLista.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/FixtureMain.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/GridFooter.h"

using testsupport::FixtureDatabase;
using editorpelalista::Editor;
using testsupport::typeAndLeave;

namespace {

constexpr int Material = 5001;
constexpr int Solicitacao = 9001;      // the request opened
constexpr int Pendente = 9002;         // another open request of the material, warehouse 1
constexpr int OutroAlmoxarifado = 9003; // another one, warehouse 2
constexpr double LoteEstoqueAlmoxarifado1 = 7;
constexpr int DiasDeEntrega = 15;

struct Ambiente
{
    FixtureDatabase db{FixtureDatabase::Demo};
    testsupport::ReportedErrors erros;
    // A message box no test expects fails the test instead of waiting for a user.
    ui::ScriptedMessages inesperadas;
    std::unique_ptr<TF_SolicitacaoCompraLote> lista;
    QDateTime agora;
    int ano = 0;

    Ambiente()
    {
        constexpr int MeioDia = 12;
        db.setClockOffset(MeioDia - QTime::currentTime().hour());
        db.bindAlias();
        agora = DataHoraServidor();
        // The server clock of the fixture stands near midday: an hour either side stays in its day.
        Q_ASSERT(agora.time() > QTime(1, 0) && agora.time() < QTime(23, 0));
        ano = agora.date().year();

        // A copy of the demo's first material (family and group the user may request), kept in
        // warehouse 1 with its own limits and lead time.
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO,"
                               " CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA, CODIGO_IDENTIFICACAO, APLICACAO_DIRETA,"
                               " TIPO_MATERIAL, DATA_VISTO, SITUACAO, LEAD_TIME, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, XYZ)"
                               " SELECT ?1, 'MATERIAL DO PAINEL', CODIGO_FAMILIA, CODIGO_GRUPO, 1, CODIGO_UNIDADE_MEDIDA,"
                               " CODIGO_IDENTIFICACAO, APLICACAO_DIRETA, TIPO_MATERIAL, DATA_VISTO, SITUACAO, ?2, 1, 2, XYZ"
                               " FROM DURVO_MAT__MATERIAL WHERE CODIGO_MATERIAL = 1001"),
                {Material, DiasDeEntrega});
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO,"
                               " UNIDADE_DEFAULT, FATOR_CONVERSAO) SELECT ?1, UNIDADE_MEDIDA_CONVERSAO, UNIDADE_DEFAULT,"
                               " FATOR_CONVERSAO FROM DURVO_MAT__CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = 1001"),
                {Material});
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ESTOQUE_MINIMO,"
                               " ESTOQUE_MAXIMO, ATIVO) VALUES (?1, 1, 5, 50, 1)"),
                {Material});

        // 100 in before the quarter; out: 7 in the middle of last month, on its last day 2 at
        // midnight, 3 an hour before the current time of day, 4 an hour after it and 5 in its
        // last second; 6 this month. Stock 73, this month 6, last month 12 (up to the current
        // time of day of its last day, as the closing report counts it), the three whole months
        // before this one 21 (a mean of 7).
        const QDate inicioMes(agora.date().year(), agora.date().month(), 1);
        const QDate ultimoDia = inicioMes.addDays(-1);
        movimento(1, inicioMes.addMonths(-3).startOfDay().addSecs(8 * 3600), "E", 100);
        movimento(2, QDateTime(inicioMes.addMonths(-1).addDays(9), QTime(10, 0)), "S", 7);
        movimento(3, ultimoDia.startOfDay(), "S", 2);
        movimento(4, QDateTime(ultimoDia, agora.time().addSecs(-3600)), "S", 3);
        movimento(5, QDateTime(ultimoDia, agora.time().addSecs(3600)), "S", 4);
        movimento(6, QDateTime(ultimoDia, QTime(23, 59, 59)), "S", 5);
        movimento(7, inicioMes.startOfDay(), "S", 6);

        // An open purchase order: 50 ordered, 20 received, at 12,345.678 (the last price).
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA,"
                               " DATA_EMISSAO, SITUACAO) VALUES (2000, 99001, 1, ?1, 'A')"),
                {agora.addDays(-40)});
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ITEM_ORDEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                               " CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO)"
                               " VALUES (99001, 2000, 99001, ?1, 50, 20, 12345.678)"),
                {Material});

        solicitacao(Solicitacao, 0, 3, QStringLiteral("P"), 1);
        solicitacao(Pendente, 2, 1234.5, QStringLiteral("S"), 1);
        solicitacao(OutroAlmoxarifado, 2, 10, QStringLiteral("S"), 2);

        lista = std::make_unique<TF_SolicitacaoCompraLote>();
        testsupport::showActive(lista.get());
        editorpelalista::mostraTudo(*lista);
    }
    ~Ambiente() { lista.reset(); }

    void movimento(int id, const QDateTime &data, const char *tipo, double quantidade)
    {
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, CODIGO_MATERIAL,"
                               " CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, DATA, TIPO_MOVIMENTO, QUANTIDADE)"
                               " VALUES (?1, ?2, 1, 1, ?3, ?4, ?5)"),
                {9900000 + id, Material, data, QString::fromLatin1(tipo), quantidade});
    }

    void solicitacao(int numero, int diasAtras, double quantidade, const QString &aprovado, const QVariant &almoxarifado)
    {
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO,"
                               " ID_SOLICITACAO_COMPRA, ORIGEM, CODIGO_EMPRESA, DATA, TIPO, CODIGO_MATERIAL, QUANTIDADE,"
                               " CODIGO_UNIDADE_MEDIDA, PRIORIDADE, CODIGO_FUNCIONARIO, CODIGO_ALMOXARIFADO, APROVADO)"
                               " SELECT ?1, ?2, ?2, 'P', 1, ?3, 1, ?4, ?5, CODIGO_UNIDADE_MEDIDA, 0, 1, ?6, ?7"
                               " FROM DURVO_MAT__MATERIAL WHERE CODIGO_MATERIAL = ?4"),
                {ano, numero, agora.date().addDays(-diasAtras).startOfDay(), Material, quantidade, almoxarifado,
                 aprovado});
    }
};

// The panel as read: "caption=figure" for each of its nine figures.
QStringList figuras(Editor &e)
{
    const std::pair<const char *, QLabel *> textos[] = {
        {"Atual", e.stEstoqueInicial}, {"Mínimo", e.stEstoqueMinimo}, {"Máximo", e.stEstoqueMaximo},
        {"Mês atual", e.stConsumoAtual}, {"Mês anterior", e.stConsumoAnterior},
        {"Consumo Médio", e.stConsumoTrimestral}, {"Solicitações Pendentes", e.stSolicitacoesPendentes},
        {"Ordens Pendentes", e.stOrdensPendentes}, {"Preço da última compra", e.stPrecoUltimaCompra}};
    QStringList lidas;
    for (const auto &[legenda, texto] : textos)
        lidas << QString::fromUtf8(legenda) + QLatin1Char('=') + texto->text();
    return lidas;
}

// Opens the viewer by the panel's button and reads its rows ("number: quantity" as shown) and
// its total.
void leVisualizador(Editor &e, QStringList &linhas, QString &total)
{
    editorpelalista::naJanela<TF_SolicitacoesPendentes>([&] { ui::clickButton(e.B_SolicitacoesPendentes); },
                                                       [&](TF_SolicitacoesPendentes &v) {
        ui::DataGrid &g = *v.cxGrid1;
        for (int r = 0; r < g.model()->rowCount(); ++r)
            linhas << g.model()->index(r, g.columnOf(QStringLiteral("NUMERO_SOLICITACAO"))).data().toString()
                          + QStringLiteral(": ")
                          + g.model()->index(r, g.columnOf(QStringLiteral("QUANTIDADE"))).data().toString();
        total = v.cxGrid1Rodape->summaryText(QStringLiteral("QUANTIDADE"));
    });
}

} // namespace

class TstPainelEstoque : public QObject
{
    Q_OBJECT

private slots:
    void figurasDoPainel();
    void pendentesComoNaGrade();
    void semAlmoxarifadoListaTodos();
    void previsaoPeloPrazo_data();
    void previsaoPeloPrazo();
    void cabeNaTela_data();
    void cabeNaTela();
};

// Every figure of the panel of the opened request. "Mês anterior" runs to the current time of
// day of the previous month's last day, as the closing report's figure; the numbers carry the
// Brazilian separators.
void TstPainelEstoque::figurasDoPainel()
{
    Ambiente a;
    editorpelalista::altera(*a.lista, Solicitacao, [&](Editor &e) {
        QCOMPARE(figuras(e), (QStringList{
                                 QStringLiteral("Atual=73,00"), QStringLiteral("Mínimo=5,00"), QStringLiteral("Máximo=50,00"),
                                 QStringLiteral("Mês atual=6,00"), QStringLiteral("Mês anterior=12,00"),
                                 QStringLiteral("Consumo Médio=7,00"), QStringLiteral("Solicitações Pendentes=1.234,50"),
                                 QStringLiteral("Ordens Pendentes=30,00"), QStringLiteral("Preço da última compra=12.345,68")}));
        QVERIFY(!e.B_SolicitacoesPendentes->isHidden());
        // Without a material, the panel shows zeros by the same rule and hides the button.
        e.AtualizaEstoque(0);
        for (const QString &f : figuras(e))
            QVERIFY2(f.endsWith(QStringLiteral("=0,00")), qPrintable(f));
        QVERIFY(e.B_SolicitacoesPendentes->isHidden());
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The pending quantity in the panel and in the viewer's grid is one text.
void TstPainelEstoque::pendentesComoNaGrade()
{
    Ambiente a;
    a.db.exec(QStringLiteral("DELETE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = ?1"), {OutroAlmoxarifado});
    editorpelalista::altera(*a.lista, Solicitacao, [&](Editor &e) {
        QStringList linhas;
        QString total;
        leVisualizador(e, linhas, total);
        QCOMPARE(linhas, QStringList{QStringLiteral("%1: %2").arg(Pendente).arg(e.stSolicitacoesPendentes->text())});
        QCOMPARE(e.stSolicitacoesPendentes->text(), QStringLiteral("1.234,50"));
        QCOMPARE(total, QStringLiteral(" 1.234,50"));
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// A request without a warehouse: the panel reads it as any warehouse and shows a pending figure;
// the viewer lists the pending requests of every warehouse.
void TstPainelEstoque::semAlmoxarifadoListaTodos()
{
    Ambiente a;
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET CODIGO_ALMOXARIFADO = NULL WHERE NUMERO_SOLICITACAO = ?1"),
              {Solicitacao});
    editorpelalista::altera(*a.lista, Solicitacao, [&](Editor &e) {
        QVERIFY(e.DBEdit13->text().isEmpty());
        QVERIFY(!e.B_SolicitacoesPendentes->isHidden());
        QStringList linhas;
        QString total;
        leVisualizador(e, linhas, total);
        QCOMPARE(linhas, (QStringList{QStringLiteral("%1: 1.234,50").arg(Pendente),
                                      QStringLiteral("%1: 10,00").arg(OutroAlmoxarifado)}));
        QCOMPARE(total, QStringLiteral(" 1.244,50"));
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstPainelEstoque::previsaoPeloPrazo_data()
{
    QTest::addColumn<int>("usaPrazo");      // UTILIZA_LEAD_TIME
    QTest::addColumn<QVariant>("prazo");    // the material's LEAD_TIME
    QTest::addColumn<int>("diasDepois");    // the forecast in days after the request date; -1: none
    QTest::newRow("prazo de 15 dias") << 1 << QVariant(DiasDeEntrega) << DiasDeEntrega;
    QTest::newRow("prazo nulo vale 0") << 1 << QVariant() << 0;
    QTest::newRow("sem uso do prazo") << 0 << QVariant(DiasDeEntrega) << -1;
}

// A material typed into a new request of a batch: with the lead time in use the forecast is the
// request date plus the material's lead time and cannot be edited; without, it is empty and
// editable.
void TstPainelEstoque::previsaoPeloPrazo()
{
    QFETCH(int, usaPrazo);
    QFETCH(QVariant, prazo);
    QFETCH(int, diasDepois);
    Ambiente a;
    a.db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_LEAD_TIME = ?1"), {usaPrazo});
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__MATERIAL SET LEAD_TIME = ?1 WHERE CODIGO_MATERIAL = ?2"), {prazo, Material});
    editorpelalista::adicionaNoLote(*a.lista, LoteEstoqueAlmoxarifado1, [&](Editor &e) {
        QCOMPARE(e.MainTable->state(), dbe::DataSetState::Insert);
        typeAndLeave(e.DBEdit2, QString::number(Material));
        QCOMPARE(e.DBTxtMaterial->text(), QStringLiteral("MATERIAL DO PAINEL"));
        const QDate data = e.MainTable->fieldByName(QStringLiteral("DATA")).asDateTime().date();
        QVERIFY(data.isValid());
        const dbe::Field &previsao = e.MainTable->fieldByName(QStringLiteral("PREVISAO_ENTREGA"));
        if (diasDepois < 0) {
            QVERIFY(previsao.isNull());
            QVERIFY(e.AdrockDBDateTimeEdit2->isEnabled());
        } else {
            QCOMPARE(previsao.asDateTime(), data.addDays(diasDepois).startOfDay());
            QVERIFY(!e.AdrockDBDateTimeEdit2->isEnabled());
        }
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstPainelEstoque::cabeNaTela_data()
{
    QTest::addColumn<int>("planoUnificado");
    QTest::addColumn<int>("tipo");
    QTest::newRow("plano unificado, estoque") << 1 << 1;
    QTest::newRow("plano unificado, aplicação direta") << 1 << 2;
    QTest::newRow("plano próprio") << 0 << 1;
}

// The editor fits a 1366 x 768 screen (with room for a title bar and a task bar) and shows every
// control of the tab "Geral" whole: the stock panel's last rows and its button included.
void TstPainelEstoque::cabeNaTela()
{
    QFETCH(int, planoUnificado);
    QFETCH(int, tipo);
    constexpr int LarguraTela = 1366;
    constexpr int AlturaUtil = 768 - 40 - 30;   // less a task bar and the window's title bar
    Ambiente a;
    a.db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET PLANO_CONTAS_UNIFICADO = ?1"), {planoUnificado});
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET TIPO = ?1 WHERE NUMERO_SOLICITACAO = ?2"),
              {tipo, Solicitacao});
    editorpelalista::altera(*a.lista, Solicitacao, [&](Editor &e) {
        QCOMPARE(e.GroupBox1->isVisible(), planoUnificado == 0 || tipo == 2);
        QVERIFY2(e.width() <= LarguraTela && e.height() <= AlturaUtil,
                 qPrintable(QStringLiteral("%1 x %2").arg(e.width()).arg(e.height())));
        QList<QWidget *> controles = e.TabSheet1->findChildren<QWidget *>();
        controles << e.Panel1->findChildren<QWidget *>();
        for (QWidget *w : controles) {
            if (!w->isVisible() || w->size().isEmpty())
                continue;
            // What a window clipped at its edge, or a row squeezed out of its group, would not show.
            QVERIFY2(w->visibleRegion().boundingRect() == w->rect(),
                     qPrintable(w->objectName() + QLatin1Char(' ') + w->metaObject()->className()));
        }
        QVERIFY(e.B_SolicitacoesPendentes->isVisible());
        QVERIFY(e.stPrecoUltimaCompra->isVisible());
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

FIXTURE_TEST_MAIN(TstPainelEstoque)
#include "tst_painel_estoque.moc"
