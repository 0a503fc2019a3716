#pragma once

// Running the module's Oracle SQL through the engine in the development-database tests.

#include <QDateTime>
#include <QVariantMap>

#include "engine/DateTime.h"
#include "engine/Query.h"

namespace devdbtest {

// Opens a query on the alias "Data_Base" with the named parameters and returns the first column
// of the first row (null when there is no row).
inline QVariant oracleValue(const QString &sql, const QVariantMap &params = {})
{
    dbe::Query query;
    query.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.paramByName(it.key()).setValue(it.value());
    query.open();
    const QVariant result = query.isEmpty() ? QVariant() : query.field(0).value();
    query.close();
    return result;
}

// Runs a statement or PL/SQL block on the alias "Data_Base"; returns the rows affected.
inline int oracleExec(const QString &sql, const QVariantMap &params = {})
{
    dbe::Query query;
    query.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.paramByName(it.key()).setValue(it.value());
    query.execSql();
    return query.rowsAffected();
}

// A date-time `days` days (with fraction) from now, as a day number for native SQL.
inline double daysFromNow(double days)
{
    return dbe::toDays(QDateTime::currentDateTime()) + days;
}

} // namespace devdbtest
