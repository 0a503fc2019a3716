// bench-filter: how fast the request list shows its first rows after the criteria filter's OK,
// on a large development database.
//
//   bench-filter [--file PATH] [--company N] [--plan]
//
// PATH defaults to $BENCH_FILTER_DB, else /tmp/bench-list-1m.db (the request list benchmark's
// database); make it once with
//   build/bin/erp-devdb create /tmp/bench-list-1m.db --scale 1000000
// Opens the request list (its own 30 days of one company, or a year), opens the filter as Ctrl+F
// does, adds one criterion through the dialog's editors and presses OK; the figure runs from OK
// to the list's first rows painted. Printed beside its target with the ratio measured / target,
// and the time of the filtered list statement run directly on SQLite (its first page).

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>

#include "bench/support/BenchSupport.h"
#include "framework/C_FiltroGlobal2.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/EventGuard.h"

using bench::ms;
using bench::out;

namespace {

constexpr int runs = 3;
constexpr double targetMs = 150;

struct Criterion
{
    QString column;
    QString comparison;
    QString value;
};

struct Figures
{
    double ok = 0;
    double bare = 0;
    int rows = 0;
    int bareRows = 0;
};

void paint(TF_SolicitacaoCompraLote &screen)
{
    QCoreApplication::processEvents();
    screen.cxGridPrincipal->viewport()->repaint();
}

// A fresh list over `days` days (so no criteria are kept from an earlier filter), filtered by
// `criterion` through the dialog.
Figures runFilter(sqlite3 *handle, int days, const Criterion &criterion, bool plan)
{
    auto screen = std::make_unique<TF_SolicitacaoCompraLote>();
    screen->resize(1200, 800);
    screen->show();
    screen->edtDataInicial->setDate(screen->edtDataFinal->date().addDays(-days));
    screen->B_LocalizaClick();
    paint(*screen);

    Figures f;
    QElapsedTimer timer;
    bool filled = false;
    QTimer::singleShot(0, screen.get(), [&] {
        auto *dialog = screen->F_FiltroGlobal2;
        if (!dialog)
            return;
        dialog->NavInsere->click();
        // The box shows the list's titles; each item carries its field's name.
        dialog->DBComboBox1->setCurrentIndex(dialog->DBComboBox1->findData(criterion.column));
        dialog->DBComboBox2->setCurrentIndex(dialog->DBComboBox2->findText(criterion.comparison));
        dialog->DBEdit1->setFocus();
        QTest::keyClicks(dialog->DBEdit1, criterion.value);
        filled = dialog->DBComboBox1->currentData().toString() == criterion.column
            && dialog->DBComboBox2->currentText() == criterion.comparison;
        timer.start();
        ui::clickButton(dialog->B_OK);
    });
    screen->B_FiltroClick();
    paint(*screen);
    f.ok = ms(timer);
    if (!filled)
        throw std::runtime_error("the filter dialog did not take the criterion");
    f.rows = screen->cxGridPrincipal->dataModel()->rowCount();
    bench::BareStatement bare(handle, *screen->MainTable);
    if (plan)
        bare.printPlan();
    const auto times = bare.run(std::max(f.rows, 1));
    f.bare = times.firstPage;
    f.bareRows = times.rows;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessDisplay();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Criteria filter benchmark"));
    parser.addHelpOption();
    bench::addFileOption(parser, "BENCH_FILTER_DB", QStringLiteral("/tmp/bench-list-1m.db"));
    parser.addOption({QStringLiteral("company"), QStringLiteral("Company of the list."), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("plan"), QStringLiteral("Print each translated statement and its plan.")});
    parser.process(app);
    const QString file = parser.value(QStringLiteral("file"));
    if (!bench::databaseExists(file, "--scale 1000000"))
        return 2;
    const bool plan = parser.isSet(QStringLiteral("plan"));

    QStringList errors;
    ui::setExceptionHandler([&errors](const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    try {
        bench::DevelopmentDatabase db(file, {QStringLiteral("DEFAULT COMPANY=") + parser.value(QStringLiteral("company"))});
        sqlite3 *handle = db.handle;

        out() << "Database " << file << ", company " << parser.value(QStringLiteral("company")) << "; median of "
              << runs << " runs each\n\n";
        bench::warmUp();

        // What a buyer narrows the list by: the standard single requests (origin "P", outside a
        // batch), and a requester's name.
        const QList<Criterion> criteria{
            {QStringLiteral("ORIGEM"), QStringLiteral("IGUAL"), QStringLiteral("P")},
            {QStringLiteral("NOME_FUNCIONARIO"), QStringLiteral("CONTENDO"), QStringLiteral("17")},
        };
        constexpr int month = 30;
        constexpr int year = 365;
        for (const int days : {month, year}) {
            for (const Criterion &c : criteria) {
                QList<double> ok;
                QList<double> bare;
                Figures f;
                for (int r = 0; r < runs; ++r) {
                    f = runFilter(handle, days, c, plan && r == 0);
                    ok << f.ok;
                    bare << f.bare;
                }
                out() << "  " << days << " days, " << c.column << " " << c.comparison << " \"" << c.value << "\": "
                      << f.bareRows << " rows (" << f.rows << " fetched for the first screen)\n";
                bench::targetLine(QStringLiteral("filter OK on the request list, to first rows shown: < 150 ms"),
                                  bench::median(ok), targetMs, bench::median(bare));
            }
        }
        if (!errors.isEmpty())
            out() << "Errors reported by the screens:\n  " << errors.join(QStringLiteral("\n  ")) << "\n";
    } catch (const std::exception &e) {
        fprintf(stderr, "bench-filter: %s\n", e.what());
        return 1;
    }
    return 0;
}
