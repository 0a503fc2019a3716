// The development database's objects under their Oracle names, and the module's write statements
// on requests, batches and attachments run through the engine against them.

#include <QtTest>

#include "engine/Connection.h"
#include "engine/Errors.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/devdb/OracleSql.h"

using devdbtest::oracleExec;
using devdbtest::oracleValue;
using testsupport::FixtureDatabase;

namespace {

// The batch editor's statements on a batch's requests.
const char *const insertBatchRequest =
    "INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA /*PRG# 2076*/ "
    "(ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_OBJETO_CUSTO, CODIGO_MATERIAL, ANO_PROCESSO, "
    " NUMERO_PROCESSO, DATA, QUANTIDADE, PREVISAO_ENTREGA, APROVADO, AUTORIZANTE, MARCA, CODIGO_USUARIO, "
    " TIPO, FORMA, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, OBSERVACAO, CODIGO_FUNCIONARIO, USO_INTERNO, "
    " CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA, DATA_APROVACAO, PRIORIDADE, CODIGO_ALMOXARIFADO, "
    " ID_SOLICITACAO_LOTE, SEQUENCIAL_ORDEM_SERVICO, ORIGEM) "
    "VALUES (:ANO_SOLICITACAO, :NUMERO_SOLICITACAO, :CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_MATERIAL, "
    " :ANO_PROCESSO, :NUMERO_PROCESSO, :DATA, :QUANTIDADE, :PREVISAO_ENTREGA, :APROVADO, :AUTORIZANTE, :MARCA, "
    " :CODIGO_USUARIO, :TIPO, :FORMA, :CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_EMPENHO, :OBSERVACAO, "
    " :CODIGO_FUNCIONARIO, :USO_INTERNO, :CODIGO_UNIDADE_MEDIDA, :CODIGO_EMPRESA, :DATA_APROVACAO, "
    " :PRIORIDADE, :CODIGO_ALMOXARIFADO, :ID_SOLICITACAO_LOTE, :SEQUENCIAL_ORDEM_SERVICO, :ORIGEM)";

// The key appears under two sets of names: :NUMERO_SOLICITACAO carries the number to write and
// :OLD_NUMERO_SOLICITACAO the number to look for, so one statement can also renumber a request.
// SET leaves out ID_SOLICITACAO_LOTE, ORIGEM and DATA_APROVACAO, which therefore keep their stored
// values. The single parameter :CODIGO_OBJETO_CUSTO_ORCAMENTO feeds both cost object columns.
const char *const updateRequest =
    "UPDATE DURVO_MAT.SOLICITACAO_COMPRA /*PRG# 2076*/ SET "
    " ANO_SOLICITACAO = :ANO_SOLICITACAO, NUMERO_SOLICITACAO = :NUMERO_SOLICITACAO, "
    " CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_MATERIAL = :CODIGO_MATERIAL, "
    " ANO_PROCESSO = :ANO_PROCESSO, NUMERO_PROCESSO = :NUMERO_PROCESSO, DATA = :DATA, QUANTIDADE = :QUANTIDADE, "
    " PREVISAO_ENTREGA = :PREVISAO_ENTREGA, APROVADO = :APROVADO, AUTORIZANTE = :AUTORIZANTE, MARCA = :MARCA, "
    " CODIGO_USUARIO = :CODIGO_USUARIO, TIPO = :TIPO, FORMA = :FORMA, "
    " CODIGO_OBJETO_CUSTO_ORCAMENTO = :CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO = :CODIGO_EMPENHO, "
    " OBSERVACAO = :OBSERVACAO, CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO, USO_INTERNO = :USO_INTERNO, "
    " CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA = :CODIGO_EMPRESA, "
    " PRIORIDADE = :PRIORIDADE, CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO, "
    " SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO "
    "WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO";

// Finds the request by year and number alone, so the parameter map needs just the two OLD_
// entries.
const char *const deleteRequest =
    "DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA /*PRG# 2076*/ "
    "WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO";

// TRUNC is applied to DATA_SOLICITACAO but not to DATA_CRIACAO, so one timestamp bound to both is
// stored as midnight in the first column and with its time in the second. RELATORIO_APROVACAO is
// not named here; closingReportStoredAndCleared fills it later with an UPDATE.
const char *const insertBatch =
    "INSERT INTO DURVO_MAT.SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO, DESCRICAO, "
    " DATA_CRIACAO, USUARIO_CRIACAO, ORIGEM, TIPO, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, "
    " SEQUENCIAL_ORDEM_SERVICO, PRIORIDADE, USO_INTERNO) "
    "VALUES (:ID_SOLICITACAO_LOTE, :CODIGO_EMPRESA, TRUNC(:DATA_SOLICITACAO), :DESCRICAO, :DATA_CRIACAO, "
    " :USUARIO_CRIACAO, :ORIGEM, :TIPO, :CODIGO_ALMOXARIFADO, :CODIGO_FUNCIONARIO, :SEQUENCIAL_ORDEM_SERVICO, "
    " :PRIORIDADE, :USO_INTERNO)";

// The keys must match the placeholders of insertBatch. The one date goes to both date columns, so
// a difference between them after the insert comes from the statement's TRUNC and not from the
// data. A default QVariant() stands for null.
QVariantMap batchRow(double id, const QDateTime &date)
{
    return {{"ID_SOLICITACAO_LOTE", id}, {"CODIGO_EMPRESA", 1.0}, {"DATA_SOLICITACAO", date},
            {"DESCRICAO", "LOTE DE TESTE"}, {"DATA_CRIACAO", date}, {"USUARIO_CRIACAO", "COMPRADOR"},
            {"ORIGEM", "L"}, {"TIPO", 1.0}, {"CODIGO_ALMOXARIFADO", 1.0}, {"CODIGO_FUNCIONARIO", 1.0},
            {"SEQUENCIAL_ORDEM_SERVICO", QVariant()}, {"PRIORIDADE", 0.0}, {"USO_INTERNO", QVariant()}};
}

// The keys match the placeholders of insertBatchRequest. There is no CODIGO_OBJETO_CUSTO entry
// because the statement writes the 101 from CODIGO_OBJETO_CUSTO_ORCAMENTO into both columns. A
// batch number must belong to a stored batch; tests that want a request without one pass 0 and
// overwrite the entry with null before inserting.
QVariantMap requestRow(double year, double number, double batch)
{
    // One clock reading serves both dates, which keeps PREVISAO_ENTREGA ten days after DATA even
    // if the test runs across midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return {{"ANO_SOLICITACAO", year}, {"NUMERO_SOLICITACAO", number}, {"CODIGO_OBJETO_CUSTO_ORCAMENTO", 101.0},
            {"CODIGO_MATERIAL", 1001.0}, {"ANO_PROCESSO", QVariant()}, {"NUMERO_PROCESSO", QVariant()},
            {"DATA", now}, {"QUANTIDADE", 5.0}, {"PREVISAO_ENTREGA", now.addDays(10)}, {"APROVADO", "P"},
            {"AUTORIZANTE", QVariant()}, {"MARCA", "SKF"}, {"CODIGO_USUARIO", QVariant()}, {"TIPO", 1.0},
            {"FORMA", 1.0}, {"CODIGO_EMPENHO", 3101.0}, {"OBSERVACAO", "TESTE"}, {"CODIGO_FUNCIONARIO", 1.0},
            {"USO_INTERNO", QVariant()}, {"CODIGO_UNIDADE_MEDIDA", "PC"}, {"CODIGO_EMPRESA", 1.0},
            {"DATA_APROVACAO", QVariant()}, {"PRIORIDADE", 0.0}, {"CODIGO_ALMOXARIFADO", 1.0},
            {"ID_SOLICITACAO_LOTE", batch}, {"SEQUENCIAL_ORDEM_SERVICO", QVariant()}, {"ORIGEM", "L"}};
}

// Turns a row made for the insert into parameters for updateRequest. The row is taken by value, so
// the caller's map stays as it was and can be used again with another old key, as
// batchRequestStatements does with 10 and then 99.
QVariantMap updateParams(QVariantMap row, double oldYear, double oldNumber)
{
    // These three have no placeholder in updateRequest. Once they are gone and the OLD_ pair is
    // added, the map holds the names the statement mentions and no others.
    row.remove("DATA_APROVACAO");
    row.remove("ID_SOLICITACAO_LOTE");
    row.remove("ORIGEM");
    row.insert("OLD_ANO_SOLICITACAO", oldYear);
    row.insert("OLD_NUMERO_SOLICITACAO", oldNumber);
    return row;
}

// Returns an empty string when the action succeeds. Callers look for a non-empty text in the
// result, so a statement that was wrongly accepted fails their check too. Exceptions of types
// other than dbe::Error pass through and are not turned into text.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const dbe::Error &error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and again for each data row, so the
// tests share no rows and can use the same batch and request numbers without clashing.
class TestDevDbSchema : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<FixtureDatabase>();
        m_db->bindAlias();
        // Written against the native table name, with two underscores where the Oracle name has a
        // dot. The INSERT has no column list, so it depends on the table's column order and count.
        // COMPRADOR is also the user that batchRow and the attachment test write.
        m_db->exec("INSERT INTO DURVO__USUARIO_EMPRESA VALUES ('COMPRADOR', 1)");
    }
    // Also runs after a failed check, so the next init() never meets the previous fixture.
    void cleanup() { m_db.reset(); }

    void objectHasColumns_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("columns");
        // The table and both views share this list, so a column added here is demanded of all
        // three.
        const QString request =
            "ANO_SOLICITACAO, NUMERO_SOLICITACAO, ID_SOLICITACAO_COMPRA, ID_SOLICITACAO_LOTE, ORIGEM, CODIGO_EMPRESA, "
            "DATA, TIPO, FORMA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, MARCA, OBSERVACAO, USO_INTERNO, "
            "PREVISAO_ENTREGA, PRIORIDADE, CODIGO_FUNCIONARIO, CODIGO_ALMOXARIFADO, SEQUENCIAL_ORDEM_SERVICO, "
            "CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, APROVADO, DATA_APROVACAO, "
            "AUTORIZANTE, CODIGO_USUARIO, ANO_PROCESSO, NUMERO_PROCESSO, DATA_BAIXA, ID_ITEM_COMPRA";
        // Starts with a comma because it is appended directly to the request list. The views must
        // offer these columns on top of the table's own.
        const QString viewExtras =
            ", MATERIAL, CODIGO_FAMILIA, FAMILIA, CODIGO_GRUPO, GRUPO, UNIDADE_MEDIDA, DESCRICAO_ORDEM_SERVICO, "
            "ORDEM_COMPRA";
        const QList<QPair<QString, QString>> objects = {
            {"DURVO_MAT.SOLICITACAO_COMPRA", request},
            {"DURVO_MAT.V_SOLICITACAO_COMPRA_USUARIO", request + viewExtras},
            {"DURVO_MAT.V_SOLICITACAO_COMPRA_ABERTO", request + viewExtras},
            {"DURVO_MAT.SOLICITACAO_LOTE",
             "ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO, DESCRICAO, DATA_CRIACAO, USUARIO_CRIACAO, ORIGEM, "
             "TIPO, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, SEQUENCIAL_ORDEM_SERVICO, PRIORIDADE, USO_INTERNO, "
             "DATA_FECHAMENTO, USUARIO_FECHAMENTO, RELATORIO_APROVACAO"},
            {"DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS",
             "ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO, OBSERVACAO, ANEXO, "
             "ENVIAR_FORNECEDOR, USUARIO, DATA"},
            {"DURVO_MAT.MATERIAL",
             "CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA, "
             "CODIGO_IDENTIFICACAO, APLICACAO_DIRETA, TIPO_MATERIAL, DATA_VISTO, SITUACAO, LEAD_TIME, "
             "ESTOQUE_MINIMO, ESTOQUE_MAXIMO, XYZ"},
            {"DURVO_MAT.FAMILIA", "CODIGO_FAMILIA, NOME"},
            {"DURVO_MAT.GRUPO", "CODIGO_FAMILIA, CODIGO_GRUPO, NOME, ATIVO, CODIGO_EMPENHO, CONTA_CONTABIL"},
            {"DURVO_MAT.GRUPO_USUARIO", "USUARIO, CODIGO_FAMILIA, CODIGO_GRUPO, SOLICITA_COMPRA"},
            {"DURVO_MAT.GRUPO_CONTA_CONTABIL", "CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPRESA, CONTA_ESTOQUE"},
            {"DURVO_MAT.GRUPO_OBJETO_EMPENHO", "CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO"},
            {"DURVO_MAT.UNIDADE_MEDIDA", "CODIGO_UNIDADE_MEDIDA, DESCRICAO"},
            {"DURVO_MAT.CONVERSAO_UNIDADE", "CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, UNIDADE_DEFAULT"},
            {"DURVO_MAT.IDENTIFICACAO", "CODIGO_IDENTIFICACAO, CONFIRMA, COMPRA"},
            {"DURVO_MAT.ESTOQUE",
             "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ID_ENDERECO_ALMOXARIFADO, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, ATIVO"},
            {"DURVO_MAT.ENDERECO_ALMOXARIFADO", "ID_ENDERECO_ALMOXARIFADO"},
            {"DURVO_MAT.ALMOXARIFADO", "CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME"},
            {"DURVO_MAT.V_ALMOXARIFADO", "CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME, CODIGO_OBJETO_CUSTO"},
            {"DURVO_MAT.HISTORICO_BLOQUEIO_MATERIAL", "ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL, TIPO, DATA"},
            {"DURVO_MAT.ORDEM_COMPRA", "ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA"},
            {"DURVO_MAT.PARAMETRO_MATERIAIS", "CODIGO_EMPRESA, ATIVAR_ALCADAS_COMPRAS"},
            {"DURVO_FIS.EMPRESA", "CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO"},
            {"DURVO_FIS.FILIAL", "CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL"},
            {"DURVO_FIS.CONTA_CONTABIL", "CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, POSSUI_CENTRO_CUSTO"},
            {"DURVO_FIS.CONTA_CONTABIL_OBJETO_CUSTO", "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO"},
            {"DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO",
             "CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"},
            {"DURVO_GER.EMPENHO", "CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO"},
            {"DURVO_GER.OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO"},
            {"DURVO_GER.OBJETO_CUSTO_FUNCIONARIO", "CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO"},
            {"DURVO_GER.ALCADA_WF", "ID_ALCADA_WF, CODIGO_EMPRESA"},
            {"DURVO_GER.ALCADA_WF_CUSTO",
             "ID_ALCADA_WF_CUSTO, ID_ALCADA_WF, CODIGO_OBJETO_CUSTO, ALCADA_VALOR, NIVEL_1, NIVEL_2, NIVEL_3, NIVEL_4"},
            {"DURVO_GER.ALCADA_WF_CUSTO_VALOR", "ID_ALCADA_WF_CUSTO, ALCADA_VALOR, NIVEL_1, NIVEL_2, NIVEL_3, NIVEL_4"},
            {"DURVO_GER.ALCADA_WF_GRUPO",
             "ID_ALCADA_WF_GRUPO, ID_ALCADA_WF, CODIGO_FAMILIA, CODIGO_GRUPO, ALCADA_VALOR, NIVEL_1, NIVEL_2, NIVEL_3, NIVEL_4"},
            {"DURVO_GER.ALCADA_WF_GRUPO_VALOR", "ID_ALCADA_WF_GRUPO, ALCADA_VALOR, NIVEL_1, NIVEL_2, NIVEL_3, NIVEL_4"},
            {"DURVO_RH.FUNCIONARIO",
             "CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_OBJETO_CUSTO, ALTERAR_EMPENHO_SOLICIT_COMPRA"},
            {"DURVO_MAN.ORDEM_SERVICO",
             "SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, DATA_ABERTURA, DESCRICAO_ORDEM_SERVICO, "
             "DATA_PRE_ENCERRAMENTO, DATA_ENCERRAMENTO"},
            {"DURVO.CONFIG_DURVO",
             "PLANO_CONTAS_UNIFICADO, UTILIZA_BAIXA_SOLICIT_COMPRA, UTILIZA_REPLICACAO_DADOS, "
             "DATA_SOLICITACAO_COMPRA, UTILIZA_LEAD_TIME, UTILIZA_GRUPO_CONTAS"},
            {"durvo.durvo_session", "name, c_value, n_value"},
        };
        for (const auto &object : objects)
            QTest::newRow(qPrintable(object.first)) << object.first << object.second;
    }

    // WHERE 1 = 0 keeps the result empty whatever the fixture holds, yet the object and column
    // names must still be resolved for the statement to run. A missing name therefore fails the
    // data row that carries that object's name.
    void objectHasColumns()
    {
        QFETCH(QString, object);
        QFETCH(QString, columns);
        dbe::Query query;
        query.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns, object));
        query.open();
        // The expected count comes from the commas: "CODIGO_FAMILIA, NOME" splits into 2 parts and
        // must give 2 fields. The lists must therefore hold plain column names, with no expression
        // that contains a comma.
        QCOMPARE(query.fieldCount(), int(columns.split(',').size()));
        QVERIFY(query.isEmpty());
    }

    // The column names are in mixed and lower case on purpose of coverage: they must resolve just
    // like the upper-case ones. The values are only required to be present and are not compared
    // with anything.
    void configurationHasOneRowOfNumbers()
    {
        dbe::Query query;
        query.setSql("SELECT Utiliza_Baixa_Solicit_Compra, plano_contas_unificado FROM DURVO.CONFIG_DURVO");
        query.open();
        QCOMPARE(query.recordCount(), 1);
        QVERIFY(!query.field(0).isNull());
        QVERIFY(!query.field(1).isNull());
    }

    void sequenceCountsUp_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::newRow("lote") << "DURVO_MAT.SQ_SOLICITACAO_LOTE";
        QTest::newRow("solicitacao") << "DURVO_MAT.SQ_SOLICITACAO_COMPRA";
        QTest::newRow("anexos") << "DURVO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS";
    }

    // Each call runs its own statement, so the two NEXTVAL readings must follow each other with
    // nothing else drawing from the sequence in between. A start at 1 must be followed by 2.
    void sequenceCountsUp()
    {
        QFETCH(QString, sequence);
        const QString sql = QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(sequence);
        const double first = oracleValue(sql).toDouble();
        const double second = oracleValue(sql).toDouble();
        // Checks a lower bound and not exactly 1, so the sequence may start higher. A null result
        // would convert to 0 and fail here.
        QVERIFY(first >= 1);
        QCOMPARE(second, first + 1);
    }

    // The batch editor's insert, update and delete, as the module issues them.
    void batchRequestStatements()
    {
        // Taken once and reused in the comparisons below. A second clock reading could fall on
        // another day or in another hour and fail the test for no reason.
        const QDateTime now = QDateTime::currentDateTime();
        // The batch has to exist before its requests, because they refer to it by a foreign key.
        QCOMPARE(oracleExec(insertBatch, batchRow(1, now)), 1);
        // Stored at midnight; the creation time keeps its time of day.
        QCOMPARE(oracleValue("SELECT DATA_SOLICITACAO FROM DURVO_MAT.SOLICITACAO_LOTE").toDateTime(),
                 QDateTime(now.date(), QTime(0, 0)));
        // Only the hour is compared, so a loss of fractions of a second in storage does not
        // matter. A row created at 14:35 must give 14, where a truncated time would give 0.
        QCOMPARE(oracleValue("SELECT DATA_CRIACAO FROM DURVO_MAT.SOLICITACAO_LOTE").toDateTime().time().hour(),
                 now.time().hour());

        // Both requests go into batch 1. The header update further down relies on there being
        // exactly two of them.
        QCOMPARE(oracleExec(insertBatchRequest, requestRow(2024, 10, 1)), 1);
        QCOMPARE(oracleExec(insertBatchRequest, requestRow(2024, 11, 1)), 1);

        // The key comes from the database, distinct per request.
        const QVariant first = oracleValue(
            "SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 10");
        const QVariant second = oracleValue(
            "SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 11");
        // The null checks come before the comparison because a null converts to 0: a null and a
        // key of 5 would otherwise pass as two distinct keys.
        QVERIFY(!first.isNull());
        QVERIFY(!second.isNull());
        QVERIFY(first.toDouble() != second.toDouble());

        // Update by the old key: one row, the key and the batch stay.
        QVariantMap changed = requestRow(2024, 10, 1);
        // The base row has a quantity of 5, so reading back 9 proves that the update was written.
        changed["QUANTIDADE"] = 9.0;
        QCOMPARE(oracleExec(updateRequest, updateParams(changed, 2024, 10)), 1);
        QCOMPARE(oracleValue("SELECT QUANTIDADE FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 10")
                     .toDouble(), 9.0);
        // The same database key after the update shows that the row was changed in place and not
        // deleted and inserted again.
        QCOMPARE(oracleValue("SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT.SOLICITACAO_COMPRA "
                             "WHERE NUMERO_SOLICITACAO = 10").toDouble(), first.toDouble());
        // A row changed away by someone else is not found by its old key.
        QCOMPARE(oracleExec(updateRequest, updateParams(changed, 2024, 99)), 0);

        // The header goes into every request of the batch.
        QCOMPARE(oracleExec("update durvo_mat.solicitacao_compra set codigo_funcionario = :codigo_funcionario, "
                            "codigo_almoxarifado = :codigo_almoxarifado, prioridade = :prioridade, "
                            "sequencial_ordem_servico = :sequencial_ordem_servico, tipo = :tipo, "
                            "uso_interno = :uso_interno where id_solicitacao_lote = :id_solicitacao_lote",
                            {{"codigo_funcionario", "7"}, {"codigo_almoxarifado", "2"}, {"prioridade", "1"},
                             {"sequencial_ordem_servico", ""}, {"tipo", "1"}, {"uso_interno", "URGENTE"},
                             {"id_solicitacao_lote", "1"}}), 2);
        // requestRow stored warehouse 1 and priority 0, so two rows with 2 and 1 can only come
        // from the header update. That update bound its numbers as text, and they must still
        // compare equal to numeric literals here.
        QCOMPARE(oracleValue("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE CODIGO_ALMOXARIFADO = 2 "
                             "AND PRIORIDADE = 1").toInt(), 2);

        // A batch that still has requests cannot be deleted.
        const QString refused = errorOf([] {
            // Batch 1 still holds requests 10 and 11 at this point. The refused DELETE must change
            // nothing, since the deletes that follow expect to find each row.
            oracleExec("DELETE FROM DURVO_MAT.SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = :OLD_ID_SOLICITACAO_LOTE",
                       {{"OLD_ID_SOLICITACAO_LOTE", 1.0}});
        });
        QVERIFY2(refused.contains("FOREIGN KEY", Qt::CaseInsensitive), qPrintable(refused));

        // Requests go first and the batch last. With both requests gone, the DELETE on the batch
        // that was refused above now removes its one row.
        QCOMPARE(oracleExec(deleteRequest, {{"OLD_ANO_SOLICITACAO", 2024.0}, {"OLD_NUMERO_SOLICITACAO", 10.0}}), 1);
        QCOMPARE(oracleExec(deleteRequest, {{"OLD_ANO_SOLICITACAO", 2024.0}, {"OLD_NUMERO_SOLICITACAO", 11.0}}), 1);
        QCOMPARE(oracleExec("DELETE FROM DURVO_MAT.SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = :OLD_ID",
                            {{"OLD_ID", 1.0}}), 1);
    }

    // Deletes the request with the highest key and then adds another. Numbering by the largest
    // stored key plus one would restart on the emptied table: key 1 would be deleted and 1 handed
    // out again. The test demands a larger key, so old references cannot come to point at a new
    // request.
    void requestKeyIsNeverReused()
    {
        QCOMPARE(oracleExec(insertBatch, batchRow(1, QDateTime::currentDateTime())), 1);
        oracleExec(insertBatchRequest, requestRow(2024, 1, 1));
        const double first = oracleValue("SELECT MAX(ID_SOLICITACAO_COMPRA) FROM DURVO_MAT.SOLICITACAO_COMPRA").toDouble();
        oracleExec(deleteRequest, {{"OLD_ANO_SOLICITACAO", 2024.0}, {"OLD_NUMERO_SOLICITACAO", 1.0}});
        oracleExec(insertBatchRequest, requestRow(2024, 2, 1));
        // Only request 2 is left, so MAX is simply its key.
        QVERIFY(oracleValue("SELECT MAX(ID_SOLICITACAO_COMPRA) FROM DURVO_MAT.SOLICITACAO_COMPRA").toDouble() > first);
    }

    // The single editor's insert does not name ORIGEM: such a request is a standard one.
    void singleRequestWithoutOrigin()
    {
        QVariantMap row = requestRow(2024, 20, 0);
        row.remove("ORIGEM");
        // Replaces the 0 passed above. No batch 0 exists, so the foreign key would refuse the row,
        // while null means that it belongs to no batch.
        row["ID_SOLICITACAO_LOTE"] = QVariant();
        // Derives the statement by cutting the last column and the last value. The colon keeps the
        // two patterns apart, so each matches once, and 28 columns with 28 values become 27 of
        // each. ORIGEM must stay last in both lists of insertBatchRequest, or the patterns no
        // longer match.
        QString sql = insertBatchRequest;
        sql.replace(", ORIGEM)", ")").replace(", :ORIGEM)", ")");
        QCOMPARE(oracleExec(sql, row), 1);
        // Reading through the view also requires the request to be visible there. P differs from
        // the L that requestRow supplies, so it cannot come from the parameters.
        QCOMPARE(oracleValue("SELECT ORIGEM FROM DURVO_MAT.V_SOLICITACAO_COMPRA_USUARIO WHERE NUMERO_SOLICITACAO = 20")
                     .toString(), QString("P"));
    }

    // The request table is empty in a new fixture, so this attachment for request 2024/5 is stored
    // without a matching request.
    void attachmentStatements()
    {
        // The explicit length of 10 is needed: without it the array would end at the zero byte and
        // hold just PDF. The zero and the 0xff, which is not valid UTF-8, reveal any step that
        // handles the content as text.
        const QByteArray bytes("PDF\0bytes\xff", 10);
        QCOMPARE(oracleExec("INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS (id_solicitacao_compra_anexos, "
                            "ano_solicitacao, numero_solicitacao, nome_arquivo, anexo, enviar_fornecedor, usuario, data) "
                            "VALUES (:id, :ano, :numero, :nome, :anexo, 1, :usuario, TRUNC(SYSDATE))",
                            {{"id", 1.0}, {"ano", 2024.0}, {"numero", 5.0}, {"nome", "proposta.pdf"},
                             {"anexo", bytes}, {"usuario", "COMPRADOR"}}), 1);
        QCOMPARE(oracleExec("UPDATE DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS SET OBSERVACAO = :OBSERVACAO, "
                            "ENVIAR_FORNECEDOR = :ENVIAR_FORNECEDOR WHERE ID_SOLICITACAO_COMPRA_ANEXOS = "
                            ":OLD_ID_SOLICITACAO_COMPRA_ANEXOS",
                            {{"OBSERVACAO", "PROPOSTA"}, {"ENVIAR_FORNECEDOR", 0.0},
                             {"OLD_ID_SOLICITACAO_COMPRA_ANEXOS", 1.0}}), 1);
        dbe::Query query;
        query.setSql("select anexo, observacao, enviar_fornecedor, data from DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS "
                     "where ano_solicitacao = :ano_solicitacao and numero_solicitacao = :numero_solicitacao");
        query.paramByName("ano_solicitacao").setAsFloat(2024);
        query.paramByName("numero_solicitacao").setAsFloat(5);
        query.open();
        // The comparison covers length and content, so a value cut at the zero byte fails.
        QCOMPARE(query.field(0).asBytes(), bytes);
        QCOMPARE(query.field(1).asString(), QString("PROPOSTA"));
        // The insert stored 1, so 0 shows that the update reached this column.
        QCOMPARE(query.field(2).asInteger(), 0);
        QCOMPARE(query.field(3).asDateTime().time(), QTime(0, 0));
        query.close();
        QCOMPARE(oracleExec("DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID",
                            {{"OLD_ID", 1.0}}), 1);
    }

    void closingReportStoredAndCleared()
    {
        // This is the only batch in the fixture, so the reads below need no WHERE clause.
        oracleExec(insertBatch, batchRow(3, QDateTime::currentDateTime()));
        const QByteArray pdf = "%PDF-1.4 report";
        QCOMPARE(oracleExec("UPDATE DURVO_MAT.SOLICITACAO_LOTE SET RELATORIO_APROVACAO = :RELATORIO "
                            "WHERE ID_SOLICITACAO_LOTE = :ID", {{"RELATORIO", pdf}, {"ID", 3.0}}), 1);
        QCOMPARE(oracleValue("SELECT RELATORIO_APROVACAO FROM DURVO_MAT.SOLICITACAO_LOTE").toByteArray(), pdf);
        // Clears the column with a literal NULL, so the ID is the only parameter to bind.
        oracleExec("UPDATE DURVO_MAT.SOLICITACAO_LOTE SET RELATORIO_APROVACAO = NULL WHERE ID_SOLICITACAO_LOTE = :ID",
                   {{"ID", 3.0}});
        QVERIFY(oracleValue("SELECT RELATORIO_APROVACAO FROM DURVO_MAT.SOLICITACAO_LOTE").isNull());
    }

    // Values the ERP would refuse are refused, with a message that names what is wrong.
    void invalidRequestRefused_data()
    {
        // The value column is declared as QVariant, and Qt Test requires the streamed type to
        // match the declared one. That is why even plain strings and numbers are wrapped below.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expectedInError");
        // The two length rows expect the name of the constraint in the message, which tells the
        // user which field is too long. The other rows expect just the kind of rule that was
        // broken.
        QTest::newRow("observation too long") << "OBSERVACAO" << QVariant(QString(1025, 'x')) << "TAMANHO_OBSERVACAO";
        QTest::newRow("internal use too long") << "USO_INTERNO" << QVariant(QString(251, 'x')) << "TAMANHO_USO_INTERNO";
        QTest::newRow("unknown approval state") << "APROVADO" << QVariant("X") << "CHECK";
        QTest::newRow("unknown type") << "TIPO" << QVariant(3.0) << "CHECK";
        QTest::newRow("no company") << "CODIGO_EMPRESA" << QVariant() << "NOT NULL";
        QTest::newRow("no number") << "NUMERO_SOLICITACAO" << QVariant() << "NOT NULL";
    }

    void invalidRequestRefused()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, expectedInError);
        QVariantMap row = requestRow(2024, 30, 0);
        row["ID_SOLICITACAO_LOTE"] = QVariant();
        // Overwrites one entry of a row that is otherwise accepted, so the refusal can only be due
        // to that column.
        row[column] = value;
        const QString error = errorOf([&] { oracleExec(insertBatchRequest, row); });
        QVERIFY2(error.contains(expectedInError, Qt::CaseInsensitive), qPrintable(error));
        // A refused insert must leave no row behind. The count covers the whole table, which works
        // because the fixture starts without requests.
        QCOMPARE(oracleValue("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_COMPRA").toInt(), 0);
    }

    // The first insert runs outside errorOf, so a failure there ends the test and is not mistaken
    // for the expected refusal. The statement does not supply ID_SOLICITACAO_COMPRA, so the clash
    // comes from the repeated request data, year 2024 and number 40.
    void duplicateRequestRefused()
    {
        QVariantMap row = requestRow(2024, 40, 0);
        row["ID_SOLICITACAO_LOTE"] = QVariant();
        oracleExec(insertBatchRequest, row);
        const QString error = errorOf([&] { oracleExec(insertBatchRequest, row); });
        QVERIFY2(error.contains("UNIQUE", Qt::CaseInsensitive), qPrintable(error));
    }

private:
    // Holds a fixture only between init() and cleanup() and is null otherwise.
    std::unique_ptr<FixtureDatabase> m_db;
};

QTEST_GUILESS_MAIN(TestDevDbSchema)
#include "tst_devdb_schema.moc"
