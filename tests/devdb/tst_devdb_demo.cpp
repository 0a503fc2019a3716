// The demo data hold every situation a new user needs to walk through the screens: each check
// is a question the screens ask, through the engine and the views, as the main demo user.

#include <QImage>
#include <QtTest>

#include "tests/support/FixtureDatabase.h"
#include "tests/devdb/OracleSql.h"

using devdbtest::oracleValue;
using testsupport::FixtureDatabase;

namespace {

// The request list's default period: the last 30 days up to the server's date.
const char *const recent = "DATA >= TRUNC(SYSDATE) - 30";
// Not written off, with the write-off setting in use as the demo has it.
const char *const notWrittenOff = "DATA_BAIXA IS NULL";

} // namespace

class TestDevDbDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<FixtureDatabase>(FixtureDatabase::Demo, QStringLiteral("COMPRADOR"));
        m_db->bindAlias();
    }
    void cleanupTestCase() { m_db.reset(); }

    void holds_data()
    {
        QTest::addColumn<QString>("query");
        const QString batchRequests =
            QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.V_SOLICITACAO_COMPRA_USUARIO WHERE ID_SOLICITACAO_LOTE IS NOT "
                           "NULL AND %1 AND ").arg(recent);
        const QString singles =
            QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.V_SOLICITACAO_COMPRA_USUARIO WHERE ID_SOLICITACAO_LOTE IS NULL "
                           "AND ORIGEM IN ('C', 'P') AND %1 AND ").arg(recent);

        // Requests in batches, by the list's batch rules.
        QTest::newRow("batch: awaiting") << batchRequests + "APROVADO = 'P' AND " + notWrittenOff;
        QTest::newRow("batch: approved") << batchRequests + "APROVADO = 'S' AND NVL(NUMERO_PROCESSO, 0) = 0 AND "
                                                + notWrittenOff;
        QTest::newRow("batch: rejected") << batchRequests + "APROVADO = 'N' AND " + notWrittenOff;
        QTest::newRow("batch: in purchasing") << batchRequests + "NVL(NUMERO_PROCESSO, 0) <> 0 AND ORDEM_COMPRA = 0 "
                                                     "AND APROVADO <> 'N' AND " + notWrittenOff;
        QTest::newRow("batch: bought") << batchRequests + "ORDEM_COMPRA > 0 AND " + notWrittenOff;
        QTest::newRow("batch: written off") << batchRequests + "DATA_BAIXA IS NOT NULL";
        QTest::newRow("batch: request without approval state") << batchRequests + "APROVADO IS NULL";
        QTest::newRow("batch without requests")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_LOTE L WHERE L.DATA_SOLICITACAO >= "
                              "TRUNC(SYSDATE) - 30 AND NOT EXISTS (SELECT 1 FROM DURVO_MAT.SOLICITACAO_COMPRA S "
                              "WHERE S.ID_SOLICITACAO_LOTE = L.ID_SOLICITACAO_LOTE)");
        QTest::newRow("open batch")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_LOTE WHERE DATA_FECHAMENTO IS NULL AND "
                              "USUARIO_FECHAMENTO IS NULL AND DATA_SOLICITACAO >= TRUNC(SYSDATE) - 30");
        QTest::newRow("closed batch with its report")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_LOTE WHERE DATA_FECHAMENTO IS NOT NULL AND "
                              "USUARIO_FECHAMENTO IS NOT NULL AND RELATORIO_APROVACAO IS NOT NULL "
                              "AND DATA_SOLICITACAO >= TRUNC(SYSDATE) - 30");
        QTest::newRow("closed batch that can be reopened")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_LOTE L WHERE DATA_FECHAMENTO IS NOT NULL "
                              "AND EXISTS (SELECT 1 FROM DURVO_MAT.SOLICITACAO_COMPRA S WHERE S.ID_SOLICITACAO_LOTE = "
                              "L.ID_SOLICITACAO_LOTE) AND NOT EXISTS (SELECT 1 FROM DURVO_MAT.SOLICITACAO_COMPRA S "
                              "WHERE S.ID_SOLICITACAO_LOTE = L.ID_SOLICITACAO_LOTE AND (NVL(S.APROVADO, 'X') <> 'P' "
                              "OR S.DATA_APROVACAO IS NOT NULL))");
        QTest::newRow("batch of direct application with a service order")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_LOTE WHERE TIPO = 2 AND "
                              "SEQUENCIAL_ORDEM_SERVICO IS NOT NULL");

        // Requests outside batches, by the list's single-request rules.
        QTest::newRow("single: awaiting") << singles + "APROVADO = 'P' AND DATA_APROVACAO IS NULL";
        QTest::newRow("single: approved") << singles + "APROVADO = 'S' AND NVL(NUMERO_PROCESSO, 0) = 0 AND "
                                                       "DATA_APROVACAO IS NOT NULL AND DATA_BAIXA IS NULL";
        QTest::newRow("single: rejected") << singles + "APROVADO = 'N' AND DATA_BAIXA IS NULL";
        QTest::newRow("single: in purchasing") << singles + "NVL(NUMERO_PROCESSO, 0) <> 0 AND ORDEM_COMPRA = 0";
        QTest::newRow("single: bought") << singles + "ORDEM_COMPRA > 0";
        QTest::newRow("single: written off") << singles + "DATA_BAIXA IS NOT NULL";
        QTest::newRow("single: from the console") << singles + "ORIGEM = 'C'";
        QTest::newRow("single: standard") << singles + "ORIGEM = 'P'";
        QTest::newRow("single: material no longer registered") << singles + "MATERIAL IS NULL";
        QTest::newRow("open request for the single editor")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.V_SOLICITACAO_COMPRA_ABERTO WHERE ID_SOLICITACAO_LOTE IS NULL");
        QTest::newRow("request with attachments")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS A JOIN "
                              "DURVO_MAT.SOLICITACAO_COMPRA S ON S.ANO_SOLICITACAO = A.ANO_SOLICITACAO AND "
                              "S.NUMERO_SOLICITACAO = A.NUMERO_SOLICITACAO");

        // Companies and people.
        QTest::newRow("company that is a branch of another")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.FILIAL F JOIN DURVO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = "
                              "F.CODIGO_EMPRESA JOIN DURVO_FIS.EMPRESA B ON B.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL");
        QTest::newRow("company the user may not work in")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.EMPRESA WHERE DURVO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 0");
        QTest::newRow("company with approval rules enforced")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.PARAMETRO_MATERIAIS WHERE ATIVAR_ALCADAS_COMPRAS = 1 "
                              "AND DURVO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1");
        QTest::newRow("company without approval rules")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.EMPRESA E WHERE DURVO.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) "
                              "= 1 AND NOT EXISTS (SELECT 1 FROM DURVO_MAT.PARAMETRO_MATERIAIS P WHERE P.CODIGO_EMPRESA "
                              "= E.CODIGO_EMPRESA AND P.ATIVAR_ALCADAS_COMPRAS = 1)");
        QTest::newRow("the user is an employee with a cost object")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_RH.FUNCIONARIO WHERE UPPER(USERNAME) = UPPER(USER) AND "
                              "CODIGO_OBJETO_CUSTO IS NOT NULL AND ALTERAR_EMPENHO_SOLICIT_COMPRA = 1");
        QTest::newRow("the user has rights")
            << QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE NVL(DURVO.PKG_DURVO.GET_NO_INSERT, 0) = 0");
        QTest::newRow("a user without an employee row")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO.USUARIO U WHERE NOT EXISTS (SELECT 1 FROM DURVO_RH.FUNCIONARIO F "
                              "WHERE UPPER(F.USERNAME) = U.USUARIO)");
        QTest::newRow("an employee without a cost object who is a user")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_RH.FUNCIONARIO WHERE USERNAME IS NOT NULL AND "
                              "CODIGO_OBJETO_CUSTO IS NULL");
        QTest::newRow("employees who are not users")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_RH.FUNCIONARIO WHERE USERNAME IS NULL");

        // Warehouses, families and groups.
        QTest::newRow("warehouse with a cost object")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.V_ALMOXARIFADO WHERE CODIGO_OBJETO_CUSTO IS NOT NULL");
        QTest::newRow("warehouse without a cost object")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.V_ALMOXARIFADO V WHERE CODIGO_OBJETO_CUSTO IS NULL AND "
                              "EXISTS (SELECT 1 FROM DURVO_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = V.CODIGO_ALMOXARIFADO)");
        QTest::newRow("warehouse without stock rows")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.ALMOXARIFADO A WHERE NOT EXISTS (SELECT 1 FROM "
                              "DURVO_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO)");
        QTest::newRow("active group") << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.GRUPO WHERE ATIVO = 1");
        QTest::newRow("inactive group with a material")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.GRUPO G JOIN DURVO_MAT.MATERIAL M ON M.CODIGO_FAMILIA = "
                              "G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO WHERE G.ATIVO = 0");
        QTest::newRow("group the user may not request")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.GRUPO_USUARIO WHERE USUARIO = USER AND SOLICITA_COMPRA = 0");
        QTest::newRow("group with its own accounts")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.GRUPO_OBJETO_EMPENHO");
        QTest::newRow("group without accounts of its own")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.GRUPO G WHERE G.CODIGO_EMPENHO IS NULL AND NOT EXISTS "
                              "(SELECT 1 FROM DURVO_MAT.GRUPO_OBJETO_EMPENHO O WHERE O.CODIGO_FAMILIA = G.CODIGO_FAMILIA "
                              "AND O.CODIGO_GRUPO = G.CODIGO_GRUPO)");

        // Materials of every kind the rules tell apart.
        const QString materials = QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.MATERIAL M WHERE ");
        QTest::newRow("material: stock") << materials + "NVL(APLICACAO_DIRETA, 0) = 0 AND TIPO_MATERIAL = 'M'";
        QTest::newRow("material: direct application") << materials + "APLICACAO_DIRETA = 1 AND TIPO_MATERIAL = 'M'";
        QTest::newRow("material: product") << materials + "TIPO_MATERIAL = 'P'";
        QTest::newRow("material: S") << materials + "TIPO_MATERIAL = 'S'";
        QTest::newRow("material: blocked by its history")
            << materials + "(SELECT H.TIPO FROM DURVO_MAT.HISTORICO_BLOQUEIO_MATERIAL H WHERE "
                           "H.ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT MAX(X.ID_HISTORICO_BLOQUEIO_MATERIAL) FROM "
                           "DURVO_MAT.HISTORICO_BLOQUEIO_MATERIAL X WHERE X.CODIGO_MATERIAL = M.CODIGO_MATERIAL)) = 'B'";
        QTest::newRow("material: blocked by situation")
            << materials + "SITUACAO = 'B' AND NOT EXISTS (SELECT 1 FROM DURVO_MAT.HISTORICO_BLOQUEIO_MATERIAL H "
                           "WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL)";
        QTest::newRow("material: released by history despite its situation")
            << materials + "SITUACAO = 'B' AND EXISTS (SELECT 1 FROM DURVO_MAT.HISTORICO_BLOQUEIO_MATERIAL H "
                           "WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL)";
        QTest::newRow("material: not released") << materials + "DATA_VISTO IS NULL";
        QTest::newRow("material: no identification") << materials + "CODIGO_IDENTIFICACAO IS NULL";
        QTest::newRow("material: identification forbids buying")
            << materials + "EXISTS (SELECT 1 FROM DURVO_MAT.IDENTIFICACAO I WHERE I.CODIGO_IDENTIFICACAO = "
                           "M.CODIGO_IDENTIFICACAO AND NVL(I.COMPRA, 0) = 0)";
        QTest::newRow("material: needs approval")
            << materials + "EXISTS (SELECT 1 FROM DURVO_MAT.IDENTIFICACAO I WHERE I.CODIGO_IDENTIFICACAO = "
                           "M.CODIGO_IDENTIFICACAO AND I.CONFIRMA = 1)";
        QTest::newRow("material: approved on creation")
            << materials + "EXISTS (SELECT 1 FROM DURVO_MAT.IDENTIFICACAO I WHERE I.CODIGO_IDENTIFICACAO = "
                           "M.CODIGO_IDENTIFICACAO AND NVL(I.CONFIRMA, 0) = 0 AND I.COMPRA = 1)";
        QTest::newRow("material: no default unit")
            << materials + "NOT EXISTS (SELECT 1 FROM DURVO_MAT.CONVERSAO_UNIDADE C WHERE C.CODIGO_MATERIAL = "
                           "M.CODIGO_MATERIAL AND C.UNIDADE_DEFAULT = 1)";
        QTest::newRow("material: with lead time") << materials + "LEAD_TIME > 0";
        QTest::newRow("material: without lead time") << materials + "LEAD_TIME IS NULL";
        QTest::newRow("material: with stock rows")
            << materials + "EXISTS (SELECT 1 FROM DURVO_MAT.ESTOQUE E WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL)";
        QTest::newRow("material: without stock rows")
            << materials + "NOT EXISTS (SELECT 1 FROM DURVO_MAT.ESTOQUE E WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL)";
        QTest::newRow("material: inactive stock row")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.ESTOQUE WHERE ATIVO = 0");

        // Stock, consumption, orders and prices as the stock panel reads them.
        QTest::newRow("stock on hand")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.ESTOQUE E WHERE "
                              "DURVO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(E.CODIGO_MATERIAL, E.CODIGO_ALMOXARIFADO, SYSDATE) > 0");
        QTest::newRow("consumption of the previous month")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.MATERIAL M JOIN DURVO_MAT.ALMOXARIFADO A ON "
                              "A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO WHERE DURVO_MAT.SAIDAS(M.CODIGO_MATERIAL, "
                              "ADD_MONTHS(TRUNC(SYSDATE, 'MM'), -1), TRUNC(SYSDATE, 'MM') - 1, A.CODIGO_EMPRESA) > 0");
        QTest::newRow("quarterly consumption")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.MATERIAL M JOIN DURVO_MAT.ALMOXARIFADO A ON "
                              "A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO WHERE "
                              "DURVO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE(M.CODIGO_MATERIAL, SYSDATE, "
                              "A.CODIGO_EMPRESA) > 0");
        QTest::newRow("average cost")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.MATERIAL M WHERE "
                              "DURVO_MAT.CUSTO_MEDIO(M.CODIGO_MATERIAL, SYSDATE, 1) > 0");
        QTest::newRow("last purchase price")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.MATERIAL M WHERE "
                              "DURVO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA(M.CODIGO_MATERIAL, SYSDATE, 1) > 0");
        QTest::newRow("quantity on open orders")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.MATERIAL M WHERE "
                              "DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(M.CODIGO_MATERIAL, 1) > 0");
        QTest::newRow("other pending requests")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.MATERIAL M WHERE "
                              "DURVO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(M.CODIGO_MATERIAL, 0, 1, SYSDATE, "
                              "0, 0) > 0");

        // Accounts, cost objects, approval rules, service orders.
        QTest::newRow("leaf ledger account")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.CONTA_CONTABIL WHERE "
                              "DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 0");
        QTest::newRow("synthetic ledger account")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.CONTA_CONTABIL WHERE "
                              "DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 1");
        QTest::newRow("account fixing one cost object")
            << QStringLiteral("SELECT COUNT(*) FROM (SELECT CODIGO_CONTA_CONTABIL FROM "
                              "DURVO_FIS.CONTA_CONTABIL_OBJETO_CUSTO GROUP BY CODIGO_CONTA_CONTABIL HAVING COUNT(*) = 1)");
        QTest::newRow("account allowing several cost objects")
            << QStringLiteral("SELECT COUNT(*) FROM (SELECT CODIGO_CONTA_CONTABIL FROM "
                              "DURVO_FIS.CONTA_CONTABIL_OBJETO_CUSTO GROUP BY CODIGO_CONTA_CONTABIL HAVING COUNT(*) > 1)");
        QTest::newRow("account without a cost object")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.CONTA_CONTABIL WHERE POSSUI_CENTRO_CUSTO = 0 AND "
                              "DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 0");
        QTest::newRow("inactive account") << QStringLiteral("SELECT COUNT(*) FROM DURVO_GER.EMPENHO WHERE ATIVO = 0");
        QTest::newRow("inactive cost object")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_GER.OBJETO_CUSTO WHERE ATIVO = 0");
        QTest::newRow("cost-object rule with fixed levels")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_GER.ALCADA_WF_CUSTO WHERE ALCADA_VALOR = 0");
        QTest::newRow("cost-object rule by value")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_GER.ALCADA_WF_CUSTO C JOIN DURVO_GER.ALCADA_WF_CUSTO_VALOR V "
                              "ON V.ID_ALCADA_WF_CUSTO = C.ID_ALCADA_WF_CUSTO WHERE C.ALCADA_VALOR = 1");
        QTest::newRow("group rule with fixed levels")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_GER.ALCADA_WF_GRUPO WHERE ALCADA_VALOR = 0");
        QTest::newRow("group rule by value")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_GER.ALCADA_WF_GRUPO G JOIN DURVO_GER.ALCADA_WF_GRUPO_VALOR V "
                              "ON V.ID_ALCADA_WF_GRUPO = G.ID_ALCADA_WF_GRUPO WHERE G.ALCADA_VALOR = 1");
        QTest::newRow("open service order")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAN.ORDEM_SERVICO WHERE DATA_PRE_ENCERRAMENTO IS NULL AND "
                              "DATA_ENCERRAMENTO IS NULL");
        QTest::newRow("closed service order")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAN.ORDEM_SERVICO WHERE DATA_ENCERRAMENTO IS NOT NULL");
        QTest::newRow("company of the user with stock but no chart of accounts (nor a head office's)")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.EMPRESA E WHERE DURVO.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1 "
                              "AND NOT EXISTS (SELECT 1 FROM DURVO_FIS.CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = "
                              "E.CODIGO_EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM DURVO_FIS.FILIAL F "
                              "WHERE F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)) AND EXISTS (SELECT 1 FROM "
                              "DURVO_MAT.V_ALMOXARIFADO V JOIN DURVO_MAT.ESTOQUE S ON S.CODIGO_ALMOXARIFADO = "
                              "V.CODIGO_ALMOXARIFADO WHERE V.CODIGO_EMPRESA = E.CODIGO_EMPRESA)");
        QTest::newRow("stocked material of a group whose own leaf account is its only one")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.GRUPO G JOIN DURVO_MAT.MATERIAL M ON M.CODIGO_FAMILIA = "
                              "G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO JOIN DURVO_MAT.ESTOQUE S ON "
                              "S.CODIGO_MATERIAL = M.CODIGO_MATERIAL JOIN DURVO_FIS.CONTA_CONTABIL C ON C.CONTA = "
                              "G.CODIGO_EMPENHO AND C.CODIGO_EMPRESA = 1 WHERE G.ATIVO = 1 AND "
                              "DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 AND NOT EXISTS "
                              "(SELECT 1 FROM DURVO_MAT.GRUPO_OBJETO_EMPENHO O WHERE O.CODIGO_FAMILIA = G.CODIGO_FAMILIA "
                              "AND O.CODIGO_GRUPO = G.CODIGO_GRUPO)");
        QTest::newRow("request with process number 0 (in no purchase process)")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_PROCESSO = 0 AND "
                              "ID_SOLICITACAO_LOTE IS NULL");
        QTest::newRow("pending accounting inconsistency of the user")
            << QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.INCONSISTENCIA_PENDENTE WHERE USUARIO = USER");
    }

    void holds()
    {
        QFETCH(QString, query);
        QVERIFY2(oracleValue(query).toInt() > 0, qPrintable(query));
    }

    void everyCompanyHasABitmapLogo()
    {
        dbe::Query query;
        query.setSql("SELECT CODIGO_EMPRESA, LOGOTIPO FROM DURVO_FIS.EMPRESA");
        query.open();
        int companies = 0;
        for (query.first(); !query.eof(); query.next()) {
            QImage logo;
            QVERIFY2(logo.loadFromData(query.field(1).asBytes(), "BMP"), qPrintable(query.field(0).asString()));
            QVERIFY(!logo.isNull());
            ++companies;
        }
        QVERIFY(companies >= 3);
    }

    void sequencesFollowTheData_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("highest");
        QTest::newRow("batches") << "DURVO_MAT.SQ_SOLICITACAO_LOTE"
                                 << "SELECT MAX(ID_SOLICITACAO_LOTE) FROM DURVO_MAT.SOLICITACAO_LOTE";
        QTest::newRow("requests") << "DURVO_MAT.SQ_SOLICITACAO_COMPRA"
                                  << "SELECT MAX(NUMERO_SOLICITACAO) FROM DURVO_MAT.SOLICITACAO_COMPRA";
        QTest::newRow("attachments") << "DURVO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS"
                                     << "SELECT MAX(ID_SOLICITACAO_COMPRA_ANEXOS) FROM DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS";
    }

    // A new batch, request or attachment never collides with a demo row.
    void sequencesFollowTheData()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, highest);
        QVERIFY(oracleValue(QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(sequence)).toDouble()
                > oracleValue(highest).toDouble());
    }

private:
    std::unique_ptr<FixtureDatabase> m_db;
};

QTEST_MAIN(TestDevDbDemo)
#include "tst_devdb_demo.moc"
