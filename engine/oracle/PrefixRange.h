#pragma once
// A prefix search an index can answer. `UPPER(x) LIKE :p` (the lookups' case-insensitive
// search) makes SQLite test every row: its LIKE optimisation takes a bare column only. When :p
// is bound to text that starts with a literal part, every match starts with that part, so the
// condition equals
//     (DBE_UPPER(x) >= DBE_LIKE_FLOOR(:p) AND DBE_UPPER(x) < DBE_LIKE_CEILING(:p) AND UPPER(x) LIKE :p)
// whose range an index on DBE_UPPER(x) answers (DBE_UPPER is UPPER under a name of its own; the
// same for LOWER). The range only narrows: the LIKE stays, so '%' and '_' keep their meaning and
// NULLs stay out. It holds because the engine's LIKE is case-sensitive and has no escape
// character unless ESCAPE is written (such a LIKE is left alone).
//
// Which plan is right depends on the value: a range and a sort when the beginning is typed, the
// statement's own plan (often an index walk in the wanted order) when the pattern starts with a
// wildcard. So the translation carries both statements and the value chooses, when the statement
// is opened.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "engine/EngineExport.h"

namespace dbe::oracle {

struct Translation;

struct PrefixRangeVariant
{
    QString sql;          // empty when the statement has no such comparison
    QStringList params;   // the pattern parameters (upper case, without ':')
};

// The variant of a translated (SQLite) statement with a range before each comparison
// "UPPER(x) LIKE :p" or "LOWER(x) LIKE :p" that stands alone as a condition (after WHERE, AND,
// OR, NOT, ON, HAVING, WHEN or "(", and followed by the end of the condition).
PrefixRangeVariant prefixRangeVariant(const QString &sqliteSql);

// Whether a bound value is text that starts with a literal part (not with '%' or '_').
DBENGINE_EXPORT bool hasLiteralPrefix(const QVariant &value);

// The statement of a one-statement translation to run with these parameter values: its prefix
// range variant when every pattern parameter has a literal beginning, else its statement.
DBENGINE_EXPORT const QString &statementFor(const Translation &translation, const QVariantMap &params);

} // namespace dbe::oracle
