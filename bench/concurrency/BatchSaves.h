#pragma once

// The saves of a batch and its requests as the module makes them (its own insert and update
// statements, one transaction per save through framework::gravaRegistro), on the connection
// behind a database alias, so that several users can save at once: in one process each user
// has an alias of his own, a process of its own uses "Data_Base".

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/UpdateSql.h"

namespace dbe {
class Connection;
}

namespace concurrency {

// One user: a connection of his own behind an alias (on the Default session).
struct User
{
    std::unique_ptr<dbe::Connection> connection;
    dbe::Database database;
    User(const QStringList &params, const QString &alias);
};

// The demo's batch every user saves into.
inline constexpr double SharedBatch = 1;
// A purchasable material of the demo, for new requests.
inline constexpr double DemoMaterial = 1001;

// A batch row as the request list holds it, saved with the list's own update statement.
struct BatchHeader
{
    dbe::Query query;
    dbe::UpdateSql update;
    BatchHeader(const QString &alias, double id);
    dbe::Field &field(const char *name) { return query.fieldByName(QLatin1String(name)); }
    bool closed() { return !field("DATA_FECHAMENTO").isNull(); }
};

// A request row as the batch editor holds it, saved with the editor's own statements (a new
// request when opened with number 0).
struct RequestRow
{
    dbe::Query query;
    dbe::UpdateSql update;
    RequestRow(const QString &alias, double year, double number);
    dbe::Field &field(const char *name) { return query.fieldByName(QLatin1String(name)); }
};

// A user's read-modify-write of a counter kept in the batch's internal use: the saves that
// succeed must all be counted, whatever the other users do.
void bumpCounter(BatchHeader &batch);
// Closes the batch (user and time stamped, the closing report stored in the same save) or
// reopens it (stamp and report cleared). The batch must be open, or closed, respectively.
void closeBatch(BatchHeader &batch, dbe::Connection &connection, const QByteArray &report);
void reopenBatch(BatchHeader &batch, dbe::Connection &connection);
// Approves a request (state "S" and the time).
void approveRequest(RequestRow &request);
// A new request in the batch, numbered as the batch editor numbers it (the next value of the
// requests' sequence, read on "Data_Base"); returns its number.
double saveNewRequest(const QString &alias, double batch, const QString &note);

// The first column of the first row of a statement on the connection behind the alias (null
// without a row).
QVariant valueOf(const QString &alias, const QString &sql);

// Request numbers (year and number) stored more than once.
qint64 duplicatedRequestNumbers(const QString &alias);

// How a refused save reads: another user's change ("Update failed", or the module's message for
// it), a lock not given within the timeout (SQLite's busy database, PostgreSQL's lock timeout),
// or anything else (a fault).
enum class Refusal { RowChanged, Busy, Other };
Refusal refusalOf(const QString &message);

} // namespace concurrency
