/*
 * Relays the signals of one replaceable query as its own, so listeners connect here once and stay
 * connected when another query takes its place. setDataSet moves the relay connections from the
 * old query to the new one, then announces the change. The readers ask the current query and
 * answer inactive or null when there is none.
 */
#include "ui/DataSource.h"

namespace ui {

DataSource::DataSource(QObject *parent, dbe::Query *dataSet)
    : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(dbe::Query *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    // These handles belong to the old query; left connected, it would go on raising recordChanged
    // for data no longer shown here.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        auto changed = [this] { Q_EMIT recordChanged(); };
        m_connections << connect(dataSet, &dbe::Query::opened, this, changed)
                      << connect(dataSet, &dbe::Query::closed, this, changed)
                      << connect(dataSet, &dbe::Query::rowsReset, this, changed)
                      << connect(dataSet, &dbe::Query::rowChanged, this, changed)
                      << connect(dataSet, &dbe::Query::currentRowChanged, this, changed)
                      << connect(dataSet, &dbe::Query::stateChanged, this,
                                 [this](dbe::DataSetState state) {
                                     Q_EMIT stateChanged(state);
                                     // Sent as well, so a listener that only re-reads values also
                                     // follows state changes.
                                     Q_EMIT recordChanged();
                                 })
                      << connect(dataSet, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
    }
    Q_EMIT dataSetChanged(dataSet);
    Q_EMIT recordChanged();
}

bool DataSource::isActive() const
{
    return m_dataSet && m_dataSet->isActive();
}

dbe::Field *DataSource::field(const QString &fieldName) const
{
    if (!isActive() || fieldName.isEmpty())
        return nullptr;
    return m_dataSet->findField(fieldName);
}

dbe::DataSetState DataSource::state() const
{
    return m_dataSet ? m_dataSet->state() : dbe::DataSetState::Inactive;
}

} // namespace ui
