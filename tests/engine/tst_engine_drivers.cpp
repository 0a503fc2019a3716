// The engine's promises that hold on every driver: lazy results that outlive other statements'
// commits and rollbacks, a failed statement that leaves the caller's transaction going, blocks
// and applied updates all or nothing, the scoped transaction, Oracle's empty string and names.
// Runs on SQLite, and on PostgreSQL as tst_engine_drivers_pg (tests/oracle/TestDriver.h); the
// server's connection errors are checked there too.
#include <QTemporaryDir>
#include <QTest>

#include "engine/Connection.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/Transaction.h"
#include "engine/UpdateSql.h"
#include "engine/dbengine_c.h"
#include "tests/oracle/TestDriver.h"

namespace {

// More rows than one rowset of either driver, so a result is still being fetched.
constexpr int ManyRows = 600;

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every case
// starts from a fresh ITEM table of 600 rows and may change it freely. Writes go straight through
// m_connection, while the queries reach the same connection by the alias that m_database
// registers. That is how a test can hold a result open and run other statements beside it.
class TestEngineDrivers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resultSurvivesOtherStatements_data();
    void resultSurvivesOtherStatements();
    void failedStatementKeepsTheTransaction();
    void blockIsAllOrNothing();
    void scopedTransactionRollsBackOnLeaving();
    void applyUpdatesRefusesARowChangedAway();
    void emptyTextIsNull_data();
    void emptyTextIsNull();
    void valuesCrossAsOracleTypes();
    void serverErrorsNameWhatIsWrong_data();
    void serverErrorsNameWhatIsWrong();
    void lockingSelectReadsItsRows_data();
    void lockingSelectReadsItsRows();

private:
    int count(const QString &where = QStringLiteral("1 = 1"));

    // Holds the database files that init() names; QTemporaryDir removes the directory when the
    // test object goes.
    QTemporaryDir m_dir;
    std::unique_ptr<dbe::Connection> m_connection;
    dbe::Database m_database;   // "Data_Base", the queries' alias, on m_connection
};

void TestEngineDrivers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Done once here, before init() opens the first connection.
    qputenv("DBE_PLUGINS", "");
}

void TestEngineDrivers::init()
{
    // The counter outlives the single test, so the files are drv1.db, drv2.db and so on, and no
    // case opens the one left by another.
    static int counter = 0;
    m_connection = testdriver::openFresh(m_dir.filePath(QStringLiteral("drv%1.db").arg(++counter)), QStringLiteral("ana"));
    m_connection->execute(QStringLiteral("CREATE TABLE DURVO_MAT.ITEM (CODIGO NUMBER(8) PRIMARY KEY, NOME VARCHAR2(40), "
                                         "VALOR NUMBER(12,2), DATA DATE)"));
    // One transaction around the 600 inserts, so that they are not committed one by one. VALOR is
    // half the key: row 8 holds 4.0, which valuesCrossAsOracleTypes() relies on.
    m_connection->startTransaction();
    for (int i = 1; i <= ManyRows; ++i)
        m_connection->execute(QStringLiteral("INSERT INTO DURVO_MAT.ITEM (CODIGO, NOME, VALOR) VALUES (:c, :n, :v)"),
                              {{QStringLiteral("C"), i}, {QStringLiteral("N"), QStringLiteral("Item %1").arg(i)},
                               {QStringLiteral("V"), i / 2.0}});
    m_connection->commit();
    m_database.setDatabaseName(QStringLiteral("Data_Base"));
    // The alias gets a plain pointer and m_connection keeps the ownership, which is why cleanup()
    // must close the alias before it resets the connection.
    m_database.setHandle(m_connection.get());
}

void TestEngineDrivers::cleanup()
{
    m_database.close();
    m_connection.reset();
}

// Counts through a new query each time, so it reads the table as it is now and not a result
// fetched earlier. The condition is pasted in as SQL text; without one, every row counts.
int TestEngineDrivers::count(const QString &where)
{
    dbe::Query query;
    query.setSql(QStringLiteral("SELECT COUNT(*) FROM durvo_mat.item WHERE ") + where);
    query.open();
    return query.field(0).asInteger();
}

void TestEngineDrivers::resultSurvivesOtherStatements_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("commit") << "commit";
    QTest::newRow("rollback") << "rollback";
    QTest::newRow("no transaction") << "none";
}

// A list being read while the user saves (or cancels) elsewhere on the same connection.
void TestEngineDrivers::resultSurvivesOtherStatements()
{
    QFETCH(QString, ending);
    dbe::Query list;
    list.setSql(QStringLiteral("SELECT codigo, nome FROM durvo_mat.item ORDER BY codigo"));
    list.open();
    list.fetchMore();   // a screenful or so
    // These three checks set up the case. Rows 1 and 2, which are changed below, must already be
    // read, and some of the 600 must still be waiting; with everything fetched, the test would
    // prove nothing about an open result.
    QVERIFY(list.fetchedRowCount() >= 2);
    QVERIFY(list.canFetchMore());
    QVERIFY(list.fetchedRowCount() < ManyRows);
    if (ending != QLatin1String("none"))
        m_connection->startTransaction();
    m_connection->execute(QStringLiteral("UPDATE durvo_mat.item SET nome = 'x' WHERE codigo = 1"));
    // Rows already read: the list shows them as it read them, on either database.
    m_connection->execute(QStringLiteral("DELETE durvo_mat.item WHERE codigo = :c"), {{QStringLiteral("C"), 2}});
    if (ending == QLatin1String("commit"))
        m_connection->commit();
    else if (ending == QLatin1String("rollback"))
        m_connection->rollback();
    // last() has to fetch all the remaining rows, after the other statements and their commit or
    // rollback. The list still counts 600, because row 2 was read before it was deleted.
    list.last();
    QCOMPARE(list.recordCount(), ManyRows);
    QCOMPARE(list.field(0).asInteger(), ManyRows);
    QCOMPARE(list.field(1).asString(), QStringLiteral("Item %1").arg(ManyRows));
    // The table itself does follow the ending: 600 rows after a rollback, 599 after a commit or
    // with no transaction, where the delete stands by itself.
    QCOMPARE(count(), ending == QLatin1String("rollback") ? ManyRows : ManyRows - 1);
}

// Oracle undoes the failed statement only; the caller's transaction goes on.
void TestEngineDrivers::failedStatementKeepsTheTransaction()
{
    m_connection->startTransaction();
    m_connection->execute(QStringLiteral("UPDATE durvo_mat.item SET nome = 'antes' WHERE codigo = 1"));
    // Key 1 exists, so the insert breaks the primary key. PostgreSQL by itself refuses further
    // statements in a transaction after an error, so the next update only works if the engine
    // undoes the failed statement alone.
    QVERIFY_THROWS_EXCEPTION(dbe::DatabaseError,
                             m_connection->execute(QStringLiteral("INSERT INTO durvo_mat.item (codigo) VALUES (1)")));
    QVERIFY(m_connection->inTransaction());
    m_connection->execute(QStringLiteral("UPDATE durvo_mat.item SET nome = 'depois' WHERE codigo = 2"));
    m_connection->commit();
    // Both updates must be there, the one before the failure and the one after it.
    QCOMPARE(count(QStringLiteral("nome IN ('antes', 'depois')")), 2);
}

// Runs the blocks with no transaction of the caller's. In the first, the update of row 3 succeeds
// and the insert of the existing key 3 fails, so the update must be undone with it and no
// transaction may stay open. The second block succeeds and both its statements count: one row
// renamed, 599 left.
void TestEngineDrivers::blockIsAllOrNothing()
{
    QVERIFY_THROWS_EXCEPTION(dbe::DatabaseError,
                             m_connection->execute(QStringLiteral(
                                 "BEGIN UPDATE durvo_mat.item SET nome = 'bloco' WHERE codigo = 3; "
                                 "INSERT INTO durvo_mat.item (codigo) VALUES (3); END;")));
    QCOMPARE(count(QStringLiteral("nome = 'bloco'")), 0);
    QVERIFY(!m_connection->inTransaction());
    m_connection->execute(QStringLiteral("BEGIN UPDATE durvo_mat.item SET nome = 'bloco' WHERE codigo = 3; "
                                         "DELETE durvo_mat.item WHERE codigo = 4; END;"));
    QCOMPARE(count(QStringLiteral("nome = 'bloco'")), 1);
    QCOMPARE(count(), ManyRows - 1);
}

// Leaves the scope once by an exception and once after commit(). The destructor of Transaction
// rolls back what was not committed, so the first delete of ten rows leaves 600 and the second
// leaves 590.
void TestEngineDrivers::scopedTransactionRollsBackOnLeaving()
{
    try {
        dbe::Transaction t(*m_connection);
        m_connection->execute(QStringLiteral("DELETE durvo_mat.item WHERE codigo <= 10"));
        // Thrown while t is alive: the stack unwinds through its destructor before the handler
        // runs, and the message must arrive unchanged.
        throw dbe::Error(QStringLiteral("falha no meio da gravação"));
    } catch (const dbe::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("falha no meio da gravação"));
    }
    QVERIFY(!m_connection->inTransaction());
    QCOMPARE(count(), ManyRows);
    {
        dbe::Transaction t(*m_connection);
        m_connection->execute(QStringLiteral("DELETE durvo_mat.item WHERE codigo <= 10"));
        t.commit();
    }
    QCOMPARE(count(), ManyRows - 10);
}

// Another user's change between reading and saving: "Update failed", nothing overwritten.
void TestEngineDrivers::applyUpdatesRefusesARowChangedAway()
{
    // Declared before the query, which is given its address, so that it is destroyed after the
    // query.
    dbe::UpdateSql update;
    // The old name in the WHERE is what detects the other change. Row 6 was read as "Item 6" but
    // holds "do outro" by the time of the apply, so the statement matches no row.
    update.modifySql = QStringList{QStringLiteral("UPDATE durvo_mat.item SET nome = :NOME WHERE codigo = :OLD_CODIGO "
                                                  "AND nome = :OLD_NOME")};
    dbe::Query query;
    query.setSql(QStringLiteral("SELECT codigo, nome FROM durvo_mat.item WHERE codigo IN (5, 6) ORDER BY codigo"));
    query.setCachedUpdates(true);
    query.setUpdateObject(&update);
    query.open();
    query.edit();
    query.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("meu"));
    query.post();
    query.next();
    query.edit();
    query.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("meu também"));
    query.post();
    // Plays the other user, though on the same connection. It runs before the transaction below is
    // opened, so the rollback there cannot undo it.
    m_connection->execute(QStringLiteral("UPDATE durvo_mat.item SET nome = 'do outro' WHERE codigo = 6"));
    {
        // Never committed, so leaving the scope rolls back. Row 5 would have been updated without
        // trouble, but it must not keep "meu" when row 6 fails.
        dbe::Transaction t(m_database);
        QVERIFY_THROWS_EXCEPTION(dbe::Error, query.applyUpdates());
    }
    // A failed apply keeps the changes in the query, so that they can be applied again or
    // cancelled.
    QVERIFY(query.updatesPending());
    QCOMPARE(count(QStringLiteral("nome = 'meu'")), 0);
    QCOMPARE(count(QStringLiteral("nome = 'do outro'")), 1);
}

void TestEngineDrivers::emptyTextIsNull_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("literal") << "UPDATE durvo_mat.item SET nome = '' WHERE codigo = 7" << QVariant();
    QTest::newRow("bound") << "UPDATE durvo_mat.item SET nome = :v WHERE codigo = 7" << QVariant(QString());
    QTest::newRow("concatenation of nothing")
        << "UPDATE durvo_mat.item SET nome = :v || '' WHERE codigo = 7" << QVariant(QString());
}

void TestEngineDrivers::emptyTextIsNull()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    // The value is passed under the name V for a placeholder written :v, so names must match
    // whatever their case. The literal row has no placeholder at all and still passes the value.
    m_connection->execute(sql, {{QStringLiteral("V"), value}});
    QCOMPARE(count(QStringLiteral("codigo = 7 AND nome IS NULL")), 1);
}

void TestEngineDrivers::valuesCrossAsOracleTypes()
{
    // The time of day matters: an Oracle DATE keeps 10:30, where a plain SQL date would drop it.
    const QDateTime when(QDate(2024, 3, 15), QTime(10, 30));
    m_connection->execute(QStringLiteral("UPDATE durvo_mat.item SET data = :d WHERE codigo = 8"), {{QStringLiteral("D"), when}});
    dbe::Query query;
    // Each column is a place where the databases differ from Oracle. Adding 1 to a date means one
    // day, 7 / 2 is 3.5 and not the integer 3, and NULL in a concatenation counts as nothing,
    // giving "ab" instead of NULL. An unquoted name comes back in upper case, a quoted one as
    // written.
    query.setSql(QStringLiteral("SELECT codigo, nome \"Nome\", valor, data, data + 1 amanha, 7 / 2 metade, "
                                "'a' || NULL || 'b' junto FROM durvo_mat.item WHERE codigo = :c"));
    query.paramByName(QStringLiteral("C")).setValue(8);
    query.open();
    QCOMPARE(query.field(0).fieldName(), QStringLiteral("CODIGO"));
    QCOMPARE(query.field(1).fieldName(), QStringLiteral("Nome"));
    QCOMPARE(query.fieldByName(QStringLiteral("valor")).asFloat(), 4.0);
    QCOMPARE(query.fieldByName(QStringLiteral("DATA")).asDateTime(), when);
    QCOMPARE(query.fieldByName(QStringLiteral("AMANHA")).asDateTime(), when.addDays(1));
    QCOMPARE(query.fieldByName(QStringLiteral("METADE")).asFloat(), 3.5);
    QCOMPARE(query.fieldByName(QStringLiteral("JUNTO")).asString(), QStringLiteral("ab"));
}

void TestEngineDrivers::lockingSelectReadsItsRows_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("in a transaction") << true;
    QTest::newRow("no transaction") << false;
}

// SELECT ... FOR UPDATE reads every row it selects, in and out of the caller's transaction; on a
// server another connection finds the rows locked until the transaction ends.
void TestEngineDrivers::lockingSelectReadsItsRows()
{
    QFETCH(bool, inTransaction);
    if (inTransaction)
        m_connection->startTransaction();
    dbe::Query locked;
    locked.setSql(QStringLiteral("SELECT codigo, nome FROM durvo_mat.item WHERE codigo <= :ate ORDER BY codigo FOR UPDATE"));
    locked.paramByName(QStringLiteral("ate")).setValue(ManyRows);
    locked.open();
    if (inTransaction && testdriver::onPostgres()) {
        auto other = dbe::Connection::open(dbe::Session::defaultSession(), testdriver::serverParams());
        // NOWAIT makes the second connection fail at once instead of waiting for the lock. It asks
        // for row 600, the last one, so the lock must cover the whole selection even before the
        // query has been read to its end.
        QVERIFY_THROWS_EXCEPTION(dbe::DatabaseError,
                                 other->select(QStringLiteral("SELECT nome FROM durvo_mat.item WHERE codigo = :c FOR UPDATE NOWAIT"),
                                               {{QStringLiteral("C"), ManyRows}}));
    }
    // The commit comes before last() on purpose: the rows must stay readable after the transaction
    // that locked them has ended.
    if (inTransaction)
        m_connection->commit();
    locked.last();
    QCOMPARE(locked.recordCount(), ManyRows);
    QCOMPARE(locked.field(1).asString(), QStringLiteral("Item %1").arg(ManyRows));
}

void TestEngineDrivers::serverErrorsNameWhatIsWrong_data()
{
    QTest::addColumn<QString>("change");      // which parameter goes wrong
    QTest::addColumn<QString>("message");     // what the one message must say
    QTest::newRow("server down") << "port" << "Connection refused";
    QTest::newRow("wrong password") << "password" << "password authentication failed";
    QTest::newRow("no such database") << "database" << "does not exist";
    QTest::newRow("no orafce") << "orafce" << "has no orafce extension";
}

void TestEngineDrivers::serverErrorsNameWhatIsWrong()
{
    if (!testdriver::onPostgres())
        QSKIP("Connecting to a server is the PostgreSQL driver's");
    QFETCH(QString, change);
    QFETCH(QString, message);
    QStringList params = testdriver::serverParams();
    // The process id makes both names particular to this run. The password can then be searched
    // for in the error text, and two runs at once do not create the same scratch database.
    const QString secret = QStringLiteral("s3nha-errada-%1").arg(QCoreApplication::applicationPid());
    const QString scratch = QStringLiteral("dbe_sem_orafce_%1").arg(QCoreApplication::applicationPid());
    // Replaces just the entry that the data row names. All the others stay valid, so the error can
    // come from that one alone.
    for (QString &p : params) {
        if (change == QLatin1String("port") && p.startsWith(QLatin1String("SERVER NAME=")))
            p = QStringLiteral("SERVER NAME=127.0.0.1:1");
        else if (change == QLatin1String("password") && p.startsWith(QLatin1String("PASSWORD=")))
            p = QStringLiteral("PASSWORD=") + secret;
        else if (change == QLatin1String("database") && p.startsWith(QLatin1String("DATABASE=")))
            p = QStringLiteral("DATABASE=nao_existe");
        else if (change == QLatin1String("orafce") && p.startsWith(QLatin1String("DATABASE=")))
            p = QStringLiteral("DATABASE=") + scratch;
    }
    // PostgreSQL refuses CREATE DATABASE inside a transaction; init() has committed its own by
    // now.
    if (change == QLatin1String("orafce"))
        m_connection->execute(QStringLiteral("CREATE DATABASE %1").arg(scratch));
    // Stays empty if the connection opens after all, and the check on the message then fails.
    QString error;
    try {
        dbe::Connection::open(dbe::Session::defaultSession(), params);
    } catch (const dbe::Error &e) {
        error = e.message();
    }
    // Dropped before the checks, because a failing QVERIFY2 returns from the function and would
    // leave the database on the server.
    if (change == QLatin1String("orafce"))
        m_connection->execute(QStringLiteral("DROP DATABASE %1").arg(scratch));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(!error.contains(secret), qPrintable(error));
    // The C interface gives the same one message.
    void *db = nullptr;
    // The C interface takes the same parameters as one text, one per line. The orafce row is left
    // out, as its database is already gone and the error would be another one.
    const QByteArray text = params.join(u'\n').toUtf8();
    if (change != QLatin1String("orafce")) {
        QVERIFY(dbe_open("Default", text.constData(), &db) != 0);
        QVERIFY2(QString::fromUtf8(dbe_error()).contains(message), dbe_error());
    }
}

int main(int argc, char **argv)
{
    // Comes before the application object and any test, which is why main() is written out here.
    testdriver::skipWithoutServer();
    QCoreApplication app(argc, argv);
    TestEngineDrivers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine_drivers.moc"
