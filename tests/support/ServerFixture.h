#pragma once

// The server side of FixtureDatabase (tests/support/FixtureDatabase.h): one database of its own
// on the PostgreSQL server named by ERP_TEST_PG_URL, cloned from a development database built
// once per process and content, the login roles of the ERP users, and the native statements.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "devdb/ServerUrl.h"

namespace devdb::pg {
class Connection;
}

namespace testsupport {

class ServerFixture
{
public:
    // Builds (or clones) the database; `demo` chooses the demo data over the bare schema.
    ServerFixture(bool demo, const QDate &today, const QString &user);
    ~ServerFixture();
    ServerFixture(const ServerFixture &) = delete;
    ServerFixture &operator=(const ServerFixture &) = delete;

    // The engine's parameters for a connection as `user` (its login, created on first use).
    QStringList connectionParams(const QString &user) const;
    void setClockOffset(double hours);

    QVariant value(const QString &nativeSql, const QVariantList &args);
    QStringList tableRows(const QString &table);

    // A native statement written for the development file, with the server's names and
    // parameters: SCHEMA__OBJECT is schema.object, DBE_SETTINGS is dbe.settings, ?n is $n.
    static QString serverText(const QString &fileSql);

private:
    devdb::pg::ServerUrl m_address;    // the fixture's database, as the cluster's superuser
    std::unique_ptr<devdb::pg::Connection> m_native;
};

} // namespace testsupport
