#pragma once

#include <QList>
#include <QString>

#include "engine/EngineExport.h"

namespace dbe {

class Connection;
class Database;

// A named group of connections and database components: a database handle belongs to one
// session and means the same connection to every component of that session (the host's and the
// module's). The session "Default" always exists; sessions live for the process.
class DBENGINE_EXPORT Session
{
public:
    static Session *defaultSession();
    // Finds a session by name (case-insensitive); creates it when create is true.
    static Session *byName(const QString &name, bool create = true);

    const QString &name() const { return m_name; }

    // The database component serving an alias ("Data_Base"), matched without regard to case.
    Database *findDatabase(const QString &alias) const;
    QList<Database *> databases() const { return m_databases; }

private:
    explicit Session(QString name);
    friend class Database;
    void addDatabase(Database *database);
    void removeDatabase(Database *database);

    QString m_name;
    QList<Database *> m_databases;
};

} // namespace dbe
