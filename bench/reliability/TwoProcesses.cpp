// Two processes saving, closing and reopening the same batch, and numbering new requests, on
// one SQLite file or one PostgreSQL database.

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "bench/concurrency/BatchSaves.h"
#include "bench/concurrency/SharedDatabase.h"
#include "bench/reliability/Parts.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Session.h"

namespace reliability {

namespace {

// The engine waits this long for a busy database (SQLite) or a locked row (PostgreSQL) before
// it gives up.
constexpr qint64 BusyTimeoutMs = 5000;
// What a busy save may take beyond it (the machine is shared).
constexpr qint64 BusyMarginMs = 3000;
// The user's time between reading the batch and saving it, at most.
constexpr int ThinkMicroseconds = 20000;
const QByteArray ClosingReport(20000, 'r');
// The alias of the connection that checks the database after the run.
const QString CheckAlias = QStringLiteral("Verificacao");

enum Action { Counter, Request, Close, Reopen, ActionCount };
const char *const ActionNames[ActionCount] = {"header", "request", "close", "reopen"};


} // namespace

int concurrentLoop(const QString &target, int rounds, quint32 seed)
{
    QRandomGenerator random(seed);
    const concurrency::User user(concurrency::SharedDatabase::paramsFor(target), QStringLiteral("Data_Base"));
    dbe::Connection *c = user.connection.get();
    for (int round = 0; round < rounds; ++round) {
        const int what = random.bounded(int(ActionCount));
        QElapsedTimer timer;
        timer.start();
        try {
            if (what == Request) {
                concurrency::saveNewRequest(QStringLiteral("Data_Base"), concurrency::SharedBatch, QStringLiteral("CONCORRENTE"));
            } else {
                concurrency::BatchHeader batch(QStringLiteral("Data_Base"), concurrency::SharedBatch);
                QThread::usleep(random.bounded(ThinkMicroseconds));
                if (what == Counter)
                    concurrency::bumpCounter(batch);
                else if (what == Close && !batch.closed())
                    concurrency::closeBatch(batch, *c, ClosingReport);
                else if (what == Reopen && batch.closed())
                    concurrency::reopenBatch(batch, *c);
                else
                    continue;
            }
            std::printf("ok %s %lld\n", ActionNames[what], qint64(timer.elapsed()));
        } catch (const dbe::Error &e) {
            std::printf("failed %s %lld %s\n", ActionNames[what], qint64(timer.elapsed()),
                        e.message().simplified().toUtf8().constData());
        }
        std::fflush(stdout);
    }
    std::printf("done\n");
    return 0;
}

PartResult twoProcesses(const QString &runner, int rounds, const QString &serverUrl)
{
    PartResult result;
    concurrency::SharedDatabase shared(serverUrl);
    {
        // The demo's batch carries a note in its internal use: the counter starts from 0.
        const concurrency::User user(shared.connectionParams(), CheckAlias);
        user.connection->execute(QStringLiteral("UPDATE DURVO_MAT.SOLICITACAO_LOTE SET USO_INTERNO = '0' WHERE ID_SOLICITACAO_LOTE = 1"));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(concurrency::TargetVariable), shared.target());
    QProcess a;
    QProcess b;
    for (QProcess *p : {&a, &b}) {
        p->setProcessEnvironment(environment);
        p->start(runner, {QStringLiteral("--concurrent"), QString::number(rounds), QString::number(p == &a ? 1 : 2)});
    }
    const int deadline = rounds * int(BusyTimeoutMs + BusyMarginMs) + 60000;
    qint64 hangs = 0;
    for (QProcess *p : {&a, &b})
        if (!p->waitForFinished(deadline)) {
            ++hangs;
            p->kill();
            p->waitForFinished();
        }
    qint64 headerSaves = 0;
    qint64 saves = 0;
    qint64 changed = 0;
    qint64 busy = 0;
    qint64 busyTooLong = 0;
    qint64 unclear = 0;
    qint64 longest = 0;
    for (QProcess *p : {&a, &b}) {
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty() || lines.last() != QLatin1String("done")) {
            ++hangs;
            result.findings << QStringLiteral("a process did not finish: %1").arg(QString::fromLocal8Bit(p->readAllStandardError()).left(300));
        }
        for (const QString &line : lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() < 3)
                continue;
            const qint64 ms = parts.at(2).toLongLong();
            longest = qMax(longest, ms);
            if (parts.at(0) == QLatin1String("ok")) {
                ++saves;
                if (parts.at(1) == QLatin1String(ActionNames[Counter]))
                    ++headerSaves;
                continue;
            }
            switch (concurrency::refusalOf(parts.mid(3).join(QLatin1Char(' ')))) {
            case concurrency::Refusal::RowChanged: ++changed; break;
            case concurrency::Refusal::Busy:
                ++busy;
                if (ms > BusyTimeoutMs + BusyMarginMs)
                    ++busyTooLong;
                break;
            case concurrency::Refusal::Other:
                ++unclear;
                if (result.findings.size() < 10)
                    result.findings << QStringLiteral("failed save: %1").arg(line.left(300));
                break;
            }
        }
    }
    const concurrency::User check(shared.connectionParams(), CheckAlias);
    const auto checked = [](const QString &sql) { return concurrency::valueOf(CheckAlias, sql).toLongLong(); };
    const qint64 lost = headerSaves
        - checked(QStringLiteral("SELECT TO_NUMBER(NVL(USO_INTERNO, '0')) FROM DURVO_MAT.SOLICITACAO_LOTE"
                                     " WHERE ID_SOLICITACAO_LOTE = 1"));
    const qint64 duplicated = concurrency::duplicatedRequestNumbers(CheckAlias);
    const qint64 reportMismatch =
        checked(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"
                                   " AND ((DATA_FECHAMENTO IS NULL AND RELATORIO_APROVACAO IS NOT NULL)"
                                   " OR (DATA_FECHAMENTO IS NOT NULL AND RELATORIO_APROVACAO IS NULL))"));
    if (lost > 0)
        result.findings << QStringLiteral("%1 header saves reported success but their change was overwritten").arg(lost);
    result.figures = {
        {QStringLiteral("saves that succeeded"), saves, false},
        {QStringLiteral("saves refused as \"Update failed\" (the row changed since it was read)"), changed, false},
        {QStringLiteral("saves refused as busy (lock not given within the timeout)"), busy, false},
        {QStringLiteral("longest save or refusal (ms)"), longest, false},
        {QStringLiteral("lost updates"), lost, true},
        {QStringLiteral("duplicated request numbers"), duplicated, true},
        {QStringLiteral("batch closed without its report or reopened with it"), reportMismatch, true},
        {QStringLiteral("busy refusals beyond the timeout"), busyTooLong, true},
        {QStringLiteral("refusals with another message"), unclear, true},
        {QStringLiteral("processes that hung"), hangs, true},
    };
    return result;
}

} // namespace reliability
