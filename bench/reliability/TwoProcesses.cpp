// Two processes saving, closing and reopening the same batch on one SQLite file.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include "bench/reliability/Parts.h"
#include "bench/reliability/Scene.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/Transaction.h"
#include "engine/UpdateSql.h"
#include "framework/DetailSave.h"
#include "purchase/SolicitacaoCompraLoteSql.h"

namespace reliability {

namespace {

constexpr double Lote = 1;
// The engine waits this long for a busy database before it gives up (Connection.cpp).
constexpr qint64 BusyTimeoutMs = 5000;
// What a busy save may take beyond it (the machine is shared).
constexpr qint64 BusyMarginMs = 3000;

const QString GravaRelatorio = QStringLiteral(
    "UPDATE DURVO_MAT.SOLICITACAO_LOTE SET RELATORIO_APROVACAO = :RELATORIO WHERE ID_SOLICITACAO_LOTE = :LOTE");
const QString NovaSolicitacao = QStringLiteral(
    "INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, ID_SOLICITACAO_COMPRA, ID_SOLICITACAO_LOTE,"
    " ORIGEM, CODIGO_EMPRESA, DATA, TIPO, FORMA, CODIGO_MATERIAL, QUANTIDADE, APROVADO, OBSERVACAO)"
    " VALUES (2026, DURVO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL, NULL, :LOTE, 'L', 1, TRUNC(SYSDATE), 1, 1, 1001, 1, 'P', 'CONCORRENTE')");

} // namespace

int concurrentLoop(const QString &file, int rounds, quint32 seed)
{
    QRandomGenerator random(seed);
    std::unique_ptr<dbe::Connection> c = dbe::Connection::open(dbe::Session::defaultSession(), Scene::connectionParams(file));
    dbe::Database data;
    data.setDatabaseName(QStringLiteral("Data_Base"));
    data.setHandle(c.get());
    for (int round = 0; round < rounds; ++round) {
        const int what = random.bounded(4);
        const char *names[] = {"header", "request", "close", "reopen"};
        QElapsedTimer timer;
        timer.start();
        try {
            if (what == 1) {
                dbe::Transaction t(*c);
                c->execute(NovaSolicitacao, {{QStringLiteral("LOTE"), Lote}});
                t.commit();
            } else {
                BatchRow row(Lote);
                row.query.edit();
                // The user's time between reading the batch and saving it.
                QThread::usleep(random.bounded(20000));
                const bool fechado = !row.field("DATA_FECHAMENTO").isNull();
                if (what == 0) {
                    row.field("USO_INTERNO").setValue(QString::number(row.field("USO_INTERNO").asString().toInt() + 1));
                    framework::gravaRegistro(row.query);
                } else if (what == 2 && !fechado) {
                    row.field("DATA_FECHAMENTO").setValue(QDateTime::currentDateTime());
                    row.field("USUARIO_FECHAMENTO").setValue(c->userName());
                    framework::gravaRegistro(row.query, [&] {
                        c->execute(GravaRelatorio, {{QStringLiteral("RELATORIO"), QByteArray(20000, 'r')}, {QStringLiteral("LOTE"), Lote}});
                    });
                } else if (what == 3 && fechado) {
                    row.field("DATA_FECHAMENTO").setValue(QVariant());
                    row.field("USUARIO_FECHAMENTO").setValue(QVariant());
                    framework::gravaRegistro(row.query, [&] {
                        c->execute(GravaRelatorio, {{QStringLiteral("RELATORIO"), QVariant()}, {QStringLiteral("LOTE"), Lote}});
                    });
                } else {
                    continue;
                }
            }
            std::printf("ok %s %lld\n", names[what], qint64(timer.elapsed()));
        } catch (const dbe::Error &e) {
            std::printf("failed %s %lld %s\n", names[what], qint64(timer.elapsed()),
                        e.message().simplified().toUtf8().constData());
        }
        std::fflush(stdout);
    }
    std::printf("done\n");
    return 0;
}

PartResult twoProcesses(const QString &runner, int rounds)
{
    PartResult result;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("two.db"));
    if (!QFile::copy(Scene::demoTemplate(), file))
        throw dbe::Error(QStringLiteral("Cannot copy the demo database"));
    const auto counter = [&] {
        Scene scene(file);
        return scene.value(QStringLiteral("SELECT CAST(COALESCE(USO_INTERNO, '0') AS INTEGER) FROM DURVO_MAT__SOLICITACAO_LOTE"
                                          " WHERE ID_SOLICITACAO_LOTE = 1"))
            .toLongLong();
    };
    // The demo's batch 1 carries a note in its internal use: the counter starts from 0.
    {
        Scene scene(file);
        scene.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_LOTE SET USO_INTERNO = '0' WHERE ID_SOLICITACAO_LOTE = 1"));
    }
    QProcess a;
    QProcess b;
    a.start(runner, {QStringLiteral("--concurrent"), file, QString::number(rounds), QStringLiteral("1")});
    b.start(runner, {QStringLiteral("--concurrent"), file, QString::number(rounds), QStringLiteral("2")});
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
    qint64 failed = 0;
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
                if (parts.at(1) == QLatin1String("header"))
                    ++headerSaves;
                continue;
            }
            ++failed;
            const QString message = parts.mid(3).join(QLatin1Char(' '));
            if (message.contains(QLatin1String("database is locked")) || message.contains(QLatin1String("busy"))) {
                ++busy;
                if (ms > BusyTimeoutMs + BusyMarginMs)
                    ++busyTooLong;
            } else if (!message.contains(QLatin1String("Update failed"))) {
                ++unclear;
                if (result.findings.size() < 10)
                    result.findings << QStringLiteral("failed save: %1").arg(line.left(300));
            }
        }
    }
    const qint64 lost = headerSaves - counter();
    Scene scene(file);
    const qint64 duplicated =
        scene.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM DURVO_MAT__SOLICITACAO_COMPRA GROUP BY ANO_SOLICITACAO,"
                                   " NUMERO_SOLICITACAO HAVING COUNT(*) > 1)"))
            .toLongLong();
    const qint64 reportMismatch =
        scene.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"
                                   " AND (DATA_FECHAMENTO IS NULL) <> (RELATORIO_APROVACAO IS NULL)"))
            .toLongLong();
    if (lost > 0)
        result.findings << QStringLiteral("%1 header saves reported success but their change was overwritten: the list's update of a "
                                          "batch is keyed by the batch's id alone, so a save from an older read replaces a newer one")
                               .arg(lost);
    result.figures = {
        {QStringLiteral("saves that succeeded"), saves, false},
        {QStringLiteral("saves refused (busy or \"Update failed\")"), failed, false},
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
