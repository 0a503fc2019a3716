#include "engine/Routines.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

#include "engine/Connection.h"
#include "engine/ConnectionPrivate.h"
#include "engine/Errors.h"
#include "engine/oracle/Builtins.h"
#include "engine/oracle/Values.h"

namespace dbe {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, oracle::RoutineDefinition> routines;
    QList<ConnectionHook> hooks;
};

Registry &registry()
{
    static Registry r;
    return r;
}

QString normalName(const QString &oracleName)
{
    return oracleName.trimmed().toUpper();
}

oracle::ConnectionState &stateOf(const Connection &connection)
{
    oracle::ConnectionState *state = oracle::connectionState(connection.sqliteHandle());
    if (!state)
        throw Error(QStringLiteral("Routines run only on the development database"));
    return *state;
}

// Arguments bind as the engine binds every parameter (text "" is NULL, dates are day numbers).
void bind(sqlite3_stmt *stmt, const QVariantList &args)
{
    for (int i = 0; i < args.size(); ++i)
        bindVariant(stmt, i + 1, args[i]);
}

QVariant columnValue(sqlite3_stmt *stmt)
{
    switch (sqlite3_column_type(stmt, 0)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, 0);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                 sqlite3_column_bytes(stmt, 0));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    default:
        return QVariant();
    }
}

// Runs a statement of a routine: steps it to the end, keeps the first column of the first row.
struct Run
{
    QVariant first;
    int changes = 0;
};

Run run(const Connection &connection, const QString &sql, const QVariantList &args)
{
    oracle::ConnectionState &state = stateOf(connection);
    bool temporary = false;
    sqlite3_stmt *stmt = state.statement(sql, &temporary);
    try {
        bind(stmt, args);
    } catch (...) {
        sqlite3_clear_bindings(stmt);
        if (temporary)
            sqlite3_finalize(stmt);
        throw;
    }
    Run result;
    bool firstRow = true;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (firstRow)
            result.first = columnValue(stmt);
        firstRow = false;
    }
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(state.db));
    result.changes = sqlite3_changes(state.db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (temporary)
        sqlite3_finalize(stmt);
    if (!error.isEmpty())
        throw Error(error);
    return result;
}

} // namespace

QVariant RoutineContext::queryValue(const QString &nativeSql, const QVariantList &args) const
{
    return run(m_connection, nativeSql, args).first;
}

int RoutineContext::exec(const QString &nativeSql, const QVariantList &args) const
{
    return run(m_connection, nativeSql, args).changes;
}

double RoutineContext::now() const
{
    return stateOf(m_connection).now();
}

QVariantMap &RoutineContext::state() const
{
    return m_connection.routineState();
}

void registerRoutine(const QString &oracleName, int argCount, RoutineFunction function)
{
    const QString name = normalName(oracleName);
    {
        QMutexLocker lock(&registry().mutex);
        registry().routines.insert(name, oracle::RoutineDefinition{name, argCount, std::move(function)});
    }
    oracle::installRoutineEverywhere(name);
}

bool isRoutine(const QString &oracleName)
{
    QMutexLocker lock(&registry().mutex);
    return registry().routines.contains(normalName(oracleName));
}

void registerConnectionHook(ConnectionHook hook)
{
    QMutexLocker lock(&registry().mutex);
    registry().hooks.append(std::move(hook));
}

namespace oracle {

QList<RoutineDefinition> registeredRoutines()
{
    QMutexLocker lock(&registry().mutex);
    return registry().routines.values();
}

bool findRoutine(const QString &oracleName, RoutineDefinition *definition)
{
    QMutexLocker lock(&registry().mutex);
    const auto it = registry().routines.constFind(normalName(oracleName));
    if (it == registry().routines.constEnd())
        return false;
    *definition = it.value();
    return true;
}

void runConnectionHooks(Connection &connection)
{
    QList<ConnectionHook> hooks;
    {
        QMutexLocker lock(&registry().mutex);
        hooks = registry().hooks;
    }
    for (const ConnectionHook &hook : hooks)
        hook(connection);
}

} // namespace oracle

} // namespace dbe
