#pragma once

#include <QObject>
#include <QStringList>

#include "engine/EngineExport.h"

namespace dbe {

// The update object of a cached-updates query: one statement each to insert, modify and
// delete a row. ":NAME" binds the row's new value, ":OLD_NAME" the value as it was fetched.
// A statement made only of comments and blanks is skipped (in-memory tables).
class DBENGINE_EXPORT UpdateSql : public QObject
{
    Q_OBJECT
public:
    explicit UpdateSql(QObject *parent = nullptr) : QObject(parent) {}
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
};

} // namespace dbe
