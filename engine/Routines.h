#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

#include "engine/EngineExport.h"

namespace dbe {

class Connection;

// What a stored-routine substitute gets when it runs on the development database.
class DBENGINE_EXPORT RoutineContext
{
public:
    explicit RoutineContext(Connection &connection) : m_connection(connection) {}
    Connection &connection() const { return m_connection; }
    // Runs a native SQLite statement (prepared once per connection and text) and returns the
    // first column of the first row, or a null variant. Dates come back as numbers of days.
    QVariant queryValue(const QString &nativeSql, const QVariantList &args = {}) const;
    // Runs a native SQLite statement; returns the rows affected.
    int exec(const QString &nativeSql, const QVariantList &args = {}) const;
    // The server's clock (with the development database's offset), in days.
    double now() const;
    QVariantMap &state() const;     // per-connection state (for example the current company)

private:
    Connection &m_connection;
};

// Arguments arrive as variants: numbers as double, text as QString, NULL as an invalid
// variant, dates as a number of days. A thrown dbe::Error fails the statement with its message.
using RoutineFunction = std::function<QVariant(RoutineContext &, const QVariantList &args)>;

// Registers a routine by its Oracle name ("DURVO.PKG_DURVO.GET_EMPRESA", case-insensitive);
// argCount -1 takes any number. Connections opened later, and open ones, can call it.
DBENGINE_EXPORT void registerRoutine(const QString &oracleName, int argCount, RoutineFunction function);
DBENGINE_EXPORT bool isRoutine(const QString &oracleName);

// Hooks run on every new SQLite connection after the engine's built-ins were installed
// (the development database creates its session-private tables here).
using ConnectionHook = std::function<void(Connection &)>;
DBENGINE_EXPORT void registerConnectionHook(ConnectionHook hook);

} // namespace dbe
