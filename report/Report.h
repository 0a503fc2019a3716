#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "report/RowSource.h"

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace report {

// Every position and size of a report is in millimetres. Layouts designed in screen pixels are
// converted once with this factor: 96 pixels to the inch, so 1 pixel = 25.4 / 96 mm
// (0.264583 mm; a 718-pixel band is 190 mm).
constexpr double kMillimetresPerPixel = 25.4 / 96.0;
constexpr double px(double pixels) { return pixels * kMillimetresPerPixel; }

enum class Paper { A4, Letter };
enum class Orientation { Portrait, Landscape };

struct PageSetup
{
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{10, 10, 10, 10};   // mm

    QSizeF pageSize() const;            // mm, turned with the orientation
    QSizeF printableSize() const;       // the page less its margins
};

// The font every report uses unless told otherwise: metric-compatible with Arial, embedded
// (as a subset) in every PDF.
QString defaultFontFamily();

struct TextStyle
{
    QString family;                     // empty: the report's font family
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
};

enum class ElementKind { Label, Field, SystemData, Image, Line, Shape, CheckBox, Memo };

enum class SystemData {
    PrintDateTime,                      // the report's print time, under the element's format
    PageNumber,
    PageCount,
    PageNumberOfCount                   // "3 / 12"
};

// A value computed from the row being printed (check boxes, fields that join several columns).
using ValueFunction = std::function<QVariant(const Row &row)>;

// One printable of a band. Build them with the Band's add functions.
struct Element
{
    ElementKind kind = ElementKind::Label;
    QString name;                       // for finding it again (Band::find)
    QRectF rect;                        // mm, relative to the band's top left
    bool enabled = true;
    TextStyle style;
    QString text;                       // label caption; text before a field's or system value
    QString fieldName;                  // data field (fields, memos, check boxes)
    ValueFunction value;                // computed value; takes precedence over fieldName
    QString format;                     // display format (see engine/DisplayFormat.h)
    SystemData system = SystemData::PageNumber;
    QImage image;                       // images: stretched to the rect
    double lineWidth = 0.2;             // mm; lines, shapes and check boxes
    QColor lineColor = Qt::black;       // an invalid colour draws no frame
    QColor fill;                        // shapes, invalid = none
    // Moves down by as much as the earlier elements of the band named here grew or moved (the
    // most of them): a memo above it that needed more lines. Empty = stays where it was put.
    std::vector<const Element *> shiftRelativeTo;

    double right() const { return rect.x() + rect.width(); }
};

enum class BandType { PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// A horizontal strip printed once per page (headers and footers), per row (detail), per group
// or once at the end (summary). A band grows when one of its memos needs more room.
class Band
{
public:
    Band(BandType type, double height, QString name) : m_type(type), m_height(height), m_name(std::move(name)) {}

    BandType type() const { return m_type; }
    const QString &name() const { return m_name; }
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    QColor background;                  // invalid = transparent
    bool enabled = true;
    // Page header: printed on the first page too; page footer: on the last page too.
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    // Group bands: the field whose change starts a new group.
    QString groupField;
    // Runs before the band prints for a row (its check boxes, its captions); it may change the
    // band's elements. Runs during layout and again during painting, with the same row.
    std::function<void(Band &band, const Row &row)> beforePrint;

    Element &addLabel(const QRectF &rect, const QString &caption, const TextStyle &style = {});
    Element &addField(const QRectF &rect, const QString &fieldName, const QString &format = {}, const TextStyle &style = {});
    Element &addMemo(const QRectF &rect, const QString &fieldName, const TextStyle &style = {});
    Element &addSystemData(const QRectF &rect, SystemData data, const QString &format = {}, const TextStyle &style = {});
    Element &addImage(const QRectF &rect, const QImage &image = {});
    // A line from one point to another (a horizontal or vertical rule).
    Element &addLine(const QLineF &line, double width = 0.2);
    Element &addShape(const QRectF &rect, const QColor &fill = {}, double frameWidth = 0.2);
    // A check box ticked when its field (or value function) reads a true value (non-zero number,
    // true, "S"/"1"/"true").
    Element &addCheckBox(const QRectF &rect, const QString &fieldName, const TextStyle &style = {});

    Element *find(const QString &name);
    void remove(const Element *element);
    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    // The right edge of the rightmost enabled element (0 when none).
    double contentRight() const;

private:
    Element &add(ElementKind kind, const QRectF &rect, const TextStyle &style);
    BandType m_type;
    double m_height;
    QString m_name;
    std::vector<std::unique_ptr<Element>> m_elements;
};

class Document;

// A band report: the page set-up, the bands and the rows. Lay it out (document()) or send it
// straight to an output; each output lays the report out again from a fresh row source.
class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    PageSetup page;
    QString title;                      // the PDF's title and the preview's window title
    QString fontFamily;                 // default: defaultFontFamily()
    bool printIfEmpty = true;           // an empty report still prints its page bands
    QDateTime printTime;                // invalid: the time the output starts

    Band &addBand(BandType type, double height, const QString &name = {});
    Band *band(const QString &name) const;
    Band *firstBand(BandType type) const;
    const std::vector<std::unique_ptr<Band>> &bands() const { return m_bands; }
    // The width the bands can use: the printable width of the page.
    double bandWidth() const { return page.printableSize().width(); }

    // Where the rows come from: a factory, so that every output reads the rows afresh.
    void setRowSource(std::function<std::unique_ptr<RowSource>()> factory);
    void setQuery(dbe::Query *query);   // the rows of an open engine query (null: no rows)
    std::unique_ptr<RowSource> rows() const;   // a fresh source; null when none was set

    // Laid out pages, ready to paint: all, or the first `pageLimit` pages only.
    std::shared_ptr<const Document> document(int pageLimit = 0) const;
    int pageCount() const;

    QByteArray toPdf() const;
    // Writes the PDF to a file; false (and the reason in `error`) when the file cannot be written.
    bool writePdf(const QString &fileName, QString *error = nullptr) const;
    // Paints every page onto a printer (or any paged device whose page size was set to ours).
    void print(QPrinter &printer) const;
    // The print preview, not shown yet: maximised, zoomed to fit the page, printing through the
    // print dialog and saving as PDF by default. The dialog deletes itself when closed. It shows
    // the first page as soon as that page is laid out; the other pages follow once it is painted.
    QPrintPreviewDialog *createPreview(QWidget *parent = nullptr) const;
    void preview(QWidget *parent = nullptr) const;

private:
    std::vector<std::unique_ptr<Band>> m_bands;
    std::function<std::unique_ptr<RowSource>()> m_rows;
};

} // namespace report
