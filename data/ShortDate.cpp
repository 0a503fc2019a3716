#include "data/ShortDate.h"

#include <QCoreApplication>

#include "engine/Errors.h"

namespace {

constexpr char DefaultShortDateFormat[] = "dd/mm/yyyy";

QString &shortDateFormat()
{
    static QString format = QString::fromLatin1(DefaultShortDateFormat);
    return format;
}

// The setting counts months with "m"; Qt's date formats use "M" ("m" are minutes).
QString qtFormat()
{
    QString format = shortDateFormat();
    return format.replace(QLatin1Char('m'), QLatin1Char('M'));
}

} // namespace

QString ShortDateFormat()
{
    return shortDateFormat();
}

void setShortDateFormat(const QString &format)
{
    shortDateFormat() = format;
}

QString DateToStr(const QDate &date)
{
    return date.isValid() ? date.toString(qtFormat()) : QString();
}

QDate StrToDate(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), qtFormat());
    if (!date.isValid())
        throw dbe::Error(QCoreApplication::translate("ShortDate", "'%1' não é uma data válida").arg(text));
    return date;
}
