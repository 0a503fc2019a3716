// bench-report: the reports on a large development database.
//
//   bench-report [--file PATH] [--rows N]
//
// PATH defaults to $BENCH_REPORT_DB, else /tmp/bench-report-1m.db; make it once with
//   build/bin/erp-devdb create /tmp/bench-report-1m.db --scale 1000000
// The first run adds a batch of 500 requests of company 1 (materials with an active stock row
// in the request's warehouse, or none) and gives company 1 a logo when it has none. Then:
// - the closing report of that batch, from running its query to the PDF bytes, and the PDF's size;
// - the listing of the request list's grid (N rows, 10,000 by default) to PDF bytes;
// - the print preview of that listing: from the call to its first page painted.
// Each figure is printed beside its target with the ratio measured / target (median of 3 runs).

#include <QApplication>
#include <QColor>
#include <QCommandLineParser>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <memory>

#include "bench/support/BenchSupport.h"
#include "devdb/DemoImages.h"
#include "framework/C_Listagem5.h"
#include "purchase/RelatorioFechamento.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "report/RowSource.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"

using bench::ms;
using bench::out;

namespace {

constexpr int runs = 3;
constexpr int batchRequests = 500;
constexpr int benchBatch = 990000001;
constexpr int benchYear = 1999;     // no generated request has this year
constexpr double closingTargetMs = 1000;
constexpr double closingSizeTargetBytes = 1024 * 1024;
constexpr double listingTargetMs = 3000;
constexpr double previewTargetMs = 300;

void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

int count(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return n;
}

// The batch of 500 requests: stocked materials of company 1's warehouses, plus every tenth one
// in a warehouse where it has no stock row.
void ensureBatch(sqlite3 *db)
{
    if (count(db, QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = %1")
                      .arg(benchBatch)) == batchRequests)
        return;
    out() << "Adding batch " << benchBatch << " with " << batchRequests << " requests...\n";
    out().flush();
    exec(db, QStringLiteral("BEGIN"));
    exec(db, QStringLiteral("DELETE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = %1").arg(benchBatch));
    exec(db, QStringLiteral("DELETE FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = %1").arg(benchBatch));
    exec(db, QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO,"
                            " DESCRICAO, ORIGEM, TIPO, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, PRIORIDADE, USO_INTERNO)"
                            " VALUES (%1, 1, julianday('now') - 2415018.5, 'LOTE DO BENCHMARK', 'L', 1, NULL, 1, 1,"
                            " 'Fechamento de 500 solicitações')")
                 .arg(benchBatch));
    exec(db, QStringLiteral(
                 "INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, ID_SOLICITACAO_LOTE,"
                 " ORIGEM, CODIGO_EMPRESA, DATA, TIPO, CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, MARCA,"
                 " OBSERVACAO, USO_INTERNO, PRIORIDADE, CODIGO_FUNCIONARIO, CODIGO_ALMOXARIFADO, APROVADO)"
                 " SELECT %1, N, %2, 'L', 1, julianday('now') - 2415018.5, 1, CODIGO_MATERIAL, N % 17 + 1, 'UN', 'MARCA',"
                 "        'Observação da solicitação Nº ' || N, 'Fechamento de 500 solicitações', 1, 1,"
                 "        CASE WHEN N % 10 = 0 THEN 4 ELSE CODIGO_ALMOXARIFADO END, 'P'"
                 "   FROM (SELECT ROW_NUMBER() OVER (ORDER BY E.CODIGO_MATERIAL) N, E.CODIGO_MATERIAL, E.CODIGO_ALMOXARIFADO"
                 "           FROM DURVO_MAT__ESTOQUE E JOIN DURVO_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
                 "          WHERE A.CODIGO_EMPRESA = 1 AND E.ATIVO = 1 LIMIT %3)")
                 .arg(benchYear)
                 .arg(benchBatch)
                 .arg(batchRequests));
    if (count(db, QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1 AND LOGOTIPO IS NOT NULL")) == 0) {
        const QByteArray logo = devdb::demo::companyLogoBmp(QColor(0xEE, 0xF2, 0xF7), QColor(0x1F, 0x4E, 0x8C), devdb::demo::LogoShape::Gear);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "UPDATE DURVO_FIS__EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = 1", -1, &stmt, nullptr);
        sqlite3_bind_blob(stmt, 1, logo.constData(), int(logo.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    exec(db, QStringLiteral("COMMIT"));
    const int added = count(db, QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = %1").arg(benchBatch));
    if (added != batchRequests)
        throw std::runtime_error("the database has too few stocked materials in company 1 for the batch");
}

// The first `limit` rows of a query.
class FirstRows : public report::RowSource
{
public:
    FirstRows(dbe::Query &query, int limit) : m_rows(query), m_limit(limit) {}
    QStringList fieldNames() const override { return m_rows.fieldNames(); }
    bool next(QVariantList &values) override { return m_read++ < m_limit && m_rows.next(values); }

private:
    report::QueryRows m_rows;
    int m_limit;
    int m_read = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    bench::offscreenUnlessDisplay();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Report benchmark"));
    parser.addHelpOption();
    bench::addFileOption(parser, "BENCH_REPORT_DB", QStringLiteral("/tmp/bench-report-1m.db"));
    parser.addOption({QStringLiteral("rows"), QStringLiteral("Rows of the listing."), QStringLiteral("N"), QStringLiteral("10000")});
    parser.process(app);
    const QString file = parser.value(QStringLiteral("file"));
    if (!bench::databaseExists(file, "--scale 1000000"))
        return 1;
    const int listingRows = parser.value(QStringLiteral("rows")).toInt();

    try {
        bench::DevelopmentDatabase db(file, {QStringLiteral("DEFAULT COMPANY=1")});
        ensureBatch(db.handle);
        bench::warmUp();
        out() << "Database " << file << "; median of " << runs << " runs\n";

        // Closing report: query and PDF bytes, a new report object each run (logo read each time).
        QList<double> closing;
        QByteArray pdf;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            pdf = purchase::relatorioFechamentoPdf(benchBatch);
            closing << ms(timer);
        }
        bench::targetLine(QStringLiteral("Closing report, %1 requests, query to PDF bytes (< 1 s)").arg(batchRequests),
                          bench::median(closing), closingTargetMs);
        out() << QString::asprintf("%-66s %8.0f KB   ratio %5.2f\n", "Closing report PDF size with the logo (< 1 MB)",
                                   pdf.size() / 1024.0, pdf.size() / closingSizeTargetBytes);

        // The request list over a wide period, enough rows for the listing.
        TF_SolicitacaoCompraLote screen;
        screen.show();
        QCoreApplication::processEvents();
        screen.edtDataInicial->setDate(QDate(2000, 1, 1));
        screen.B_LocalizaClick();
        screen.cxGridBandTV = screen.cxGridPrincipal;   // its grid is a banded view
        const QString title = screen.IDS_0() + screen.windowTitle();
        auto listing = [&] {
            auto report = std::make_unique<TF_Listagem5>();
            report->CriaRelatorio(screen.cxGridPrincipal, TF_Listagem5::GridKind::Banded);
            report->QRLabel1->text = title;
            dbe::Query *query = screen.MainTable;
            report->QuickRep1.setRowSource([query, listingRows] { return std::make_unique<FirstRows>(*query, listingRows); });
            return report;
        };
        QList<double> toPdf;
        int pages = 0;
        auto reopen = [&] {
            screen.MainTable->close();
            screen.MainTable->open();
        };
        for (int i = 0; i < runs; ++i) {
            reopen();
            QElapsedTimer timer;
            timer.start();
            auto report = listing();
            const QByteArray bytes = report->PdfBytes();
            toPdf << ms(timer);
            pages = report->QuickRep1.pageCount();
        }
        bench::targetLine(QStringLiteral("Listing of %1 request-list rows to PDF bytes, %2 pages (< 3 s)").arg(listingRows).arg(pages),
                          bench::median(toPdf), listingTargetMs);

        QList<double> preview, previewAll;
        for (int i = 0; i < runs; ++i) {
            reopen();
            QElapsedTimer timer;
            timer.start();
            auto report = listing();
            report->QuickRepBeforePrint();
            QPrintPreviewDialog *dialog = report->QuickRep1.createPreview(&screen);
            dialog->show();
            auto *view = dialog->findChild<QPrintPreviewWidget *>();
            while (view->pageCount() == 0)
                QCoreApplication::processEvents();
            view->repaint();
            preview << ms(timer);
            while (view->pageCount() < pages)
                QCoreApplication::processEvents();
            previewAll << ms(timer);
            dialog->close();
            QCoreApplication::processEvents();
        }
        bench::targetLine(QStringLiteral("Preview of that listing, first page shown (< 300 ms)"), bench::median(preview), previewTargetMs);
        out() << QString::asprintf("%-66s %8.1f ms\n", "  (all its pages in the preview; no target)", bench::median(previewAll));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
