// The Oracle layer end to end: statements of the module run through the engine (dbe::Query
// and the C interface) on a development database file, with routine substitutes registered
// the way the development database registers them.
#include <QTemporaryDir>
#include <QTest>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Routines.h"
#include "engine/Session.h"
#include "engine/dbengine_c.h"
#include "engine/oracle/Translator.h"
#include "tests/oracle/FileConnection.h"

namespace {

const char *const Schema[] = {
    "CREATE TABLE DURVO_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60))",
    "CREATE TABLE DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA NUMBER, DATA DATE, DESCRICAO_ERRO VARCHAR2(4000))",
    "CREATE TABLE DURVO_MAT.SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE NUMBER PRIMARY KEY, DATA_SOLICITACAO DATE, DESCRICAO VARCHAR2(100))",
    "CREATE TABLE DBE_SEQUENCES (NAME VARCHAR2(80) PRIMARY KEY, LAST_VALUE NUMBER, INCREMENT_BY NUMBER)",
    "CREATE SEQUENCE DURVO_MAT.SQ_SOLICITACAO_LOTE",
    "INSERT INTO DURVO_FIS.EMPRESA VALUES (1, 'Durvo Matriz')",
    "INSERT INTO DURVO_FIS.EMPRESA VALUES (5, 'Filial')",
    "INSERT INTO DURVO_FIS.EMPRESA VALUES (99, 'Bloqueada')",
    "INSERT INTO DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO VALUES (1, SYSDATE, 'Conta sem centro de custo')",
};

QString latestNlsUser;

// Substitutes of the kind the development database registers.
void registerSubstitutes()
{
    dbe::registerRoutine(QStringLiteral("DURVO.SET_NLS_PARAMETERS"), 0, [](dbe::RoutineContext &ctx, const QVariantList &) {
        ctx.state().insert(QStringLiteral("NLS"), true);
        latestNlsUser = ctx.connection().userName();
        return QVariant();
    });
    dbe::registerRoutine(QStringLiteral("DURVO.PKG_DURVO.SET_EMPRESA"), 1,
                         [](dbe::RoutineContext &ctx, const QVariantList &args) {
                             ctx.state().insert(QStringLiteral("EMPRESA"), args.value(0));
                             return QVariant();
                         });
    dbe::registerRoutine(QStringLiteral("durvo.pkg_durvo.get_empresa"), 0,
                         [](dbe::RoutineContext &ctx, const QVariantList &) {
                             return ctx.state().value(QStringLiteral("EMPRESA"));
                         });
    for (const char *name : {"DURVO.PKG_DURVO.GET_NO_INSERT", "DURVO.PKG_DURVO.GET_NO_UPDATE", "DURVO.PKG_DURVO.GET_NO_DELETE"})
        dbe::registerRoutine(QString::fromLatin1(name), 0, [](dbe::RoutineContext &, const QVariantList &) {
            return QVariant();
        });
    dbe::registerRoutine(QStringLiteral("DURVO.PERMISSAO_EMPRESA"), 1,
                         [](dbe::RoutineContext &ctx, const QVariantList &args) {
                             return ctx.queryValue(QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS__EMPRESA "
                                                                  "WHERE CODIGO_EMPRESA = ?1 AND CODIGO_EMPRESA <> 99"),
                                                   {args.value(0)});
                         });
    dbe::registerRoutine(QStringLiteral("DURVO.PKG_ERRO.MENSAGEM_ERRO"), 1,
                         [](dbe::RoutineContext &, const QVariantList &args) {
                             if (args.value(0).toString().contains(QLatin1String("fatal")))
                                 throw dbe::Error(QStringLiteral("Mensagem não traduzida"));
                             return QVariant(QStringLiteral("Erro: ") + args.value(0).toString());
                         });
    dbe::registerRoutine(QStringLiteral("DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"), 0,
                         [](dbe::RoutineContext &ctx, const QVariantList &) {
                             ctx.state().insert(QStringLiteral("ZERADAS"),
                                                ctx.queryValue(QStringLiteral(
                                                    "SELECT COUNT(*) FROM DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO")));
                             return QVariant();
                         });
    // Calls itself through SQL: the running statement cannot be reused for the inner call.
    dbe::registerRoutine(QStringLiteral("DURVO.FATORIAL"), 1, [](dbe::RoutineContext &ctx, const QVariantList &args) {
        const double n = args.value(0).toDouble();
        if (n <= 1)
            return QVariant(1.0);
        return QVariant(n * ctx.queryValue(QStringLiteral("SELECT DURVO__FATORIAL(?1 - 1)"), {n}).toDouble());
    });
    dbe::registerRoutine(QStringLiteral("DURVO.AGORA"), 0, [](dbe::RoutineContext &ctx, const QVariantList &) {
        return QVariant(ctx.now());
    });
    dbe::registerConnectionHook([](dbe::Connection &connection) {
        dbe::RoutineContext ctx(connection);
        ctx.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS DURVO__DURVO_SESSION "
                                "(NAME VARCHAR2(100), C_VALUE VARCHAR2(4000), N_VALUE NUMBER)"));
    });
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void afterConnectStatements();
    void routinesWithoutParentheses();
    void routinesQueryTheDatabase();
    void routineErrorsFailTheStatement();
    void routineRegisteredWhileConnectionsAreOpen();
    void accountingResetBlock();
    void sessionTableIsPrivateToEachConnection();
    void datesAndNamesReachQueries();
    void cInterface();
    void closingAfterRoutinesRan();

private:
    std::unique_ptr<dbe::Connection> open(const QString &user = QStringLiteral("joao"));
    QVariant value(const QString &sql, const QVariantMap &params = {});

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<dbe::Connection> m_connection;
};

void TestEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // This test brings its own substitutes: the engine must not load the development database's.
    qputenv("DBE_PLUGINS", "");
    registerSubstitutes();
}

std::unique_ptr<dbe::Connection> TestEngine::open(const QString &user)
{
    return oracletest::openFile(m_file, user);
}

void TestEngine::init()
{
    static int counter = 0;
    m_file = m_dir.filePath(QStringLiteral("dev%1.db").arg(++counter));
    m_connection = open();
    oracletest::createSchema(*m_connection, Schema);
}

void TestEngine::cleanup()
{
    m_connection.reset();
}

QVariant TestEngine::value(const QString &sql, const QVariantMap &params)
{
    oracletest::BoundQuery bound(*m_connection, sql, params);
    bound.query.open();
    return bound.query.isEmpty() ? QVariant() : bound.query.field(0).value();
}

void TestEngine::afterConnectStatements()
{
    dbe::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(m_connection.get());
    dbe::Query query;
    query.setSql(QStringLiteral("SET ROLE DURVO_USER IDENTIFIED BY segredo"));
    query.execSql();
    query.setSql(QStringLiteral("BEGIN DURVO.SET_NLS_PARAMETERS; END;"));
    query.execSql();
    query.setSql(QStringLiteral("BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:empresa); END;"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(5);
    query.execSql();

    QCOMPARE(m_connection->routineState().value(QStringLiteral("NLS")).toBool(), true);
    QCOMPARE(latestNlsUser, QStringLiteral("JOAO"));
    QCOMPARE(value(QStringLiteral("select DURVO.PKG_DURVO.Get_Empresa EMPRESA from dual")).toDouble(), 5.0);
    QCOMPARE(value(QStringLiteral("SELECT RAZAO_SOCIAL FROM DURVO_FIS.EMPRESA WHERE CODIGO_EMPRESA = DURVO.PKG_DURVO.GET_EMPRESA"))
                 .toString(),
             QStringLiteral("Filial"));
}

void TestEngine::routinesWithoutParentheses()
{
    dbe::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(m_connection.get());
    dbe::Query query;
    query.setSql(QStringLiteral("SELECT NVL(durvo.pkg_durvo.get_NO_INSERT,0) NO_INSERT, NVL(durvo.pkg_durvo.get_NO_UPDATE,0) "
                                "NO_UPDATE, NVL(durvo.pkg_durvo.get_NO_DELETE,0) NO_DELETE from DUAL"));
    query.open();
    QCOMPARE(query.fieldNames(), (QStringList{"NO_INSERT", "NO_UPDATE", "NO_DELETE"}));
    QCOMPARE(query.fieldByName(QStringLiteral("NO_UPDATE")).asInteger(), 0);
}

void TestEngine::routinesQueryTheDatabase()
{
    // The companies query of the request list: the routine reads the table it is called from.
    dbe::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(m_connection.get());
    dbe::Query query;
    query.setSql(QStringLiteral("SELECT codigo_empresa, '(' || TO_CHAR(codigo_empresa, '09') || ') ' || razao_social razao_social "
                                "FROM durvo_fis.empresa WHERE durvo.permissao_empresa(codigo_empresa) = 1 ORDER BY 2"));
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    QCOMPARE(names, (QStringList{"( 01) Durvo Matriz", "( 05) Filial"}));
    // Recursion through SQL.
    QCOMPARE(value(QStringLiteral("SELECT DURVO.FATORIAL(5) FROM DUAL")).toDouble(), 120.0);
    // The routine's clock is SYSDATE's.
    const double difference = value(QStringLiteral("SELECT (DURVO.AGORA - SYSDATE) * 86400 FROM DUAL")).toDouble();
    QVERIFY(qAbs(difference) < 2);
}

void TestEngine::routineErrorsFailTheStatement()
{
    QCOMPARE(value(QStringLiteral("select durvo.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                   {{QStringLiteral("1"), QStringLiteral("ORA-00001")}})
                 .toString(),
             QStringLiteral("Erro: ORA-00001"));
    try {
        value(QStringLiteral("select durvo.pkg_erro.mensagem_erro(:1) mensagem from dual"),
              {{QStringLiteral("1"), QStringLiteral("fatal")}});
        QFAIL("the routine's error was swallowed");
    } catch (const dbe::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Mensagem não traduzida")), qPrintable(e.message()));
    }
    // A routine called with the wrong number of arguments.
    QVERIFY_THROWS_EXCEPTION(dbe::Error, m_connection->execute(QStringLiteral("BEGIN DURVO.PKG_DURVO.SET_EMPRESA; END;")));
}

void TestEngine::routineRegisteredWhileConnectionsAreOpen()
{
    std::unique_ptr<dbe::Connection> second = open(QStringLiteral("maria"));
    dbe::registerRoutine(QStringLiteral("DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE"), 2,
                         [](dbe::RoutineContext &ctx, const QVariantList &args) {
                             return QVariant(args.value(0).toDouble() * 10 + args.value(1).toDouble()
                                             + (ctx.connection().userName() == QLatin1String("MARIA") ? 1000 : 0));
                         });
    QCOMPARE(value(QStringLiteral("SELECT DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(4, 2) FROM DUAL")).toDouble(), 42.0);
    QVERIFY(dbe::isRoutine(QStringLiteral("durvo_mat.pkg_ordem_compra.quantidade_pendente")));
    {
        dbe::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setHandle(second.get());
        dbe::Query query;
        query.setSql(QStringLiteral("SELECT DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(4, 2) Q FROM DUAL"));
        query.open();
        QCOMPARE(query.fieldByName(QStringLiteral("Q")).asFloat(), 1042.0);
    }
    // And connections opened afterwards.
    std::unique_ptr<dbe::Connection> third = open();
    dbe::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(third.get());
    dbe::Query query;
    query.setSql(QStringLiteral("SELECT DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(1, 1) Q FROM DUAL"));
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("Q")).asFloat(), 11.0);
}

void TestEngine::accountingResetBlock()
{
    m_connection->execute(QStringLiteral("BEGIN  DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                                         "DELETE DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    // The procedure ran first (it saw the row), then the DELETE.
    QCOMPARE(m_connection->routineState().value(QStringLiteral("ZERADAS")).toDouble(), 1.0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO")).toDouble(), 0.0);
}

void TestEngine::sessionTableIsPrivateToEachConnection()
{
    std::unique_ptr<dbe::Connection> host = open(QStringLiteral("host"));
    host->execute(QStringLiteral("INSERT INTO durvo.durvo_session (name, c_value, n_value) VALUES (:n, :v, 1)"),
                  {{QStringLiteral("N"), QStringLiteral("*BDE*LANGUAGE")}, {QStringLiteral("V"), QStringLiteral("3")}});
    QCOMPARE(value(QStringLiteral("select count(*) from durvo.durvo_session where name like '*BDE*%'")).toDouble(), 0.0);
    dbe::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(host.get());
    dbe::Query query;
    query.setSql(QStringLiteral("SELECT REPLACE(name, '*BDE*', '') || '=' || c_value LINHA FROM durvo.durvo_session "
                                "WHERE name LIKE '*BDE*%' ORDER BY n_value"));
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("linha")).asString(), QStringLiteral("LANGUAGE=3"));
}

void TestEngine::datesAndNamesReachQueries()
{
    dbe::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(m_connection.get());
    dbe::Query query;
    query.setSql(QStringLiteral("SELECT SYSDATE \"Data\", TRUNC(SYSDATE) - 30 inicio, d.data_solicitacao, "
                                "codigo_empresa FROM durvo_fis.empresa, durvo_mat.solicitacao_lote d WHERE 1 = 0 "
                                "UNION ALL SELECT SYSDATE, TRUNC(SYSDATE) - 30, TO_DATE(:d, 'DD/MM/YYYY'), 1 FROM DUAL"));
    query.paramByName(QStringLiteral("d")).setAsString(QStringLiteral("05/03/2024"));
    query.open();
    QCOMPARE(query.fieldNames(), (QStringList{"Data", "INICIO", "DATA_SOLICITACAO", "CODIGO_EMPRESA"}));
    const QDateTime now = query.fieldByName(QStringLiteral("Data")).asDateTime();
    QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(query.field(1).asDateTime(), QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0)));
    QCOMPARE(query.field(2).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));

    // A bound date-time stored into a DATE column comes back as it went in.
    const QDateTime when(QDate(2024, 3, 15), QTime(23, 59, 59));
    m_connection->execute(QStringLiteral("INSERT INTO DURVO_MAT.SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, DATA_SOLICITACAO) "
                                         "VALUES (DURVO_MAT.SQ_SOLICITACAO_LOTE.NEXTVAL, :D)"),
                          {{QStringLiteral("D"), when}});
    dbe::Query lote;
    lote.setSql(QStringLiteral("SELECT ID_SOLICITACAO_LOTE, DATA_SOLICITACAO FROM DURVO_MAT.SOLICITACAO_LOTE "
                               "WHERE DATA_SOLICITACAO BETWEEN :data_inicial AND :data_final + 0.99999"));
    lote.paramByName(QStringLiteral("data_inicial")).setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    lote.paramByName(QStringLiteral("data_final")).setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    lote.open();
    QCOMPARE(lote.fieldByName(QStringLiteral("ID_SOLICITACAO_LOTE")).asInteger(), 1);
    QCOMPARE(lote.fieldByName(QStringLiteral("DATA_SOLICITACAO")).asDateTime(), when);
}

void TestEngine::cInterface()
{
    void *db = nullptr;
    const QByteArray params = (QStringLiteral("DRIVER=SQLITE\nDATABASE=") + m_file + QStringLiteral("\nUSER NAME=ana")).toUtf8();
    QCOMPARE(dbe_open("Default", params.constData(), &db), 0);

    char *text = nullptr;
    QCOMPARE(dbe_query(db, "select user \"USER\" from dual", 0, nullptr, &text), 0);
    QCOMPARE(QString::fromUtf8(text), QStringLiteral("ANA"));
    dbe_free(text);

    QCOMPARE(dbe_query(db, "SELECT DURVO_MAT.SQ_SOLICITACAO_LOTE.NEXTVAL SEQUENCIAL FROM DUAL", 0, nullptr, &text), 0);
    QCOMPARE(QString::fromUtf8(text), QStringLiteral("1"));
    dbe_free(text);

    QCOMPARE(dbe_query(db, "SELECT TO_DATE('05/03/2024 10:20:30', 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", 0, nullptr, &text), 0);
    QCOMPARE(QString::fromUtf8(text), QStringLiteral("2024-03-05 10:20:30"));
    dbe_free(text);

    QCOMPARE(dbe_query(db, "SELECT 7 / 2 FROM DUAL", 0, nullptr, &text), 0);
    QCOMPARE(QString::fromUtf8(text), QStringLiteral("3.5"));
    dbe_free(text);

    const char *const values[] = {"7"};
    QCOMPARE(dbe_exec(db, "BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:1); END;", 1, values), 0);
    QCOMPARE(dbe_query(db, "select DURVO.PKG_DURVO.Get_Empresa EMPRESA from dual", 0, nullptr, &text), 0);
    QCOMPARE(QString::fromUtf8(text), QStringLiteral("7"));
    dbe_free(text);

    QVERIFY(dbe_query(db, "SELECT DURVO_MAT.SQ_NAO_EXISTE.NEXTVAL FROM DUAL", 0, nullptr, &text) != 0);
    QVERIFY2(QString::fromUtf8(dbe_error()).contains(QLatin1String("ORA-02289: sequence does not exist")), dbe_error());
    QVERIFY(dbe_query(db, "SELECT TO_NUMBER('x') FROM DUAL", 0, nullptr, &text) != 0);
    QVERIFY2(QString::fromUtf8(dbe_error()).contains(QLatin1String("ORA-01722: invalid number")), dbe_error());
    dbe_close(db);
}

void TestEngine::closingAfterRoutinesRan()
{
    // Routines and sequences leave prepared statements behind; the connection still closes,
    // and the file opens again.
    QCOMPARE(value(QStringLiteral("SELECT DURVO.PERMISSAO_EMPRESA(1) FROM DUAL")).toDouble(), 1.0);
    QCOMPARE(value(QStringLiteral("SELECT DURVO_MAT.SQ_SOLICITACAO_LOTE.NEXTVAL FROM DUAL")).toDouble(), 1.0);
    m_connection.reset();
    m_connection = open();
    QCOMPARE(value(QStringLiteral("SELECT DURVO_MAT.SQ_SOLICITACAO_LOTE.NEXTVAL FROM DUAL")).toDouble(), 2.0);
    QCOMPARE(value(QStringLiteral("SELECT DURVO.PERMISSAO_EMPRESA(99) FROM DUAL")).toDouble(), 0.0);
}

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
