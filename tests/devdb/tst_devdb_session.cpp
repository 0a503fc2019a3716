// Session-private state of the development database: the session-parameter table, the
// accounting-inconsistency list and the session company belong to one connection each and never
// reach the file.

#include <QtTest>
#include <sqlite3.h>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "tests/support/FixtureDatabase.h"

using testsupport::FixtureDatabase;

namespace {

// The first column of the first row of an Oracle query on one particular connection.
QVariant valueOn(dbe::Connection &connection, const QString &sql)
{
    // The connection stays the caller's; only a pointer is lent to this local database. Both
    // locals end with the call, so the next call can use the name Probe for another connection.
    // The query is declared second and is therefore destroyed before the database it uses.
    dbe::Database database;
    database.setDatabaseName(QStringLiteral("Probe"));
    database.setHandle(&connection);
    dbe::Query query;
    query.setDatabaseName(QStringLiteral("Probe"));
    query.setSql(sql);
    query.open();
    return query.isEmpty() ? QVariant() : query.field(0).value();
}

int count(dbe::Connection &connection, const QString &oracleTable)
{
    return valueOn(connection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(oracleTable)).toInt();
}

// A null would read as 0, which matches none of the companies expected below.
double company(dbe::Connection &connection)
{
    return valueOn(connection, QStringLiteral("SELECT DURVO.PKG_DURVO.GET_EMPRESA EMPRESA FROM DUAL")).toDouble();
}

} // namespace

class TestDevDbSession : public QObject
{
    Q_OBJECT

private slots:
    void sessionRowsArePrivate_data()
    {
        QTest::addColumn<QString>("oracleTable");
        QTest::addColumn<QString>("insert");
        QTest::newRow("session parameters") << "durvo.durvo_session"
                                            << "INSERT INTO durvo.durvo_session (name, c_value, n_value) "
                                               "VALUES ('*BDE*LANGUAGE', '3', 1)";
        QTest::newRow("accounting inconsistencies")
            << "DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO"
            << "INSERT INTO DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, CHAVE, DESCRICAO_ERRO) "
               "VALUES (1, 'X', 'ERRO')";
    }

    void sessionRowsArePrivate()
    {
        QFETCH(QString, oracleTable);
        QFETCH(QString, insert);
        // Gives the native name, for example DURVO__DURVO_SESSION for durvo.durvo_session.
        const QString nativeTable = QString(oracleTable).toUpper().replace('.', "__");
        // Declared before the connections so that it outlives them.
        FixtureDatabase db;
        auto first = db.openConnection();
        auto second = db.openConnection("GERENTE");

        // The same row goes in twice, so the table must accept duplicates. Counts of 2 and 1 then
        // keep the connections distinguishable.
        first->execute(insert);
        first->execute(insert);
        QCOMPARE(count(*first, oracleTable), 2);
        QCOMPARE(count(*second, oracleTable), 0);

        second->execute(insert);
        QCOMPARE(count(*second, oracleTable), 1);
        QCOMPARE(count(*first, oracleTable), 2);

        // The module's "DELETE table" empties only its own connection's rows.
        first->execute(QStringLiteral("DELETE %1").arg(oracleTable));
        QCOMPARE(count(*first, oracleTable), 0);
        QCOMPARE(count(*second, oracleTable), 1);

        // Nothing of it is in the file: a plain SQLite connection finds no such table there.
        first.reset();
        second.reset();
        sqlite3 *plain = nullptr;
        // Read-only mode does not create a missing file, so a wrong path fails here and does not
        // pass as an empty database.
        QCOMPARE(sqlite3_open_v2(db.fileName().toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        // SQLite lists a connection's temporary tables in a separate schema table, so they never
        // show up in sqlite_master.
        sqlite3_prepare_v2(plain, "SELECT COUNT(*) FROM sqlite_master WHERE name = ?1", -1, &statement, nullptr);
        const QByteArray name = nativeTable.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_TRANSIENT);
        // COUNT returns a row even when nothing matches. If the prepare failed, the step would not
        // return SQLITE_ROW.
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(statement, 0), 0);
        // The statement must be finalized first, because sqlite3_close refuses to close a
        // connection with open statements.
        sqlite3_finalize(statement);
        sqlite3_close(plain);
    }

    void sessionCompanyIsPerConnection()
    {
        FixtureDatabase db;
        auto first = db.openConnection();
        auto second = db.openConnection();
        // The placeholder is in lower case and the key in upper case, so the names must match
        // regardless of case.
        first->execute(QStringLiteral("BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:empresa); END;"), {{"EMPRESA", 3.0}});
        QCOMPARE(company(*first), 3.0);
        QCOMPARE(company(*second), 1.0);
    }

    // A new connection starts from its "DEFAULT COMPANY" parameter, or company 1.
    void sessionCompanyStartsFromDefault_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("expected");
        QTest::newRow("given") << "DEFAULT COMPANY=2" << 2.0;
        QTest::newRow("not a number") << "DEFAULT COMPANY=abc" << 1.0;
        // An empty text means that the parameter is not added at all.
        QTest::newRow("missing") << QString() << 1.0;
    }

    void sessionCompanyStartsFromDefault()
    {
        QFETCH(QString, parameter);
        QFETCH(double, expected);
        FixtureDatabase db;
        QStringList params = db.connectionParams();
        if (!parameter.isEmpty())
            params << parameter;
        // Opened directly, because the extra parameter must be in the list before the connection
        // starts.
        auto connection = dbe::Connection::open(nullptr, params);
        QCOMPARE(company(*connection), expected);
    }
};

QTEST_GUILESS_MAIN(TestDevDbSession)
#include "tst_devdb_session.moc"
