#include "engine/TestHooks.h"

#include <QMutex>
#include <QMutexLocker>
#include <utility>

#include "engine/Errors.h"
#include "engine/SqlText.h"

namespace dbe::testhooks {

namespace detail {
std::atomic<int> armed{0};
}

namespace {

// Bits of detail::armed.
constexpr int FaultArmed = 1;
constexpr int CountingStatements = 2;
constexpr int LogArmed = 4;

QMutex &hookMutex()
{
    static QMutex mutex;
    return mutex;
}

struct HookState
{
    int failAt = 0;       // statements still to run before the fault; 0 = none
    int counted = 0;
    bool fired = false;
    QStringList log;
};

HookState &state()
{
    static HookState s;
    return s;
}

void setBit(int bit, bool on)
{
    if (on)
        detail::armed.fetch_or(bit, std::memory_order_relaxed);
    else
        detail::armed.fetch_and(~bit, std::memory_order_relaxed);
}

} // namespace

QString faultMessage()
{
    return QStringLiteral("Injected fault (test hook)");
}

void failStatement(int n)
{
    QMutexLocker lock(&hookMutex());
    HookState &s = state();
    s.failAt = n > 0 ? n : 0;
    s.counted = 0;
    s.fired = false;
    setBit(FaultArmed, s.failAt > 0);
    setBit(CountingStatements, true);
}

bool faultFired()
{
    QMutexLocker lock(&hookMutex());
    return state().fired;
}

int statementsCounted()
{
    QMutexLocker lock(&hookMutex());
    return state().counted;
}

void reset()
{
    QMutexLocker lock(&hookMutex());
    state() = HookState{};
    detail::armed.store(0, std::memory_order_relaxed);
}

void setStatementLog(bool on)
{
    QMutexLocker lock(&hookMutex());
    state().log.clear();
    setBit(LogArmed, on);
}

QStringList takeStatementLog()
{
    QMutexLocker lock(&hookMutex());
    return std::exchange(state().log, {});
}

void detail::onStatement(const QString &sql)
{
    QMutexLocker lock(&hookMutex());
    HookState &s = state();
    const int bits = armed.load(std::memory_order_relaxed);
    if (bits & LogArmed)
        s.log.append(sql);
    if (bits & CountingStatements)
        ++s.counted;
    if ((bits & FaultArmed) && --s.failAt == 0) {
        s.fired = true;
        setBit(FaultArmed, false);
        throw DatabaseError(faultMessage(), firstLine(sql));
    }
}

} // namespace dbe::testhooks
