#pragma once

#include "engine/EngineExport.h"

namespace dbe {

class Connection;
class Database;

// One save's transaction: started when constructed, committed by commit(), rolled back when it
// goes out of scope without a commit (an exception, an early return). A save holds one of these
// around everything it writes, so a failure leaves every row as it was:
//
//     dbe::Transaction t(db);
//     ... statements, applyUpdates() ...
//     t.commit();
//
// When the database rolled the transaction back itself (a full disk, an I/O error, out of
// memory), the error of the statement that failed is the one that reaches the caller: the
// destructor then does nothing and never throws.
class DBENGINE_EXPORT Transaction
{
public:
    explicit Transaction(Database &database);
    explicit Transaction(Connection &connection);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Commits; afterwards the destructor does nothing. A failing commit throws, and the
    // destructor still rolls back whatever the database kept of the transaction.
    void commit();
    // Rolls back now (the destructor then does nothing); for callers that must know it is done
    // before they go on, such as re-opening queries. Quiet when the database already did.
    void rollback();
    bool isActive() const { return m_active; }

private:
    Connection *m_connection;
    bool m_active = false;
};

} // namespace dbe
