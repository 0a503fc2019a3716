#include "engine/Session.h"

#include <QMutex>

#include "engine/Database.h"

namespace dbe {

namespace {
struct Registry
{
    QMutex mutex;
    QList<Session *> sessions;
};
Registry &registry()
{
    static Registry *r = new Registry;   // lives for the process
    return *r;
}
}

Session::Session(QString name) : m_name(std::move(name)) {}

Session *Session::defaultSession()
{
    static Session *session = byName(QStringLiteral("Default"), true);
    return session;
}

Session *Session::byName(const QString &name, bool create)
{
    const QString wanted = name.trimmed().isEmpty() ? QStringLiteral("Default") : name.trimmed();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    for (Session *s : std::as_const(r.sessions))
        if (s->m_name.compare(wanted, Qt::CaseInsensitive) == 0)
            return s;
    if (!create)
        return nullptr;
    Session *s = new Session(wanted);
    r.sessions.append(s);
    return s;
}

QList<Session *> allSessions()
{
    Session::defaultSession();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.sessions;
}

Database *Session::findDatabase(const QString &alias) const
{
    for (Database *db : m_databases)
        if (!db->databaseName().isEmpty() && db->databaseName().compare(alias, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Session::addDatabase(Database *database)
{
    if (!m_databases.contains(database))
        m_databases.append(database);
}

void Session::removeDatabase(Database *database)
{
    m_databases.removeAll(database);
}

} // namespace dbe
