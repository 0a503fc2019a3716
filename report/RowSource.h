#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

namespace dbe {
class Query;
}

namespace report {

// Where a report's rows come from. The renderer reads the rows once, in order, when it lays the
// report out; a source is never asked to move backwards.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // Field names in column order; a report addresses fields by name, without regard to case.
    virtual QStringList fieldNames() const = 0;
    // The next row's values (one per field); false when there is none left.
    virtual bool next(QVariantList &values) = 0;
};

// Rows held in memory.
class TableRows : public RowSource
{
public:
    TableRows() = default;
    TableRows(QStringList fields, QList<QVariantList> rows);
    void append(const QVariantList &row) { m_rows.append(row); }

    QStringList fieldNames() const override { return m_fields; }
    bool next(QVariantList &values) override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qsizetype m_next = 0;
};

// The rows of an open engine query, fetched as the report needs them; the query's current
// record does not move, so a screen showing the query is left alone.
class QueryRows : public RowSource
{
public:
    explicit QueryRows(dbe::Query &query);

    QStringList fieldNames() const override;
    bool next(QVariantList &values) override;

private:
    dbe::Query &m_query;
    int m_next = 0;
};

// The rows of any item model (a grid's model): one field per column, named by the header's
// `nameRole` (the display text when the role gives nothing); values come from `valueRole`.
class ModelRows : public RowSource
{
public:
    explicit ModelRows(QAbstractItemModel &model, int nameRole = Qt::DisplayRole, int valueRole = Qt::EditRole);

    QStringList fieldNames() const override;
    bool next(QVariantList &values) override;

private:
    QAbstractItemModel &m_model;
    int m_nameRole;
    int m_valueRole;
    int m_next = 0;
};

// A row as the bands see it while the report is laid out and painted.
class Row
{
public:
    Row() = default;
    Row(const QHash<QString, int> *index, const QVariantList *values, int number)
        : m_index(index), m_values(values), m_number(number)
    {
    }
    // The value of a field (name without regard to case); invalid when there is no such field
    // or no current row (an empty report).
    QVariant value(const QString &fieldName) const;
    bool isValid() const { return m_values != nullptr; }
    // 1-based number of the row in the report; 0 when there is none.
    int number() const { return m_number; }

private:
    const QHash<QString, int> *m_index = nullptr;
    const QVariantList *m_values = nullptr;
    int m_number = 0;
};

} // namespace report
