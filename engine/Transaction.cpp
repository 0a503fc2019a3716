#include "engine/Transaction.h"

#include "engine/Connection.h"
#include "engine/Database.h"

namespace dbe {

Transaction::Transaction(Database &database)
    : Transaction(database.connection())
{
}

Transaction::Transaction(Connection &connection)
    : m_connection(&connection)
{
    m_connection->startTransaction();
    m_active = true;
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    try {
        // The connection may be gone (closed under the save) or the database may have ended
        // the transaction itself: rollback() is then quiet.
        if (Connection::isOpen(m_connection))
            m_connection->rollback();
    } catch (...) {
        // A destructor runs during unwinding: the first error is the one the user must see.
    }
}

void Transaction::commit()
{
    m_connection->commit();
    m_active = false;
}

void Transaction::rollback()
{
    m_active = false;
    m_connection->rollback();
}

} // namespace dbe
