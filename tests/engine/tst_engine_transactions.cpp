// Transactions, statements that run all or nothing, and results still being fetched while
// other statements commit or roll back on the same connection; two connections on one file:
// the write lock a transaction takes, reads that hold no lock, and a cached update refused
// when another connection changed its row since it was read.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "tests/engine/EngineFixture.h"
#include "engine/Field.h"
#include "engine/Transaction.h"
#include "engine/UpdateSql.h"
#include "engine/oracle/Translator.h"

using namespace dbe;

class TestEngineTransactions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("DBE_PLUGINS", ""); }

    void startCommitRollback();
    void transactionErrors();
    void databaseDelegates();

    void sqliteKeepsReadsAcrossCommitAndPlainRollback();
    void pendingCursorSurvives_data();
    void pendingCursorSurvives();

    void blockRunsAllOrNothing();
    void blockInsideCallerTransaction();
    void failedStatementLeavesNoTransaction();

    void databaseRollsBackItself_data();
    void databaseRollsBackItself();
    void scopedTransaction_data();
    void scopedTransaction();

    void transactionHoldsTheWriteLockFromItsStart();
    void readOfOneRowHoldsNoLock();
    void ownPendingReadDoesNotBlockTheWrite();
    void rowChangedSinceReadIsRefused_data();
    void rowChangedSinceReadIsRefused();
};

namespace {

// The engine's busy timeout on SQLite, and what a refusal may take beyond it on a busy machine.
constexpr qint64 BusyTimeoutMs = 5000;
constexpr qint64 BusyMarginMs = 3000;

// Two connections on one database file, A in the fixture (alias "Data_Base") and B.
struct TwoConnections
{
    QTemporaryDir folder;
    std::unique_ptr<EngineFixture> a;
    std::unique_ptr<Connection> b;
    TwoConnections()
    {
        const QString file = folder.filePath(QStringLiteral("two.db"));
        a = std::make_unique<EngineFixture>(file);
        a->createItems(3);
        b = Connection::open(Session::defaultSession(),
                             {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + file, QStringLiteral("USER NAME=other")});
    }
};

} // namespace

void TestEngineTransactions::startCommitRollback()
{
    EngineFixture f;
    f.createItems(1);
    Connection &c = *f.connection;
    QVERIFY(!c.inTransaction());
    c.startTransaction();
    QVERIFY(c.inTransaction());
    c.execute(QStringLiteral("INSERT INTO ITENS (ID) VALUES (:ID)"), {{QStringLiteral("ID"), 2.0}});
    c.rollback();
    QVERIFY(!c.inTransaction());
    QCOMPARE(f.count("ITENS"), 1);
    c.startTransaction();
    c.execute(QStringLiteral("INSERT INTO ITENS (ID) VALUES (:ID)"), {{QStringLiteral("ID"), 2.0}});
    c.commit();
    QVERIFY(!c.inTransaction());
    QCOMPARE(f.count("ITENS"), 2);
}

void TestEngineTransactions::transactionErrors()
{
    EngineFixture f;
    Connection &c = *f.connection;
    QVERIFY(!errorOf([&] { c.commit(); }).isEmpty());
    QVERIFY(!errorOf([&] { c.rollback(); }).isEmpty());
    c.startTransaction();
    QVERIFY(!errorOf([&] { c.startTransaction(); }).isEmpty());   // no nesting
    QVERIFY(c.inTransaction());
    c.rollback();
}

void TestEngineTransactions::databaseDelegates()
{
    EngineFixture f;
    f.createItems(1);
    Database &db = *f.database;
    QVERIFY(!db.inTransaction());
    db.startTransaction();
    QVERIFY(db.inTransaction());
    QVERIFY(f.connection->inTransaction());
    Query q;
    q.setSql(QStringLiteral("DELETE FROM ITENS"));
    q.execSql();
    db.rollback();
    QVERIFY(!db.inTransaction());
    QCOMPARE(f.count("ITENS"), 1);
}

// What the engine relies on (and protects against) in SQLite itself: a pending read goes on
// after COMMIT and after a ROLLBACK that undid data changes only; a ROLLBACK that undoes a
// schema change aborts it.
void TestEngineTransactions::sqliteKeepsReadsAcrossCommitAndPlainRollback()
{
    EngineFixture f;
    f.createItems(100);
    sqlite3 *db = f.connection->sqliteHandle();
    auto readAfter = [&](const char *work, const char *end) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID FROM ITENS ORDER BY ID", -1, &st, nullptr);
        for (int i = 0; i < 10; ++i)
            sqlite3_step(st);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, work, nullptr, nullptr, nullptr);
        sqlite3_exec(db, end, nullptr, nullptr, nullptr);
        int rows = 10, rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(st);
        return rc == SQLITE_DONE ? rows : -rc;
    };
    QCOMPARE(readAfter("UPDATE ITENS SET VALOR = 0", "COMMIT"), 100);
    QCOMPARE(readAfter("UPDATE ITENS SET VALOR = 1", "ROLLBACK"), 100);
    QCOMPARE(readAfter("CREATE TABLE X1 (A)", "ROLLBACK"), -SQLITE_ABORT);
}

void TestEngineTransactions::pendingCursorSurvives_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit after insert") << "INSERT INTO OUTRA VALUES (1)" << true;
    QTest::newRow("commit after update of the table read") << "UPDATE ITENS SET NOME = 'z' WHERE ID = 9000" << true;
    QTest::newRow("rollback after insert") << "INSERT INTO OUTRA VALUES (1)" << false;
    QTest::newRow("rollback after update of the table read") << "UPDATE ITENS SET NOME = 'z'" << false;
    QTest::newRow("rollback after create table") << "CREATE TABLE NOVA (A NUMBER)" << false;
    QTest::newRow("rollback after create temp table") << "CREATE TEMP TABLE NOVA_TMP (A NUMBER)" << false;
    QTest::newRow("commit after create table") << "CREATE TABLE NOVA (A NUMBER)" << true;
}

void TestEngineTransactions::pendingCursorSurvives()
{
    QFETCH(QString, work);
    QFETCH(bool, commit);
    QTemporaryDir dir;
    EngineFixture f(dir.filePath(QStringLiteral("t.db")));
    f.createItems(10000);
    f.exec("CREATE TABLE OUTRA (A NUMBER)");
    Query list;
    list.setSql(QStringLiteral("SELECT ID, NOME FROM ITENS ORDER BY ID"));
    list.open();
    for (int i = 0; i < 10; ++i)
        list.next();
    QVERIFY(list.canFetchMore());

    Database &db = *f.database;
    db.startTransaction();
    Query other;
    other.setSql(work);
    other.execSql();
    if (commit)
        db.commit();
    else
        db.rollback();

    int rows = 0;
    list.first();
    while (!list.eof()) {
        ++rows;
        QCOMPARE(list.field(0).asInteger(), rows);
        list.next();
    }
    QCOMPARE(rows, 10000);
}

void TestEngineTransactions::blockRunsAllOrNothing()
{
    const QString block = QStringLiteral(
        "BEGIN\n"
        "  INSERT INTO ITENS (ID, NOME) VALUES (10, 'a');\n"
        "  INSERT INTO ITENS (ID, NOME) VALUES (1, 'duplicate key');\n"
        "END;");
    QVERIFY(oracle::translate(block).isBlock);
    EngineFixture f;
    f.createItems(1);
    const QString message = errorOf([&] { f.connection->execute(block); });
    QVERIFY(!message.isEmpty());
    QVERIFY(!f.connection->inTransaction());
    QCOMPARE(f.count("ITENS"), 1);   // the first insert was undone too
    // a good block runs whole
    f.connection->execute(QStringLiteral("BEGIN\n INSERT INTO ITENS (ID) VALUES (10);\n INSERT INTO ITENS (ID) VALUES (11);\nEND;"));
    QCOMPARE(f.count("ITENS"), 3);
}

void TestEngineTransactions::blockInsideCallerTransaction()
{
    const QString block = QStringLiteral(
        "BEGIN\n"
        "  INSERT INTO ITENS (ID) VALUES (20);\n"
        "  INSERT INTO ITENS (ID) VALUES (1);\n"
        "END;");
    QVERIFY(oracle::translate(block).isBlock);
    EngineFixture f;
    f.createItems(1);
    f.connection->startTransaction();
    f.connection->execute(QStringLiteral("INSERT INTO ITENS (ID) VALUES (5)"));
    QVERIFY(!errorOf([&] { f.connection->execute(block); }).isEmpty());
    QVERIFY(f.connection->inTransaction());   // the caller's transaction goes on
    QCOMPARE(f.count("ITENS"), 2);            // its own insert kept, the block's undone
    f.connection->commit();
    QCOMPARE(f.count("ITENS"), 2);
}

void TestEngineTransactions::failedStatementLeavesNoTransaction()
{
    EngineFixture f;
    f.createItems(1);
    QVERIFY(!errorOf([&] { f.connection->execute(QStringLiteral("INSERT INTO ITENS (ID) VALUES (1)")); }).isEmpty());
    QVERIFY(!f.connection->inTransaction());
    QVERIFY(sqlite3_get_autocommit(f.connection->sqliteHandle()));
}

// A real fault: a file database that may not grow fails an INSERT with SQLITE_FULL, and SQLite
// then rolls the whole transaction back itself. The caller must see the disk-full message, the
// engine's state must follow SQLite's, and a result being fetched must go on.
namespace {
enum class AfterFault { Rollback, Commit, ScopeExit };
}
Q_DECLARE_METATYPE(AfterFault)

void TestEngineTransactions::databaseRollsBackItself_data()
{
    QTest::addColumn<AfterFault>("after");
    QTest::newRow("caller rolls back") << AfterFault::Rollback;
    QTest::newRow("caller commits anyway") << AfterFault::Commit;
    QTest::newRow("scoped transaction goes out of scope") << AfterFault::ScopeExit;
}

void TestEngineTransactions::databaseRollsBackItself()
{
    QFETCH(AfterFault, after);
    QTemporaryDir dir;
    EngineFixture f(dir.filePath(QStringLiteral("full.db")));
    f.createItems(2000);
    Query list;
    list.setSql(QStringLiteral("SELECT ID, NOME FROM ITENS ORDER BY ID"));
    list.open();
    list.next();
    QVERIFY(list.canFetchMore());
    f.exec(QByteArray("PRAGMA max_page_count = ").append(QByteArray::number(f.scalar("PRAGMA page_count").toInt() + 4)).constData());

    Connection &c = *f.connection;
    QString firstError, laterError;
    {
        Transaction t(*f.database);
        c.execute(QStringLiteral("UPDATE ITENS SET NOME = 'mudou' WHERE ID = 1"));
        try {
            for (int id = 10000; id < 10100; ++id)
                c.execute(QStringLiteral("INSERT INTO ITENS (ID, ANEXO) VALUES (:ID, :ANEXO)"),
                          {{QStringLiteral("ID"), double(id)}, {QStringLiteral("ANEXO"), QByteArray(4000, 'x')}});
            QFAIL("the database never became full");
        } catch (const DatabaseError &e) {
            firstError = e.databaseMessage();
        }
        QVERIFY(!c.inTransaction());            // SQLite's own state, not the engine's guess
        QVERIFY(sqlite3_get_autocommit(c.sqliteHandle()));
        switch (after) {
        case AfterFault::Rollback:
            laterError = errorOf([&] { t.rollback(); });
            break;
        case AfterFault::Commit:
            laterError = errorOf([&] { t.commit(); });
            break;
        case AfterFault::ScopeExit:
            break;
        }
    }
    QCOMPARE(firstError, QStringLiteral("database or disk is full"));
    if (after == AfterFault::Commit)
        QCOMPARE(laterError, QStringLiteral("The database rolled the transaction back"));
    else
        QCOMPARE(laterError, QString());     // quiet: the first error is the one reported
    QVERIFY(!c.inTransaction());
    QCOMPARE(f.scalar("SELECT NOME FROM ITENS WHERE ID = 1"), QStringLiteral("Item 1"));
    QCOMPARE(f.count("ITENS"), 2000);
    // The engine is ready for the next save.
    QCOMPARE(errorOf([&] { c.rollback(); }), QStringLiteral("No transaction is active"));
    f.exec("PRAGMA max_page_count = 1000000");
    {
        Transaction t(c);
        c.execute(QStringLiteral("UPDATE ITENS SET NOME = 'depois' WHERE ID = 2"));
        t.commit();
    }
    QCOMPARE(f.scalar("SELECT NOME FROM ITENS WHERE ID = 2"), QStringLiteral("depois"));
    // The result being fetched read on past the fault.
    int id = list.recNo();
    while (!list.eof()) {
        QCOMPARE(list.field(0).asInteger(), id);
        ++id;
        list.next();
    }
    QCOMPARE(id, 2001);
}

void TestEngineTransactions::scopedTransaction_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<bool>("throwInside");
    QTest::addColumn<int>("rows");
    QTest::newRow("committed") << true << false << 2;
    QTest::newRow("left without commit") << false << false << 1;
    QTest::newRow("left by an exception") << true << true << 1;
}

void TestEngineTransactions::scopedTransaction()
{
    QFETCH(bool, commit);
    QFETCH(bool, throwInside);
    QFETCH(int, rows);
    EngineFixture f;
    f.createItems(1);
    const QString message = errorOf([&] {
        Transaction t(*f.database);
        QVERIFY(t.isActive());
        f.connection->execute(QStringLiteral("INSERT INTO ITENS (ID) VALUES (2)"));
        if (throwInside)
            f.connection->execute(QStringLiteral("INSERT INTO ITENS (ID) VALUES (1)"));   // duplicate key
        if (commit) {
            t.commit();
            QVERIFY(!t.isActive());
        }
    });
    QCOMPARE(message.isEmpty(), !throwInside);
    if (throwInside)
        QVERIFY2(message.contains(QLatin1String("UNIQUE")), qPrintable(message));
    QVERIFY(!f.connection->inTransaction());
    QCOMPARE(f.count("ITENS"), rows);
}


// A transaction takes the write lock when it starts, not at its first write: another
// connection's write waits for it and ends with the busy message within the timeout.
void TestEngineTransactions::transactionHoldsTheWriteLockFromItsStart()
{
    TwoConnections t;
    Transaction held(*t.a->connection);
    QElapsedTimer timer;
    timer.start();
    const QString refusal = errorOf([&] { t.b->execute(QStringLiteral("UPDATE ITENS SET NOME = 'B' WHERE ID = 1")); });
    QVERIFY2(refusal.contains(QLatin1String("database is locked")), qPrintable(refusal));
    QVERIFY2(timer.elapsed() < BusyTimeoutMs + BusyMarginMs, qPrintable(QString::number(timer.elapsed())));
    held.rollback();
    QCOMPARE(errorOf([&] { t.b->execute(QStringLiteral("UPDATE ITENS SET NOME = 'B' WHERE ID = 1")); }), QString());
}

// A query of one row, opened and shown, holds no read lock: another connection commits at once.
void TestEngineTransactions::readOfOneRowHoldsNoLock()
{
    TwoConnections t;
    Query q;
    q.setSql(QStringLiteral("SELECT ID, NOME FROM ITENS WHERE ID = 2"));
    q.open();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(errorOf([&] { t.b->execute(QStringLiteral("UPDATE ITENS SET NOME = 'B' WHERE ID = 2")); }), QString());
    QVERIFY2(timer.elapsed() < BusyTimeoutMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Item 2"));
    QCOMPARE(t.a->scalar("SELECT NOME FROM ITENS WHERE ID = 2"), QStringLiteral("B"));
}

// A's query still fetching (a read SQLite keeps open) while B's save waits to commit: A's save
// reads the rest first and waits for B's commit instead of failing at once with "database is
// locked" (SQLite refuses the write lock to a connection that reads while another writes); B's
// commit goes through as soon as A's read ends, and A's rows stay readable.
void TestEngineTransactions::ownPendingReadDoesNotBlockTheWrite()
{
    TwoConnections t;
    Query q;
    q.setSql(QStringLiteral("SELECT ID, NOME FROM ITENS ORDER BY ID"));
    q.open();
    QString otherError = QStringLiteral("not run");
    std::unique_ptr<QThread> other(QThread::create([&] {
        otherError = errorOf([&] {
            Transaction save(*t.b);
            t.b->execute(QStringLiteral("UPDATE ITENS SET NOME = 'B' WHERE ID = 3"));
            save.commit();
        });
    }));
    other->start();
    // B holds the write lock and waits for A's read to end before it can commit.
    constexpr int OtherWritingMs = 300;
    QThread::msleep(OtherWritingMs);
    QElapsedTimer timer;
    timer.start();
    const QString error = errorOf([&] {
        Transaction write(*t.a->connection);
        t.a->connection->execute(QStringLiteral("UPDATE ITENS SET NOME = 'A' WHERE ID = 1"));
        write.commit();
    });
    other->wait();
    QCOMPARE(error, QString());
    QCOMPARE(otherError, QString());
    QVERIFY2(timer.elapsed() < BusyTimeoutMs, qPrintable(QString::number(timer.elapsed())));
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.fieldByName(QStringLiteral("NOME")).asString();
    QCOMPARE(names, (QStringList{QStringLiteral("Item 1"), QStringLiteral("Item 2"), QStringLiteral("Item 3")}));
    QCOMPARE(t.a->scalar("SELECT NOME FROM ITENS WHERE ID = 1"), QStringLiteral("A"));
    QCOMPARE(t.a->scalar("SELECT NOME FROM ITENS WHERE ID = 3"), QStringLiteral("B"));
}

void TestEngineTransactions::rowChangedSinceReadIsRefused_data()
{
    QTest::addColumn<QString>("other");          // B's statement after A read row 2
    QTest::addColumn<QString>("refusal");        // A's save
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("valueAfter");
    QTest::newRow("nobody changed it") << QString() << QString() << "meu" << "3";
    QTest::newRow("the column A changes") << "UPDATE ITENS SET NOME = 'do outro' WHERE ID = 2" << "Update failed"
                                          << "do outro" << "3";
    QTest::newRow("another column A writes") << "UPDATE ITENS SET VALOR = 99 WHERE ID = 2" << "Update failed"
                                             << "Item 2" << "99";
    QTest::newRow("its date") << "UPDATE ITENS SET DATA = DATA + 1 WHERE ID = 2" << "Update failed" << "Item 2" << "3";
    QTest::newRow("to the value A writes") << "UPDATE ITENS SET NOME = 'meu' WHERE ID = 2" << "Update failed" << "meu"
                                           << "3";
    QTest::newRow("a column A does not write") << "UPDATE ITENS SET ANEXO = X'01' WHERE ID = 2" << QString() << "meu" << "3";
    QTest::newRow("another row") << "UPDATE ITENS SET NOME = 'do outro' WHERE ID = 3" << QString() << "meu" << "3";
    QTest::newRow("deleted") << "DELETE FROM ITENS WHERE ID = 2" << "Update failed" << "<null>" << "<null>";
}

// A cached update whose statement is keyed by the row's id alone: a row another connection
// changed since A read it is refused with "Update failed" and nothing of A's is written; a
// change elsewhere does not stop A's save.
void TestEngineTransactions::rowChangedSinceReadIsRefused()
{
    QFETCH(QString, other);
    QFETCH(QString, refusal);
    QFETCH(QString, nameAfter);
    QFETCH(QString, valueAfter);
    TwoConnections t;
    UpdateSql update;
    update.modifySql = QStringList{QStringLiteral("UPDATE ITENS SET NOME = :NOME, VALOR = :VALOR, DATA = :DATA"),
                                   QStringLiteral(" WHERE ID = :OLD_ID")};
    Query q;
    q.setSql(QStringLiteral("SELECT ID, NOME, VALOR, DATA, ANEXO FROM ITENS WHERE ID = 2"));
    q.setCachedUpdates(true);
    q.setUpdateObject(&update);
    q.open();
    if (!other.isEmpty())
        t.b->execute(other);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("meu"));
    q.post();
    QCOMPARE(errorOf([&] {
                 Transaction save(*t.a->connection);
                 q.applyUpdates();
                 save.commit();
             }),
             refusal);
    QVERIFY(q.updatesPending());   // applied or refused, the change stays cached until it is committed
    QCOMPARE(t.a->scalar("SELECT NOME FROM ITENS WHERE ID = 2"), nameAfter);
    QCOMPARE(t.a->scalar("SELECT VALOR FROM ITENS WHERE ID = 2"), valueAfter);
}

QTEST_GUILESS_MAIN(TestEngineTransactions)
#include "tst_engine_transactions.moc"
