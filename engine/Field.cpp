#include "engine/Field.h"

#include <cmath>

#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/QueryPrivate.h"

namespace dbe {

// ---------------------------------------------------------------------------------------------
// Values as fields read them

QString variantText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QString();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

double variantToDouble(const QVariant &v)
{
    if (isNullVariant(v))
        return 0;
    if (isNumericType(v.typeId()))
        return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return toDays(variantToDateTime(v));
    default: {
        const QString text = v.toString();
        double d;
        if (text.trimmed().isEmpty())
            return 0;
        if (!parseNumber(text, &d))
            throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return d;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Field

Field::Field(Query *query, int index, QString name, FieldType type)
    : m_query(query), m_index(index), m_name(std::move(name)), m_type(type)
{
}

QVariant Field::value() const
{
    const QueryPrivate *d = m_query->d.get();
    if (d->state == DataSetState::Browse && d->cur >= 0) {
        const Row &r = d->rows[size_t(d->cur)];
        if (r.ext < 0)
            return d->codec.value(r.data, m_index, m_type);
        return d->exts[size_t(r.ext)]->values.at(m_index);
    }
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        return d->buffer.at(m_index);
    return QVariant();
}

void Field::setValue(const QVariant &value)
{
    m_query->d->setFieldValue(m_index, value);
}

bool Field::isNull() const
{
    QueryPrivate *d = m_query->d.get();
    if (d->state == DataSetState::Browse) {
        if (d->cur < 0)
            return true;
        return d->storedIsNull(d->cur, m_index);
    }
    if (d->state == DataSetState::Inactive)
        return true;
    return isNullVariant(d->buffer[m_index]);
}

void Field::clear()
{
    setValue(QVariant());
}

QString Field::asString() const
{
    return variantText(value());
}

double Field::asFloat() const
{
    return variantToDouble(value());
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (isNullVariant(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        double d;
        if (!parseNumber(v.toString(), &d))
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return int(std::llround(d));
    }
    return int(std::llround(variantToDouble(v)));
}

QDateTime Field::asDateTime() const
{
    return variantToDateTime(value());
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (isNullVariant(v))
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return variantText(v).toUtf8();
}

void Field::setAsString(const QString &v)
{
    if (v.isEmpty())
        setValue(QVariant());
    else
        setValue(v);
}

void Field::setAsFloat(double v)
{
    setValue(v);
}

void Field::setAsInteger(int v)
{
    setValue(double(v));
}

void Field::setAsDateTime(const QDateTime &v)
{
    setValue(v.isValid() ? QVariant(v) : QVariant());
}

QVariant Field::oldValue() const
{
    QueryPrivate *d = m_query->d.get();
    if (d->state == DataSetState::Inactive || d->cur < 0 || size_t(d->cur) >= d->rows.size())
        return QVariant();
    return d->storedOldValue(d->cur, m_index);
}

QVariant Field::newValue() const
{
    return value();
}

bool Field::modified() const
{
    QueryPrivate *d = m_query->d.get();
    if (size_t(m_index) >= d->blobModified.size())
        return false;
    return d->blobModified[size_t(m_index)] != 0;
}

} // namespace dbe
