#include "engine/Transaction.h"

#include "engine/Database.h"

namespace dbe {

Transaction::Transaction(Database &database)
    : m_database(&database)
{
    m_database->startTransaction();
    m_active = true;
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    try {
        // The database may have ended the transaction itself (disk full, out of memory); then
        // there is nothing left to roll back and the error that caused it is already on its way.
        if (m_database->inTransaction())
            m_database->rollback();
    } catch (...) {
        // A destructor runs during unwinding: the first error is the one the user must see.
    }
}

void Transaction::commit()
{
    m_database->commit();
    m_active = false;
}

void Transaction::rollback()
{
    m_active = false;
    if (m_database->inTransaction())
        m_database->rollback();
}

} // namespace dbe
