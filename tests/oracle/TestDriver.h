#pragma once

// The database a driver-parametrised test runs on, as Qt's own SQL tests take theirs: SQLite (a
// file in a temporary folder) unless the test's CTest entry sets DBE_TEST_DRIVER=POSTGRESQL;
// then the server named by ERP_TEST_PG_URL (postgresql://USER:PASSWORD@HOST:PORT/DB), whose
// DURVO schemas are dropped and made again for every fixture. A PostgreSQL variant without
// ERP_TEST_PG_URL exits with SkipExitCode (CTest reports it as skipped); with the URL set, a
// server that cannot be used fails the test.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/Connection.h"
#include "engine/Session.h"
#include "engine/oracle/Translator.h"

namespace testdriver {

// CTest's SKIP_RETURN_CODE of the PostgreSQL variants.
constexpr int SkipExitCode = 77;

inline bool onPostgres()
{
    return qgetenv("DBE_TEST_DRIVER").toUpper() == "POSTGRESQL";
}

inline const char *driverName()
{
    return onPostgres() ? "POSTGRESQL" : "SQLITE";
}

// The server's connection parameters from ERP_TEST_PG_URL (empty on SQLite).
inline QStringList serverParams()
{
    const QUrl url(QString::fromUtf8(qgetenv("ERP_TEST_PG_URL")));
    const int defaultPort = 5432;
    QStringList params{QStringLiteral("DRIVER=POSTGRESQL"),
                       QStringLiteral("SERVER NAME=%1:%2").arg(url.host()).arg(url.port(defaultPort)),
                       QStringLiteral("DATABASE=") + url.path().mid(1),
                       QStringLiteral("USER NAME=") + url.userName(), QStringLiteral("PASSWORD=") + url.password()};
    return params;
}

// Called first in main(): a PostgreSQL variant without a server to run on is skipped.
inline void skipWithoutServer()
{
    if (onPostgres() && qEnvironmentVariableIsEmpty("ERP_TEST_PG_URL")) {
        std::fputs("ERP_TEST_PG_URL is not set: the PostgreSQL variant is skipped\n", stderr);
        std::exit(SkipExitCode);
    }
}

// The connection parameters of the fixture database: `file` on SQLite, the server otherwise.
inline QStringList params(const QString &file, const QString &user)
{
    if (!onPostgres())
        return {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + file, QStringLiteral("USER NAME=") + user};
    return serverParams();
}

// Empties the server's DURVO schemas (nothing to do for a new SQLite file).
inline void freshSchemas(dbe::Connection &connection)
{
    if (!connection.isPostgres())
        return;
    for (const QString &schema : dbe::oracle::knownSchemas())
        connection.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    for (const QString &schema : dbe::oracle::knownSchemas())
        connection.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
}

// A connection to the fixture database with empty DURVO schemas.
inline std::unique_ptr<dbe::Connection> openFresh(const QString &file, const QString &user)
{
    auto connection = dbe::Connection::open(dbe::Session::defaultSession(), params(file, user));
    freshSchemas(*connection);
    return connection;
}

} // namespace testdriver
