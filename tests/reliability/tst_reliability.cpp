// The engine's test hooks (a fault at the N-th statement, the statement log) and a short run of
// each part of the reliability runner: every figure promised to be zero must be zero.

#include <QTest>
#include <memory>

#include "bench/reliability/Parts.h"
#include "engine/Connection.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/TestHooks.h"
#include "tests/support/FixtureDatabase.h"

using testsupport::FixtureDatabase;

namespace {

// QVERIFY2 returns only from this helper when it fails, so the calling test would carry on.
// Callers therefore put it last, after their own checks on the figures.
void verifyClean(const reliability::PartResult &r)
{
    QStringList lines;
    for (const reliability::Figure &f : r.figures)
        lines << QStringLiteral("%1: %2").arg(f.name).arg(f.value);
    QVERIFY2(r.clean(), qPrintable((lines + r.findings).join(QLatin1Char('\n'))));
}

// Gives -1 for a name that is not among the figures, so a renamed or dropped figure fails the
// callers' checks instead of passing as a zero. The match is exact, and the first one wins.
qint64 figure(const reliability::PartResult &r, const QString &name)
{
    for (const reliability::Figure &f : r.figures)
        if (f.name == name)
            return f.value;
    return -1;
}

} // namespace

// Qt Test runs each private slot as a test, except cleanup and the _data slots, which supply the
// rows for the slot they are named after.
class TstReliability : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test and every data row, even when a check returned early, so an armed
    // fault or a running log does not reach the next one.
    void cleanup() { dbe::testhooks::reset(); }
    void faultFailsTheNthStatement_data();
    void faultFailsTheNthStatement();
    void statementLogKeepsTheTexts();
    void faultAtEveryStatementOfEverySave();
    void killDuringSaves();
    void twoProcessesOnOneBatch_data();
    void twoProcessesOnOneBatch();
    void injectionFuzzing();
    void badInputThroughTheScreens();
    void secretsAndPrivateFiles();
};

void TstReliability::faultFailsTheNthStatement_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("rowsAfter");     // of three inserts in a row, those before the fault
    QTest::newRow("first") << 1 << 0;
    QTest::newRow("second") << 2 << 1;
    QTest::newRow("third") << 3 << 2;
    QTest::newRow("beyond the last") << 5 << 3;
    QTest::newRow("disarmed") << 0 << 3;
}

void TstReliability::faultFailsTheNthStatement()
{
    QFETCH(int, n);
    QFETCH(int, rowsAfter);
    FixtureDatabase db;
    dbe::Connection &c = db.connection();
    c.execute(QStringLiteral("CREATE TABLE T (X NUMBER)"));
    // Armed after CREATE TABLE, so that statement 1 is the first insert.
    dbe::testhooks::failStatement(n);
    int ran = 0;
    QString error;
    try {
        for (int i = 1; i <= 3; ++i) {
            c.execute(QStringLiteral("INSERT INTO T (X) VALUES (:X)"), {{QStringLiteral("X"), double(i)}});
            // Reached only when the insert did not throw: with n = 2 the second insert fails and
            // ran stays at 1.
            ++ran;
        }
    } catch (const dbe::DatabaseError &e) {
        error = e.message();
        // The error carries the SQL text with its :X placeholder, not the bound number.
        QCOMPARE(e.statementLine(), QStringLiteral("INSERT INTO T (X) VALUES (:X)"));
    }
    QCOMPARE(ran, rowsAfter);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), rowsAfter);
    QCOMPARE(dbe::testhooks::faultFired(), n >= 1 && n <= 3);
    QCOMPARE(error.startsWith(dbe::testhooks::faultMessage()), n >= 1 && n <= 3);
    // The failed statement counts too: n = 2 gives 2, and the third insert is never sent. For 0
    // and 5 the count is 3, so counting goes on while disarmed and the SELECT made through
    // db.value adds nothing.
    QCOMPARE(dbe::testhooks::statementsCounted(), n >= 1 && n <= 3 ? n : 3);
    // Fired once: the next statement runs.
    c.execute(QStringLiteral("INSERT INTO T (X) VALUES (9)"));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), rowsAfter + 1);
}

void TstReliability::statementLogKeepsTheTexts()
{
    FixtureDatabase db;
    dbe::Connection &c = db.connection();
    // Switched on once the fixture exists, so its set-up statements stay out of the list compared
    // below.
    dbe::testhooks::setStatementLog(true);
    const QString insert = QStringLiteral("INSERT INTO DURVO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (:C, :N)");
    c.execute(insert, {{QStringLiteral("C"), 1.0}, {QStringLiteral("N"), QStringLiteral("x'); DROP TABLE T; --")}});
    db.bindAlias();
    dbe::Query q;
    q.setSql(QStringLiteral("SELECT NOME FROM DURVO_MAT.FAMILIA WHERE CODIGO_FAMILIA = :C"));
    q.paramByName(QStringLiteral("C")).setValue(1.0);
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("x'); DROP TABLE T; --"));
    // Both routes, Connection::execute and Query, are logged in the order they ran, with
    // placeholders in place of values.
    QCOMPARE(dbe::testhooks::takeStatementLog(),
             QStringList({insert, QStringLiteral("SELECT NOME FROM DURVO_MAT.FAMILIA WHERE CODIGO_FAMILIA = :C")}));
    // Taking the log also empties it.
    QVERIFY(dbe::testhooks::takeStatementLog().isEmpty());
    dbe::testhooks::setStatementLog(false);
    c.execute(insert, {{QStringLiteral("C"), 2.0}, {QStringLiteral("N"), QStringLiteral("y")}});
    QVERIFY(dbe::testhooks::takeStatementLog().isEmpty());
}

void TstReliability::faultAtEveryStatementOfEverySave()
{
    const reliability::PartResult r = reliability::faultAtEveryWrite(6);
    // An exact count: adding or removing a save path means changing this number too.
    QVERIFY(figure(r, QStringLiteral("save paths")) == 9);
    QVERIFY(figure(r, QStringLiteral("save paths x statements failed")) >= 9);
    verifyClean(r);
}

void TstReliability::killDuringSaves()
{
    const reliability::PartResult r = reliability::killDuringSaves(QStringLiteral(RELIABILITY_RUNNER), 25);
    // All 25 savers must really have been killed; otherwise a clean result would say little about
    // interrupted saves.
    QCOMPARE(figure(r, QStringLiteral("savers killed")), 25);
    verifyClean(r);
}

void TstReliability::twoProcessesOnOneBatch_data()
{
    QTest::addColumn<QString>("serverUrl");
    QTest::newRow("SQLite") << QString();
    QTest::newRow("PostgreSQL") << qEnvironmentVariable("ERP_TEST_PG_URL");
}

void TstReliability::twoProcessesOnOneBatch()
{
    QFETCH(QString, serverUrl);
    // The row's tag is checked as well because an empty URL is the normal value of the SQLite row,
    // which must not be skipped.
    if (QByteArray(QTest::currentDataTag()) == "PostgreSQL" && serverUrl.isEmpty())
        QSKIP("ERP_TEST_PG_URL is not set");
    const reliability::PartResult r = reliability::twoProcesses(QStringLiteral(RELIABILITY_RUNNER), 40, serverUrl);
    // If every save had failed, there would be no conflict to find and the clean check would prove
    // nothing.
    QVERIFY(figure(r, QStringLiteral("saves that succeeded")) > 0);
    verifyClean(r);
}

void TstReliability::injectionFuzzing()
{
    const reliability::PartResult r = reliability::injectionFuzzing(2000);
    QCOMPARE(figure(r, QStringLiteral("values tried")), 2000);
    QVERIFY(figure(r, QStringLiteral("texts stored and read back")) > 0);
    verifyClean(r);
}

void TstReliability::badInputThroughTheScreens()
{
    const reliability::PartResult r = reliability::badInput(false);
    // Expects one note per case, so a case that leaves no note fails here.
    QCOMPARE(figure(r, QStringLiteral("cases")), r.notes.size());
    verifyClean(r);
}

void TstReliability::secretsAndPrivateFiles()
{
    const reliability::PartResult r = reliability::secretsAndFiles();
    // Keeps a scan that found no files, or just one, from passing as clean.
    QVERIFY(figure(r, QStringLiteral("files scanned")) >= 2);
    verifyClean(r);
}

QTEST_MAIN(TstReliability)
#include "tst_reliability.moc"
