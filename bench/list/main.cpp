// bench-list: how fast the request list answers on a large development database.
//
//   bench-list [--file PATH] [--company N] [--plan]
//
// PATH defaults to $BENCH_LIST_DB, else /tmp/bench-list-1m.db; make it with
//   build/bin/erp-devdb create /tmp/bench-list-1m.db --scale 1000000
// Prints, for each case, the screen's time next to the time of the bare list statement run
// directly on SQLite (the engine's translation of the same statement, same parameters), and
// their ratio. --plan also prints the translated statement and SQLite's query plan.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

#include "data/Utilities.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/DateTime.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/oracle/Translator.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/EventGuard.h"
#include "bench/support/BenchSupport.h"

using bench::BareStatement;
using bench::ms;
using bench::out;

namespace {

// Lets the screen paint what it has; returns when the events are handled.
void paint(TF_SolicitacaoCompraLote &screen)
{
    QCoreApplication::processEvents();
    screen.cxGridPrincipal->viewport()->repaint();
}

void line(const char *what, double screenMs, double bareMs, const char *target)
{
    out() << QString::asprintf("%-58s %9.1f ms   bare SQLite %9.1f ms   ratio %6.2f   (target %s)\n", what,
                             screenMs, bareMs, bareMs > 0 ? screenMs / bareMs : 0.0, target);
    out().flush();
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessDisplay();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Request list benchmark"));
    parser.addHelpOption();
    bench::addFileOption(parser, "BENCH_LIST_DB", QStringLiteral("/tmp/bench-list-1m.db"));
    parser.addOption({QStringLiteral("company"), QStringLiteral("Company of the searches."), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("plan"), QStringLiteral("Print the translated statement and its plan.")});
    parser.process(app);

    const QString file = parser.value(QStringLiteral("file"));
    if (!bench::databaseExists(file, "--scale 1000000"))
        return 2;
    const int company = parser.value(QStringLiteral("company")).toInt();

    QStringList errors;
    ui::setExceptionHandler([&errors](const std::exception &e) { errors << QString::fromUtf8(e.what()); });

    try {
        bench::DevelopmentDatabase db(file, {QStringLiteral("DEFAULT COMPANY=%1").arg(company)});
        sqlite3 *handle = db.handle;

        out() << "Database " << file << "\n\n";

        // The host already shows windows when it opens the screen: start the same way, so the
        // figures do not include Qt's one-time start-up of fonts and styles.
        bench::warmUp();

        // 1. Opening the screen: one company, the last 30 days, the default statuses.
        QElapsedTimer timer;
        timer.start();
        auto screen = std::make_unique<TF_SolicitacaoCompraLote>();
        screen->resize(1200, 800);
        screen->show();
        paint(*screen);
        const double openMs = ms(timer);
        if (!errors.isEmpty())
            throw std::runtime_error(errors.join(QLatin1Char('\n')).toStdString());
        const int openRows = screen->cxGridPrincipal->dataModel()->rowCount();
        BareStatement month(handle, *screen->MainTable);
        if (parser.isSet(QStringLiteral("plan")))
            month.printPlan();
        const auto monthBare = month.run(std::max(openRows, 1));
        out() << "30 days, company " << company << ": " << monthBare.rows << " rows (" << openRows
            << " fetched for the first screen)\n";
        line("open screen + search, 30 days, to first rows shown", openMs, monthBare.firstPage, "< 100 ms");

        timer.restart();
        screen->B_LocalizaClick();
        paint(*screen);
        line("search again, 30 days, to first rows shown", ms(timer), monthBare.firstPage, "< 100 ms");

        // 2. A whole year.
        screen->edtDataInicial->setDate(screen->edtDataFinal->date().addYears(-1));
        timer.restart();
        screen->B_LocalizaClick();
        paint(*screen);
        const double yearMs = ms(timer);
        BareStatement year(handle, *screen->MainTable);
        const auto yearBare = year.run(std::max(screen->cxGridPrincipal->dataModel()->rowCount(), 1));
        out() << "A year, company " << company << ": " << yearBare.rows << " rows\n";
        line("search over a year, to first rows shown", yearMs, yearBare.firstPage, "< 300 ms");

        // 3. Scrolling to the end of a result of about 10,000 rows, a page at a time.
        for (QCheckBox *box : {screen->chkAguardaAprovacao, screen->chkAprovadas, screen->chkNaoAprovadas,
                               screen->chkEmCompras, screen->chkCompradas, screen->chkIncompletas})
            box->setChecked(true);
        int days = 30;
        int rows = 0;
        for (;;) {
            screen->edtDataInicial->setDate(screen->edtDataFinal->date().addDays(-days));
            screen->B_LocalizaClick();
            BareStatement candidate(handle, *screen->MainTable);
            rows = candidate.run().rows;
            if (rows >= 10000 || days > 366)
                break;
            days = std::max(days + 1, int(days * 10000.0 / std::max(rows, 1)) + 1);
        }
        screen->B_LocalizaClick();
        paint(*screen);
        BareStatement scroll(handle, *screen->MainTable);
        const auto scrollBare = scroll.run();
        QAbstractItemView *grid = screen->cxGridPrincipal;
        grid->setFocus();
        double longest = 0;
        int steps = 0;
        QElapsedTimer total;
        total.start();
        while (true) {
            QScrollBar *bar = grid->verticalScrollBar();
            const bool atEnd = bar->value() >= bar->maximum() && !screen->MainTable->canFetchMore();
            if (atEnd)
                break;
            timer.restart();
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            paint(*screen);
            longest = std::max(longest, ms(timer));
            ++steps;
        }
        const double scrollTotal = ms(total);
        out() << "Scrolling " << days << " days, every status: " << screen->cxGridPrincipal->dataModel()->rowCount()
            << " rows in " << steps << " page steps, " << QString::number(scrollTotal, 'f', 1) << " ms in all\n";
        line("longest stall of one page step while scrolling to the end", longest,
             steps > 0 ? scrollBare.allRows / steps : 0, "< 50 ms per step");
        out() << QString::asprintf("%-58s %9s      bare SQLite %9.1f ms   (whole result: %d rows)\n",
                                 "  (bare figure: all rows read, per page step)", "", scrollBare.allRows,
                                 scrollBare.rows);
        if (!errors.isEmpty())
            out() << "Errors reported by the screen:\n  " << errors.join(QStringLiteral("\n  ")) << "\n";
        screen.reset();
    } catch (const std::exception &e) {
        fprintf(stderr, "bench-list: %s\n", e.what());
        return 1;
    }
    return 0;
}
