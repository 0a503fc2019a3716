// bench-devdb: how long a large development database takes to build, and how long the stock,
// pending-quantity and last-price routines take per call on it. Prints times and their ratio to
// the targets (5 minutes to build a million requests, 1 ms per call); it asserts nothing.
//
//   bench-devdb [--scale N] [--file PATH] [--reuse] [--calls K]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "devdb/DevDb.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"

namespace {

constexpr qint64 defaultScale = 1000000;
constexpr int defaultCalls = 2000;
constexpr double buildTargetSeconds = 300;
constexpr double callTargetMs = 1.0;
constexpr quint32 benchSeed = 7;

struct Case
{
    const char *name;
    const char *oracleSql;     // through the engine, as the module writes it
    const char *nativeSql;     // the SQLite function alone
};

// Arguments: :M material, :W warehouse, :E company, :D date (days), :A year, :N number.
const Case cases[] = {
    {"DURVO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO",
     "SELECT DURVO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(:M, :W, SYSDATE) ESTOQUE FROM DUAL",
     "SELECT DURVO_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(?1, ?2, ?4)"},
    {"DURVO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO",
     "SELECT DURVO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(:M, :W, :E, SYSDATE, :A, :N) Q FROM DUAL",
     "SELECT DURVO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(?1, ?2, ?3, ?4, ?5, ?6)"},
    {"DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE",
     "SELECT DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(:M, :E) Q FROM DUAL",
     "SELECT DURVO_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(?1, ?3)"},
    {"DURVO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA",
     "SELECT DURVO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA(:M, SYSDATE, :E) V FROM DUAL",
     "SELECT DURVO_MAT__PKG_SOLICITACAO_COMPRA__VALOR_ULTIMA_COMPRA(?1, ?4, ?3)"},
    {"DURVO_MAT.SAIDAS",
     "SELECT DURVO_MAT.SAIDAS(:M, SYSDATE - 30, SYSDATE, :E) V FROM DUAL",
     "SELECT DURVO_MAT__SAIDAS(?1, ?4 - 30, ?4, ?3)"},
    {"DURVO_MAT.CUSTO_MEDIO",
     "SELECT DURVO_MAT.CUSTO_MEDIO(:M, SYSDATE, :E) V FROM DUAL",
     "SELECT DURVO_MAT__CUSTO_MEDIO(?1, ?4, ?3)"},
    {"DURVO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE",
     "SELECT DURVO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE(:M, SYSDATE, :E) V FROM DUAL",
     "SELECT DURVO_MAT__PKG_SOLICITACAO_COMPRA__CONSUMO_MEDIO_TRIMESTRE(?1, ?4, ?3)"},
};

// A stocked material with its warehouse and company, picked from the file itself.
struct Sample
{
    double material;
    double warehouse;
    double company;
};

QList<Sample> samples(sqlite3 *db, int count)
{
    QList<Sample> result;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT E.CODIGO_MATERIAL, E.CODIGO_ALMOXARIFADO, A.CODIGO_EMPRESA "
                       "FROM DURVO_MAT__ESTOQUE E JOIN DURVO_MAT__ALMOXARIFADO A "
                       "ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO ORDER BY RANDOM() LIMIT ?1",
                       -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, count);
    while (sqlite3_step(statement) == SQLITE_ROW)
        result.append({sqlite3_column_double(statement, 0), sqlite3_column_double(statement, 1),
                       sqlite3_column_double(statement, 2)});
    sqlite3_finalize(statement);
    return result;
}

double nativePerCallMs(sqlite3 *db, const Case &c, const QList<Sample> &picks, double today)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, c.nativeSql, -1, &statement, nullptr) != SQLITE_OK)
        throw dbe::Error(QString::fromUtf8(sqlite3_errmsg(db)));
    QElapsedTimer timer;
    timer.start();
    for (const Sample &s : picks) {
        sqlite3_bind_double(statement, 1, s.material);
        sqlite3_bind_double(statement, 2, s.warehouse);
        sqlite3_bind_double(statement, 3, s.company);
        sqlite3_bind_double(statement, 4, today);
        sqlite3_bind_double(statement, 5, 2000);
        sqlite3_bind_double(statement, 6, 1);
        while (sqlite3_step(statement) == SQLITE_ROW) {
        }
        sqlite3_reset(statement);
    }
    const double ms = timer.nsecsElapsed() / 1e6 / double(picks.size());
    sqlite3_finalize(statement);
    return ms;
}

double enginePerCallMs(const Case &c, const QList<Sample> &picks)
{
    dbe::Query query;
    query.setSql(QString::fromLatin1(c.oracleSql));
    QElapsedTimer timer;
    timer.start();
    for (const Sample &s : picks) {
        for (dbe::Param *p : query.params()) {
            const QString name = p->name().toUpper();
            if (name == QLatin1String("M"))
                p->setAsFloat(s.material);
            else if (name == QLatin1String("W"))
                p->setAsFloat(s.warehouse);
            else if (name == QLatin1String("E"))
                p->setAsFloat(s.company);
            else if (name == QLatin1String("A"))
                p->setAsFloat(2000);
            else if (name == QLatin1String("N"))
                p->setAsFloat(1);
        }
        query.open();
        (void)query.field(0).value();
        query.close();
    }
    return timer.nsecsElapsed() / 1e6 / double(picks.size());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // results survive whatever happens at exit
    qint64 scale = defaultScale;
    int calls = defaultCalls;
    QString file;
    bool reuse = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--scale") && i + 1 < args.size())
            scale = args.at(++i).toLongLong();
        else if (args.at(i) == QLatin1String("--calls") && i + 1 < args.size())
            calls = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--file") && i + 1 < args.size())
            file = args.at(++i);
        else if (args.at(i) == QLatin1String("--reuse"))
            reuse = true;
        else {
            std::fprintf(stderr, "usage: bench-devdb [--scale N] [--file PATH] [--reuse] [--calls K]\n");
            return 2;
        }
    }
    if (scale <= 0 || calls <= 0) {
        std::fprintf(stderr, "bench-devdb: --scale and --calls need positive numbers\n");
        return 2;
    }

    QTemporaryDir folder;
    if (file.isEmpty())
        file = folder.filePath(QStringLiteral("bench.db"));

    try {
        if (!(reuse && QFileInfo::exists(file))) {
            devdb::CreateOptions options;
            options.content = devdb::Content::Scale;
            options.scaleRequests = scale;
            options.force = true;
            QElapsedTimer timer;
            timer.start();
            devdb::createDatabaseFile(file, options);
            const double seconds = timer.elapsed() / 1000.0;
            const double target = buildTargetSeconds * double(scale) / double(defaultScale);
            std::printf("build: %lld requests in %.1f s (target %.0f s, ratio %.3f)\n",
                        static_cast<long long>(scale), seconds, target, seconds / target);
        } else {
            std::printf("build: reusing %s\n", qPrintable(file));
        }

        devdb::registerRoutines();
        auto connection = dbe::Connection::open(
            dbe::Session::defaultSession(),
            {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + file, QStringLiteral("USER NAME=COMPRADOR")});
        dbe::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setHandle(connection.get());

        sqlite3 *db = connection->sqliteHandle();
        const QList<Sample> picks = samples(db, calls);
        const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
        std::printf("%-58s %14s %14s %8s\n", "routine (per call)", "engine ms", "native ms", "ratio");
        for (const Case &c : cases) {
            nativePerCallMs(db, c, picks.mid(0, 50), today);   // warm the cache
            const double native = nativePerCallMs(db, c, picks, today);
            const double engine = enginePerCallMs(c, picks);
            std::printf("%-58s %14.4f %14.4f %8.3f\n", c.name, engine, native, engine / callTargetMs);
        }
    } catch (const dbe::Error &error) {
        std::fprintf(stderr, "bench-devdb: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
