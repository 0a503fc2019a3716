#pragma once

#include <QFont>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

#include "report/Report.h"

class QPainter;
class QPagedPaintDevice;

namespace report {

// A report laid out into pages: which band prints where, for which row. Painting needs the
// report it came from (its bands), so the report must outlive the document.
class Document
{
public:
    // Reads the rows of the report's source and lays the pages out: all of them, or only the
    // first `pageLimit` pages (a quick first look; isComplete() then tells whether more follow).
    explicit Document(const Report &report, int pageLimit = 0);
    bool isComplete() const { return m_complete; }

    int pageCount() const { return int(m_pages.size()); }
    QSizeF pageSize() const { return m_pageSize; }   // mm
    const QDateTime &printTime() const { return m_printTime; }
    int rowCount() const { return int(m_rows.size()); }

    // Paints all pages onto a paged device (PDF writer, printer) whose page size, orientation
    // and zero margins were set from the report's page set-up.
    void paint(QPagedPaintDevice &device) const;
    // Paints one page; the painter's coordinates are the device's own.
    void paintPage(QPainter &painter, int page) const;

private:
    struct Placement
    {
        Band *band = nullptr;
        int row = -1;                   // index into m_rows; -1 for no row
        double y = 0;                   // mm from the top of the page
        double sliceTop = 0;            // the part of the band printed here, mm from its top
        double sliceBottom = 0;
    };
    struct Page
    {
        std::vector<Placement> placements;
        int firstRow = -1;
        int lastRow = -1;
    };
    // A piece of a band that must not be cut by a page break (an element, or one line of a memo).
    struct Box
    {
        double top;
        double bottom;
    };
    struct MemoLine
    {
        double top;                     // mm from the memo's top
        double height;                  // mm
        double ascent;                  // mm
        double width;                   // mm, the text's natural width
        QString text;
    };
    // An element where it prints for one row: moved below the memos it follows, memos grown
    // to their text.
    struct Arranged
    {
        const Element *element;
        QRectF rect;
        std::vector<MemoLine> lines;    // memos: the wrapped text
    };
    struct Arrangement
    {
        std::vector<Arranged> elements;
        double height = 0;              // the band's height for this row
    };

    Row rowAt(int index) const;
    bool fetch(int row);                          // reads rows up to `row`; false past the last
    void prepare(Band &band, int row) const;      // runs the band's before-print handler
    Arrangement arrange(const Band &band, int row) const;
    double measure(Band &band, int row) const;    // the band's height for this row, grown by memos
    double cutBefore(const Band &band, int row, double sliceTop, double limit) const;
    QString fontFamily() const;

    void layout();
    void startPage(int row);
    void place(Band *band, int row);
    void paintPlacement(QPainter &painter, const Placement &placement, int page) const;
    void paintElement(QPainter &painter, const Arranged &arranged, const Row &row, int page, double sliceTop,
                      double sliceBottom) const;

    const Report &m_report;
    int m_pageLimit = 0;
    bool m_complete = true;
    std::unique_ptr<RowSource> m_source;          // while laying out
    QSizeF m_pageSize;
    QDateTime m_printTime;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;   // upper-cased name -> column
    std::vector<QVariantList> m_rows;
    std::vector<Page> m_pages;

    // Layout state.
    double m_y = 0;
    double m_bodyTop = 0;
    double m_contentTop = 0;          // below the page's headers
    double m_bodyBottom = 0;
};

// Fonts and text measures, in the renderer's own units: "dots" of 1/1200 inch, so that every
// device (PDF, printer, preview) gets the same line breaks.
namespace units {
constexpr double kDotsPerInch = 1200.0;
constexpr double kDotsPerMm = kDotsPerInch / 25.4;
constexpr double kDotsPerPoint = kDotsPerInch / 72.0;
inline double dots(double mm) { return mm * kDotsPerMm; }
inline double mm(double dots) { return dots / kDotsPerMm; }
} // namespace units

QFont reportFont(const TextStyle &style, const QString &defaultFamily);

} // namespace report
