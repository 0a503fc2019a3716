#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

#include "engine/EngineExport.h"

namespace dbe {

// Every failure the engine and the module raise carries a user-readable message.
class DBENGINE_EXPORT Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A statement the database rejected: the database's own text plus the statement's first line.
class DBENGINE_EXPORT DatabaseError : public Error
{
public:
    DatabaseError(QString databaseMessage, QString statementFirstLine);
    const QString &databaseMessage() const { return m_databaseMessage; }
    const QString &statementLine() const { return m_statementLine; }

private:
    QString m_databaseMessage;
    QString m_statementLine;
};

// The silent abort: stops an operation without showing anything. Event guards ignore it.
class DBENGINE_EXPORT Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Raises the silent abort.
[[noreturn]] DBENGINE_EXPORT void abortSilently();

} // namespace dbe
