#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace dbe {
class Connection;
}

#if defined(DEVDB_LIBRARY)
#  define DEVDB_EXPORT __attribute__((visibility("default")))
#else
#  define DEVDB_EXPORT __attribute__((visibility("default")))
#endif

// The development database: one SQLite file standing in for the ERP's Oracle database, with every
// object the purchase-request module uses under its Oracle name (SCHEMA.OBJECT is stored as
// SCHEMA__OBJECT), substitutes for the ERP's stored routines, demo data and a large-data
// generator. Every function throws dbe::Error on failure.
namespace devdb {

// Progress of a long build: a phase name and how far it is (total 0 when unknown).
using ProgressFunction = std::function<void(const QString &phase, qint64 done, qint64 total)>;

// Creates tables, views, triggers, the rows every database needs (sequences, configuration,
// error texts, clock offset 0) and, when withIndexes is true, the indexes.
DEVDB_EXPORT void createSchema(sqlite3 *db, bool withIndexes = true);
DEVDB_EXPORT void createSchema(dbe::Connection &connection);
// The indexes alone (after a bulk load into a schema created without them).
DEVDB_EXPORT void createIndexes(sqlite3 *db);

// Fills a fresh schema with the demo data: companies, users, materials, stock history, purchase
// orders, approval rules and requests in every situation, dated relative to today.
DEVDB_EXPORT void fillDemo(sqlite3 *db, const QDate &today = QDate::currentDate());
DEVDB_EXPORT void fillDemo(dbe::Connection &connection);

// Fills a fresh schema with generated data for benchmarks: `requests` requests with
// proportional batches, stock rows, movements and purchase orders, and `materials` materials
// (0: one per 50 requests, at least 100; else at least ScaleMinimumMaterials).
constexpr qint64 ScaleMinimumMaterials = 4;   // one stocked in each generated company
DEVDB_EXPORT void fillScale(sqlite3 *db, qint64 requests, const ProgressFunction &progress = {},
                            const QDate &today = QDate::currentDate(), qint64 materials = 0);
DEVDB_EXPORT void fillScale(dbe::Connection &connection, qint64 requests,
                            const ProgressFunction &progress = {});

// The server-clock offset in hours that SYSDATE and the routines add to the local clock.
// Connections read it when they open.
DEVDB_EXPORT void setClockOffset(sqlite3 *db, double hours);
DEVDB_EXPORT void setClockOffset(dbe::Connection &connection, double hours);
DEVDB_EXPORT void setClockOffset(const QString &fileName, double hours);   // file must exist
DEVDB_EXPORT double clockOffset(sqlite3 *db);

enum class Content { Empty, Demo, Scale };

struct CreateOptions
{
    Content content = Content::Empty;
    qint64 scaleRequests = 0;       // for Content::Scale
    qint64 scaleMaterials = 0;      // for Content::Scale; 0: in proportion to the requests
    bool force = false;             // replace an existing file
    ProgressFunction progress;
    QDate today = QDate::currentDate();
    QString rolePassword;           // on a server: the password of the role DURVO_USER (none if empty)
};

// Builds a database file: into FILE.tmp first, renamed to FILE only when complete, so a failure
// leaves nothing behind. Refuses an existing FILE unless options.force is set.
DEVDB_EXPORT void createDatabaseFile(const QString &fileName, const CreateOptions &options);

// --- The development database on a PostgreSQL server (URL postgresql://USER:PASSWORD@HOST:PORT/DB)

// True when a target names a server (postgresql:// or postgres://) rather than a file.
DEVDB_EXPORT bool isServerUrl(const QString &target);

// Builds the development database in the URL's database (created when it does not exist), in one
// transaction: a failure leaves the server as it was. Refuses a database that already holds one
// unless options.force is set. Messages never show the password.
DEVDB_EXPORT void createServerDatabase(const QString &url, const CreateOptions &options);
DEVDB_EXPORT void setServerClockOffset(const QString &url, double hours);

// The server's name of a SQLite object: SCHEMA__OBJECT is schema.object (lower case), the
// engine's DBE_SETTINGS is dbe.settings.
DEVDB_EXPORT QString serverObjectName(const QString &sqliteName);

// The schema's statements translated for PostgreSQL, from the same scripts as the SQLite file.
struct ServerSchema
{
    QStringList tables;
    QStringList views;
    QStringList indexes;
};
DEVDB_EXPORT ServerSchema serverSchema();

// Registers the routine substitutes and the connection hook with the engine (once per process;
// later calls do nothing). The engine calls it through dbe_plugin_register when it loads this
// library; programs linking the library may call it themselves.
DEVDB_EXPORT void registerRoutines();

} // namespace devdb

// Entry point the engine looks up after loading libdevdb.so.
extern "C" DEVDB_EXPORT void dbe_plugin_register(void);
