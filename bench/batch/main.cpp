// bench-batch: the batch editor on a 500-request batch of a large development database.
//
//   bench-batch [--file PATH] [--runs N]
//
// PATH defaults to $BENCH_BATCH_DB, else /tmp/bench-batch-1m.db; make it once with
//   build/bin/erp-devdb create /tmp/bench-batch-1m.db --scale 1000000
// (the benchmark writes into it: closes, reopens and saves). The first run adds the batch of 500
// requests the report benchmark uses. Each run, from the request list as a user works:
// - opening the batch in the editor ("Altera" on the list's row): from the click to the editor
//   shown with its grid painted;
// - closing the batch ("Fechar", answered Yes): header saved, closing report rendered, stamp and
//   PDF stored in one transaction; the batch is then reopened (timed apart, no target);
// - saving one request of the batch through the single request editor on the batch editor's
//   request query: the single editor's checks, the batch editor's before-post handler and the
//   write, in one transaction.
// Each figure is the median of N runs beside its target, with the ratio measured / target, and
// the bare SQLite time of what the database does for it: the request query's 500 rows (opening),
// the closing report's query (closing), the row's update and commit (saving); then the CPU time
// of the process for each, which a loaded machine inflates far less than the wall clock.

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>
#include <climits>
#include <ctime>
#include <cstdio>

#include "bench/support/BenchBatch.h"
#include "bench/support/BenchMessages.h"
#include "bench/support/BenchSupport.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "purchase/RelatorioFechamento.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"

using bench::ms;
using bench::out;

namespace {

constexpr double openTargetMs = 200;
constexpr double closeTargetMs = 1500;
constexpr double saveTargetMs = 50;

// The process's CPU time: on a machine shared with other work the wall-clock figures grow with the
// load, the CPU time much less.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A request of the batch the single editor saves without a refusal: a material the user may
// request, stocked in the request's warehouse.
double requestToSave(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QStringLiteral(
                               "SELECT S.ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA S"
                               " JOIN DURVO_MAT__ESTOQUE E ON E.CODIGO_MATERIAL = S.CODIGO_MATERIAL"
                               "  AND E.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO AND E.ATIVO = 1"
                               " JOIN DURVO_MAT__MATERIAL M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL"
                               " JOIN DURVO_MAT__GRUPO_USUARIO GU ON GU.USUARIO = 'COMPRADOR' AND GU.CODIGO_FAMILIA = M.CODIGO_FAMILIA"
                               "  AND GU.CODIGO_GRUPO = M.CODIGO_GRUPO AND GU.SOLICITA_COMPRA = 1"
                               " WHERE S.ID_SOLICITACAO_LOTE = %1 ORDER BY S.NUMERO_SOLICITACAO LIMIT 1")
                               .arg(bench::benchBatch)
                               .toUtf8();
    double id = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        id = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
    if (id == 0)
        throw std::runtime_error("the bench batch has no request of a material the user may request");
    return id;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::offscreenUnlessDisplay();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Batch editor benchmark"));
    parser.addHelpOption();
    bench::addFileOption(parser, "BENCH_BATCH_DB", QStringLiteral("/tmp/bench-batch-1m.db"));
    bench::addRunsOption(parser, 5);
    parser.process(app);
    const QString file = parser.value(QStringLiteral("file"));
    if (!bench::databaseExists(file, "--scale 1000000"))
        return 1;
    const int runs = bench::runsOption(parser);

    bench::PrintedMessages messages;
    try {
        bench::DevelopmentDatabase db(file, {QStringLiteral("DEFAULT COMPANY=1")});
        bench::ensureBatch(db.handle);
        // Every run starts from an open batch.
        bench::exec(db.handle, QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_LOTE SET USUARIO_FECHAMENTO = NULL, DATA_FECHAMENTO = NULL,"
                                              " RELATORIO_APROVACAO = NULL WHERE ID_SOLICITACAO_LOTE = %1")
                                   .arg(bench::benchBatch));
        const double toSave = requestToSave(db.handle);
        bench::warmUp();
        out() << "Database " << file << "; batch " << bench::benchBatch << " of " << bench::batchRequests
              << " requests; median of " << runs << " runs\n";

        // The list as the user has it: every situation, a period wide enough for any file's date.
        TF_SolicitacaoCompraLote list;
        list.show();
        QCoreApplication::processEvents();
        for (QCheckBox *box : {list.chkNaoAprovadas, list.chkCompradas, list.chkIncompletas})
            if (!box->isChecked())
                box->setChecked(true);
        list.edtDataInicial->setDate(QDate(2000, 1, 1));
        list.B_LocalizaClick();
        auto locate = [&] {
            if (!list.MainTable->locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {double(bench::benchBatch)}))
                throw std::runtime_error("the bench batch is not in the request list");
        };

        QList<double> open, close, reopen, save, openCpu, closeCpu, saveCpu, bareSave;
        double bareRequests = -1, bareReport = -1;
        for (int i = 0; i < runs; ++i) {
            locate();
            QElapsedTimer timer;
            double cpu = 0;
            bool last = i == runs - 1;
            bool opened = false;
            // Runs in the editor's own event loop, once it is shown.
            QTimer::singleShot(0, [&] {
                auto *editor = qobject_cast<TF_SolicitacaoCompraLoteDetalhe *>(QApplication::activeModalWidget());
                if (!editor)
                    return;
                opened = true;
                editor->cxGridSolicitacoes->viewport()->repaint();
                open << ms(timer);
                openCpu << cpuMs() - cpu;
                if (editor->Q_SolicitacaoCompra->recordCount() != bench::batchRequests)
                    std::fprintf(stderr, "the editor shows %d requests\n", editor->Q_SolicitacaoCompra->recordCount());

                // Closing, report included; then reopening for the next run.
                timer.restart();
                cpu = cpuMs();
                editor->B_FecharReabrirClick();
                close << ms(timer);
                closeCpu << cpuMs() - cpu;
                if (editor->SituacaoLote() != QLatin1String("F"))
                    std::fprintf(stderr, "the batch did not close\n");
                timer.restart();
                editor->B_FecharReabrirClick();
                reopen << ms(timer);
                if (editor->SituacaoLote() != QLatin1String("A"))
                    std::fprintf(stderr, "the batch did not reopen\n");

                // One request saved through the single editor on the batch's request query.
                dbe::Query &requests = *editor->Q_SolicitacaoCompra;
                requests.locate({QStringLiteral("ID_SOLICITACAO_COMPRA")}, {toSave});
                TF_Detalhe_Solicitacao_Compra_Usuario single;
                single.vOrigem = QStringLiteral("L");
                single.MainTable = &requests;
                requests.edit();
                single.FormShow();
                requests.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(10 + i);
                // The generated requests have no delivery forecast, which the checks on save
                // require on or after the batch's date: the user types one.
                requests.fieldByName(QStringLiteral("PREVISAO_ENTREGA")).setValue(dbe::toDays(QDateTime(QDate::currentDate().addDays(10), QTime(0, 0))));
                const int before = messages.shown;
                timer.restart();
                cpu = cpuMs();
                try {
                    single.Grava();
                } catch (const dbe::Abort &) {
                    // A refused check: its message was printed; the line below says so.
                }
                save << ms(timer);
                saveCpu << cpuMs() - cpu;
                if (messages.shown != before || requests.state() != dbe::DataSetState::Browse)
                    std::fprintf(stderr, "the request was not saved\n");

                // The database's own share: the same row written and committed on SQLite's C API.
                QElapsedTimer bareTimer;
                bareTimer.start();
                bench::exec(db.handle, QStringLiteral("BEGIN; UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET QUANTIDADE = %1"
                                                      " WHERE ID_SOLICITACAO_COMPRA = %2; COMMIT")
                                           .arg(1000 + i)
                                           .arg(toSave, 0, 'f', 0));
                bareSave << ms(bareTimer);

                if (last) {
                    bench::BareStatement bare(db.handle, requests);
                    bareRequests = bare.run(INT_MAX).allRows;
                    dbe::Query report;
                    report.setSql(purchase::RelatorioFechamento::sqlRelatorio());
                    report.paramByName(QStringLiteral("id_solicitacao_lote")).setAsInteger(bench::benchBatch);
                    bench::BareStatement bareClose(db.handle, report);
                    bareReport = bareClose.run(INT_MAX).allRows;
                }
                if (editor->MainTable->state() != dbe::DataSetState::Browse)
                    editor->MainTable->cancel();
                editor->close();
            });
            timer.start();
            cpu = cpuMs();
            list.B_AlteraClick();
            if (!opened)
                throw std::runtime_error("the batch editor did not open");
        }
        bench::targetLine(QStringLiteral("Opening a %1-request batch in the editor (< 200 ms)").arg(bench::batchRequests),
                          bench::median(open), openTargetMs, bareRequests);
        bench::targetLine(QStringLiteral("Closing it, report included (< 1.5 s)"), bench::median(close), closeTargetMs, bareReport);
        out() << QString::asprintf("%-66s %8.1f ms\n", "  (reopening it; no target)", bench::median(reopen));
        bench::targetLine(QStringLiteral("Saving one of its requests through the editor (< 50 ms)"), bench::median(save), saveTargetMs,
                          bench::median(bareSave));
        out() << QString::asprintf("CPU time of this process, medians: opening %.1f ms, closing %.1f ms, saving %.1f ms\n",
                                   bench::median(openCpu), bench::median(closeCpu), bench::median(saveCpu));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
