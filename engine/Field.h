#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "engine/EngineExport.h"

namespace dbe {

class Query;

enum class FieldType { Unknown, String, Float, Integer, DateTime, Blob, Memo };

// One column of a dataset, reading and writing the current row (or the edit buffer).
class DBENGINE_EXPORT Field
{
public:
    const QString &fieldName() const { return m_name; }
    int index() const { return m_index; }
    FieldType dataType() const { return m_type; }
    bool isBlob() const { return m_type == FieldType::Blob || m_type == FieldType::Memo; }

    QVariant value() const;           // null QVariant for SQL NULL
    void setValue(const QVariant &value);   // dataset must be in edit or insert state
    bool isNull() const;
    void clear();                     // sets NULL

    QString asString() const;         // NULL reads as ""
    double asFloat() const;           // NULL reads as 0; text that is no number throws
    int asInteger() const;
    QDateTime asDateTime() const;     // accepts a number of days
    QByteArray asBytes() const;
    void setAsString(const QString &v);   // "" stores NULL, as on Oracle
    void setAsFloat(double v);
    void setAsInteger(int v);
    void setAsDateTime(const QDateTime &v);

    QVariant oldValue() const;        // value as fetched (or as last committed)
    QVariant newValue() const;        // value in the edit buffer
    bool modified() const;            // BLOB fields: set when the value was assigned

private:
    friend class Query;
    friend class QueryPrivate;
    Field(Query *query, int index, QString name, FieldType type);
    Query *m_query;
    int m_index;
    QString m_name;
    FieldType m_type;
};

} // namespace dbe
