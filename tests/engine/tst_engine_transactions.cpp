// Transactions, statements that run all or nothing, and results still being fetched while
// other statements commit or roll back on the same connection.
#include <QTest>

#include "tests/engine/EngineFixture.h"
#include "engine/Field.h"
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
};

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
    if (!oracle::translate(block).isBlock)
        QSKIP("The Oracle layer in this build does not translate PL/SQL blocks yet");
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
    if (!oracle::translate(block).isBlock)
        QSKIP("The Oracle layer in this build does not translate PL/SQL blocks yet");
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

QTEST_GUILESS_MAIN(TestEngineTransactions)
#include "tst_engine_transactions.moc"
