#pragma once

#include "engine/EngineExport.h"

namespace dbe {

class Database;

// One save's transaction: started when constructed, committed by commit(), rolled back when it
// goes out of scope without a commit (an exception, an early return). A save holds one of these
// around everything it writes, so a failure leaves every row as it was.
class DBENGINE_EXPORT Transaction
{
public:
    explicit Transaction(Database &database);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Commits; afterwards the destructor does nothing. A failing commit throws, and the
    // destructor still rolls back whatever the database kept of the transaction.
    void commit();
    // Rolls back now (the destructor then does nothing); for callers that must know it is done
    // before they go on, such as re-opening queries.
    void rollback();
    bool isActive() const { return m_active; }

private:
    Database *m_database;
    bool m_active = false;
};

} // namespace dbe
