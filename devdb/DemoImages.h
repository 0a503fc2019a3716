#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// Small generated files for the demo data: company logos (BMP, the format the screens read
// logos in) and a closing-report PDF stand-in for batches that were closed before the demo
// existed.
namespace devdb::demo {

enum class LogoShape { Gear, Leaf, Truck, Bars };

// A 192 x 64 logo: a shape in the accent colour on the left, stripes on the right.
QByteArray companyLogoBmp(const QColor &background, const QColor &accent, LogoShape shape);

// A small picture used as an attached photo.
QByteArray photoBmp(const QColor &colour);

// A one-page PDF document holding the given lines of text (Helvetica, no images).
QByteArray simplePdf(const QStringList &lines);

} // namespace devdb::demo
