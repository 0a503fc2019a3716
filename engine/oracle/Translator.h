#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "../EngineExport.h"

struct sqlite3;

namespace dbe {
class Connection;
}

namespace dbe::oracle {

// Oracle SQL turned into statements SQLite can prepare.
struct Translation
{
    // One statement, or the statements of a PL/SQL block in order. Named parameters keep
    // their names (":NAME"), so one value still binds every occurrence.
    QStringList statements;
    // Result columns (0-based) of the first statement known to hold dates, for expressions
    // SQLite cannot type (SYSDATE, ADD_MONTHS(...), TRUNC(date), ...).
    QSet<int> dateColumns;
    bool isBlock = false;
    bool isSelect = false;
};

// Throws dbe::Error for syntax it cannot translate.
DBENGINE_EXPORT Translation translate(const QString &oracleSql);

// The name a schema-qualified object or routine gets inside the SQLite file:
// "DURVO_MAT.SOLICITACAO_COMPRA" -> "DURVO_MAT__SOLICITACAO_COMPRA".
DBENGINE_EXPORT QString sqliteName(const QString &qualifiedOracleName);

// Schemas that exist in the development database (DURVO, DURVO_MAT, ...).
DBENGINE_EXPORT const QStringList &knownSchemas();

// Installs the engine's built-ins on a new SQLite connection: Oracle functions (NVL, TRUNC,
// ADD_MONTHS, ...), SYSDATE and USER, sequences, DUAL, case-sensitive LIKE, registered routines
// and the connection hooks.
DBENGINE_EXPORT void installBuiltins(sqlite3 *db, Connection &connection);

} // namespace dbe::oracle
