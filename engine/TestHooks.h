#pragma once

// Test hooks of the engine, off by default: a fault injected into the N-th statement from now,
// and a log of the text of every statement the engine is asked to run. Both act where every
// statement enters the engine (Connection::execute and Connection::select), before the driver,
// so they behave the same on every database. While neither is armed the engine pays one relaxed
// atomic load per statement.
//
//   dbe::testhooks::failStatement(3);     // the third statement from now throws DatabaseError
//   ... run a save ...
//   bool fired = dbe::testhooks::faultFired();
//
//   dbe::testhooks::setStatementLog(true);
//   ... run something ...
//   QStringList texts = dbe::testhooks::takeStatementLog();   // the texts as the caller wrote them
//
// The hooks are process-wide; tests arm them from the thread that runs the statements.

#include <QString>
#include <QStringList>
#include <atomic>

#include "engine/EngineExport.h"

namespace dbe::testhooks {

// The message of an injected fault (the statement's first line follows it, as for any
// database error).
DBENGINE_EXPORT QString faultMessage();

// Arms the fault: the n-th statement run from now (1 = the next one) fails with a
// dbe::DatabaseError before it reaches the database. n <= 0 disarms. Firing disarms.
DBENGINE_EXPORT void failStatement(int n);
// Whether the armed fault has fired since the last failStatement().
DBENGINE_EXPORT bool faultFired();
// Statements counted since the last failStatement() (failStatement(0) counts without a fault),
// so a test can learn how many statements an operation runs.
DBENGINE_EXPORT int statementsCounted();
// Turns every hook off and forgets their state.
DBENGINE_EXPORT void reset();

// Starts (clearing it) or stops the statement log.
DBENGINE_EXPORT void setStatementLog(bool on);
// The texts logged so far, in order; the log is emptied and keeps running.
DBENGINE_EXPORT QStringList takeStatementLog();

namespace detail {
// Non-zero while a hook is armed: the only thing the engine reads when none is.
DBENGINE_EXPORT extern std::atomic<int> armed;
DBENGINE_EXPORT void onStatement(const QString &sql);
} // namespace detail

// Called by the engine for every statement, before it is translated or prepared.
inline void statementStarts(const QString &sql)
{
    if (detail::armed.load(std::memory_order_relaxed)) [[unlikely]]
        detail::onStatement(sql);
}

} // namespace dbe::testhooks
