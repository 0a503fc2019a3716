#include "report/Document.h"

#include <QFontMetricsF>
#include <QHash>
#include <memory>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/DisplayFormat.h"

namespace report {

namespace {

// Below this, two positions in millimetres are the same (rounding of the layout's sums).
constexpr double kEpsilon = 0.001;
// The side of a check box's square at most, and the gap before its caption (mm).
constexpr double kCheckBoxSide = 3.2;
constexpr double kCheckBoxGap = 1.0;
// A memo's text keeps this space below its last line, so a grown band does not end on the text.
constexpr double kMemoBottomPadding = 0.5;

// Breaks a text into lines that fit `width` millimetres: at word boundaries, inside a word only
// when the word alone is wider than the memo. Line breaks of the text are kept.
template <typename Line>
std::vector<Line> memoLines(const QString &text, const QFont &font, double width)
{
    std::vector<Line> lines;
    if (text.isEmpty())
        return lines;
    QString prepared = text;
    prepared.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    prepared.replace(QLatin1Char('\r'), QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(units::dots(width));
        line.setPosition(QPointF(0, y));
        QString piece = prepared.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines.push_back({units::mm(y), units::mm(line.height()), units::mm(line.ascent()),
                         units::mm(line.naturalTextWidth()), piece});
        y += line.height();
    }
    layout.endLayout();
    return lines;
}

bool isTrue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toUpper();
        return text == QLatin1String("S") || text == QLatin1String("1") || text == QLatin1String("T")
               || text == QLatin1String("TRUE");
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && number != 0.0;
}

QVariant elementValue(const Element &element, const Row &row)
{
    if (element.value)
        return element.value(row);
    return row.value(element.fieldName);
}

QString singleLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QRectF dotsRect(const QRectF &mm)
{
    return {units::dots(mm.x()), units::dots(mm.y()), units::dots(mm.width()), units::dots(mm.height())};
}

// A report font with its measures, made once per style: fonts are looked up and measured for
// every printable of every page.
struct CachedFont
{
    QFont font;
    QFontMetricsF metrics;
};

const CachedFont &cachedFont(const TextStyle &style, const QString &family)
{
    static QHash<QString, std::shared_ptr<const CachedFont>> cache;
    const QString key = QStringLiteral("%1|%2|%3%4").arg(style.family.isEmpty() ? family : style.family)
                            .arg(style.pointSize).arg(style.bold).arg(style.italic);
    auto it = cache.constFind(key);
    if (it == cache.cend()) {
        const QFont font = reportFont(style, family);
        it = cache.insert(key, std::make_shared<const CachedFont>(CachedFont{font, QFontMetricsF(font)}));
    }
    return **it;
}

// Draws one line of text inside `rect` (mm), cut short with an ellipsis when it does not fit,
// so no text ever runs into its neighbour (in print or in the PDF's text).
void drawTextLine(QPainter &painter, const QString &text, const QRectF &rect, const CachedFont &cached, const TextStyle &style)
{
    if (text.isEmpty())
        return;
    const QFont &font = cached.font;
    const QFontMetricsF &metrics = cached.metrics;
    const double width = units::dots(rect.width());
    const double full = metrics.horizontalAdvance(text);
    const QString shown = full <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
    if (shown.isEmpty())
        return;
    const double advance = full <= width ? full : metrics.horizontalAdvance(shown);
    const QRectF r = dotsRect(rect);
    double x = r.left();
    if (style.alignment & Qt::AlignRight)
        x = r.right() - advance;
    else if (style.alignment & Qt::AlignHCenter)
        x = r.left() + (r.width() - advance) / 2;
    double baseline = r.top() + metrics.ascent();
    if (style.alignment & Qt::AlignBottom)
        baseline = r.bottom() - metrics.descent();
    else if (style.alignment & Qt::AlignVCenter)
        baseline = r.top() + (r.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    painter.setFont(font);
    painter.setPen(style.color);
    painter.drawText(QPointF(x, baseline), shown);
}

QPen pen(const QColor &color, double widthMm)
{
    QPen p(color);
    p.setWidthF(units::dots(widthMm));
    p.setCapStyle(Qt::FlatCap);
    return p;
}

} // namespace

QFont reportFont(const TextStyle &style, const QString &defaultFamily)
{
    QFont font(style.family.isEmpty() ? defaultFamily : style.family);
    font.setPixelSize(std::max(1, int(std::lround(style.pointSize * units::kDotsPerPoint))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

Document::Document(const Report &report, int pageLimit) : m_report(report), m_pageLimit(pageLimit)
{
    m_pageSize = report.page.pageSize();
    m_printTime = report.printTime.isValid() ? report.printTime : QDateTime::currentDateTime();
    m_source = report.rows();
    if (m_source) {
        m_fields = m_source->fieldNames();
        for (int i = 0; i < m_fields.size(); ++i) {
            const QString key = m_fields.at(i).toUpper();
            if (!m_fieldIndex.contains(key))
                m_fieldIndex.insert(key, i);
        }
    }
    layout();
    m_source.reset();
}

bool Document::fetch(int row)
{
    QVariantList values;
    while (int(m_rows.size()) <= row && m_source && m_source->next(values))
        m_rows.push_back(values);
    return row < int(m_rows.size());
}

Row Document::rowAt(int index) const
{
    if (index < 0 || index >= int(m_rows.size()))
        return Row(&m_fieldIndex, nullptr, 0);
    return Row(&m_fieldIndex, &m_rows.at(size_t(index)), index + 1);
}

void Document::prepare(Band &band, int row) const
{
    if (band.beforePrint)
        band.beforePrint(band, rowAt(row));
}

QString Document::fontFamily() const
{
    return m_report.fontFamily.isEmpty() ? defaultFontFamily() : m_report.fontFamily;
}

Document::Arrangement Document::arrange(const Band &band, int row) const
{
    Arrangement result;
    result.height = band.height();
    const Row current = rowAt(row);
    const QString family = fontFamily();
    // How far each element moved down and how much it grew, for the elements that follow it.
    std::unordered_map<const Element *, std::pair<double, double>> moves;
    for (const auto &element : band.elements()) {
        if (!element->enabled)
            continue;
        Arranged placed{element.get(), element->rect.normalized(), {}};
        double moved = 0;
        for (const Element *above : element->shiftRelativeTo) {
            if (const auto it = moves.find(above); it != moves.end())
                moved = std::max(moved, it->second.first + it->second.second);
        }
        placed.rect.translate(0, moved);
        double grown = 0;
        if (element->kind == ElementKind::Memo) {
            const QString text = dbe::formatValue(elementValue(*element, current), element->format);
            placed.lines = memoLines<MemoLine>(text, cachedFont(element->style, family).font, placed.rect.width());
            if (!placed.lines.empty()) {
                const double needed = placed.lines.back().top + placed.lines.back().height + kMemoBottomPadding;
                grown = std::max(0.0, needed - placed.rect.height());
                placed.rect.setHeight(placed.rect.height() + grown);
            }
        }
        moves[element.get()] = {moved, grown};
        if (moved > 0 || grown > 0)
            result.height = std::max(result.height, placed.rect.bottom());
        result.elements.push_back(std::move(placed));
    }
    return result;
}

double Document::measure(Band &band, int row) const
{
    return arrange(band, row).height;
}

double Document::cutBefore(const Band &band, int row, double sliceTop, double limit) const
{
    std::vector<Box> pieces;
    for (const Arranged &placed : arrange(band, row).elements) {
        if (placed.lines.empty()) {
            pieces.push_back({placed.rect.top(), placed.rect.bottom()});
            continue;
        }
        for (const MemoLine &line : placed.lines)
            pieces.push_back({placed.rect.top() + line.top, placed.rect.top() + line.top + line.height});
    }
    double cut = limit;
    for (bool moved = true; moved;) {
        moved = false;
        for (const Box &box : pieces) {
            if (box.top > sliceTop + kEpsilon && box.top < cut - kEpsilon && box.bottom > cut + kEpsilon) {
                cut = box.top;
                moved = true;
            }
        }
    }
    return cut;
}

void Document::layout()
{
    const PageSetup &page = m_report.page;
    Band *footer = m_report.firstBand(BandType::PageFooter);
    m_bodyTop = page.margins.top();
    const double pageBottom = m_pageSize.height() - page.margins.bottom();
    m_bodyBottom = pageBottom - (footer ? footer->height() : 0);

    std::vector<Band *> groupHeaders, groupFooters;
    for (const auto &band : m_report.bands()) {
        if (!band->enabled)
            continue;
        if (band->type() == BandType::GroupHeader)
            groupHeaders.push_back(band.get());
        else if (band->type() == BandType::GroupFooter)
            groupFooters.push_back(band.get());
    }
    Band *detail = m_report.firstBand(BandType::Detail);
    Band *summary = m_report.firstBand(BandType::Summary);
    auto groupChanged = [this](const Band *group, int row) {
        if (row == 0)
            return true;
        const Row previous = rowAt(row - 1), current = rowAt(row);
        return previous.value(group->groupField) != current.value(group->groupField);
    };

    for (int row = 0; fetch(row); ++row) {
        // A partial document stops reading rows once its pages are full.
        if (m_pageLimit > 0 && int(m_pages.size()) > m_pageLimit) {
            m_complete = false;
            m_pages.resize(size_t(m_pageLimit));
            break;
        }
        // Footers of the groups that end here (innermost first), then the headers of the new ones.
        if (row > 0) {
            for (auto it = groupFooters.rbegin(); it != groupFooters.rend(); ++it) {
                if (groupChanged(*it, row))
                    place(*it, row - 1);
            }
        }
        for (Band *header : groupHeaders) {
            if (groupChanged(header, row))
                place(header, row);
        }
        if (detail)
            place(detail, row);
    }
    const int rows = int(m_rows.size());
    if (rows > 0 && m_complete) {
        for (auto it = groupFooters.rbegin(); it != groupFooters.rend(); ++it)
            place(*it, rows - 1);
        if (summary)
            place(summary, rows - 1);
    }
    if (m_pages.empty() && (rows > 0 || m_report.printIfEmpty))
        startPage(-1);

    if (!footer)
        return;
    for (size_t p = 0; p < m_pages.size(); ++p) {
        const bool last = p + 1 == m_pages.size();
        if (last && !footer->printOnLastPage)
            continue;
        Page &current = m_pages[p];
        const int row = current.lastRow >= 0 ? current.lastRow : current.firstRow;
        prepare(*footer, row);
        current.placements.push_back({footer, row, pageBottom - footer->height(), 0, footer->height()});
    }
}

void Document::startPage(int row)
{
    m_pages.emplace_back();
    m_y = m_bodyTop;
    const bool first = m_pages.size() == 1;
    for (BandType type : {BandType::PageHeader, BandType::ColumnHeader}) {
        Band *band = m_report.firstBand(type);
        if (!band || (type == BandType::PageHeader && first && !band->printOnFirstPage))
            continue;
        prepare(*band, row);
        const double height = measure(*band, row);
        m_pages.back().placements.push_back({band, row, m_y, 0, height});
        m_y += height;
    }
    m_contentTop = m_y;
}

void Document::place(Band *band, int row)
{
    prepare(*band, row);
    const double height = measure(*band, row);
    if (m_pages.empty())
        startPage(row);
    // A band that does not fit goes to the next page, unless the page has nothing else yet.
    if (m_y + height > m_bodyBottom + kEpsilon && m_y > m_contentTop + kEpsilon)
        startPage(row);
    double top = 0;
    for (;;) {
        Page &page = m_pages.back();
        if (page.firstRow < 0)
            page.firstRow = row;
        page.lastRow = row;
        const double available = m_bodyBottom - m_y;
        if (height - top <= available + kEpsilon || available <= kEpsilon) {
            // Fits (or the page has no room at all: printed as it is rather than lost).
            page.placements.push_back({band, row, m_y, top, height});
            m_y += height - top;
            return;
        }
        // Taller than a whole page: printed in slices, each cut between lines of text.
        double cut = cutBefore(*band, row, top, top + available);
        if (cut <= top + kEpsilon)
            cut = top + available;
        page.placements.push_back({band, row, m_y, top, cut});
        top = cut;
        startPage(row);
        prepare(*band, row);
    }
}

void Document::paint(QPagedPaintDevice &device) const
{
    QPainter painter(&device);
    for (int p = 0; p < pageCount(); ++p) {
        if (p > 0)
            device.newPage();
        paintPage(painter, p);
    }
    painter.end();
}

void Document::paintPage(QPainter &painter, int page) const
{
    painter.save();
    QPaintDevice *device = painter.device();
    painter.scale(device->logicalDpiX() / units::kDotsPerInch, device->logicalDpiY() / units::kDotsPerInch);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (const Placement &placement : m_pages.at(size_t(page)).placements)
        paintPlacement(painter, placement, page);
    painter.restore();
}

void Document::paintPlacement(QPainter &painter, const Placement &placement, int page) const
{
    Band &band = *placement.band;
    prepare(band, placement.row);
    const Row row = rowAt(placement.row);
    const double left = m_report.page.margins.left();
    if (band.background.isValid()) {
        const QRectF area(left, placement.y, m_report.bandWidth(), placement.sliceBottom - placement.sliceTop);
        painter.fillRect(dotsRect(area), band.background);
    }
    // Pictures and boxes first, then everything else top to bottom and left to right, so the
    // PDF's text comes in reading order.
    Arrangement arrangement = arrange(band, placement.row);
    auto isBackground = [](const Arranged &a) {
        return a.element->kind == ElementKind::Shape || a.element->kind == ElementKind::Image;
    };
    std::stable_sort(arrangement.elements.begin(), arrangement.elements.end(), [&](const Arranged &a, const Arranged &b) {
        if (isBackground(a) != isBackground(b))
            return isBackground(a);
        constexpr double rowTolerance = 0.5;   // mm: texts on one visual line sort left to right
        const double ta = std::floor(a.rect.top() / rowTolerance);
        const double tb = std::floor(b.rect.top() / rowTolerance);
        if (ta != tb)
            return ta < tb;
        return a.rect.left() < b.rect.left();
    });
    const double top = placement.y - placement.sliceTop;   // where the band's top would be
    for (const Arranged &arranged : arrangement.elements) {
        painter.save();
        painter.translate(units::dots(left), units::dots(top));
        paintElement(painter, arranged, row, page, placement.sliceTop, placement.sliceBottom);
        painter.restore();
    }
}

void Document::paintElement(QPainter &painter, const Arranged &arranged, const Row &row, int page, double sliceTop,
                            double sliceBottom) const
{
    const Element &element = *arranged.element;
    const QRectF rect = arranged.rect;
    const bool inSlice = rect.top() >= sliceTop - kEpsilon && rect.top() < sliceBottom - kEpsilon;
    const QString family = fontFamily();
    if (element.kind != ElementKind::Memo && !inSlice)
        return;
    switch (element.kind) {
    case ElementKind::Label:
        drawTextLine(painter, singleLine(element.text), rect, cachedFont(element.style, family), element.style);
        break;
    case ElementKind::Field:
        drawTextLine(painter, singleLine(element.text + dbe::formatValue(elementValue(element, row), element.format)), rect,
                     cachedFont(element.style, family), element.style);
        break;
    case ElementKind::SystemData: {
        QString value;
        switch (element.system) {
        case SystemData::PrintDateTime:
            value = m_printTime.toString(element.format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm") : element.format);
            break;
        case SystemData::PageNumber:
            value = QString::number(page + 1);
            break;
        case SystemData::PageCount:
            value = QString::number(pageCount());
            break;
        case SystemData::PageNumberOfCount:
            value = QStringLiteral("%1 / %2").arg(page + 1).arg(pageCount());
            break;
        }
        drawTextLine(painter, element.text + value, rect, cachedFont(element.style, family), element.style);
        break;
    }
    case ElementKind::Memo: {
        painter.setFont(cachedFont(element.style, family).font);
        painter.setPen(element.style.color);
        for (const MemoLine &line : arranged.lines) {
            const double lineTop = rect.top() + line.top;
            if (lineTop < sliceTop - kEpsilon || lineTop >= sliceBottom - kEpsilon || line.text.isEmpty())
                continue;
            double x = rect.left();
            if (element.style.alignment & Qt::AlignRight)
                x = rect.right() - line.width;
            else if (element.style.alignment & Qt::AlignHCenter)
                x = rect.left() + (rect.width() - line.width) / 2;
            painter.drawText(QPointF(units::dots(x), units::dots(lineTop + line.ascent)), line.text);
        }
        break;
    }
    case ElementKind::Image:
        if (!element.image.isNull())
            painter.drawImage(dotsRect(rect), element.image);
        break;
    case ElementKind::Line:
        painter.setPen(pen(element.lineColor, element.lineWidth));
        // A line keeps its direction (its rect is not normalised); it moves as its element moved.
        painter.drawLine(QPointF(units::dots(element.rect.left()), units::dots(element.rect.top() + rect.top() - element.rect.normalized().top())),
                         QPointF(units::dots(element.rect.right()), units::dots(element.rect.bottom() + rect.top() - element.rect.normalized().top())));
        break;
    case ElementKind::Shape:
        if (element.fill.isValid())
            painter.fillRect(dotsRect(rect), element.fill);
        if (element.lineColor.isValid() && element.lineWidth > 0) {
            painter.setPen(pen(element.lineColor, element.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(dotsRect(rect));
        }
        break;
    case ElementKind::CheckBox: {
        const double side = std::min(rect.height(), kCheckBoxSide);
        const QRectF box(rect.left(), rect.top() + (rect.height() - side) / 2, side, side);
        painter.setPen(pen(element.lineColor, element.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(dotsRect(box));
        if (isTrue(elementValue(element, row))) {
            QPen tick = pen(element.style.color, side / 6);
            tick.setCapStyle(Qt::RoundCap);
            painter.setPen(tick);
            const QPolygonF mark{
                QPointF(units::dots(box.left() + side * 0.2), units::dots(box.top() + side * 0.55)),
                QPointF(units::dots(box.left() + side * 0.42), units::dots(box.top() + side * 0.78)),
                QPointF(units::dots(box.left() + side * 0.82), units::dots(box.top() + side * 0.25))};
            painter.drawPolyline(mark);
        }
        if (!element.text.isEmpty()) {
            const QRectF caption(box.right() + kCheckBoxGap, rect.top(), rect.width() - side - kCheckBoxGap, rect.height());
            drawTextLine(painter, element.text, caption, cachedFont(element.style, family), element.style);
        }
        break;
    }
    }
}

} // namespace report
