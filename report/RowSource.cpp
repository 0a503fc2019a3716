#include "report/RowSource.h"

#include <QAbstractItemModel>

#include "engine/Query.h"

namespace report {

TableRows::TableRows(QStringList fields, QList<QVariantList> rows) : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

bool TableRows::next(QVariantList &values)
{
    if (m_next >= m_rows.size())
        return false;
    values = m_rows.at(m_next++);
    return true;
}

QueryRows::QueryRows(dbe::Query &query) : m_query(query)
{
}

QStringList QueryRows::fieldNames() const
{
    return m_query.isActive() ? m_query.fieldNames() : QStringList();
}

bool QueryRows::next(QVariantList &values)
{
    if (!m_query.isActive())
        return false;
    // A large rowset per fetch: a report reads everything, one pass.
    constexpr int rowsPerFetch = 1000;
    while (m_next >= m_query.fetchedRowCount() && m_query.canFetchMore())
        m_query.fetchMore(rowsPerFetch);
    if (m_next >= m_query.fetchedRowCount())
        return false;
    const int columns = m_query.fieldCount();
    values.resize(columns);
    for (int c = 0; c < columns; ++c)
        values[c] = m_query.rowValue(m_next, c);
    ++m_next;
    return true;
}

ModelRows::ModelRows(QAbstractItemModel &model, int nameRole, int valueRole)
    : m_model(model), m_nameRole(nameRole), m_valueRole(valueRole)
{
}

QStringList ModelRows::fieldNames() const
{
    QStringList names;
    for (int c = 0; c < m_model.columnCount(); ++c) {
        QString name = m_model.headerData(c, Qt::Horizontal, m_nameRole).toString();
        if (name.isEmpty())
            name = m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        names.append(name);
    }
    return names;
}

bool ModelRows::next(QVariantList &values)
{
    while (m_next >= m_model.rowCount() && m_model.canFetchMore({}))
        m_model.fetchMore({});
    if (m_next >= m_model.rowCount())
        return false;
    const int columns = m_model.columnCount();
    values.resize(columns);
    for (int c = 0; c < columns; ++c)
        values[c] = m_model.index(m_next, c).data(m_valueRole);
    ++m_next;
    return true;
}

QVariant Row::value(const QString &fieldName) const
{
    if (!m_values || !m_index)
        return QVariant();
    const auto it = m_index->constFind(fieldName.toUpper());
    if (it == m_index->cend() || *it >= m_values->size())
        return QVariant();
    return m_values->at(*it);
}

} // namespace report
