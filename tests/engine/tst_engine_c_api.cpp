// The C interface for hosts: results as text, errors as return codes and dbe_error().
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "engine/dbengine_c.h"

// Drives the C interface against in-memory SQLite databases and checks what a host gets back: a
// return code, result text that it must free, and the message from dbe_error(). A test that needs
// a database opens its own with openMemory() and closes it at the end, so no table is shared. Most
// reads go through query(), which folds the outcomes of dbe_query into one string. Where the C
// interface offers too little, the handle is cast to dbe::Connection.
class TestEngineCApi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("DBE_PLUGINS", ""); }
    void openAndClose();
    void openErrors();
    void execBindsText();
    void queryText_data();
    void queryText();
    void errors();
    void handleNotOpenRefused_data();
    void handleNotOpenRefused();
    void binaryColumnRefused();
    void valueTooLongRefused();
};

// The caller owns the handle and must give it to dbe_close. A failed open only logs a warning, so
// the caller sees it as a handle that is not usable. A null session name selects the default
// session, which openAndClose() checks.
static void *openMemory(const char *session = nullptr)
{
    void *db = nullptr;
    const int rc = dbe_open(session, "DRIVER=SQLITE\nDATABASE=:memory:\nUSER NAME=host", &db);
    if (rc != 0)
        qWarning("dbe_open: %s", dbe_error());
    return db;
}

// A nonzero return becomes "<error: ...>" and a success without text becomes "<null>". A NULL
// value and a result without rows therefore look the same here. The values array must hold at
// least n entries.
static QString query(void *db, const char *sql, int n = 0, const char *const *values = nullptr)
{
    char *text = nullptr;
    if (dbe_query(db, sql, n, values, &text) != 0)
        return QStringLiteral("<error: %1>").arg(QString::fromUtf8(dbe_error()));
    if (!text)
        return QStringLiteral("<null>");
    // The copy must be made before dbe_free, because the text belongs to the caller only until
    // then.
    const QString out = QString::fromUtf8(text);
    dbe_free(text);
    return out;
}

void TestEngineCApi::openAndClose()
{
    void *db = openMemory();
    QVERIFY(db);
    auto *c = static_cast<dbe::Connection *>(db);
    QCOMPARE(c->session(), dbe::Session::defaultSession());
    QCOMPARE(c->userName(), QStringLiteral("HOST"));
    dbe_close(db);
    // The connection is already closed, so isOpen() can go only by the pointer's value.
    QVERIFY(!dbe::Connection::isOpen(c));

    void *other = openMemory("Host Session");
    // Session names ignore case: "Host Session" at open and "host session" here must give the same
    // object.
    QCOMPARE(static_cast<dbe::Connection *>(other)->session(), dbe::Session::byName(QStringLiteral("host session")));
    dbe_close(other);
    dbe_close(nullptr);   // harmless
}

void TestEngineCApi::openErrors()
{
    // Starting from a junk pointer proves that a failed dbe_open writes null; a null start would
    // pass even if it wrote nothing.
    void *db = reinterpret_cast<void *>(0x1);
    QVERIFY(dbe_open(nullptr, "DRIVER=NO_SUCH_DRIVER\nDATABASE=x", &db) != 0);
    QVERIFY(db == nullptr);
    QVERIFY(strlen(dbe_error()) > 0);
    QVERIFY(dbe_open(nullptr, "DRIVER=SQLITE", &db) != 0);
    // Without a place to put the handle, the call must fail with a return code.
    QVERIFY(dbe_open(nullptr, "DATABASE=:memory:", nullptr) != 0);
}

void TestEngineCApi::execBindsText()
{
    void *db = openMemory();
    QCOMPARE(dbe_exec(db, "CREATE TABLE T (ID NUMBER, NOME VARCHAR2(20), VALOR NUMBER, DATA DATE)", 0, nullptr), 0);
    // Values go by parameter number, not by the table's column order: the null entry is :3 and
    // becomes a NULL in DATA, and "2.5" is :4 and goes to VALOR.
    const char *values[] = {"1", "abc", nullptr, "2.5"};
    QCOMPARE(dbe_exec(db, "INSERT INTO T (ID, NOME, DATA, VALOR) VALUES (:1, :2, :3, :4)", 4, values), 0);
    QCOMPARE(query(db, "SELECT NOME FROM T WHERE ID = :1", 1, values), QStringLiteral("abc"));
    QCOMPARE(query(db, "SELECT DATA FROM T"), QStringLiteral("<null>"));
    // The value was bound as the text "2.5" but counts as a number: 2.5 * 2 is 5, written without
    // a decimal part.
    QCOMPARE(query(db, "SELECT VALOR * 2 FROM T"), QStringLiteral("5"));
    // a parameter used twice takes its one value
    const char *one[] = {"1"};
    QCOMPARE(query(db, "SELECT COUNT(*) FROM T WHERE ID = :1 AND :1 = ID", 1, one), QStringLiteral("1"));
    dbe_close(db);
}

void TestEngineCApi::queryText_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("nativeValue");
    QTest::addColumn<QString>("text");
    QTest::newRow("integral number") << "NUMBER" << "42" << "42";
    QTest::newRow("integral float") << "NUMBER" << "42.0" << "42";
    QTest::newRow("decimal") << "NUMBER" << "3.25" << "3.25";
    QTest::newRow("tiny decimal, no exponent") << "NUMBER" << "0.00000125" << "0.00000125";
    // The literal is beyond a signed 64-bit integer, so SQLite keeps it as a double. The nearest
    // double is 12345678901234567168, and all of its digits are written out.
    QTest::newRow("big number, no exponent") << "NUMBER" << "12345678901234567890" << "12345678901234567168";
    QTest::newRow("negative") << "NUMBER" << "-0.5" << "-0.5";
    // Dates are stored as days counted from 1899-12-30, so 45292 is 2024-01-01 and a fraction of
    // .5 is noon.
    QTest::newRow("date") << "DATE" << "45292" << "2024-01-01 00:00:00";
    QTest::newRow("date and time") << "DATE" << "45292.5" << "2024-01-01 12:00:00";
    QTest::newRow("text") << "VARCHAR2(10)" << "'ação'" << "ação";
    QTest::newRow("null") << "VARCHAR2(10)" << "NULL" << "<null>";
}

void TestEngineCApi::queryText()
{
    QFETCH(QString, declared);
    QFETCH(QString, nativeValue);
    QFETCH(QString, text);
    void *db = openMemory();
    auto *c = static_cast<dbe::Connection *>(db);
    // Set-up goes through Connection::execute, so only the read depends on the C interface.
    c->execute(QStringLiteral("CREATE TABLE T (V %1)").arg(declared));
    c->execute(QStringLiteral("INSERT INTO T VALUES (%1)").arg(nativeValue));
    QCOMPARE(query(db, "SELECT V FROM T"), text);
    QCOMPARE(query(db, "SELECT V FROM T WHERE 1 = 0"), QStringLiteral("<null>"));
    dbe_close(db);
}

void TestEngineCApi::errors()
{
    void *db = openMemory();
    QVERIFY(dbe_exec(db, "SELEKT 1", 0, nullptr) != 0);
    const QString message = QString::fromUtf8(dbe_error());
    QVERIFY2(message.contains(QLatin1String("SELEKT")), qPrintable(message));   // the statement's line
    // A junk start value again: after a failure the host must find null, not a pointer it might
    // free.
    char *text = reinterpret_cast<char *>(0x1);
    QVERIFY(dbe_query(db, "SELECT NO_COLUMN FROM NO_TABLE", 0, nullptr, &text) != 0);
    QVERIFY(text == nullptr);
    QVERIFY(QString::fromUtf8(dbe_error()).contains(QLatin1String("NO_TABLE"), Qt::CaseInsensitive));
    // a parameter without a value
    QVERIFY(dbe_exec(db, "CREATE TABLE T (A NUMBER)", 0, nullptr) == 0);
    QCOMPARE(QString::fromUtf8(dbe_error()), QString());   // success clears the error
    QVERIFY(dbe_exec(db, "INSERT INTO T VALUES (:2)", 1, nullptr) != 0);
    // One value is given, but :2 asks for the second, so the message must name parameter '2'.
    const char *v[] = {"1"};
    QVERIFY(dbe_exec(db, "INSERT INTO T VALUES (:2)", 1, v) != 0);
    QVERIFY(QString::fromUtf8(dbe_error()).contains(QLatin1String("'2'")));
    dbe_close(db);
    // a closed handle is refused, not used
    QVERIFY(dbe_exec(db, "SELECT 1", 0, nullptr) != 0);
    QCOMPARE(QString::fromUtf8(dbe_error()), QStringLiteral("Invalid database handle"));
}

void TestEngineCApi::handleNotOpenRefused_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed") << true;
    QTest::newRow("never given by dbe_open") << false;
}

// Every call that takes a handle looks it up among the open connections before reading it.
void TestEngineCApi::handleNotOpenRefused()
{
    QFETCH(bool, closed);
    // Readable memory that holds no connection: a call that took it for one would read 0xff bytes
    // as its fields.
    QByteArray notAConnection(256, '\xff');
    void *db = notAConnection.data();
    if (closed) {
        db = openMemory();
        dbe_close(db);
    }
    QVERIFY(dbe_exec(db, "SELECT 1", 0, nullptr) != 0);
    QCOMPARE(QString::fromUtf8(dbe_error()), QStringLiteral("Invalid database handle"));
    char *text = reinterpret_cast<char *>(0x1);
    QVERIFY(dbe_query(db, "SELECT 1", 0, nullptr, &text) != 0);
    QVERIFY(text == nullptr);
    QCOMPARE(QString::fromUtf8(dbe_error()), QStringLiteral("Invalid database handle"));
    dbe_close(db);   // a second close, or a close of a stranger, frees nothing
    QCOMPARE(QString::fromUtf8(dbe_error()), QStringLiteral("Invalid database handle"));
    // A database component does not adopt it either.
    dbe::Database database;
    QString message;
    try {
        // The cast changes only the type. setHandle() has to throw before it binds anything, which
        // leaves handle() null.
        database.setHandle(static_cast<dbe::Connection *>(db));
    } catch (const dbe::Error &error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("Invalid database handle"));
    QCOMPARE(database.handle(), nullptr);
}

// The result has no length, so bytes with a zero among them cannot come back whole: refused.
void TestEngineCApi::binaryColumnRefused()
{
    void *db = openMemory();
    QCOMPARE(dbe_exec(db, "CREATE TABLE T (ID NUMBER, V BLOB, NOME VARCHAR2(10))", 0, nullptr), 0);
    // The bytes are A, 0, B, 0; read as a C string they would end after the A.
    QCOMPARE(dbe_exec(db, "INSERT INTO T VALUES (1, X'41004200', 'A')", 0, nullptr), 0);
    QCOMPARE(dbe_exec(db, "INSERT INTO T VALUES (2, NULL, 'B')", 0, nullptr), 0);
    QCOMPARE(query(db, "SELECT V FROM T WHERE ID = 1"),
             QStringLiteral("<error: dbe_query returns text only: the column V is binary>"));
    // This row holds NULL and is refused as well: the column decides, not the value found in it.
    QCOMPARE(query(db, "SELECT V FROM T WHERE ID = 2"),
             QStringLiteral("<error: dbe_query returns text only: the column V is binary>"));
    // The table still has its binary column, but only the selected columns count.
    QCOMPARE(query(db, "SELECT NOME FROM T WHERE ID = 1"), QStringLiteral("A"));
    dbe_close(db);
}

// A value longer than the database takes fails the call; it is not stored as NULL behind a
// reported success. The database's length limit is lowered so that a short value shows it.
void TestEngineCApi::valueTooLongRefused()
{
    void *db = openMemory();
    auto *c = static_cast<dbe::Connection *>(db);
    QCOMPARE(dbe_exec(db, "CREATE TABLE T (ID NUMBER, NOME VARCHAR2(4000), V BLOB)", 0, nullptr), 0);
    // The limit belongs to this connection alone, so other tests are not affected.
    sqlite3_limit(c->sqliteHandle(), SQLITE_LIMIT_LENGTH, 100);
    const QByteArray longText(200, 'x');
    const char *values[] = {"1", longText.constData()};
    QVERIFY(dbe_exec(db, "INSERT INTO T (ID, NOME) VALUES (:1, :2)", 2, values) != 0);
    // The message counts two bytes per character, so 200 letters make 400 bytes.
    QCOMPARE(QString::fromUtf8(dbe_error()), QStringLiteral("Value too long for the database (400 bytes)"));
    QVERIFY_THROWS_EXCEPTION(dbe::Error, c->execute(QStringLiteral("INSERT INTO T (ID, V) VALUES (2, :V)"),
                                                    {{QStringLiteral("V"), QByteArray(200, '\0')}}));
    // Neither refused insert may leave a row, not even one with NULL in the long column.
    QCOMPARE(query(db, "SELECT COUNT(*) FROM T"), QStringLiteral("0"));
    // The lowered limit still applies, but "curto" fits, so the connection must go on working
    // after the failures.
    const char *shortValues[] = {"3", "curto"};
    QCOMPARE(dbe_exec(db, "INSERT INTO T (ID, NOME) VALUES (:1, :2)", 2, shortValues), 0);
    QCOMPARE(query(db, "SELECT NOME FROM T WHERE ID = 3"), QStringLiteral("curto"));
    dbe_close(db);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include must follow
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEngineCApi)
#include "tst_engine_c_api.moc"
