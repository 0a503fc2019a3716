#pragma once
// Internal to the engine: the cursor over a Qt SQL query (drivers other than SQLite).

#include <QSqlQuery>
#include <QString>

#include "engine/Cursor.h"

namespace dbe {

// Other drivers (Oracle through QOCI, PostgreSQL): Qt's query, forward only; each row is
// encoded like a SQLite row so the query reads both alike.
class DBE_INTERNAL QtCursor : public Cursor
{
public:
    QtCursor(Connection *connection, QSqlQuery query, QString line);
    ~QtCursor() override;

protected:
    bool fetchRow() override;
    void release() override;

private:
    QSqlQuery m_query;
    QString m_line;
    bool m_active = true;
};

} // namespace dbe
