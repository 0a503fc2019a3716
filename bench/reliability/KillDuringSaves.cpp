// kill -9 during saves, and two processes on one batch.

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sqlite3.h>

#include "bench/reliability/Parts.h"
#include "bench/reliability/Scene.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "engine/Transaction.h"

namespace reliability {

namespace {

// The saver's statements, as the screens write them (Oracle SQL, values bound).
const QString ProximoLote = QStringLiteral("SELECT DURVO_MAT.SQ_SOLICITACAO_LOTE.NEXTVAL FROM DUAL");
const QString ProximaSolicitacao = QStringLiteral("SELECT DURVO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL FROM DUAL");
const QString ProximoAnexo = QStringLiteral("SELECT DURVO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS.NEXTVAL FROM DUAL");
const QString InsereLote = QStringLiteral(
    "INSERT INTO DURVO_MAT.SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO, DESCRICAO, ORIGEM, TIPO,"
    " PRIORIDADE, USO_INTERNO) VALUES (:ID, 1, TRUNC(SYSDATE), :DESCRICAO, 'L', 1, 0, '0')");
const QString InsereSolicitacao = QStringLiteral(
    "INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, ID_SOLICITACAO_COMPRA, ID_SOLICITACAO_LOTE,"
    " ORIGEM, CODIGO_EMPRESA, DATA, TIPO, FORMA, CODIGO_MATERIAL, QUANTIDADE, APROVADO, OBSERVACAO)"
    " VALUES (2026, :NUMERO, :NUMERO, :LOTE, 'L', 1, TRUNC(SYSDATE), 1, 1, 1001, :QUANTIDADE, 'P', :OBSERVACAO)");
// The batch's request counter kept in the same transaction as its requests.
const QString ContaNoLote = QStringLiteral(
    "UPDATE DURVO_MAT.SOLICITACAO_LOTE SET USO_INTERNO = (SELECT COUNT(*) FROM DURVO_MAT.SOLICITACAO_COMPRA"
    " WHERE ID_SOLICITACAO_LOTE = :LOTE) WHERE ID_SOLICITACAO_LOTE = :LOTE");
const QString FechaLote = QStringLiteral(
    "UPDATE DURVO_MAT.SOLICITACAO_LOTE SET USUARIO_FECHAMENTO = USER, DATA_FECHAMENTO = SYSDATE, RELATORIO_APROVACAO = :RELATORIO"
    " WHERE ID_SOLICITACAO_LOTE = :LOTE AND DATA_FECHAMENTO IS NULL");
const QString ReabreLote = QStringLiteral(
    "UPDATE DURVO_MAT.SOLICITACAO_LOTE SET USUARIO_FECHAMENTO = NULL, DATA_FECHAMENTO = NULL, RELATORIO_APROVACAO = NULL"
    " WHERE ID_SOLICITACAO_LOTE = :LOTE AND DATA_FECHAMENTO IS NOT NULL");
const QString InsereAnexo = QStringLiteral(
    "INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, NUMERO_SOLICITACAO,"
    " NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO, DATA) VALUES (:ID, 2026, :NUMERO, 'anexo.bin', :ANEXO, 1, USER, SYSDATE)");
const QString ExcluiAnexos = QStringLiteral(
    "DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE ANO_SOLICITACAO = 2026 AND NUMERO_SOLICITACAO = :NUMERO");
const QString ExcluiSolicitacao = QStringLiteral(
    "DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO = 2026 AND NUMERO_SOLICITACAO = :NUMERO");
const QString LoteDaSolicitacao = QStringLiteral(
    "SELECT ID_SOLICITACAO_LOTE FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO = 2026 AND NUMERO_SOLICITACAO = :NUMERO");
const QString UmLoteDoSalvador = QStringLiteral(
    "SELECT MIN(ID_SOLICITACAO_LOTE) FROM DURVO_MAT.SOLICITACAO_LOTE WHERE DESCRICAO = 'SALVADOR' AND ID_SOLICITACAO_LOTE >= :DESDE");
const QString UmaSolicitacaoDoSalvador = QStringLiteral(
    "SELECT MIN(NUMERO_SOLICITACAO) FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE OBSERVACAO = 'SALVADOR' AND NUMERO_SOLICITACAO >= :DESDE");

// The first column of the first row, through a query on "Data_Base".
QVariant first(dbe::Connection &, const QString &sql, const QVariantMap &params = {})
{
    dbe::Query q;
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

QByteArray bytes(QRandomGenerator &random, int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(random.generate() & 0xff);
    return b;
}

} // namespace

int saverLoop(const QString &file, quint32 seed)
{
    QRandomGenerator random(seed);
    std::unique_ptr<dbe::Connection> c = dbe::Connection::open(dbe::Session::defaultSession(), Scene::connectionParams(file));
    dbe::Database data;
    data.setDatabaseName(QStringLiteral("Data_Base"));
    data.setHandle(c.get());
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        try {
            const int what = random.bounded(5);
            dbe::Transaction t(*c);
            const double desde = random.bounded(1, 400);
            if (what == 0) {
                const QVariant lote = first(*c, ProximoLote);
                c->execute(InsereLote, {{QStringLiteral("ID"), lote}, {QStringLiteral("DESCRICAO"), QStringLiteral("SALVADOR")}});
                const int n = random.bounded(1, 4);
                for (int i = 0; i < n; ++i)
                    c->execute(InsereSolicitacao, {{QStringLiteral("NUMERO"), first(*c, ProximaSolicitacao)},
                                                   {QStringLiteral("LOTE"), lote},
                                                   {QStringLiteral("QUANTIDADE"), double(random.bounded(1, 100))},
                                                   {QStringLiteral("OBSERVACAO"), QStringLiteral("SALVADOR")}});
                c->execute(ContaNoLote, {{QStringLiteral("LOTE"), lote}});
            } else if (what == 1) {
                const QVariant lote = first(*c, UmLoteDoSalvador, {{QStringLiteral("DESDE"), desde}});
                if (!lote.isNull())
                    c->execute(FechaLote, {{QStringLiteral("LOTE"), lote},
                                           {QStringLiteral("RELATORIO"), bytes(random, random.bounded(20000, 300000))}});
            } else if (what == 2) {
                const QVariant lote = first(*c, UmLoteDoSalvador, {{QStringLiteral("DESDE"), desde}});
                if (!lote.isNull())
                    c->execute(ReabreLote, {{QStringLiteral("LOTE"), lote}});
            } else if (what == 3) {
                const QVariant numero = first(*c, UmaSolicitacaoDoSalvador, {{QStringLiteral("DESDE"), desde * 10}});
                if (!numero.isNull())
                    c->execute(InsereAnexo, {{QStringLiteral("ID"), first(*c, ProximoAnexo)},
                                             {QStringLiteral("NUMERO"), numero},
                                             {QStringLiteral("ANEXO"), bytes(random, random.bounded(1000, 100000))}});
            } else {
                const QVariant numero = first(*c, UmaSolicitacaoDoSalvador, {{QStringLiteral("DESDE"), desde * 10}});
                if (!numero.isNull()) {
                    const QVariant lote = first(*c, LoteDaSolicitacao, {{QStringLiteral("NUMERO"), numero}});
                    c->execute(ExcluiAnexos, {{QStringLiteral("NUMERO"), numero}});
                    c->execute(ExcluiSolicitacao, {{QStringLiteral("NUMERO"), numero}});
                    c->execute(ContaNoLote, {{QStringLiteral("LOTE"), lote}});
                }
            }
            t.commit();
        } catch (const dbe::Error &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
}

void createKillDatabase(const QString &file)
{
    if (!QFile::copy(Scene::demoTemplate(), file))
        throw dbe::Error(QStringLiteral("Cannot copy the demo database to %1").arg(file));
}

namespace {

// What must hold after any kill: SQLite's own check and the module's invariants.
QStringList checkInvariants(const QString &file)
{
    QStringList broken;
    // Through the engine: indexes on expressions use its functions.
    std::unique_ptr<dbe::Connection> connection;
    try {
        connection = dbe::Connection::open(dbe::Session::defaultSession(), Scene::connectionParams(file));
    } catch (const dbe::Error &e) {
        broken << QStringLiteral("cannot open: %1").arg(e.message());
        return broken;
    }
    sqlite3 *db = connection->sqliteHandle();
    const auto text = [&](const char *sql) {
        sqlite3_stmt *s = nullptr;
        QString result;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            result = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW)
                result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            else if (rc != SQLITE_DONE)
                result = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(s);
        return result;
    };
    const QString integrity = text("PRAGMA integrity_check");
    if (integrity != QLatin1String("ok"))
        broken << QStringLiteral("integrity_check: %1").arg(integrity);
    struct Check
    {
        const char *name;
        const char *sql;   // counts the rows that break the rule
    };
    const Check checks[] = {
        {"every request's batch exists",
         "SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA S WHERE S.ID_SOLICITACAO_LOTE IS NOT NULL AND NOT EXISTS"
         " (SELECT 1 FROM DURVO_MAT__SOLICITACAO_LOTE L WHERE L.ID_SOLICITACAO_LOTE = S.ID_SOLICITACAO_LOTE)"},
        {"a closed batch has its report",
         "SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_LOTE WHERE (DATA_FECHAMENTO IS NULL) <> (RELATORIO_APROVACAO IS NULL)"},
        {"no request number used twice",
         "SELECT COUNT(*) FROM (SELECT NUMERO_SOLICITACAO FROM DURVO_MAT__SOLICITACAO_COMPRA GROUP BY ANO_SOLICITACAO,"
         " NUMERO_SOLICITACAO HAVING COUNT(*) > 1)"},
        {"no request id used twice",
         "SELECT COUNT(*) FROM (SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_COMPRA"
         " IS NOT NULL GROUP BY ID_SOLICITACAO_COMPRA HAVING COUNT(*) > 1)"},
        {"every attachment's request exists",
         "SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS A WHERE NOT EXISTS (SELECT 1 FROM DURVO_MAT__SOLICITACAO_COMPRA S"
         " WHERE S.ANO_SOLICITACAO = A.ANO_SOLICITACAO AND S.NUMERO_SOLICITACAO = A.NUMERO_SOLICITACAO)"},
        {"the batch sequence is ahead of every batch",
         "SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE >"
         " (SELECT LAST_VALUE FROM DBE_SEQUENCES WHERE NAME = 'DURVO_MAT.SQ_SOLICITACAO_LOTE')"},
        {"the request sequence is ahead of every request",
         "SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO >"
         " (SELECT LAST_VALUE FROM DBE_SEQUENCES WHERE NAME = 'DURVO_MAT.SQ_SOLICITACAO_COMPRA')"},
        {"the attachment sequence is ahead of every attachment",
         "SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS WHERE ID_SOLICITACAO_COMPRA_ANEXOS >"
         " (SELECT LAST_VALUE FROM DBE_SEQUENCES WHERE NAME = 'DURVO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS')"},
        {"each batch's request counter agrees",
         "SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_LOTE L WHERE L.DESCRICAO = 'SALVADOR' AND CAST(L.USO_INTERNO AS INTEGER) <>"
         " (SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA S WHERE S.ID_SOLICITACAO_LOTE = L.ID_SOLICITACAO_LOTE)"},
    };
    for (const Check &c : checks) {
        const QString n = text(c.sql);
        if (n != QLatin1String("0"))
            broken << QStringLiteral("%1: %2").arg(QLatin1String(c.name), n);
    }
    return broken;
}

} // namespace

PartResult killDuringSaves(const QString &runner, int kills, const std::function<void(const QString &)> &progress)
{
    PartResult result;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("kill.db"));
    createKillDatabase(file);
    QRandomGenerator random(20261215);
    qint64 done = 0;
    qint64 brokenRuns = 0;
    qint64 childFailures = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(runner, {QStringLiteral("--saver"), file, QString::number(random.generate())});
        if (!child.waitForStarted(10000) || !child.waitForReadyRead(20000)) {
            ++childFailures;
            result.findings << QStringLiteral("kill %1: the saver did not start: %2").arg(k).arg(QString::fromLocal8Bit(child.readAllStandardError()));
            child.kill();
            child.waitForFinished();
            continue;
        }
        // A random moment in the first 150 ms of saving: many saves start and end in that time.
        QThread::usleep(random.bounded(150000));
        if (child.state() != QProcess::Running) {
            ++childFailures;
            result.findings << QStringLiteral("kill %1: the saver stopped by itself: %2").arg(k).arg(QString::fromLocal8Bit(child.readAllStandardError()));
            continue;
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        ++done;
        const QStringList broken = checkInvariants(file);
        if (!broken.isEmpty()) {
            ++brokenRuns;
            result.findings << QStringLiteral("kill %1: %2").arg(k).arg(broken.join(QLatin1String("; ")));
        }
        if (progress && (k + 1) % 100 == 0)
            progress(QStringLiteral("  %1 kills").arg(k + 1));
    }
    const QVariant requests = [&] {
        Scene scene(file);
        return scene.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE OBSERVACAO = 'SALVADOR'"));
    }();
    result.figures = {
        {QStringLiteral("savers killed"), done, false},
        {QStringLiteral("requests saved by the killed savers"), requests.toLongLong(), false},
        {QStringLiteral("kills after which integrity or an invariant failed"), brokenRuns, true},
        {QStringLiteral("savers that failed on their own"), childFailures, true},
    };
    return result;
}

} // namespace reliability
