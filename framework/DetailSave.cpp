#include "framework/DetailSave.h"

#include <optional>

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"

namespace framework {

void gravaRegistro(dbe::Query &mainTable, const std::function<void()> &beforeCommit)
{
    dbe::Database *database = mainTable.database();
    if (!database)
        throw dbe::Error(QStringLiteral("%1: nenhum banco de dados para gravar").arg(mainTable.objectName()));

    std::optional<dbe::Transaction> transaction;
    if (!database->inTransaction())
        transaction.emplace(*database);
    try {
        const dbe::DataSetState state = mainTable.state();
        if (state == dbe::DataSetState::Edit || state == dbe::DataSetState::Insert)
            mainTable.post();
        mainTable.applyUpdates();
        if (beforeCommit)
            beforeCommit();
        if (transaction)
            transaction->commit();
    } catch (...) {
        try {
            if (transaction)
                transaction->rollback();
        } catch (...) {
            // The error that stopped the save is the one the user must see.
        }
        // The user corrects the row and saves again; the error that stopped the save is the one
        // to report, not a failure to reopen the row.
        try {
            if (mainTable.isActive())
                mainTable.edit();
        } catch (...) {
        }
        throw;
    }
    mainTable.commitUpdates();
}

} // namespace framework
