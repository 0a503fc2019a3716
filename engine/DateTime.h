#pragma once

#include <QDateTime>
#include <QVariant>

#include "engine/EngineExport.h"

namespace dbe {

// Date-times are counted in days since 30/12/1899 with the time of day as the fraction,
// the way the ERP's platform counts them; the development database stores DATE columns so.
DBENGINE_EXPORT double toDays(const QDateTime &value);
DBENGINE_EXPORT QDateTime fromDays(double days);

// A variant read as a date-time: a QDateTime, a QDate, a number of days, or text in
// "dd/mm/yyyy[ hh:mm[:ss]]" or ISO form. Throws dbe::Error when it cannot be converted.
DBENGINE_EXPORT QDateTime variantToDateTime(const QVariant &value);

} // namespace dbe
