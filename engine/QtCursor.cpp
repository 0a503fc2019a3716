#include "engine/QtCursor.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include "engine/Connection.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"

namespace dbe {

QtCursor::QtCursor(Connection *connection, QSqlQuery query, QString line)
    : Cursor(connection), m_query(std::move(query)), m_line(std::move(line))
{
    const QSqlRecord rec = m_query.record();
    QStringList names;
    std::vector<FieldType> types;
    for (int c = 0; c < rec.count(); ++c) {
        names << rec.fieldName(c).toUpper();
        FieldType t = FieldType::Unknown;
        switch (rec.field(c).metaType().id()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate:
        case QMetaType::QTime: t = FieldType::DateTime; break;
        case QMetaType::QByteArray: t = FieldType::Blob; break;
        case QMetaType::QString: t = FieldType::String; break;
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: t = FieldType::Float; break;
        default: break;
        }
        types.push_back(t);
    }
    setColumns(names, std::move(types));
    m_typesSettled = true;
    connection->attachCursor(this);
}

QtCursor::~QtCursor()
{
    release();
}

bool QtCursor::fetchRow()
{
    if (!m_active)
        return false;
    if (!m_query.next()) {
        if (m_query.lastError().isValid() && m_query.lastError().type() != QSqlError::NoError) {
            const QString message = m_query.lastError().databaseText();
            finish();
            throw DatabaseError(message, m_line);
        }
        return false;
    }
    const int n = m_codec.columns;
    std::vector<QByteArray> keep;
    keep.reserve(size_t(n));
    m_writer.begin();
    for (int c = 0; c < n; ++c) {
        const QVariant v = m_query.value(c);
        if (v.isNull() || !v.isValid()) {
            m_writer.setNull(c);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            m_writer.setReal(c, toDays(v.toDateTime()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            m_writer.setReal(c, v.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            m_writer.setInteger(c, v.toLongLong());
            break;
        case QMetaType::QByteArray:
            keep.push_back(v.toByteArray());
            m_writer.setBytes(c, TagBlob, keep.back().constData(), uint32_t(keep.back().size()));
            break;
        default:
            keep.push_back(v.toString().toUtf8());
            m_writer.setBytes(c, TagText, keep.back().constData(), uint32_t(keep.back().size()));
            break;
        }
    }
    m_rows.push_back(m_writer.finish(m_arena));
    return true;
}

void QtCursor::release()
{
    if (m_active) {
        m_query.finish();
        m_active = false;
    }
}

} // namespace dbe
