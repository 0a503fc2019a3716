#include "engine/Database.h"

#include "engine/Connection.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"

namespace dbe {

Database::Database(QObject *parent) : QObject(parent), m_session(Session::defaultSession())
{
    m_session->addDatabase(this);
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
    }
    if (m_session)
        m_session->removeDatabase(this);
}

void Database::setDatabaseName(const QString &alias)
{
    m_alias = alias;
}

void Database::setSessionName(const QString &session)
{
    Session *s = Session::byName(session.isEmpty() ? QStringLiteral("Default") : session, true);
    if (s == m_session)
        return;
    if (connected())
        throw Error(QStringLiteral("Cannot change the session of a connected database"));
    if (m_session)
        m_session->removeDatabase(this);
    m_session = s;
    m_session->addDatabase(this);
}

QString Database::paramValue(const QString &name) const
{
    for (const QString &line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void Database::setHandle(Connection *handle)
{
    // Checked against the live connections before it is read: a closed handle is freed memory.
    if (handle && !Connection::isOpen(handle))
        throw Error(QStringLiteral("Invalid database handle"));
    if (handle && handle->session() != m_session)
        throw Error(QStringLiteral("Database handle owned by a different session"));
    if (handle == m_adopted && handle)
        return;
    // Whatever was bound before goes; the datasets close with it.
    for (Query *q : m_datasets)
        q->close();
    m_own.reset();
    m_adopted = handle;
}

Connection *Database::handle() const
{
    if (m_adopted)
        return m_adopted;
    return m_own.get();
}

bool Database::connected() const
{
    return handle() != nullptr;
}

void Database::open()
{
    if (connected())
        return;
    m_own = Connection::open(m_session, m_params);
    if (afterConnect)
        afterConnect(*this);
}

void Database::close()
{
    const QList<Query *> datasets = m_datasets;
    for (Query *q : datasets)
        q->close();
    m_own.reset();
    m_adopted = nullptr;
}

Connection &Database::connection()
{
    if (!connected())
        open();
    return *handle();
}

void Database::startTransaction()
{
    connection().startTransaction();
}

void Database::commit()
{
    connection().commit();
}

void Database::rollback()
{
    connection().rollback();
}

bool Database::inTransaction() const
{
    const Connection *c = handle();
    return c && c->inTransaction();
}

void Database::attachDataset(Query *query)
{
    if (!m_datasets.contains(query))
        m_datasets.append(query);
}

void Database::detachDataset(Query *query)
{
    m_datasets.removeAll(query);
}

void Database::connectionDestroyed(Connection *connection)
{
    if (m_adopted != connection)
        return;
    const QList<Query *> datasets = m_datasets;
    for (Query *q : datasets) {
        try {
            q->close();
        } catch (...) {
        }
    }
    m_adopted = nullptr;
}

} // namespace dbe
