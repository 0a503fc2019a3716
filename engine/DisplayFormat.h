#pragma once

#include <QString>
#include <QVariant>

#include "engine/EngineExport.h"

namespace dbe {

// Text of a value under a display format, as grids, footers and reports show it.
// - Numbers: a picture of up to three sections "positive;negative;zero" made of '#' (optional
//   digit), '0' (digit always shown), ',' (thousands grouping, anywhere in the picture), '.'
//   (decimal point) and literal text, e.g. "#,0.00;-#,0.00". Grouping and decimal signs are the
//   Brazilian ones ("1.234,50"). The negative section shows the absolute value; without one, the
//   positive section with a leading minus.
// - Dates and times: a QDateTime format ("dd/MM/yyyy hh:mm").
// - Without a format: whole numbers without decimals, other numbers with up to six significant
//   decimals, dates "dd/MM/yyyy" (with " hh:mm:ss" when not midnight), everything else as text.
// Null values give "".
DBENGINE_EXPORT QString formatValue(const QVariant &value, const QString &format = {});

// A number under a numeric picture (see above).
DBENGINE_EXPORT QString formatNumber(double value, const QString &picture);

} // namespace dbe
