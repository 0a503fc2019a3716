#include "engine/Errors.h"

namespace dbe {

Error::Error(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

static QString joinDatabaseMessage(const QString &databaseMessage, const QString &line)
{
    if (line.isEmpty())
        return databaseMessage;
    return databaseMessage + QLatin1Char('\n') + line;
}

DatabaseError::DatabaseError(QString databaseMessage, QString statementFirstLine)
    : Error(joinDatabaseMessage(databaseMessage, statementFirstLine)),
      m_databaseMessage(std::move(databaseMessage)), m_statementLine(std::move(statementFirstLine))
{
}

void abortSilently()
{
    throw Abort();
}

} // namespace dbe
