#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "engine/EngineExport.h"

struct sqlite3;

namespace dbe {

class Session;
class Cursor;
class Statement;
class ConnectionPrivate;

// One open database connection (the handle the host owns and hands to the module).
// Parameters are "NAME=VALUE" lines: DRIVER (SQLITE, POSTGRESQL; ORACLE and QPSQL go to Qt's
// drivers), DATABASE (file, ":memory:" or server database), SERVER NAME (host[:port]), USER NAME,
// PASSWORD.
class DBENGINE_EXPORT Connection
{
public:
    ~Connection();

    // Opens a connection that belongs to the given session. Throws dbe::Error / DatabaseError.
    static std::unique_ptr<Connection> open(Session *session, const QStringList &params);

    Session *session() const { return m_session; }
    const QStringList &params() const { return m_params; }
    QString param(const QString &name) const;
    // The connection's database user as Oracle spells it (upper case).
    QString userName() const { return m_user; }
    // True when statements are translated from Oracle SQL before they are prepared (SQLite and
    // PostgreSQL).
    bool translatesOracle() const;
    // True on a PostgreSQL server (DRIVER=POSTGRESQL).
    bool isPostgres() const;

    // Runs one statement or PL/SQL block with its parameters already bound by name
    // (names without the colon, upper case). Returns the rows affected.
    int execute(const QString &sql, const QVariantMap &params = {});
    // Opens a cursor over a SELECT; rows are fetched on demand.
    std::unique_ptr<Cursor> select(const QString &sql, const QVariantMap &params = {});

    // Transactions started by the caller; nested starts are an error. inTransaction() reads the
    // database's own state, so a transaction the database rolled back itself (full disk, I/O
    // error, out of memory) reads as ended. rollback() of such a transaction does nothing and
    // throws nothing; commit() of it throws "The database rolled the transaction back".
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Native handle for the development database's routines (null on other drivers).
    sqlite3 *sqliteHandle() const { return m_sqlite; }
    // Per-connection state kept by database routines (for example the session's company).
    QVariantMap &routineState() { return m_routineState; }

    // Cursors register so a commit or rollback can keep their pending rows readable.
    void attachCursor(Cursor *cursor);
    void detachCursor(Cursor *cursor);

    // True while the connection object exists (a pointer may be checked before use).
    static bool isOpen(const Connection *connection);

private:
    Connection();
    friend class ConnectionFactory;
    friend class ConnectionPrivate;
    friend class SqliteCursor;
    friend class QtCursor;
    friend class PostgresCursor;
    friend class QueryPrivate;
    friend class Query;
    std::unique_ptr<ConnectionPrivate> d;

    Session *m_session = nullptr;
    QStringList m_params;
    QString m_user;
    QString m_qtConnectionName;
    sqlite3 *m_sqlite = nullptr;
    bool m_inTransaction = false;   // as the engine last saw it (begun and not yet ended)
    QVariantMap m_routineState;
    QList<Cursor *> m_cursors;
};

} // namespace dbe
