/*
 * Turns the grid of a list screen into a printed listing. CriaRelatorio walks the grid's columns
 * and hands each printable one to AdicionaColuna, which puts a caption in the header band and a
 * field at the same place in the detail band. Each column starts from where the header band's
 * content ends, so the order of calls is the order on paper. Imprime and ImprimePdf differ only in
 * the output: both fill a fresh report through build.
 */
#include "framework/C_Listagem5.h"

#include "engine/Field.h"
#include "engine/Query.h"
#include "framework/C_EntryGrid5.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"

using report::px;

namespace {

constexpr double kColumnHeaderHeight = 20;
constexpr double kDetailHeight = 17;
constexpr double kFirstColumnLeft = 1;     // pixels from the band's left edge
constexpr double kColumnGap = 10;          // pixels between neighbouring columns
// What a landscape A4 page adds to the band's width; the footer's date and page fields move by it.
constexpr double kLandscapeExtraWidth = 328;
constexpr double kColumnPoints = 8;
const QColor kColumnHeaderColor(192, 192, 192);   // silver

// Types not listed, including the Unknown that CriaRelatorio passes when the query is closed or
// lacks the field, print to the left in every kind of grid.
bool printsRightJustified(dbe::FieldType type, TF_Listagem5::GridKind kind)
{
    switch (type) {
    case dbe::FieldType::Integer:
    case dbe::FieldType::Float:
        return true;
    case dbe::FieldType::String:
    case dbe::FieldType::DateTime:
        // The table and banded views justify texts and dates to the right as well.
        return kind != TF_Listagem5::GridKind::Classic;
    default:
        return false;
    }
}

} // namespace

TF_Listagem5::TF_Listagem5(QObject *parent) : TF_Relatorio_Default5(parent)
{
    // The two lines are only disabled and stay in their bands, since setOrientation still adjusts
    // both through these pointers.
    QRShape2->enabled = false;
    ShapeRodape->enabled = false;
    // Between the page header and the footer, in print order.
    ColumnHeaderBand1 = &QuickRep1.addBand(report::BandType::ColumnHeader, px(kColumnHeaderHeight),
                                           QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->background = kColumnHeaderColor;
    DetailBand1 = &QuickRep1.addBand(report::BandType::Detail, px(kDetailHeight), QStringLiteral("DetailBand1"));
    DetailBand1->background = Qt::white;
}

void TF_Listagem5::AdicionaColuna(const QString &caption, const QString &fieldName, int widthInPixels,
                                  Qt::Alignment alignment, const report::ValueFunction &value)
{
    // The header band serves as the running position. With widths of 100 and 50 pixels, the first
    // column spans 1 to 101 and the second 111 to 161.
    const double left = ColumnHeaderBand1->elements().empty() ? px(kFirstColumnLeft)
                                                              : ColumnHeaderBand1->contentRight() + px(kColumnGap);
    const double width = px(widthInPixels);
    // Only the horizontal part of the caller's alignment is kept; the text is always centred
    // vertically.
    const Qt::Alignment align = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    report::Element &label = ColumnHeaderBand1->addLabel({left, 0, width, ColumnHeaderBand1->height()}, caption,
                                                         {{}, kColumnPoints, true, false, align});
    report::Element &field = DetailBand1->addField({left, 0, width, DetailBand1->height()}, fieldName, {},
                                                   {{}, kColumnPoints, false, false, align});
    field.value = value;

    // The small tolerance keeps a column that ends exactly on the edge from being refused through
    // floating-point rounding. The orientation test lets the page turn, and the footer fields
    // shift, only once. A column ending at pixel 800 overruns the 718 of portrait but fits
    // landscape's 1046 or so; one ending at 1100 is taken out again below, and the page stays
    // landscape.
    if (field.right() > QuickRep1.bandWidth() + 1e-6 && QuickRep1.page.orientation == report::Orientation::Portrait) {
        setOrientation(report::Orientation::Landscape);
        for (report::Element *moved : {QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            moved->rect.translate(px(kLandscapeExtraWidth), 0);
    }
    if (field.right() > QuickRep1.bandWidth() + 1e-6) {
        // Too wide even for a landscape page: the column is left out; a narrower one may follow.
        ColumnHeaderBand1->remove(&label);
        DetailBand1->remove(&field);
    }
}

// Appends to the bands without clearing them, so it expects a report that has no columns yet, as
// build gives it. The query is set even when null, before the early return.
void TF_Listagem5::CriaRelatorio(ui::DataGrid *grid, GridKind kind)
{
    dbe::Query *query = grid ? grid->query() : nullptr;
    QuickRep1.setQuery(query);
    if (!query)
        return;
    const ui::DataSetModel &model = *grid->dataModel();
    for (int column = 0; column < model.columnCount(); ++column) {
        const ui::GridColumn &info = model.column(column);
        // A hidden column is never printed, whatever the kind of grid: the listing prints what
        // the grid shows.
        if (grid->isColumnHidden(column) || !info.visible)
            continue;
        const QString fieldName = model.headerData(column, Qt::Horizontal, ui::DataSetModel::FieldNameRole).toString();
        // Fields are looked up only while the query is open; otherwise the columns are still laid
        // out, with an unknown type.
        const dbe::Field *field = query->isActive() ? query->findField(fieldName) : nullptr;
        const dbe::FieldType type = field ? field->dataType() : dbe::FieldType::Unknown;
        // A column whose width in the grid is 0 or less takes the width held by the model.
        const int width = grid->columnWidth(column) > 0 ? grid->columnWidth(column) : info.width;
        // Captured by value below, together with the field name, because the function runs when
        // rows print, after this loop has ended. The format applies to date-time values only; the
        // rest goes through displayText, with line breaks turned into spaces so that a value stays
        // on one line: "a", break, "b" prints as "a b".
        const QString dateFormat = info.displayFormat;
        // Values print as the grid shows them.
        auto shown = [fieldName, dateFormat](const report::Row &row) -> QVariant {
            const QVariant value = row.value(fieldName);
            if (!dateFormat.isEmpty() && value.typeId() == QMetaType::QDateTime)
                return value.toDateTime().toString(dateFormat);
            return ui::displayText(value).replace(QLatin1Char('\n'), QLatin1Char(' '));
        };
        AdicionaColuna(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), fieldName, width,
                       printsRightJustified(type, kind) ? Qt::AlignRight : Qt::AlignLeft, shown);
    }
}

// Compares addresses, so the grid must be the screen's own object; any grid that is neither of the
// two views counts as Classic.
TF_Listagem5::GridKind TF_Listagem5::kindOf(const TF_EntryGrid5 &screen, const ui::DataGrid &grid)
{
    if (&grid == screen.cxGridBandTV)
        return GridKind::Banded;
    if (&grid == screen.cxGridTV)
        return GridKind::Table;
    return GridKind::Classic;
}

// The title replaces the default one set by the base constructor, both in the page header and as
// the report's own title.
void TF_Listagem5::build(TF_Listagem5 &listing, TF_EntryGrid5 &screen, ui::DataGrid &grid, const QString &title)
{
    listing.CriaRelatorio(&grid, kindOf(screen, grid));
    listing.QRLabel1->text = title;
    listing.QuickRep1.title = title;
}

void TF_Listagem5::Imprime(TF_EntryGrid5 &screen, ui::DataGrid &grid, const QString &title)
{
    // The report lives on the stack and is destroyed as soon as Preview returns, so nothing may
    // hold on to its bands or elements after that.
    TF_Listagem5 listing;
    build(listing, screen, grid, title);
    listing.Preview(&screen);
}

QByteArray TF_Listagem5::ImprimePdf(TF_EntryGrid5 &screen, ui::DataGrid &grid, const QString &title)
{
    TF_Listagem5 listing;
    build(listing, screen, grid, title);
    return listing.PdfBytes();
}
