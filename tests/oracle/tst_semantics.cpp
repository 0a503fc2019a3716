// Oracle's answers where SQLite would give another one: statements run through the engine (and
// the C interface, as a host runs them) on a small development database, each case compared with
// what Oracle documents.
#include <QTemporaryDir>
#include <QTest>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/dbengine_c.h"

namespace {

const char *const Schema[] = {
    "CREATE TABLE DURVO_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60), "
    "CODIGO_TEXTO VARCHAR2(10), DATA_ABERTURA DATE, VALOR NUMBER(12,2))",
    "INSERT INTO DURVO_FIS.EMPRESA VALUES (1, 'Durvo Matriz', '1', TO_DATE('15/03/2024 10:30', 'DD/MM/YYYY HH24:MI'), 12.5)",
    "INSERT INTO DURVO_FIS.EMPRESA VALUES (5, 'Filial Sul', '05', TO_DATE('01/02/2023', 'DD/MM/YYYY'), NULL)",
    "INSERT INTO DURVO_FIS.EMPRESA VALUES (12, 'Filial Norte', 'A12', NULL, 7)",
    "INSERT INTO DURVO_FIS.EMPRESA VALUES (40, NULL, '40', TO_DATE('15/03/2022', 'DD/MM/YYYY'), 12.5)",
};

// What a statement gave: its first column, one value a row, "|"-joined (NULL as "<null>"), or
// the error message.
struct Outcome
{
    QString rows;
    QString error;
};

} // namespace

class TestSemantics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void doubleQuotesNameColumns_data();
    void doubleQuotesNameColumns();

private:
    Outcome run(const QString &sql, const QVariantMap &params = {});
    // Through the C interface: the first value of the first row, text parameters :1, :2, ...
    Outcome runC(const char *sql, const QList<QByteArray> &values = {});

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<dbe::Connection> m_connection;
};

void TestSemantics::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("DBE_PLUGINS", "");
}

void TestSemantics::init()
{
    static int counter = 0;
    m_file = m_dir.filePath(QStringLiteral("sem%1.db").arg(++counter));
    m_connection = dbe::Connection::open(dbe::Session::defaultSession(),
                                         {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + m_file,
                                          QStringLiteral("USER NAME=ana")});
    for (const char *statement : Schema)
        m_connection->execute(QString::fromUtf8(statement));
}

void TestSemantics::cleanup()
{
    m_connection.reset();
}

Outcome TestSemantics::run(const QString &sql, const QVariantMap &params)
{
    dbe::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(m_connection.get());
    dbe::Query query;
    query.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.paramByName(it.key()).setValue(it.value());
    Outcome outcome;
    try {
        query.open();
        QStringList rows;
        for (query.first(); !query.eof(); query.next())
            rows << (query.field(0).isNull() ? QStringLiteral("<null>") : query.field(0).asString());
        outcome.rows = rows.join(u'|');
    } catch (const dbe::Error &e) {
        outcome.error = e.message();
    }
    return outcome;
}

Outcome TestSemantics::runC(const char *sql, const QList<QByteArray> &values)
{
    void *db = nullptr;
    const QByteArray params = (QStringLiteral("DRIVER=SQLITE\nDATABASE=") + m_file + QStringLiteral("\nUSER NAME=ana")).toUtf8();
    Outcome outcome;
    if (dbe_open("Default", params.constData(), &db) != 0) {
        outcome.error = QString::fromUtf8(dbe_error());
        return outcome;
    }
    std::vector<const char *> raw;
    for (const QByteArray &v : values)
        raw.push_back(v.constData());
    char *text = nullptr;
    if (dbe_query(db, sql, int(raw.size()), raw.data(), &text) != 0)
        outcome.error = QString::fromUtf8(dbe_error());
    else
        outcome.rows = text ? QString::fromUtf8(text) : QStringLiteral("<null>");
    dbe_free(text);
    dbe_close(db);
    return outcome;
}

// --- double quotes --------------------------------------------------------------------------

void TestSemantics::doubleQuotesNameColumns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("error");
    QTest::newRow("quoted column") << "SELECT \"RAZAO_SOCIAL\" FROM durvo_fis.empresa WHERE codigo_empresa = 1"
                                   << "Durvo Matriz" << "";
    QTest::newRow("quoted alias of an inline view")
        << "SELECT \"Nome\" FROM (SELECT razao_social \"Nome\" FROM durvo_fis.empresa) WHERE \"Nome\" LIKE 'Filial S%'"
        << "Filial Sul" << "";
    QTest::newRow("misspelt name in a filter")
        << "SELECT * FROM (SELECT razao_social \"Nome\" FROM durvo_fis.empresa) WHERE \"Nomes\" = 'Filial Sul'" << ""
        << "no such column: Nomes";
    QTest::newRow("misspelt name in ORDER BY")
        << "SELECT razao_social FROM durvo_fis.empresa ORDER BY \"Razao\" DESC" << "" << "no such column: Razao";
    QTest::newRow("misspelt name in a select list") << "SELECT \"X\" FROM dual" << "" << "no such column: X";
}

void TestSemantics::doubleQuotesNameColumns()
{
    QFETCH(QString, sql);
    QFETCH(QString, rows);
    QFETCH(QString, error);
    for (const Outcome &outcome : {run(sql), runC(sql.toUtf8().constData())}) {
        if (error.isEmpty()) {
            QCOMPARE(outcome.error, QString());
            QCOMPARE(outcome.rows, rows);
        } else {
            QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        }
    }
    // DDL too: a double-quoted name in a constraint is a column, not a text.
    QVERIFY_THROWS_EXCEPTION(dbe::Error, m_connection->execute(QStringLiteral(
                                             "CREATE TABLE DURVO.DQS_TESTE (A VARCHAR2(1) CHECK (A <> \"X\"))")));
}

QTEST_GUILESS_MAIN(TestSemantics)
#include "tst_semantics.moc"
