#include "devdb/DemoImages.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QtMath>

namespace devdb::demo {

namespace {

constexpr int logoWidth = 192;
constexpr int logoHeight = 64;
constexpr int photoSize = 48;

QByteArray toBmp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void drawGear(QPainter &painter, const QPointF &centre, double radius)
{
    constexpr int teeth = 10;
    QPainterPath path;
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = M_PI * i / teeth;
        const double r = (i % 2 == 0) ? radius : radius * 0.78;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    path.addEllipse(centre, radius * 0.35, radius * 0.35);   // the hole (odd-even fill)
    painter.drawPath(path);
}

void drawLeaf(QPainter &painter, const QPointF &centre, double radius)
{
    QPainterPath path;
    path.moveTo(centre.x() - radius, centre.y() + radius * 0.6);
    path.cubicTo(centre.x() - radius * 0.6, centre.y() - radius, centre.x() + radius, centre.y() - radius,
                 centre.x() + radius, centre.y() - radius * 0.8);
    path.cubicTo(centre.x() + radius, centre.y() + radius * 0.2, centre.x(), centre.y() + radius,
                 centre.x() - radius, centre.y() + radius * 0.6);
    painter.drawPath(path);
}

void drawTruck(QPainter &painter, const QPointF &centre, double radius)
{
    painter.drawRect(QRectF(centre.x() - radius, centre.y() - radius * 0.6, radius * 1.2, radius));
    painter.drawRect(QRectF(centre.x() + radius * 0.25, centre.y() - radius * 0.2, radius * 0.7, radius * 0.6));
    painter.drawEllipse(QPointF(centre.x() - radius * 0.6, centre.y() + radius * 0.55), radius * 0.22, radius * 0.22);
    painter.drawEllipse(QPointF(centre.x() + radius * 0.55, centre.y() + radius * 0.55), radius * 0.22, radius * 0.22);
}

void drawBars(QPainter &painter, const QPointF &centre, double radius)
{
    constexpr int bars = 4;
    const double width = radius * 2 / (bars * 1.5);
    for (int i = 0; i < bars; ++i) {
        const double height = radius * 2 * (i + 1) / bars;
        painter.drawRect(QRectF(centre.x() - radius + i * width * 1.5, centre.y() + radius - height, width, height));
    }
}

QByteArray pdfEscape(const QString &text)
{
    // Latin-1 covers the accented letters of Portuguese; the standard fonts use WinAnsi.
    QByteArray bytes = text.toLatin1();
    bytes.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return bytes;
}

} // namespace

QByteArray companyLogoBmp(const QColor &background, const QColor &accent, LogoShape shape)
{
    QImage image(logoWidth, logoHeight, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    const QPointF centre(logoHeight / 2.0, logoHeight / 2.0);
    const double radius = logoHeight * 0.38;
    switch (shape) {
    case LogoShape::Gear:
        drawGear(painter, centre, radius);
        break;
    case LogoShape::Leaf:
        drawLeaf(painter, centre, radius);
        break;
    case LogoShape::Truck:
        drawTruck(painter, centre, radius);
        break;
    case LogoShape::Bars:
        drawBars(painter, centre, radius);
        break;
    }
    // Three stripes where a name would stand.
    constexpr int stripes = 3;
    for (int i = 0; i < stripes; ++i) {
        const int y = logoHeight / 4 + i * logoHeight / 5;
        painter.setBrush(i == 0 ? accent : accent.lighter(140));
        painter.drawRect(QRect(logoHeight + 8, y, logoWidth - logoHeight - 20 - i * 24, logoHeight / 8));
    }
    painter.end();
    return toBmp(image);
}

QByteArray photoBmp(const QColor &colour)
{
    QImage image(photoSize, photoSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(6, 10, photoSize - 12, photoSize - 20));
    painter.end();
    return toBmp(image);
}

QByteArray simplePdf(const QStringList &lines)
{
    constexpr int pageWidth = 612;    // letter, in points
    constexpr int pageHeight = 792;
    constexpr int margin = 56;
    constexpr int lineHeight = 16;

    QByteArray content = "BT /F1 11 Tf ";
    content += QByteArray::number(margin) + ' ' + QByteArray::number(pageHeight - margin) + " Td ";
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            content += "0 -" + QByteArray::number(lineHeight) + " Td ";
        content += '(' + pdfEscape(lines.at(i)) + ") Tj ";
    }
    content += "ET";

    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(pageWidth) + ' '
            + QByteArray::number(pageHeight) + "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };

    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace devdb::demo
