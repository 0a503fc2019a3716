#include "engine/SqliteCursor.h"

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
    m_values.resize(size_t(n));
    m_tags.resize(size_t(n));
    m_lengths.resize(size_t(n));
    m_texts.resize(size_t(n));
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
    sqlite3_stmt *st = m_stmt;
    const int n = m_codec.columns;
    sqlite3_value **values = m_values.data();
    uint8_t *tags = m_tags.data();
    uint32_t *lengths = m_lengths.data();
    const char **texts = m_texts.data();
    size_t size = m_codec.fixedSize();
    // First pass: types, and the bytes of text and blob values.
    for (int c = 0; c < n; ++c) {
        sqlite3_value *v = sqlite3_column_value(st, c);
        values[c] = v;
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: tags[c] = TagInteger; break;
        case SQLITE_FLOAT: tags[c] = TagFloat; break;
        case SQLITE_TEXT:
            tags[c] = TagText;
            texts[c] = reinterpret_cast<const char *>(sqlite3_value_text(v));
            lengths[c] = uint32_t(sqlite3_value_bytes(v));
            size += lengths[c];
            break;
        case SQLITE_BLOB:
            tags[c] = TagBlob;
            texts[c] = static_cast<const char *>(sqlite3_value_blob(v));
            lengths[c] = uint32_t(sqlite3_value_bytes(v));
            size += lengths[c];
            break;
        default: tags[c] = TagNull; break;
        }
    }
    // Second pass: the row itself.
    char *row = m_arena.alloc(size);
    std::memcpy(row, tags, size_t(n));
    char *slot = row + m_codec.slotBase;
    uint32_t offset = uint32_t(m_codec.fixedSize());
    for (int c = 0; c < n; ++c, slot += 8) {
        switch (tags[c]) {
        case TagInteger: {
            const int64_t i = sqlite3_value_int64(values[c]);
            std::memcpy(slot, &i, 8);
            break;
        }
        case TagFloat: {
            const double d = sqlite3_value_double(values[c]);
            std::memcpy(slot, &d, 8);
            break;
        }
        case TagText:
        case TagBlob:
            std::memcpy(slot, &offset, 4);
            std::memcpy(slot + 4, &lengths[c], 4);
            if (lengths[c])
                std::memcpy(row + offset, texts[c], lengths[c]);
            offset += lengths[c];
            break;
        default:
            break;
        }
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
