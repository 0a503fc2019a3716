#pragma once

#include <QDate>
#include <QString>

// The module's own short date format, used whenever it turns dates into text and back. It is
// the module's setting ("dd/mm/yyyy" since the library is loaded) and leaves the host's alone.
QString ShortDateFormat();                       // as set: "dd/mm/yyyy"
void setShortDateFormat(const QString &format);  // d, m and y letters, any separators
QString DateToStr(const QDate &date);
// Throws dbe::Error when the text is no date in the short format.
QDate StrToDate(const QString &text);
