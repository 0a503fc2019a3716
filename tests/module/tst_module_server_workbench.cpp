// The workbench opened on a PostgreSQL demo as the host opens it: the module library loaded at
// run time, the database opened through the engine's C interface, the session rows written,
// DBSync and the non-modal entry called. Its request list shows the same rows, texts and colours
// as on a SQLite demo built for the same day, for the company and period it opens with and with
// every situation ticked. Each side runs in a child process of its own (the library is loaded
// once per process, as in the ERP); the test compares what they print.
// Needs the server named by ERP_TEST_PG_URL; without it the program reports itself skipped.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QLibrary>
#include <QProcess>
#include <QTest>
#include <cstdio>

#include "engine/dbengine_c.h"
#include "module/solicitacao_compra.h"
#include "tests/support/FixtureDatabase.h"

using testsupport::FixtureDatabase;

namespace {

// The child's mode: the connection parameters ("NAME=VALUE" lines) of the database to open.
const char *const ParamsVariable = "WORKBENCH_ROWS_PARAMS";
constexpr int ChildTimeoutMs = 300000;
constexpr int ChildFailed = 1;

// Every row of a grid as its cells' texts (line breaks written as \r and \n, one row a line)
// and the row's colour, fetching to the end.
QStringList gridRows(QAbstractItemView *grid)
{
    QAbstractItemModel *model = grid->model();
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString().replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        const QVariant colour = model->index(r, 1).data(Qt::ForegroundRole);
        cells << (colour.typeId() == QMetaType::QBrush ? colour.value<QBrush>().color().name() : colour.value<QColor>().name());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The child: opens the workbench on the database and prints its list's rows, first as it opens,
// then with every situation ticked.
int printWorkbenchRows(const QByteArray &params)
{
    QLibrary library(QStringLiteral(MODULE_LIBRARY_PATH));
    if (!library.load()) {
        std::fprintf(stderr, "cannot load the module: %s\n", qPrintable(library.errorString()));
        return ChildFailed;
    }
    auto dbSync = reinterpret_cast<DBSyncCFunction>(library.resolve("DBSync_c"));
    auto openScreen = reinterpret_cast<ExSolicitacaoCompraUsuarioCFunction>(library.resolve("ex_solicitacao_compra_usuario_c"));
    auto libExit = reinterpret_cast<LibExitCFunction>(library.resolve("LibExit_c"));
    auto lastError = reinterpret_cast<SolicitacaoCompraErrorFunction>(library.resolve("solicitacao_compra_error"));
    if (!dbSync || !openScreen || !libExit || !lastError) {
        std::fputs("the module lacks its exports\n", stderr);
        return ChildFailed;
    }
    void *db = nullptr;
    if (dbe_open("Default", params.constData(), &db) != 0) {
        std::fprintf(stderr, "dbe_open: %s\n", dbe_error());
        return ChildFailed;
    }
    const char *const insert = "INSERT INTO durvo.durvo_session (name, c_value, n_value) VALUES (:1, :2, :3)";
    const char *const language[] = {"*BDE*LANGUAGE", "1", "1"};
    const char *const company[] = {"*BDE*DEFAULT COMPANY", "1", "2"};
    if (dbe_exec(db, insert, 3, language) != 0 || dbe_exec(db, insert, 3, company) != 0) {
        std::fprintf(stderr, "session rows: %s\n", dbe_error());
        return ChildFailed;
    }
    if (dbSync(0, db, 0) != 0 || openScreen(0, 0) != 0) {
        std::fprintf(stderr, "module: %s\n", lastError());
        return ChildFailed;
    }
    QWidget *screen = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("F_SolicitacaoCompraLote") && w->isVisible())
            screen = w;
    auto *grid = screen ? screen->findChild<QAbstractItemView *>(QStringLiteral("cxGridPrincipal")) : nullptr;
    if (!grid) {
        std::fputs("the request list did not open\n", stderr);
        return ChildFailed;
    }
    for (const QString &row : gridRows(grid))
        std::printf("opened\t%s\n", row.toUtf8().constData());
    for (const char *name : {"chkNaoAprovadas", "chkCompradas", "chkIncompletas"})
        if (auto *box = screen->findChild<QAbstractButton *>(QLatin1String(name)); box && !box->isChecked())
            box->click();
    for (const QString &row : gridRows(grid))
        std::printf("all\t%s\n", row.toUtf8().constData());
    std::fflush(stdout);
    const int closed = libExit();
    dbe_close(db);
    return closed == 0 ? 0 : ChildFailed;
}

QStringList runChild(const FixtureDatabase &db)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ParamsVariable), db.connectionParams().join(QLatin1Char('\n')));
    environment.insert(QStringLiteral("ERP_MODULE_CONFIG"), QStringLiteral("/nonexistent/module.conf"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(ChildTimeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning("%s", child.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestServerWorkbench : public QObject
{
    Q_OBJECT
private slots:
    void listsTheDemoRowsAsOnSqlite()
    {
        const QDate today = QDate::currentDate();
        FixtureDatabase server(FixtureDatabase::Demo, QStringLiteral("COMPRADOR"), today, FixtureDatabase::Driver::Postgres);
        FixtureDatabase file(FixtureDatabase::Demo, QStringLiteral("COMPRADOR"), today, FixtureDatabase::Driver::Sqlite);
        // Both clocks near midday: the default period is the same on both sides.
        constexpr int MeioDia = 12;
        for (FixtureDatabase *db : {&server, &file})
            db->setClockOffset(MeioDia - QTime::currentTime().hour());

        const QStringList expected = runChild(file);
        const QStringList actual = runChild(server);
        QVERIFY2(expected.filter(QRegularExpression(QStringLiteral("^opened\t"))).size() >= 5, qPrintable(expected.join('\n')));
        QVERIFY(expected.filter(QRegularExpression(QStringLiteral("^all\t"))).size()
                > expected.filter(QRegularExpression(QStringLiteral("^opened\t"))).size());
        for (int i = 0; i < qMax(expected.size(), actual.size()); ++i)
            QCOMPARE(actual.value(i), expected.value(i));
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ParamsVariable)) {
        QApplication app(argc, argv);
        return printWorkbenchRows(qgetenv(ParamsVariable));
    }
    if (qEnvironmentVariableIsEmpty("ERP_TEST_PG_URL")) {
        std::fputs("ERP_TEST_PG_URL is not set: the test is skipped\n", stderr);
        return testsupport::SkipExitCode;
    }
    QApplication app(argc, argv);
    TestServerWorkbench test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_module_server_workbench.moc"
