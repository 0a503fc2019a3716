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
    void nullsSortAsInOracle_data();
    void nullsSortAsInOracle();
    void listaggKeepsItsOrder_data();
    void listaggKeepsItsOrder();
    void listaggOverflow_data();
    void listaggOverflow();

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

// --- NULL order ---------------------------------------------------------------------------

void TestSemantics::nullsSortAsInOracle_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("rows");
    // RAZAO_SOCIAL: 'Durvo Matriz' (1), 'Filial Sul' (5), 'Filial Norte' (12), NULL (40).
    // VALOR: 12.5 (1), NULL (5), 7 (12), 12.5 (40).
    QTest::newRow("ascending: NULLs last") << "SELECT razao_social FROM durvo_fis.empresa ORDER BY razao_social"
                                           << "Durvo Matriz|Filial Norte|Filial Sul|<null>";
    QTest::newRow("ASC written") << "SELECT razao_social FROM durvo_fis.empresa ORDER BY razao_social ASC"
                                 << "Durvo Matriz|Filial Norte|Filial Sul|<null>";
    QTest::newRow("descending: NULLs first") << "SELECT razao_social FROM durvo_fis.empresa ORDER BY razao_social DESC"
                                             << "<null>|Filial Sul|Filial Norte|Durvo Matriz";
    QTest::newRow("NULLS FIRST kept") << "SELECT razao_social FROM durvo_fis.empresa ORDER BY razao_social NULLS FIRST"
                                      << "<null>|Durvo Matriz|Filial Norte|Filial Sul";
    QTest::newRow("DESC NULLS LAST kept")
        << "SELECT razao_social FROM durvo_fis.empresa ORDER BY razao_social DESC NULLS LAST"
        << "Filial Sul|Filial Norte|Durvo Matriz|<null>";
    QTest::newRow("several terms") << "SELECT codigo_empresa FROM durvo_fis.empresa ORDER BY valor DESC, codigo_empresa"
                                   << "5|1|40|12";
    QTest::newRow("ordinal") << "SELECT codigo_empresa, valor FROM durvo_fis.empresa ORDER BY 2, 1 DESC"
                             << "12|40|1|5";
    QTest::newRow("title click on an inline view")
        << "SELECT * FROM (SELECT e.razao_social \"Nome\", e.codigo_empresa \"Código\" FROM durvo_fis.empresa e\n"
           "/* Clausula ORDER BY */\nORDER BY e.codigo_empresa) ORDER BY \"Nome\" DESC"
        << "<null>|Filial Sul|Filial Norte|Durvo Matriz";
    QTest::newRow("inside an inline view")
        << "SELECT \"Nome\" FROM (SELECT razao_social \"Nome\" FROM durvo_fis.empresa ORDER BY razao_social) "
           "WHERE 1 = 1"
        << "Durvo Matriz|Filial Norte|Filial Sul|<null>";
    QTest::newRow("analytic ORDER BY")
        << "SELECT ROW_NUMBER() OVER (ORDER BY valor, codigo_empresa) || '-' || codigo_empresa FROM durvo_fis.empresa "
           "ORDER BY codigo_empresa"
        << "2-1|4-5|1-12|3-40";
    QTest::newRow("analytic ORDER BY DESC")
        << "SELECT ROW_NUMBER() OVER (PARTITION BY 1 ORDER BY valor DESC, codigo_empresa) FROM durvo_fis.empresa "
           "ORDER BY codigo_empresa"
        << "2|1|4|3";
    QTest::newRow("compound query")
        << "SELECT valor FROM durvo_fis.empresa WHERE codigo_empresa < 10 UNION ALL "
           "SELECT valor FROM durvo_fis.empresa WHERE codigo_empresa > 10 ORDER BY 1 DESC"
        << "<null>|12.5|12.5|7";
}

void TestSemantics::nullsSortAsInOracle()
{
    QFETCH(QString, sql);
    QFETCH(QString, rows);
    const Outcome outcome = run(sql);
    QCOMPARE(outcome.error, QString());
    QCOMPARE(outcome.rows, rows);
}

// --- LISTAGG --------------------------------------------------------------------------------

void TestSemantics::listaggKeepsItsOrder_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("result");
    QTest::newRow("ascending text") << "SELECT LISTAGG(razao_social, ', ') WITHIN GROUP (ORDER BY razao_social) "
                                       "FROM durvo_fis.empresa"
                                    << "Durvo Matriz, Filial Norte, Filial Sul";
    QTest::newRow("descending number")
        << "SELECT LISTAGG(codigo_empresa, ';') WITHIN GROUP (ORDER BY codigo_empresa DESC) FROM durvo_fis.empresa"
        << "40;12;5;1";
    QTest::newRow("numbers compare as numbers")
        << "SELECT LISTAGG(codigo_texto, ',') WITHIN GROUP (ORDER BY codigo_empresa) FROM durvo_fis.empresa"
        << "1,05,A12,40";
    QTest::newRow("NULL keys last ascending, several keys")
        << "SELECT LISTAGG(codigo_empresa, ',') WITHIN GROUP (ORDER BY valor, codigo_empresa DESC) "
           "FROM durvo_fis.empresa"
        << "12,40,1,5";
    QTest::newRow("NULL keys first descending")
        << "SELECT LISTAGG(codigo_empresa, ',') WITHIN GROUP (ORDER BY valor DESC, codigo_empresa) "
           "FROM durvo_fis.empresa"
        << "5,1,40,12";
    QTest::newRow("NULLS LAST written")
        << "SELECT LISTAGG(codigo_empresa, ',') WITHIN GROUP (ORDER BY valor DESC NULLS LAST, codigo_empresa) "
           "FROM durvo_fis.empresa"
        << "1,40,12,5";
    QTest::newRow("expression key")
        << "SELECT LISTAGG(codigo_empresa, ',') WITHIN GROUP (ORDER BY MOD(codigo_empresa, 10), codigo_empresa) "
           "FROM durvo_fis.empresa"
        << "40,1,12,5";
    QTest::newRow("NULL values skipped, no separator")
        << "SELECT LISTAGG(valor) WITHIN GROUP (ORDER BY codigo_empresa) FROM durvo_fis.empresa" << "12.5712.5";
    QTest::newRow("per group")
        << "SELECT LISTAGG(codigo_empresa, ',') WITHIN GROUP (ORDER BY codigo_empresa DESC) || '/' "
           "FROM durvo_fis.empresa GROUP BY valor ORDER BY MIN(codigo_empresa)"
        << "40,1/";
    QTest::newRow("no rows") << "SELECT LISTAGG(razao_social, ',') WITHIN GROUP (ORDER BY razao_social) "
                                "FROM durvo_fis.empresa WHERE 1 = 0"
                             << "<null>";
}

void TestSemantics::listaggKeepsItsOrder()
{
    QFETCH(QString, sql);
    QFETCH(QString, result);
    for (const Outcome &outcome : {run(sql), runC(sql.toUtf8().constData())}) {
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.rows.section(u'|', 0, 0), result);
    }
}

void TestSemantics::listaggOverflow_data()
{
    // 500 values of 9 bytes ("Item 0001" ...) joined by ',': 4999 bytes, over Oracle's 4000.
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QString>("tail");       // what the result ends with
    QTest::addColumn<int>("kept");           // whole values kept
    QTest::addColumn<QString>("error");
    QTest::newRow("no clause") << "" << "" << 0 << "ORA-01489: result of string concatenation is too long";
    QTest::newRow("ON OVERFLOW ERROR") << "ON OVERFLOW ERROR" << "" << 0
                                       << "ORA-01489: result of string concatenation is too long";
    // Kept values k with separators: 10k bytes, then "..." and "(500-k)": 10k + 3 + 5 <= 4000.
    QTest::newRow("TRUNCATE, count by default") << "ON OVERFLOW TRUNCATE" << ",...(101)" << 399 << "";
    QTest::newRow("TRUNCATE WITH COUNT") << "ON OVERFLOW TRUNCATE '~' WITH COUNT" << ",~(101)" << 399 << "";
    QTest::newRow("TRUNCATE WITHOUT COUNT") << "ON OVERFLOW TRUNCATE WITHOUT COUNT" << ",..." << 399 << "";
    QTest::newRow("TRUNCATE with a long indicator")
        << "ON OVERFLOW TRUNCATE ' [mais itens omitidos]' WITHOUT COUNT" << ", [mais itens omitidos]" << 397 << "";
}

void TestSemantics::listaggOverflow()
{
    QFETCH(QString, clause);
    QFETCH(QString, tail);
    QFETCH(int, kept);
    QFETCH(QString, error);
    m_connection->execute(QStringLiteral("CREATE TABLE DURVO.ITEM_TESTE (N NUMBER, NOME VARCHAR2(20))"));
    m_connection->startTransaction();
    for (int i = 500; i >= 1; --i)
        m_connection->execute(QStringLiteral("INSERT INTO DURVO.ITEM_TESTE VALUES (:n, :nome)"),
                              {{QStringLiteral("N"), i},
                               {QStringLiteral("NOME"), QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0'))}});
    m_connection->commit();
    const QString sql = QStringLiteral("SELECT LISTAGG(nome, ',' %1) WITHIN GROUP (ORDER BY n) FROM durvo.item_teste")
                            .arg(clause);
    const Outcome outcome = run(sql);
    if (!error.isEmpty()) {
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        return;
    }
    QCOMPARE(outcome.error, QString());
    QVERIFY(outcome.rows.toUtf8().size() <= 4000);
    QVERIFY2(outcome.rows.endsWith(tail), qPrintable(outcome.rows.right(40)));
    const QStringList values = outcome.rows.left(outcome.rows.size() - tail.size()).split(u',');
    QCOMPARE(values.size(), kept);
    QCOMPARE(values.first(), QStringLiteral("Item 0001"));
    QCOMPARE(values.last(), QStringLiteral("Item %1").arg(kept, 4, 10, QLatin1Char('0')));
}

QTEST_GUILESS_MAIN(TestSemantics)
#include "tst_semantics.moc"
