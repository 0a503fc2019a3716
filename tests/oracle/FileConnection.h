#pragma once

// What the Oracle-layer tests that go through the engine share: a connection to a file database
// with its schema, and a query over that connection with its parameters set.

#include <QString>
#include <QVariantMap>
#include <memory>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Session.h"

namespace oracletest {

inline std::unique_ptr<dbe::Connection> openFile(const QString &file, const QString &user)
{
    return dbe::Connection::open(dbe::Session::defaultSession(),
                                 {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + file,
                                  QStringLiteral("USER NAME=") + user});
}

template<typename Statements>
void createSchema(dbe::Connection &connection, const Statements &statements)
{
    for (const char *statement : statements)
        connection.execute(QString::fromUtf8(statement));
}

// A query bound to the alias "Data_Base" of a database that adopts the connection.
struct BoundQuery
{
    BoundQuery(dbe::Connection &connection, const QString &sql, const QVariantMap &params)
    {
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setHandle(&connection);
        query.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.paramByName(it.key()).setValue(it.value());
    }

    dbe::Database database;
    dbe::Query query;
};

} // namespace oracletest
