/*
 * Holds the page set-up, the bands with their elements and the source of rows, and sends the
 * finished report to PDF, a printer or a preview window. The add functions fill the bands first;
 * each output call then has document() build a new Document, which lays out the pages from those
 * bands and rows and paints them on the target device. The devices get the same page layout with
 * zero margins, because the document places everything from the edge of the page. Documents refer
 * back to the report, so it must stay alive while one is in use.
 */
#include "report/Report.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "report/Document.h"

namespace report {

namespace {

constexpr QSizeF kA4{210.0, 297.0};
constexpr QSizeF kLetter{215.9, 279.4};

// Any paper other than Letter counts as A4, the same rule as in PageSetup::pageSize(); the two
// must agree, or the layout would not match the device's page.
QPageSize pageSizeOf(Paper paper)
{
    return QPageSize(paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4);
}

// The size is given upright and the orientation turns it, so a landscape A4 page comes out 297 mm
// wide and 210 mm high.
QPageLayout pageLayoutOf(const PageSetup &page)
{
    return QPageLayout(pageSizeOf(page.paper),
                       page.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Relatorio", text);
}

// Pages the preview lays out before it shows.
constexpr int kFirstPreviewPages = 1;

// Runs an action once, after the first paint of any widget it watches.
class FirstPaint : public QObject
{
public:
    FirstPaint(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Several widgets may share this filter, and a widget may paint many times; the first
        // paint takes the action and later ones find it empty.
        if (event->type() == QEvent::Paint && m_action) {
            // After the paint has finished: the first page stays on the screen meanwhile.
            QTimer::singleShot(0, this, [action = std::move(m_action)] { action(); });
            // A moved-from std::function is not guaranteed to be empty, so it is cleared
            // explicitly; otherwise the next paint could pass the test above.
            m_action = nullptr;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

QSizeF PageSetup::pageSize() const
{
    const QSizeF size = paper == Paper::Letter ? kLetter : kA4;
    return orientation == Orientation::Landscape ? size.transposed() : size;
}

// What the margins leave of the turned page: upright A4 with 10 mm on each side gives 190 x 277
// mm.
QSizeF PageSetup::printableSize() const
{
    const QSizeF size = pageSize();
    return {size.width() - margins.left() - margins.right(), size.height() - margins.top() - margins.bottom()};
}

QString defaultFontFamily()
{
    // Looked up on the first call and kept for the life of the program, so fonts installed or
    // registered later don't change the result.
    static const QString family = [] {
        const QString preferred = QStringLiteral("Liberation Sans");
        return QFontDatabase::hasFamily(preferred) ? preferred : QStringLiteral("DejaVu Sans");
    }();
    return family;
}

// --- Band --------------------------------------------------------------------------------------

Element &Band::add(ElementKind kind, const QRectF &rect, const TextStyle &style)
{
    // Elements are held by pointer, so the returned reference stays valid while the list grows,
    // until remove() destroys that element.
    auto element = std::make_unique<Element>();
    element->kind = kind;
    element->rect = rect;
    element->style = style;
    m_elements.push_back(std::move(element));
    return *m_elements.back();
}

Element &Band::addLabel(const QRectF &rect, const QString &caption, const TextStyle &style)
{
    Element &e = add(ElementKind::Label, rect, style);
    e.text = caption;
    return e;
}

Element &Band::addField(const QRectF &rect, const QString &fieldName, const QString &format, const TextStyle &style)
{
    Element &e = add(ElementKind::Field, rect, style);
    e.fieldName = fieldName;
    e.format = format;
    return e;
}

Element &Band::addMemo(const QRectF &rect, const QString &fieldName, const TextStyle &style)
{
    Element &e = add(ElementKind::Memo, rect, style);
    e.fieldName = fieldName;
    // Keeps only the horizontal part of the alignment and forces the text to the top, since a
    // memo's lines are measured from its top: right and centred vertically becomes right and top.
    e.style.alignment = (style.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    return e;
}

Element &Band::addSystemData(const QRectF &rect, SystemData data, const QString &format, const TextStyle &style)
{
    Element &e = add(ElementKind::SystemData, rect, style);
    e.system = data;
    e.format = format;
    return e;
}

Element &Band::addImage(const QRectF &rect, const QImage &image)
{
    Element &e = add(ElementKind::Image, rect, {});
    e.image = image;
    return e;
}

Element &Band::addLine(const QLineF &line, double width)
{
    // The rectangle runs from the first point to the second, so its width or height is negative
    // for a line drawn leftwards or upwards; this keeps the line's direction.
    Element &e = add(ElementKind::Line, QRectF(line.p1(), line.p2()), {});
    e.lineWidth = width;
    return e;
}

Element &Band::addShape(const QRectF &rect, const QColor &fill, double frameWidth)
{
    Element &e = add(ElementKind::Shape, rect, {});
    e.fill = fill;
    e.lineWidth = frameWidth;
    // Without a frame the colour is made invalid, which marks the shape as having no outline.
    if (frameWidth <= 0)
        e.lineColor = QColor();
    return e;
}

Element &Band::addCheckBox(const QRectF &rect, const QString &fieldName, const TextStyle &style)
{
    Element &e = add(ElementKind::CheckBox, rect, style);
    e.fieldName = fieldName;
    return e;
}

Element *Band::find(const QString &name)
{
    for (const auto &element : m_elements) {
        if (element->name == name)
            return element.get();
    }
    return nullptr;
}

// Destroys the element, so references to it from the add functions or find() end here. A null
// pointer or an element of another band changes nothing.
void Band::remove(const Element *element)
{
    std::erase_if(m_elements, [element](const std::unique_ptr<Element> &e) { return e.get() == element; });
}

double Band::contentRight() const
{
    double right = 0;
    for (const auto &element : m_elements) {
        // Normalized because a line may run leftwards: from x = 100 to x = 20 its plain right edge
        // is 20, but the content reaches 100. Disabled elements don't count, and an empty band
        // gives 0.
        if (element->enabled)
            right = std::max(right, element->rect.normalized().right());
    }
    return right;
}

// --- Report ------------------------------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

Band &Report::addBand(BandType type, double height, const QString &name)
{
    m_bands.push_back(std::make_unique<Band>(type, height, name));
    return *m_bands.back();
}

// Finds disabled bands too, unlike firstBand(); with duplicate names the band added first wins.
Band *Report::band(const QString &name) const
{
    for (const auto &band : m_bands) {
        if (band->name() == name)
            return band.get();
    }
    return nullptr;
}

Band *Report::firstBand(BandType type) const
{
    for (const auto &band : m_bands) {
        if (band->type() == type && band->enabled)
            return band.get();
    }
    return nullptr;
}

void Report::setRowSource(std::function<std::unique_ptr<RowSource>()> factory)
{
    m_rows = std::move(factory);
}

void Report::setQuery(dbe::Query *query)
{
    if (!query) {
        m_rows = nullptr;
        return;
    }
    // Only the pointer is kept, so the query must still exist whenever rows() is called.
    m_rows = [query] { return std::make_unique<QueryRows>(*query); };
}

// Each call makes a new source; the result is null when no factory is set.
std::unique_ptr<RowSource> Report::rows() const
{
    return m_rows ? m_rows() : nullptr;
}

std::shared_ptr<const Document> Report::document(int pageLimit) const
{
    return std::make_shared<const Document>(*this, pageLimit);
}

// Lays out the whole report just to count its pages; callers that also paint should keep one
// document and ask it instead.
int Report::pageCount() const
{
    return document()->pageCount();
}

namespace {

void writeTo(const Report &report, QIODevice &device)
{
    const auto doc = report.document();
    QPdfWriter writer(&device);
    // One device dot then equals one layout dot, 1/1200 inch.
    writer.setResolution(int(units::kDotsPerInch));
    writer.setPageLayout(pageLayoutOf(report.page));
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Solicitação de Compra"));
    doc->paint(writer);
}

} // namespace

QByteArray Report::toPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeTo(*this, buffer);
    buffer.close();
    return bytes;
}

bool Report::writePdf(const QString &fileName, QString *error) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    writeTo(*this, file);
    file.close();
    // Checked after closing, because close() writes out what is still buffered and that last write
    // can fail too, for example on a full disk.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void Report::print(QPrinter &printer) const
{
    // Puts the origin at the corner of the paper instead of the printer's printable area, as the
    // document's coordinates expect.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(page));
    printer.setDocName(title);
    document()->paint(printer);
}

QPrintPreviewDialog *Report::createPreview(QWidget *parent) const
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setFullPage(true);
    printer->setPageLayout(pageLayoutOf(page));
    printer->setDocName(title);
    auto *dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title.isEmpty() ? tr("Visualização") : title);
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    // The dialog uses the printer but doesn't own it, so the printer is deleted only when the
    // dialog itself goes.
    QObject::connect(dialog, &QObject::destroyed, dialog, [printer] { delete printer; });

    // The first page at once; the whole report once that page is on the screen (a long report
    // takes a while to lay out and paint). One layout then serves the preview and the printing.
    auto doc = std::make_shared<std::shared_ptr<const Document>>(document(kFirstPreviewPages));
    // The outer pointer is shared with the first-paint action below, so replacing the document
    // there also changes what this handler paints next.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [doc](QPrinter *target) { (*doc)->paint(*target); });
    auto *view = dialog->findChild<QPrintPreviewWidget *>();
    if (view)
        view->fitInView();
    if (view && !(*doc)->isComplete()) {
        // The filter belongs to the dialog, so closing the dialog before the timer fires also
        // cancels the full layout. The action uses this report, which must outlive the dialog.
        auto *shown = new FirstPaint(dialog, [this, doc, view] {
            *doc = document();
            // Makes the preview request painting again, now with all the pages.
            view->updatePreview();
        });
        for (QWidget *child : view->findChildren<QWidget *>())
            child->installEventFilter(shown);
    }

    // Saving goes to PDF: the report's own file, not a printer's.
    auto *save = new QAction(tr("Salvar PDF"), dialog);
    save->setObjectName(QStringLiteral("SalvarPdf"));
    save->setShortcut(QKeySequence::Save);
    save->setToolTip(tr("Salvar como PDF"));
    QObject::connect(save, &QAction::triggered, dialog, [this, dialog] {
        const QString filter = tr("Arquivos PDF (*.pdf)");
        QString name = QFileDialog::getSaveFileName(dialog, tr("Salvar como PDF"),
                                                    (title.isEmpty() ? tr("Relatorio") : title) + QStringLiteral(".pdf"),
                                                    filter, nullptr);
        if (name.isEmpty())
            return;
        // "pedido" becomes "pedido.pdf", while "pedido.PDF" stays as it is.
        if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            name += QStringLiteral(".pdf");
        QString error;
        // Writes from a fresh layout of the report, not from the document on the screen, so the
        // rows are read again.
        if (!writePdf(name, &error))
            QMessageBox::warning(dialog, tr("Salvar como PDF"), error);
    });
    // Without a toolbar the action is still attached to the dialog, which keeps its shortcut
    // working.
    if (auto *toolbar = dialog->findChild<QToolBar *>())
        toolbar->addAction(save);
    else
        dialog->addAction(save);
    return dialog;
}

void Report::preview(QWidget *parent) const
{
    QPrintPreviewDialog *dialog = createPreview(parent);
    // Blocks until the window closes; the dialog then deletes itself, so the pointer must not be
    // used after this call.
    dialog->exec();
}

} // namespace report
