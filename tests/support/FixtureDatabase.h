#pragma once

// FixtureDatabase: a development database for one test, built from the real schema, that
// disappears with the object. On SQLite (the default) it is a file in a temporary folder; when
// the test's CTest entry sets DBE_TEST_DRIVER=POSTGRESQL it is a fresh database of its own on the
// server named by ERP_TEST_PG_URL (postgresql://USER:PASSWORD@HOST:PORT/DB, a superuser), built
// by the same library as `erp-devdb create URL`, dropped when the fixture ends.
//
//   FixtureDatabase db;                                  // schema only: configuration row,
//                                                        // sequences, error texts; no master data
//   FixtureDatabase db(FixtureDatabase::Demo);           // with the demo data (docs/demo.md)
//
//   db.exec("INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME) VALUES (?1, ?2)", {10, "X"});
//   db.value("SELECT COUNT(*) FROM DURVO_MAT__MATERIAL");   // native SQL, ?1.. parameters
//
//   dbe::Connection &c = db.connection();                // opened through the engine, as the
//                                                        // fixture's user (default COMPRADOR)
//   dbe::Database &data = db.bindAlias();                // a "Data_Base" component of the
//                                                        // Default session adopting connection()
//   auto other = db.openConnection("GERENTE");           // another connection to the same database
//
// exec() and value() run native statements written once for both drivers: tables are named
// SCHEMA__OBJECT as on the file (schema.object on the server), parameters are ?1, ?2 ... ($1, $2
// on the server), and a QDate or QDateTime bound is a date on both (a day number on the file, a
// timestamp on the server). What else a statement says goes to the database as written, so it
// must mean the same in both dialects. On the server they run on a connection of their own, as
// the superuser with the fixture's ERP user as the session's user; queries through the engine
// use the Oracle names and SQL.
// On the server the ERP user is the login: a login role of that name, member of DURVO_USER, is
// created (or given a new password) for each user a fixture connects as, and
// ERP_DURVO_USER_ROLE_PASSWORD is set for the process when it is not (a random value).
// The demo data are dated relative to `today`, so a fixed date makes them reproducible.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace dbe {
class Connection;
class Database;
}

namespace testsupport {

class ServerFixture;

// CTest's SKIP_RETURN_CODE of the PostgreSQL variants.
constexpr int SkipExitCode = 77;

class FixtureDatabase
{
public:
    enum Content { Empty, Demo };
    enum class Driver { Sqlite, Postgres };

    // The driver the test's environment asks for (DBE_TEST_DRIVER=POSTGRESQL, else SQLite).
    static Driver driverFromEnvironment();
    // Called first in main(): a PostgreSQL variant without ERP_TEST_PG_URL is reported skipped.
    static void skipWithoutServer();

    explicit FixtureDatabase(Content content = Empty, const QString &user = QStringLiteral("COMPRADOR"),
                             const QDate &today = QDate::currentDate(), Driver driver = driverFromEnvironment());
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase &) = delete;
    FixtureDatabase &operator=(const FixtureDatabase &) = delete;

    Driver driver() const { return m_driver; }
    bool onServer() const { return m_driver == Driver::Postgres; }
    // The SQLite file (empty on the server).
    QString fileName() const { return m_fileName; }
    QString user() const { return m_user; }

    // "NAME=VALUE" lines for dbe::Connection::open or dbe_open (DRIVER, DATABASE, USER NAME; on
    // the server also SERVER NAME and PASSWORD).
    QStringList connectionParams(const QString &user = QString()) const;

    // The fixture's own connection, opened on first use.
    dbe::Connection &connection();
    // A further connection to the same database, owned by the caller.
    std::unique_ptr<dbe::Connection> openConnection(const QString &user = QString()) const;
    // A database component serving the alias on the Default session with connection() adopted;
    // owned by the fixture, removed with it.
    dbe::Database &bindAlias(const QString &alias = QStringLiteral("Data_Base"));

    // The server-clock offset in hours; connections opened afterwards read it.
    void setClockOffset(double hours);

    // Native statements (see above): positional parameters ?1, ?2, ...
    void exec(const QString &nativeSql, const QVariantList &args = {});
    QVariant value(const QString &nativeSql, const QVariantList &args = {});
    // The first value as a date-time: a day number of the file, a timestamp of the server.
    QDateTime dateValue(const QString &nativeSql, const QVariantList &args = {});
    // Every row of a table (SQLite name), each as its quoted column values joined by "|", in
    // rowid order (on the server, whose tables have no such order, sorted): compare before and
    // after to show that nothing of the table changed.
    QStringList tableRows(const QString &table);

private:
    Driver m_driver;
    QTemporaryDir m_folder;
    QString m_fileName;
    QString m_user;
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<dbe::Connection> m_connection;
    std::unique_ptr<dbe::Database> m_database;
};

} // namespace testsupport
