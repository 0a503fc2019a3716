// The routine substitutes, called by their Oracle names through the engine, each on a small
// fixture that shows its rule.

#include <QtTest>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "devdb/DevDb.h"
#include "engine/Errors.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/devdb/OracleSql.h"

using devdbtest::daysFromNow;
using devdbtest::oracleExec;
using devdbtest::oracleValue;
using testsupport::FixtureDatabase;

namespace {

// Moves the local clock by a possibly fractional or negative number of days. The product is cut to
// whole seconds, so -1.5 becomes 129600 seconds back.
QDateTime fromNow(double days)
{
    return QDateTime::currentDateTime().addSecs(qint64(days * 24 * 3600));
}

// Day number of midnight of a date.
double dayNumber(const QDate &date)
{
    // Counting starts at 1899-12-30 as day 0, so 2024-05-20 gives 45432. Callers add a fraction
    // for the time of day, such as 0.5 for noon.
    return double(QDate(1899, 12, 30).daysTo(date));
}

// Writes one stock movement straight into the fixture table, where the schema and table are joined
// by two underscores instead of the dot used in the Oracle statements. Leaving out the price binds
// a null, which the issue rows ("S") in these tests rely on.
void movement(FixtureDatabase &db, int id, int material, int warehouse, int company, double date, const char *kind,
              double quantity, const QVariant &price = {})
{
    db.exec("INSERT INTO DURVO_MAT__MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
            "CODIGO_EMPRESA, DATA, TIPO_MOVIMENTO, QUANTIDADE, VALOR_UNITARIO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            {id, material, warehouse, company, date, kind, quantity, price});
}

// Runs the action and hands back the text of the dbe::Error it throws. An empty result means that
// nothing was thrown; exceptions of other types pass through to the caller.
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

// Qt Test calls init and cleanup around each test function and again around each of its data rows.
// Every row therefore starts on a new fixture, and a test can insert the same fixed keys each
// time.
class TestDevDbRoutines : public QObject
{
    Q_OBJECT

private slots:
    // The alias has to be bound before a test body runs, because oracleExec and oracleValue are
    // called without a connection.
    void init()
    {
        m_db = std::make_unique<FixtureDatabase>();
        m_db->bindAlias();
    }
    // Also runs after a failed check, so the rows of one failed case do not reach the next.
    void cleanup() { m_db.reset(); }

    // Covers the three states a right can have: granted (1), refused (0) and not set. An empty
    // QVariant stands for the expected null.
    void userRights_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("insert") << "GET_NO_INSERT" << QVariant(1.0);
        QTest::newRow("update") << "GET_NO_UPDATE" << QVariant(0.0);
        QTest::newRow("delete, unset") << "GET_NO_DELETE" << QVariant();
    }

    void userRights()
    {
        QFETCH(QString, routine);
        QFETCH(QVariant, expected);
        // The three values line up with the insert, update and delete rights. The row belongs to
        // COMPRADOR, the user the fixture's own connection works as.
        m_db->exec("INSERT INTO DURVO__DIREITO_USUARIO VALUES ('COMPRADOR', 1, 0, NULL)");
        // The routine name is put into the text because a bind variable can carry a value but not
        // a function name.
        const QString sql = QStringLiteral("SELECT durvo.pkg_durvo.%1 V FROM DUAL").arg(routine);
        const QVariant value = oracleValue(sql);
        QCOMPARE(value.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(value.toDouble(), expected.toDouble());

        // Another user without a row: every right reads null.
        auto other = m_db->openConnection("VISITANTE");
        // The handle is a plain pointer into the connection held by other. Locals are destroyed in
        // reverse order, so the query and the database go before the connection they use.
        dbe::Database database;
        database.setDatabaseName("Other");
        database.setHandle(other.get());
        dbe::Query query;
        query.setDatabaseName("Other");
        query.setSql(sql);
        query.open();
        QVERIFY(query.field(0).isNull());
    }

    // The answer is read as 1 or 0. A null or unknown company reads as 0, and a number given as
    // text is accepted like the number itself.
    void companyPermission_data()
    {
        QTest::addColumn<QVariant>("company");
        QTest::addColumn<double>("expected");
        QTest::newRow("allowed") << QVariant(2.0) << 1.0;
        QTest::newRow("other user's") << QVariant(3.0) << 0.0;
        QTest::newRow("unknown") << QVariant(99.0) << 0.0;
        QTest::newRow("null") << QVariant() << 0.0;
        QTest::newRow("as text") << QVariant("2") << 1.0;
    }

    void companyPermission()
    {
        QFETCH(QVariant, company);
        QFETCH(double, expected);
        // Company 3 has a row, but for GERENTE. Asking for it as COMPRADOR must give 0, which
        // shows that the user is matched as well as the company.
        m_db->exec("INSERT INTO DURVO__USUARIO_EMPRESA VALUES ('COMPRADOR', 1), ('COMPRADOR', 2), ('GERENTE', 3)");
        QCOMPARE(oracleValue("SELECT durvo.permissao_empresa(:empresa) P FROM DUAL", {{"empresa", company}}).toDouble(),
                 expected);
    }

    // The company set by one statement must still be there for the next one, so the value belongs
    // to the session and not to a single call.
    void sessionCompany()
    {
        QCOMPARE(oracleValue("select DURVO.PKG_DURVO.Get_Empresa EMPRESA from dual").toDouble(), 1.0);
        oracleExec("BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:empresa); END;", {{"empresa", 3.0}});
        QCOMPARE(oracleValue("select DURVO.PKG_DURVO.Get_Empresa EMPRESA from dual").toDouble(), 3.0);
        // Setting null really clears the company. The getter must then return null and not go back
        // to the initial 1.
        oracleExec("BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:empresa); END;", {{"empresa", QVariant()}});
        QVERIFY(oracleValue("select DURVO.PKG_DURVO.Get_Empresa EMPRESA from dual").isNull());
    }

    // The routine copies the table's settings into the connection's routine state as a map keyed
    // by parameter name. Only the date format is changed here; the numeric characters keep the
    // fixture's value.
    void nlsParametersComeFromTheTable()
    {
        m_db->exec("UPDATE DURVO__PARAMETRO_NLS SET VALOR = 'DD-MM-RRRR' WHERE NOME = 'NLS_DATE_FORMAT'");
        oracleExec("BEGIN DURVO.SET_NLS_PARAMETERS; END;");
        const QVariantMap nls = m_db->connection().routineState().value("DURVO.NLS_PARAMETERS").toMap();
        QCOMPARE(nls.value("NLS_DATE_FORMAT").toString(), QString("DD-MM-RRRR"));
        QCOMPARE(nls.value("NLS_NUMERIC_CHARACTERS").toString(), QString(",."));
    }

    // Errors the database really raises, turned into sentences for the user.
    void errorMessage_data()
    {
        // Only the start of each sentence is compared, so a message may go on with further detail.
        // The statements depend on the rows that errorMessage inserts first.
        QTest::addColumn<QString>("failingStatement");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("duplicate key")
            << "INSERT INTO DURVO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'X')"
            << "Já existe um registro com esta chave (DURVO_MAT.UNIDADE_MEDIDA.CODIGO_UNIDADE_MEDIDA)";
        QTest::newRow("missing value")
            << "INSERT INTO DURVO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, NULL)"
            << "O campo DURVO_MAT.FAMILIA.NOME é de preenchimento obrigatório.";
        // The update has no WHERE clause, so it needs the batch row inserted by the test. On an
        // empty table it would change nothing and raise no error.
        QTest::newRow("text too long")
            << "UPDATE DURVO_MAT.SOLICITACAO_LOTE SET USO_INTERNO = RPAD('X', 300, 'X')"
            << "O texto informado no campo USO_INTERNO é maior do que o permitido.";
        // Batch 1 is still referred to by request 2024/1, which is what makes the delete fail.
        QTest::newRow("batch with requests")
            << "DELETE FROM DURVO_MAT.SOLICITACAO_LOTE"
            << "A operação não pode ser concluída porque o registro está relacionado a outro cadastro";
        QTest::newRow("code value")
            << "UPDATE DURVO_MAT.SOLICITACAO_COMPRA SET APROVADO = 'X'"
            << "O valor informado não é permitido neste campo";
    }

    void errorMessage()
    {
        QFETCH(QString, failingStatement);
        QFETCH(QString, expectedStart);
        // This row holds the key 'UN' that the duplicate key case inserts a second time.
        m_db->exec("INSERT INTO DURVO_MAT__UNIDADE_MEDIDA VALUES ('UN', 'UNIDADE')");
        // The batch has to exist before the request below, which refers to it by ID 1.
        m_db->exec("INSERT INTO DURVO_MAT__SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO, "
                   "DESCRICAO) VALUES (1, 1, 45000, 'L')");
        m_db->exec("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
                   "ID_SOLICITACAO_LOTE) VALUES (2024, 1, 1, 1)");
        // The failure text comes from running the statement, not from a copy typed into the test,
        // so the translation is checked against what the engine reports at present.
        const QString technical = errorOf([&] { oracleExec(failingStatement); });
        // Without this check, a statement that unexpectedly succeeds would pass an empty text on
        // and show up as a wrong translation.
        QVERIFY2(!technical.isEmpty(), "the statement should have failed");
        const QString shown = oracleValue("select durvo.pkg_erro.mensagem_erro(:1) mensagem from dual",
                                          {{"1", technical}}).toString();
        QVERIFY2(shown.startsWith(expectedStart), qPrintable(shown + " <- " + technical));
    }

    // These texts go straight to the translator and no failing statement is run, which lets
    // Oracle-style messages be checked too.
    void errorMessageOfTexts_data()
    {
        QTest::addColumn<QVariant>("technical");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("row changed by someone else") << QVariant("Update failed")
            << QVariant("O registro foi alterado ou excluído por outro usuário. Consulte novamente os dados e "
                        "repita a operação.");
        QTest::newRow("oracle invalid number") << QVariant("ORA-01722: invalid number")
            << QVariant("Número inválido: verifique os valores numéricos informados.");
        // The constraint name is taken out of the parentheses of the technical text and must
        // appear again in the sentence shown to the user.
        QTest::newRow("oracle parent key") << QVariant("ORA-02291: integrity constraint (DURVO_MAT.FK_X) violated - "
                                                       "parent key not found")
            << QVariant("O registro faz referência a um cadastro inexistente (DURVO_MAT.FK_X). Verifique os "
                        "códigos informados.");
        // A text that matches no rule comes back unchanged, so a message already written for the
        // user is not lost.
        QTest::newRow("unknown passes through") << QVariant("Sequence DURVO_MAT.SQ_X não existe!")
                                                << QVariant("Sequence DURVO_MAT.SQ_X não existe!");
        QTest::newRow("null") << QVariant() << QVariant();
    }

    void errorMessageOfTexts()
    {
        QFETCH(QVariant, technical);
        QFETCH(QVariant, expected);
        const QVariant shown = oracleValue("select durvo.pkg_erro.mensagem_erro(:1) mensagem from dual",
                                           {{"1", technical}});
        // A null and an empty string both convert to an empty text, so the null state needs its
        // own comparison.
        QCOMPARE(shown.isNull(), expected.isNull());
        QCOMPARE(shown.toString(), expected.toString());
    }

    // grava copies the user's pending inconsistencies once; zera clears what was listed.
    void accountingInconsistencies()
    {
        // Rows 1 and 2 belong to the session user and row 3 to GERENTE. Listing must therefore
        // copy two rows and leave the third alone.
        m_db->exec("INSERT INTO DURVO_FIS__INCONSISTENCIA_PENDENTE (ID_INCONSISTENCIA_PENDENTE, USUARIO, "
                   "CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES "
                   "(1, 'COMPRADOR', 1, 45000, 'A', 'NFE', '1', 'ERRO A'), "
                   "(2, 'COMPRADOR', 1, 45001, 'B', 'NFE', '2', 'ERRO B'), "
                   "(3, 'GERENTE', 1, 45001, 'C', 'NFE', '3', 'ERRO C')");
        const char *grava = "BEGIN  DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;";
        const char *zera = "BEGIN  DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                           "DELETE DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;";
        const char *listed = "SELECT COUNT(*) FROM durvo_fis.inconsistencia_contabilizacao";
        oracleExec(grava);
        QCOMPARE(oracleValue(listed).toInt(), 2);
        // A second run without new pending rows must leave the count at 2 instead of raising it to
        // 4.
        oracleExec(grava);
        QCOMPARE(oracleValue(listed).toInt(), 2);
        QCOMPARE(oracleValue("SELECT DESCRICAO_ERRO FROM durvo_fis.inconsistencia_contabilizacao WHERE CHAVE = 'B'")
                     .toString(), QString("ERRO B"));

        // A posting that fails while the list is open stays for the next time.
        m_db->exec("INSERT INTO DURVO_FIS__INCONSISTENCIA_PENDENTE (ID_INCONSISTENCIA_PENDENTE, USUARIO, CHAVE) "
                   "VALUES (4, 'COMPRADOR', 'D')");
        // Row 4 was added after the last listing, so it is pending but was not listed when this
        // block runs.
        oracleExec(zera);
        QCOMPARE(oracleValue(listed).toInt(), 0);
        // Rows 1 and 2 were listed and are gone; 3 belongs to another user and 4 was not listed.
        // The inner ORDER BY gives the joined text a fixed order.
        QCOMPARE(m_db->value("SELECT group_concat(ID_INCONSISTENCIA_PENDENTE) FROM "
                             "(SELECT ID_INCONSISTENCIA_PENDENTE FROM DURVO_FIS__INCONSISTENCIA_PENDENTE ORDER BY 1)")
                     .toString(), QString("3,4"));
    }

    // The routine answers whether an account has children, so the expected value is 1 for the
    // parent and 0 for the leaf. Unknown and null accounts read as 0, like a leaf.
    void leafAccount_data()
    {
        QTest::addColumn<QVariant>("account");
        QTest::addColumn<double>("expected");
        QTest::newRow("synthetic") << QVariant(110.0) << 1.0;
        QTest::newRow("leaf") << QVariant(111.0) << 0.0;
        QTest::newRow("unknown") << QVariant(999.0) << 0.0;
        QTest::newRow("null") << QVariant() << 0.0;
    }

    void leafAccount()
    {
        QFETCH(QVariant, account);
        QFETCH(double, expected);
        // Account 111 names 110 as its parent; that link alone makes 110 synthetic.
        m_db->exec("INSERT INTO DURVO_FIS__CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, "
                   "CODIGO_CONTA_CONTABIL_PAI) VALUES (110, 1, 3100, NULL), (111, 1, 3101, 110)");
        QCOMPARE(oracleValue("SELECT DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(:c) F FROM DUAL", {{"c", account}})
                     .toDouble(), expected);
    }

    // Entries add and issues subtract up to the given moment. For warehouse 1, 10 - 3 + 5 gives 12
    // now; a day and a half ago the last entry had not happened, which leaves 10 - 3 = 7.
    void stockOnHand_data()
    {
        QTest::addColumn<QVariant>("material");
        QTest::addColumn<QVariant>("warehouse");
        QTest::addColumn<double>("daysFromNow");
        QTest::addColumn<double>("expected");
        QTest::newRow("now") << QVariant(10.0) << QVariant(1.0) << 0.0 << 12.0;
        QTest::newRow("before the last entry") << QVariant(10.0) << QVariant(1.0) << -1.5 << 7.0;
        QTest::newRow("before everything") << QVariant(10.0) << QVariant(1.0) << -30.0 << 0.0;
        QTest::newRow("other warehouse") << QVariant(10.0) << QVariant(2.0) << 0.0 << 100.0;
        QTest::newRow("unknown material") << QVariant(99.0) << QVariant(1.0) << 0.0 << 0.0;
        QTest::newRow("null material") << QVariant() << QVariant(1.0) << 0.0 << 0.0;
        QTest::newRow("null warehouse") << QVariant(10.0) << QVariant() << 0.0 << 0.0;
    }

    void stockOnHand()
    {
        QFETCH(QVariant, material);
        QFETCH(QVariant, warehouse);
        // This local value hides the imported function of the same name, so the calls below have
        // to spell out devdbtest::daysFromNow.
        QFETCH(double, daysFromNow);
        QFETCH(double, expected);
        movement(*m_db, 1, 10, 1, 1, devdbtest::daysFromNow(-10), "E", 10, 2.0);
        movement(*m_db, 2, 10, 1, 1, devdbtest::daysFromNow(-5), "S", 3);
        movement(*m_db, 3, 10, 1, 1, devdbtest::daysFromNow(-1), "E", 5, 4.0);
        movement(*m_db, 4, 10, 2, 1, devdbtest::daysFromNow(-1), "E", 100, 4.0);
        QCOMPARE(oracleValue("SELECT durvo_mat.estoque_atual_almoxarifado(:m, :w, :d) E FROM DUAL",
                             {{"m", material}, {"w", warehouse}, {"d", fromNow(daysFromNow)}}).toDouble(),
                 expected);
    }

    // Both ends of the period count: from -20 to -5 takes in the issues dated exactly on those
    // bounds, 3 + 4 = 7. The last week holds only the 4.
    void issuesInPeriod_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("company");
        QTest::addColumn<double>("expected");
        QTest::newRow("whole history") << -100.0 << 0.0 << 1.0 << 7.0;
        QTest::newRow("last week") << -7.0 << 0.0 << 1.0 << 4.0;
        QTest::newRow("bounds included") << -20.0 << -5.0 << 1.0 << 7.0;
        QTest::newRow("other company") << -100.0 << 0.0 << 2.0 << 50.0;
        QTest::newRow("nothing issued") << -100.0 << -30.0 << 1.0 << 0.0;
    }

    void issuesInPeriod()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, company);
        QFETCH(double, expected);
        // The clock is read once and used for both the movements and the bounds. Separate readings
        // would differ slightly and could push an issue off the edge in the "bounds included"
        // case.
        const double now = daysFromNow(0);
        movement(*m_db, 1, 10, 1, 1, now - 25, "E", 20, 2.0);
        movement(*m_db, 2, 10, 1, 1, now - 20, "S", 3);
        movement(*m_db, 3, 10, 1, 1, now - 5, "S", 4);
        movement(*m_db, 4, 10, 3, 2, now - 5, "S", 50);
        QCOMPARE(oracleValue("SELECT durvo_mat.saidas(:m, :d1, :d2, :e) S FROM DUAL",
                             {{"m", 10.0}, {"d1", now + from}, {"d2", now + to}, {"e", company}}).toDouble(),
                 expected);
    }

    // The cost is weighted by quantity: (10 x 2 + 30 x 4) / 40 = 3.5. Six days ago only the first
    // entry counts, giving 2; with no entry to average the result reads as 0.
    void averageCost_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("company");
        QTest::addColumn<double>("expected");
        QTest::newRow("both entries") << 0.0 << 1.0 << 3.5;
        QTest::newRow("before the second") << -6.0 << 1.0 << 2.0;
        QTest::newRow("before any") << -20.0 << 1.0 << 0.0;
        QTest::newRow("company without entries") << 0.0 << 3.0 << 0.0;
    }

    void averageCost()
    {
        QFETCH(double, at);
        QFETCH(double, company);
        QFETCH(double, expected);
        movement(*m_db, 1, 10, 1, 1, daysFromNow(-10), "E", 10, 2.0);
        movement(*m_db, 2, 10, 1, 1, daysFromNow(-5), "E", 30, 4.0);
        // The issue carries no price and must leave the average at 3.5.
        movement(*m_db, 3, 10, 1, 1, daysFromNow(-4), "S", 15);
        QCOMPARE(oracleValue("SELECT DURVO_MAT.CUSTO_MEDIO(:m, :d, :e) C FROM DUAL",
                             {{"m", 10.0}, {"d", fromNow(at)}, {"e", company}}).toDouble(),
                 expected);
    }

    // Issues of the three whole months before the request's month, divided by three.
    void quarterlyConsumption()
    {
        // A request dated in May looks at February, March and April: (9 + 12 + 6) / 3 = 9.
        const QDate date(2024, 5, 20);
        movement(*m_db, 1, 10, 1, 1, dayNumber(QDate(2024, 1, 31)) + 0.5, "S", 100);   // four months before
        // The first and last days of the window carry a time of day, here 02:24 and on 30 April
        // 21:36. This checks that the window covers both days in full.
        movement(*m_db, 2, 10, 1, 1, dayNumber(QDate(2024, 2, 1)) + 0.1, "S", 9);
        movement(*m_db, 3, 10, 1, 1, dayNumber(QDate(2024, 3, 15)), "S", 12);
        movement(*m_db, 4, 10, 1, 1, dayNumber(QDate(2024, 4, 30)) + 0.9, "S", 6);
        // Dated before the request itself, yet left out, because the window ends with the previous
        // month and not at the request's date.
        movement(*m_db, 5, 10, 1, 1, dayNumber(QDate(2024, 5, 2)), "S", 50);          // the request's month
        movement(*m_db, 6, 10, 1, 2, dayNumber(QDate(2024, 3, 2)), "S", 70);          // another company
        const char *sql = "SELECT durvo_mat.pkg_solicitacao_compra.consumo_medio_trimestre(:m, :d, :e) C FROM DUAL";
        QCOMPARE(oracleValue(sql, {{"m", 10.0}, {"d", QDateTime(date, QTime(9, 0))}, {"e", 1.0}}).toDouble(), 9.0);
        // Without a date there is no quarter to look at, so the result is null. A known date with
        // no issues gives 0 instead, as the next check shows.
        QVERIFY(oracleValue(sql, {{"m", 10.0}, {"d", QVariant()}, {"e", 1.0}}).isNull());
        QCOMPARE(oracleValue(sql, {{"m", 11.0}, {"d", QDateTime(date, QTime(9, 0))}, {"e", 1.0}}).toDouble(), 0.0);
    }

    void pendingRequests_data()
    {
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("company");
        QTest::addColumn<double>("number");
        QTest::addColumn<double>("expected");
        // Pending: 1 (5, awaiting), 2 (7, approved), 9 (11, other warehouse).
        QTest::newRow("warehouse 1") << 1.0 << 1.0 << 100.0 << 12.0;
        // A warehouse of 0 lifts that filter and adds request 9: 5 + 7 + 11 = 23. A company of 0
        // does the same in the next row and adds the 20 of request 10, giving 43.
        QTest::newRow("any warehouse") << 0.0 << 1.0 << 100.0 << 23.0;
        QTest::newRow("any company") << 0.0 << 0.0 << 100.0 << 43.0;
        // Number 1 with year 2024 names request 1, whose 5 is taken off the 12. The other rows
        // pass 100, which matches no request here.
        QTest::newRow("the request itself left out") << 1.0 << 1.0 << 1.0 << 7.0;
    }

    void pendingRequests()
    {
        QFETCH(double, warehouse);
        QFETCH(double, company);
        QFETCH(double, number);
        QFETCH(double, expected);
        // Rounding down gives midnight today, so the offsets below are whole days unless a
        // fraction is added.
        const double today = std::floor(daysFromNow(0));
        // Year 2024 and number 500 match the process of request 4, which counts as ordered.
        // Request 2 names process 777, for which no order exists, and so stays pending.
        m_db->exec("INSERT INTO DURVO_MAT__ORDEM_COMPRA VALUES (2024, 500, 1, ?1, 'F', 'A')", {today - 3});
        const char *insert =
            "INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
            "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA, QUANTIDADE, APROVADO, ANO_PROCESSO, NUMERO_PROCESSO, "
            "DATA_BAIXA, ID_ITEM_COMPRA) VALUES (2024, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
        const QVariant none;
        // Requests 3 to 8 each break one condition. A condition that stopped working would add
        // that row's quantity to the total: letting the rejected request in would turn 12 into 25.
        m_db->exec(insert, {1, 1, 1, 10, today - 5, 5, "P", none, none, none, none});
        m_db->exec(insert, {2, 1, 1, 10, today - 4 + 0.7, 7, "S", 2024, 777, none, none});   // process without order
        m_db->exec(insert, {3, 1, 1, 10, today - 4, 13, "N", none, none, none, none});       // rejected
        m_db->exec(insert, {4, 1, 1, 10, today - 4, 17, "S", 2024, 500, none, none});        // on an order
        m_db->exec(insert, {5, 1, 1, 10, today - 4, 19, "S", none, none, today - 1, none});  // written off
        m_db->exec(insert, {6, 1, 1, 10, today - 4, 23, "S", none, none, none, 42});         // consumed by an item
        m_db->exec(insert, {7, 1, 1, 10, today + 2, 29, "S", none, none, none, none});       // later than the date
        m_db->exec(insert, {8, 1, 1, 11, today - 4, 31, "S", none, none, none, none});       // another material
        m_db->exec(insert, {9, 1, 2, 10, today - 4, 11, "P", none, none, none, none});       // another warehouse
        m_db->exec(insert, {10, 2, 3, 10, today - 4, 20, "S", none, none, none, none});      // another company
        QCOMPARE(oracleValue("SELECT durvo_mat.pkg_solicitacao_compra.quantidade_solicitacao(:m, :w, :e, :d, :a, :n) Q "
                             "FROM DUAL",
                             {{"m", 10.0}, {"w", warehouse}, {"e", company}, {"d", fromNow(0)}, {"a", 2024.0},
                              {"n", number}}).toDouble(),
                 expected);
    }

    // The newest order up to the given moment decides the price. With no such order the result is
    // null, not 0, so a missing price can be told from a real one.
    void lastPurchasePrice_data()
    {
        QTest::addColumn<double>("daysFromNow");
        QTest::addColumn<double>("company");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("latest order") << 0.0 << 1.0 << QVariant(12.5);
        QTest::newRow("on the order's day") << -10.0 << 1.0 << QVariant(10.0);
        QTest::newRow("before every order") << -30.0 << 1.0 << QVariant();
        QTest::newRow("another company") << 0.0 << 2.0 << QVariant(99.0);
        QTest::newRow("company without orders") << 0.0 << 3.0 << QVariant();
    }

    void lastPurchasePrice()
    {
        QFETCH(double, daysFromNow);
        QFETCH(double, company);
        QFETCH(QVariant, expected);
        // The order dates are set to midnight, so asking at the present time of day ten days ago
        // still finds the order of that day.
        const double today = std::floor(devdbtest::daysFromNow(0));
        // Order 3 is the newest but has status 'C' and must be passed over, or the price would be
        // 50 instead of 12.5. Order 4 shares its date with order 2 but belongs to company 2.
        m_db->exec("INSERT INTO DURVO_MAT__ORDEM_COMPRA VALUES (2024, 1, 1, ?1, 'F', 'F'), (2024, 2, 1, ?2, 'F', 'A'), "
                   "(2024, 3, 1, ?3, 'F', 'C'), (2024, 4, 2, ?2, 'F', 'F')",
                   {today - 10, today - 5, today - 1});
        // The last line puts material 11 on order 2 as well. The price must come from the line of
        // the requested material, 12.5, and not from its neighbour at 7.
        m_db->exec("INSERT INTO DURVO_MAT__ITEM_ORDEM_COMPRA VALUES (1, 2024, 1, 10, 5, 5, 10.0), "
                   "(2, 2024, 2, 10, 5, 0, 12.5), (3, 2024, 3, 10, 5, 0, 50.0), (4, 2024, 4, 10, 5, 5, 99.0), "
                   "(5, 2024, 2, 11, 5, 0, 7.0)");
        const QVariant price = oracleValue(
            "SELECT durvo_mat.pkg_solicitacao_compra.valor_ultima_compra(:m, :d, :e) P FROM DUAL",
            {{"m", 10.0}, {"d", fromNow(daysFromNow)}, {"e", company}});
        QCOMPARE(price.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(price.toDouble(), expected.toDouble());
    }

    // What is pending is the ordered quantity less the received one, on orders with status 'A'.
    // For material 10 in company 1 that is (10 - 3) + 5 = 12.
    void quantityOnOpenOrders_data()
    {
        QTest::addColumn<double>("material");
        QTest::addColumn<double>("company");
        QTest::addColumn<double>("expected");
        QTest::newRow("open orders") << 10.0 << 1.0 << 12.0;
        QTest::newRow("over-received line counts as none") << 11.0 << 1.0 << 0.0;
        QTest::newRow("another company") << 10.0 << 2.0 << 4.0;
        QTest::newRow("unknown material") << 99.0 << 1.0 << 0.0;
    }

    void quantityOnOpenOrders()
    {
        QFETCH(double, material);
        QFETCH(double, company);
        QFETCH(double, expected);
        m_db->exec("INSERT INTO DURVO_MAT__ORDEM_COMPRA VALUES (2024, 1, 1, 45000, 'F', 'A'), "
                   "(2024, 2, 1, 45001, 'F', 'A'), (2024, 3, 1, 45002, 'F', 'F'), (2024, 4, 1, 45003, 'F', 'C'), "
                   "(2024, 5, 2, 45003, 'F', 'A')");
        m_db->exec("INSERT INTO DURVO_MAT__ITEM_ORDEM_COMPRA VALUES (1, 2024, 1, 10, 10, 3, 1), "
                   "(2, 2024, 2, 10, 5, NULL, 1), (3, 2024, 3, 10, 8, 0, 1), (4, 2024, 4, 10, 9, 0, 1), "
                   "(5, 2024, 5, 10, 4, 0, 1), (6, 2024, 1, 11, 5, 7, 1)");
        QCOMPARE(oracleValue("SELECT DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(:m, :e) Q FROM DUAL",
                             {{"m", material}, {"e", company}}).toDouble(),
                 expected);
    }

    // The offset set for the file moves SYSDATE of the connections opened afterwards.
    void serverClockOffset()
    {
        // Being a double, it keeps the fraction in hours / 24 below: 50 hours are about 2.083
        // days.
        constexpr double hours = 50;
        // The offset must be set before the second connection is opened, since it applies to
        // connections opened afterwards.
        devdb::setClockOffset(m_db->connection(), hours);
        auto later = m_db->openConnection();
        dbe::Database database;
        database.setDatabaseName("Later");
        database.setHandle(later.get());
        dbe::Query query;
        query.setDatabaseName("Later");
        query.setSql("SELECT SYSDATE \"Data\" FROM DUAL");
        query.open();
        // Both readings are day numbers, so their difference is the shift in days. The tolerance
        // of 0.01 day, a little over 14 minutes, absorbs the time that passes between them.
        const double shift = dbe::toDays(query.field(0).asDateTime()) - daysFromNow(0);
        QVERIFY2(qAbs(shift - hours / 24) < 0.01, qPrintable(QString::number(shift)));
    }

    // The counterpart of the "as text" case in companyPermission: "2" converts to a number, while
    // "abc" must raise the Oracle conversion error instead of reading as no permission.
    void textThatIsNoNumberFails()
    {
        const QString error = errorOf([] {
            oracleValue("SELECT durvo.permissao_empresa(:e) P FROM DUAL", {{"e", "abc"}});
        });
        QVERIFY2(error.contains("ORA-01722"), qPrintable(error));
    }

private:
    // Owned by the test object and replaced for each case; it is empty outside the span between
    // init and cleanup.
    std::unique_ptr<FixtureDatabase> m_db;
};

// Supplies a main function with a core application only, so the tests need no display. The moc
// output is included after it because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestDevDbRoutines)
#include "tst_devdb_routines.moc"
