#include "engine/DisplayFormat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace dbe {

namespace {

constexpr QChar kGroupSign = QLatin1Char('.');
constexpr QChar kDecimalSign = QLatin1Char(',');

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDateTime(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime;
}

QString groupDigits(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(kGroupSign);
        out.append(digits.at(i));
    }
    return out;
}

// One section of a picture applied to a non-negative number.
QString applySection(double value, const QString &section)
{
    const bool grouping = section.contains(QLatin1Char(','));
    // The digit placeholders run from the first '#'/'0' to the last one; text around them is kept.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return section;   // no digits: the section is literal text
    // ',' anywhere asks for grouping and is never printed itself (" ,0.00", "Total:,0").
    const QString prefix = section.left(first).remove(QLatin1Char(','));
    const QString suffix = section.mid(last + 1).remove(QLatin1Char(','));
    const QString body = section.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? body : body.left(point);
    const QString fractionPart = point < 0 ? QString() : body.mid(point + 1);

    const int maxDecimals = int(fractionPart.count(QLatin1Char('0')) + fractionPart.count(QLatin1Char('#')));
    const int minDecimals = int(fractionPart.count(QLatin1Char('0')));
    const int minIntegerDigits = int(integerPart.count(QLatin1Char('0')));

    QString fixed = QString::number(value, 'f', maxDecimals);
    QString whole = fixed;
    QString fraction;
    if (const qsizetype dot = fixed.indexOf(QLatin1Char('.')); dot >= 0) {
        whole = fixed.left(dot);
        fraction = fixed.mid(dot + 1);
    }
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole == QLatin1String("0") && minIntegerDigits == 0)
        whole.clear();
    while (whole.size() < minIntegerDigits)
        whole.prepend(QLatin1Char('0'));
    if (grouping)
        whole = groupDigits(whole);
    QString text = whole;
    if (!fraction.isEmpty())
        text += kDecimalSign + fraction;
    if (text.isEmpty())
        text = QStringLiteral("0");
    return prefix + text + suffix;
}

} // namespace

QString formatNumber(double value, const QString &picture)
{
    const QStringList sections = picture.split(QLatin1Char(';'));
    const QString positive = sections.value(0);
    if (value == 0.0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return applySection(0.0, sections.at(2));
    if (value < 0) {
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            return applySection(-value, sections.at(1));
        const QString text = applySection(-value, positive);
        // A value that rounds to zero shows no sign.
        return text.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? QLatin1Char('-') + text : text;
    }
    return applySection(value, positive);
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isNumber(value)) {
        const double number = value.toDouble();
        if (!format.isEmpty())
            return formatNumber(number, format);
        if (std::floor(number) == number && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return formatNumber(number, QStringLiteral("0.######"));
    }
    if (isDateTime(value)) {
        const QDateTime dateTime = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!format.isEmpty())
            return dateTime.toString(format);
        if (dateTime.time() == QTime(0, 0))
            return dateTime.toString(QStringLiteral("dd/MM/yyyy"));
        return dateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return value.toString();
}

} // namespace dbe
