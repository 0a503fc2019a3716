#include "engine/SqliteCursor.h"

#include <algorithm>
#include <cstring>

#include "engine/Connection.h"
#include "engine/ConnectionPrivate.h"
#include "engine/Errors.h"

namespace dbe {

SqliteCursor::SqliteCursor(Connection *connection, QString nativeSql, sqlite3_stmt *stmt,
                           const QSet<int> &dateColumns, QString line)
    : Cursor(connection), m_native(std::move(nativeSql)), m_line(std::move(line)), m_stmt(stmt)
{
    const int n = sqlite3_column_count(stmt);
    QStringList names;
    std::vector<FieldType> types;
    for (int c = 0; c < n; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
        FieldType t = FieldType::Unknown;
        if (dateColumns.contains(c))
            t = FieldType::DateTime;
        else
            t = fieldTypeFromDeclared(sqlite3_column_decltype(stmt, c));
        types.push_back(t);
    }
    setColumns(names, std::move(types));
    m_scratch.resize(m_codec.fixedSize());
    connection->attachCursor(this);
}

SqliteCursor::~SqliteCursor()
{
    release();
}

void SqliteCursor::fetchBatch(size_t count)
{
    // Holding the connection's (recursive) mutex across the batch turns the locking that
    // every SQLite call does into cheap re-entries, and protects the column values read
    // through sqlite3_column_value().
    sqlite3_mutex *mutex = m_stmt ? sqlite3_db_mutex(sqlite3_db_handle(m_stmt)) : nullptr;
    sqlite3_mutex_enter(mutex);
    try {
        while (!m_atEnd && m_rows.size() < count)
            if (!readRow())
                finish();
    } catch (...) {
        sqlite3_mutex_leave(mutex);
        throw;
    }
    sqlite3_mutex_leave(mutex);
}

bool SqliteCursor::fetchRow()
{
    sqlite3_mutex *mutex = sqlite3_db_mutex(sqlite3_db_handle(m_stmt));
    sqlite3_mutex_enter(mutex);
    bool ok;
    try {
        ok = readRow();
    } catch (...) {
        sqlite3_mutex_leave(mutex);
        throw;
    }
    sqlite3_mutex_leave(mutex);
    return ok;
}

bool SqliteCursor::readRow()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        finish();
        throw DatabaseError(message, m_line);
    }
    // One pass over the columns writes the row's fixed part (tags and slots) into a scratch
    // buffer and notes where SQLite holds each text or blob; the row then goes to the arena at
    // its exact size, the values copied once, straight from SQLite (a 50 MB attachment is not
    // copied twice). SQLite's pointers stay valid until the next step.
    sqlite3_stmt *st = m_stmt;
    const int n = m_codec.columns;
    const size_t slotBase = m_codec.slotBase;
    const size_t fixed = m_codec.fixedSize();
    char *buf = m_scratch.data();
    m_values.clear();
    size_t size = fixed;
    for (int c = 0; c < n; ++c) {
        sqlite3_value *v = sqlite3_column_value(st, c);
        char *slot = buf + slotBase + size_t(c) * 8;
        const int type = sqlite3_value_type(v);
        switch (type) {
        case SQLITE_INTEGER: {
            buf[c] = char(TagInteger);
            const int64_t i = sqlite3_value_int64(v);
            std::memcpy(slot, &i, 8);
            break;
        }
        case SQLITE_FLOAT: {
            buf[c] = char(TagFloat);
            const double d = sqlite3_value_double(v);
            std::memcpy(slot, &d, 8);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = type == SQLITE_TEXT;
            buf[c] = char(text ? TagText : TagBlob);
            // The pointer first, then the length (of the value in that form).
            const char *bytes = text ? reinterpret_cast<const char *>(sqlite3_value_text(v))
                                     : static_cast<const char *>(sqlite3_value_blob(v));
            const uint32_t length = uint32_t(sqlite3_value_bytes(v));
            const uint32_t offset = uint32_t(size);
            std::memcpy(slot, &offset, 4);
            std::memcpy(slot + 4, &length, 4);
            if (length)
                m_values.push_back({bytes, length});
            size += length;
            break;
        }
        default: buf[c] = char(TagNull); break;
        }
    }
    char *row = m_arena.alloc(size);
    std::memcpy(row, buf, fixed);
    char *at = row + fixed;
    for (const PendingValue &value : m_values) {
        std::memcpy(at, value.bytes, value.length);
        at += value.length;
    }
    m_rows.push_back(row);
    if (!m_typesSettled)
        settleTypes(row);
    return true;
}

void SqliteCursor::settleTypes(const char *row)
{
    m_typesSettled = true;
    for (int c = 0; c < m_codec.columns; ++c) {
        if (m_types[size_t(c)] != FieldType::Unknown)
            continue;
        switch (RowCodec::tag(row, c)) {
        case TagInteger:
        case TagFloat: m_types[size_t(c)] = FieldType::Float; break;
        case TagText: m_types[size_t(c)] = FieldType::String; break;
        case TagBlob: m_types[size_t(c)] = FieldType::Blob; break;
        default: break;
        }
    }
}

void SqliteCursor::release()
{
    if (!m_stmt)
        return;
    sqlite3_stmt *stmt = m_stmt;
    m_stmt = nullptr;
    if (m_connection && m_connection->d)
        m_connection->d->release(m_native, stmt);
    else
        sqlite3_finalize(stmt);
}

} // namespace dbe
