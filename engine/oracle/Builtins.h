#pragma once
// Inside the engine: what installBuiltins keeps per SQLite connection. Exported so that tests
// can install the built-ins on a bare sqlite3 handle, without an engine connection.

#include <QHash>
#include <QString>

#include "engine/EngineExport.h"
#include "engine/Routines.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dbe {
class Connection;
}

namespace dbe::oracle {

struct BuiltinOptions
{
    Connection *connection = nullptr;   // null: routines cannot run (they need a RoutineContext)
    QString userName;                   // what USER returns
};

// Installs the functions, DUAL, case-sensitive LIKE, the clock offset and the registered routines.
// Does not run the connection hooks (they need an engine connection).
DBENGINE_EXPORT void installBuiltins(sqlite3 *db, const BuiltinOptions &options);

// Per-connection state; lives until SQLite drops the connection's functions (at close).
struct ConnectionState
{
    sqlite3 *db = nullptr;
    Connection *connection = nullptr;
    QString userName;
    double clockOffsetHours = 0;
    // The session's NLS settings that change results: the decimal and group characters of text
    // read as a number, and the format of a date read as text. Oracle's own defaults until
    // setNlsParameter() changes them.
    QChar decimalCharacter = u'.';
    QChar groupCharacter = u',';
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QHash<QString, double> currentValues;           // CURRVAL of each sequence used
    QHash<QString, sqlite3_stmt *> statements;      // prepared once per text

    ~ConnectionState();
    // A prepared statement for the text, reused while it is not running; a statement that is
    // already running (a routine called from inside itself) gets a private copy, which the
    // caller must finalize when `temporary` comes back true. Throws dbe::Error.
    sqlite3_stmt *statement(const QString &sql, bool *temporary);
    void finalizeStatements();
    // SYSDATE: local time (whole seconds) plus the configured offset, in days.
    double now() const;
};

// The state installed on a connection, or null.
ConnectionState *connectionState(sqlite3 *db);

// The Oracle functions of the translation (NVL, DECODE, TO_CHAR, DBE_CONCAT, ...).
void registerOracleFunctions(sqlite3 *db);

// The functions that follow the session's NLS settings (TO_NUMBER of text, DBE_TO_NUMBER,
// DBE_DATE_TEXT), bound to the connection's state.
void registerSessionFunctions(sqlite3 *db, ConnectionState *state);

// Installs one registered routine on every open connection (done by registerRoutine).
void installRoutineEverywhere(const QString &oracleName);
// Installs every registered routine on one connection.
void installRoutines(ConnectionState *state);

// The routine registry (Routines.cpp).
struct RoutineDefinition
{
    QString oracleName;     // upper case
    int argumentCount = -1;
    RoutineFunction function;
};
QList<RoutineDefinition> registeredRoutines();
bool findRoutine(const QString &oracleName, RoutineDefinition *definition);
void runConnectionHooks(Connection &connection);

} // namespace dbe::oracle
