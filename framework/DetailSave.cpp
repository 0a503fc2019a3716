#include "framework/DetailSave.h"

#include <optional>

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"

namespace framework {

namespace {

// Runs the writes of one save in a transaction of its own, or inside the one a caller holds (the
// caller then commits or rolls back). On failure the own transaction is rolled back, restore puts
// the query back for the user, and the error that stopped the save propagates; afterwards the
// query forgets the changes it applied.
void inSaveTransaction(dbe::Query &mainTable, const std::function<void()> &writes, const std::function<void()> &restore)
{
    dbe::Database *database = mainTable.database();
    if (!database)
        throw dbe::Error(QStringLiteral("%1: nenhum banco de dados para gravar").arg(mainTable.objectName()));

    std::optional<dbe::Transaction> transaction;
    if (!database->inTransaction())
        transaction.emplace(*database);
    try {
        writes();
        if (transaction)
            transaction->commit();
    } catch (...) {
        try {
            if (transaction)
                transaction->rollback();
        } catch (...) {
            // The error that stopped the save is the one the user must see.
        }
        // Likewise a failure to put the row back must not hide it.
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    mainTable.commitUpdates();
}

} // namespace

void gravaRegistro(dbe::Query &mainTable, const std::function<void()> &beforeCommit)
{
    inSaveTransaction(
        mainTable,
        [&] {
            const dbe::DataSetState state = mainTable.state();
            if (state == dbe::DataSetState::Edit || state == dbe::DataSetState::Insert)
                mainTable.post();
            mainTable.applyUpdates();
            if (beforeCommit)
                beforeCommit();
        },
        // The user corrects the row and saves again.
        [&] {
            if (mainTable.isActive())
                mainTable.edit();
        });
}

void excluiRegistro(dbe::Query &mainTable, const std::function<void()> &beforeCommit)
{
    inSaveTransaction(
        mainTable,
        [&] {
            mainTable.deleteRecord();
            mainTable.applyUpdates();
            if (beforeCommit)
                beforeCommit();
        },
        [&] { mainTable.cancelUpdates(); });
}

} // namespace framework
