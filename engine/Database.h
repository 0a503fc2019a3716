#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/EngineExport.h"

namespace dbe {

class Connection;
class Query;
class Session;

// The database component: serves an alias to every query that names it. It either adopts a
// connection handle owned by someone else (the host) or opens a connection of its own from its
// parameter list, running its after-connect handler then.
class DBENGINE_EXPORT Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString &alias);     // "Data_Base"
    QString databaseName() const { return m_alias; }
    void setSessionName(const QString &session);     // default "Default"
    Session *session() const { return m_session; }

    // Parameter lines "NAME=VALUE"; a lookup by name finds the first line with that name.
    void setParams(const QStringList &lines) { m_params = lines; }
    const QStringList &params() const { return m_params; }
    QString paramValue(const QString &name) const;

    // Adopts a handle (a Connection of the same session); null unbinds. A handle of another
    // session throws "Database handle owned by a different session".
    void setHandle(Connection *handle);
    Connection *handle() const;

    bool connected() const;
    // Opens a connection of its own from params() and runs afterConnect. No-op when bound.
    void open();
    // Closes every dataset attached, then disconnects (an adopted handle stays open).
    void close();
    // The connection queries use, opening one of its own when none is bound.
    Connection &connection();

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Runs after open() made a connection of its own (never when a handle was adopted).
    std::function<void(Database &)> afterConnect;

    QList<Query *> datasets() const { return m_datasets; }

private:
    friend class Query;
    friend class QueryPrivate;
    friend class Connection;
    void attachDataset(Query *query);
    void detachDataset(Query *query);
    void connectionDestroyed(Connection *connection);

    QString m_alias;
    Session *m_session = nullptr;
    QStringList m_params;
    Connection *m_adopted = nullptr;
    std::unique_ptr<Connection> m_own;
    QList<Query *> m_datasets;
};

} // namespace dbe
