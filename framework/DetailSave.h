#pragma once

#include <functional>

namespace dbe {
class Query;
}

namespace framework {

// The save of a detail screen's row, on its caller's cached-updates query: one transaction
// holds the post of the row (the query's before-post checks and everything they write, such as
// a batch header pushed into its requests), the apply of the cached updates and beforeCommit;
// then it commits and the query forgets the applied changes.
//
// On any failure the transaction is rolled back, so no row of the database changed; the row
// goes back into edit (a row that failed its post keeps its insert or edit state), with what
// the user typed, and the error propagates. Inside a transaction that a caller already holds,
// the save writes within it and leaves the commit, or the rollback after a failure, to that
// caller.
void gravaRegistro(dbe::Query &mainTable, const std::function<void()> &beforeCommit = {});

// The delete of the query's current row, with the same transaction rules: delete, apply,
// beforeCommit, commit, forget the applied changes. On failure every cached change of the query
// is discarded (the deleted row comes back) and the error propagates.
void excluiRegistro(dbe::Query &mainTable, const std::function<void()> &beforeCommit = {});

} // namespace framework
