#pragma once
// Internal to the engine: the cursor over a prepared SQLite statement.

#include <QSet>
#include <QString>
#include <sqlite3.h>
#include <vector>

#include "engine/Cursor.h"

namespace dbe {

// Reads the rows of one SQLite statement into the cursor's encoded rows, a rowset at a time.
// The statement goes back to the connection's cache once the result is read or abandoned.
class DBE_INTERNAL SqliteCursor : public Cursor
{
public:
    SqliteCursor(Connection *connection, QString nativeSql, sqlite3_stmt *stmt,
                 const QSet<int> &dateColumns, QString line);
    ~SqliteCursor() override;

protected:
    void fetchBatch(size_t count) override;
    bool fetchRow() override;
    void release() override;

private:
    // One row into the arena, with the connection's mutex held.
    bool readRow();
    // Columns without a declared type take their type from the first row.
    void settleTypes(const char *row);

    QString m_native;
    QString m_line;
    sqlite3_stmt *m_stmt;
    // The row being read: its fixed part, and where SQLite holds its texts and blobs (in
    // column order, as they follow the fixed part in the arena).
    struct PendingValue
    {
        const char *bytes;
        uint32_t length;
    };
    std::vector<char> m_scratch;
    std::vector<PendingValue> m_values;
};

} // namespace dbe
