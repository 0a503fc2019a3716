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
#include <QCommandLineParser>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <memory>

#include "bench/support/BenchBatch.h"
#include "bench/support/BenchSupport.h"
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
using bench::batchRequests;
using bench::benchBatch;
constexpr double closingTargetMs = 1000;
constexpr double closingSizeTargetBytes = 1024 * 1024;
constexpr double listingTargetMs = 3000;
constexpr double previewTargetMs = 300;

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
        bench::ensureBatch(db.handle);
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
