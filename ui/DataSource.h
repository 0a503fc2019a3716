#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/Query.h"

namespace ui {

// The link between a dataset and the controls that show it. Controls and grids bind to a data
// source, so a screen can point a whole set of controls at another query in one call.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr, dbe::Query *dataSet = nullptr);

    void setDataSet(dbe::Query *dataSet);
    dbe::Query *dataSet() const { return m_dataSet; }

    bool isActive() const;                              // a dataset is set and open
    // The field of the dataset by name (case-insensitive); null when inactive or missing.
    dbe::Field *field(const QString &fieldName) const;
    dbe::DataSetState state() const;

Q_SIGNALS:
    void dataSetChanged(dbe::Query *dataSet);
    // The values the controls show may have changed: opened, closed, scrolled, edited,
    // cancelled or posted. Controls re-read their field.
    void recordChanged();
    void stateChanged(dbe::DataSetState state);

private:
    QPointer<dbe::Query> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ui
