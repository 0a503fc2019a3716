#pragma once
// Internal to the engine: the private side of a Query.

#include <QPointer>
#include <QVariantList>
#include <memory>
#include <vector>

#include "engine/Cursor.h"
#include "engine/Query.h"
#include "engine/UpdateSql.h"

namespace dbe {

class Connection;

// Values of a row that were changed or inserted. Never changed in place once stored in a row
// (the snapshot kept for cancelUpdates() may share it).
struct DBE_INTERNAL RowExt
{
    enum Kind : uint8_t { Clean, Modified, Inserted };
    QVariantList values;      // current values
    QVariantList original;    // as fetched or last committed (empty for an inserted row)
    Kind kind = Clean;
    quint64 stamp = 0;        // order of the pending change
};

// 16 bytes, trivially copyable: a million rows cost 16 MB and move with memcpy.
struct DBE_INTERNAL Row
{
    const char *data = nullptr;   // encoded row of the cursor (null when inserted)
    int32_t ext = -1;             // index into QueryPrivate::exts when changed or inserted
};

class DBE_INTERNAL QueryPrivate
{
public:
    explicit QueryPrivate(Query *q) : q(q) {}

    Query *q;

    // statement
    QString alias = QStringLiteral("Data_Base");
    QStringList sql;
    std::vector<std::unique_ptr<Param>> params;
    std::vector<std::unique_ptr<Param>> retiredParams;   // kept so stale pointers stay valid
    bool paramsDirty = false;
    int rowsAffected = 0;

    // result
    Database *attachedDb = nullptr;
    Connection *connection = nullptr;
    std::unique_ptr<Cursor> cursor;
    size_t consumed = 0;                  // cursor rows taken into rows
    RowList<Row> rows;                    // visible rows
    // Changed values of rows; only added to while the result is open (rows and the snapshot
    // refer to them by index).
    std::vector<std::shared_ptr<const RowExt>> exts;
    const RowExt *ext(const Row &r) const { return r.ext >= 0 ? exts[size_t(r.ext)].get() : nullptr; }
    int32_t addExt(std::shared_ptr<const RowExt> e)
    {
        exts.push_back(std::move(e));
        return int32_t(exts.size() - 1);
    }
    RowCodec codec;
    std::unique_ptr<ShortTextCache> shortTexts;
    std::vector<std::unique_ptr<DateCache>> dateCaches;   // per column
    std::vector<FieldType> types;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Field>> retiredFields;
    int fieldCount = 0;
    int cur = -1;
    bool bof = true;
    bool eof = true;

    // editing
    DataSetState state = DataSetState::Inactive;
    QVariantList buffer;
    std::vector<char> blobModified;
    bool bufferModified = false;

    // cached updates
    bool cached = false;
    QPointer<UpdateSql> update;
    struct Deleted
    {
        Row row;
        quint64 stamp;
    };
    std::vector<Deleted> deleted;
    quint64 stampSeq = 0;
    int pending = 0;
    bool hasSnapshot = false;
    RowList<Row> snapshot;
    size_t snapshotConsumed = 0;

    int disableCount = 0;
    int rowListeners = 0;   // connections to currentRowChanged

    static constexpr int RowsetSize = 256;

    // helpers
    QString sqlText() const { return sql.join(QLatin1Char('\n')); }
    void ensureParams();
    QVariantMap paramMap();
    void checkActive() const;
    void checkEditing() const;
    bool signalsOn() const { return disableCount == 0; }

    QVariant storedValue(int row, int col) const
    {
        const Row &r = rows[size_t(row)];
        if (r.ext >= 0)
            return exts[size_t(r.ext)]->values[col];
        return codec.value(r.data, col, types[size_t(col)]);
    }
    bool storedIsNull(int row, int col) const
    {
        const Row &r = rows[size_t(row)];
        if (r.ext >= 0) {
            const QVariant &v = exts[size_t(r.ext)]->values[col];
            return !v.isValid() || v.isNull();
        }
        return codec.isNull(r.data, col);
    }
    QVariantList storedValues(int row) const;
    QVariant storedOldValue(int row, int col) const;
    QVariant currentValue(int col) const;

    bool fetchMoreRows(int count = RowsetSize);   // appends fetched rows; false when none
    void fetchAll();
    void takeSnapshot();
    void clearResult();
    void setupFields();
    void resetBlobFlags() { std::fill(blobModified.begin(), blobModified.end(), 0); }

    void setFieldValue(int col, const QVariant &value);
    QVariant convertForField(int col, const QVariant &value) const;

    void runUpdate(const QStringList &lines, const QVariantList &values, const QVariantList &old);
    void writeInsert();
    void writeEdit();
    void moved();                 // current row changed: flags, signals, afterScroll
    void call(const Query::Handler &handler)
    {
        if (handler)
            handler(*q);
    }
    void setState(DataSetState s);
};

// Values as fields read them (Field.cpp).
// Text of a value as Field::asString gives it.
DBE_INTERNAL QString variantText(const QVariant &v);
DBE_INTERNAL bool isNullVariant(const QVariant &v);
// Number of a value as Field::asFloat gives it; text that is no number throws.
DBE_INTERNAL double variantToDouble(const QVariant &v);

} // namespace dbe
