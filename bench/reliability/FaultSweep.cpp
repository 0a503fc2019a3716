// A fault at every statement of every save path.

#include <QCoreApplication>
#include <QThread>
#include <optional>

#include "bench/reliability/Parts.h"
#include "bench/reliability/SavePaths.h"
#include "bench/reliability/Scene.h"
#include "engine/TestHooks.h"
#include "tests/support/ModalDriver.h"

namespace reliability {

bool PartResult::clean() const
{
    for (const Figure &f : figures)
        if (f.mustBeZero && f.value != 0)
            return false;
    return true;
}

namespace {

// One run of a path: the dumps around its save and what the screen and the user saw.
struct Trial
{
    bool saved = false;          // the path reached its save
    bool fired = false;
    int statements = 0;
    Dump before;
    Dump after;
    bool screenKept = false;
    QStringList errors;
};

Trial runPath(const SavePath &path, int failAt)
{
    Trial trial;
    Scene scene;
    path.run(scene, [&](const SaveMoment &moment) {
        trial.saved = true;
        trial.before = scene.dump();
        scene.errors.clear();
        dbe::testhooks::failStatement(failAt);
        moment.save();
        trial.fired = dbe::testhooks::faultFired();
        trial.statements = dbe::testhooks::statementsCounted();
        dbe::testhooks::reset();
        trial.errors = scene.errors;
        try {
            trial.screenKept = moment.screenKept();
        } catch (const std::exception &e) {
            trial.errors << QStringLiteral("the screen could not be read: %1").arg(QString::fromUtf8(e.what()));
        }
    });
    dbe::testhooks::reset();
    ui::clearModalCallbacks();
    if (trial.saved)
        trial.after = scene.dump();
    QCoreApplication::processEvents();
    return trial;
}

// Cells that differ between two saves without a fault (stamps of the server clock, the report's
// creation time): they are left out of the comparison with a complete save.
using Mask = QMap<QString, QList<QStringList>>;

Dump masked(Dump dump, const Dump &a, const Dump &b)
{
    for (auto it = dump.tables.begin(); it != dump.tables.end(); ++it) {
        const QList<QStringList> ra = a.tables.value(it.key());
        const QList<QStringList> rb = b.tables.value(it.key());
        if (ra == rb || ra.size() != rb.size() || ra.size() != it->size())
            continue;
        for (int r = 0; r < ra.size(); ++r)
            for (int c = 0; c < ra[r].size() && c < rb[r].size(); ++c)
                if (ra[r][c] != rb[r][c] && c < (*it)[r].size())
                    (*it)[r][c] = QStringLiteral("<volátil>");
    }
    return dump;
}

} // namespace

PartResult faultAtEveryWrite(int maxPerPath, const std::function<void(const QString &)> &progress)
{
    qint64 tried = 0;
    qint64 partial = 0;
    qint64 screensLost = 0;
    qint64 unreported = 0;
    qint64 pathsRun = 0;
    PartResult result;

    for (const SavePath &path : savePaths()) {
        // Two saves without a fault: how many statements the save runs, and the database after
        // a complete save.
        const Trial clean1 = runPath(path, 0);
        // A second later, so the server's stamps (to the second) differ where they are stamps.
        QThread::msleep(1100);
        const Trial clean2 = runPath(path, 0);
        if (!clean1.saved || !clean2.saved || clean1.after == clean1.before || !clean1.errors.isEmpty()) {
            ++partial;
            result.findings << QStringLiteral("%1: the save without a fault did not save (%2)")
                                   .arg(path.name, clean1.errors.join(QLatin1String(" | ")));
            continue;
        }
        ++pathsRun;
        const Dump complete = masked(clean1.after, clean1.after, clean2.after);
        const int statements = clean1.statements;
        QList<int> which;
        const int step = maxPerPath > 0 && statements > maxPerPath ? (statements + maxPerPath - 1) / maxPerPath : 1;
        for (int n = 1; n <= statements; n += step)
            which << n;
        if (which.last() != statements)
            which << statements;
        for (int n : which) {
            const Trial t = runPath(path, n);
            ++tried;
            if (!t.saved || !t.fired)
                continue;   // the save ran fewer statements this time: nothing was failed
            if (t.after == t.before) {
                if (!t.screenKept) {
                    ++screensLost;
                    result.findings << QStringLiteral("%1, statement %2: the screen lost what was typed").arg(path.name).arg(n);
                }
                if (t.errors.isEmpty()) {
                    ++unreported;
                    result.findings << QStringLiteral("%1, statement %2: the failure was not reported").arg(path.name).arg(n);
                }
            } else if (!(masked(t.after, clean1.after, clean2.after) == complete)) {
                ++partial;
                result.findings << QStringLiteral("%1, statement %2 of %3: partial write (before / after) %4")
                                       .arg(path.name)
                                       .arg(n)
                                       .arg(statements)
                                       .arg(t.before.firstDifference(t.after));
            }
        }
        if (progress)
            progress(QStringLiteral("  %1: %2 statements, %3 failed").arg(path.name).arg(statements).arg(which.size()));
    }
    result.figures = {
        {QStringLiteral("save paths"), pathsRun, false},
        {QStringLiteral("save paths x statements failed"), tried, false},
        {QStringLiteral("partial writes found"), partial, true},
        {QStringLiteral("failed saves that lost the typed values"), screensLost, true},
        {QStringLiteral("failed saves not reported to the user"), unreported, true},
    };
    return result;
}

} // namespace reliability
