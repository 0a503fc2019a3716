#pragma once

#include "framework/C_Relatorio_Default5.h"

class TF_EntryGrid5;

namespace ui {
class DataGrid;
}

// The listing report: prints what a list screen's grid shows, one column per grid column. It is
// the default page without its two lines, with a column-header band and a detail band that
// CriaRelatorio fills from the grid.
class TF_Listagem5 : public TF_Relatorio_Default5
{
    Q_OBJECT
public:
    // The kinds of grid a list screen has; they differ in which columns print right-justified.
    enum class GridKind {
        Classic,    // `Grid`: numbers right-justified
        Table,      // `cxGridTV`: numbers, texts and dates right-justified
        Banded      // `cxGridBandTV`: as the table view
    };
    Q_ENUM(GridKind)

    explicit TF_Listagem5(QObject *parent = nullptr);

    report::Band *ColumnHeaderBand1 = nullptr;   // 20 pixels, silver; the column captions
    report::Band *DetailBand1 = nullptr;         // 17 pixels, white; the column values

    // Builds the columns from the grid's visible columns, left to right: the report's rows become
    // the grid's query. A grid without a query leaves the report empty (title and footer only).
    // The page turns landscape when the columns do not fit across a portrait page; columns that do
    // not fit even then are left out.
    void CriaRelatorio(ui::DataGrid *grid, GridKind kind);

    // One column: its caption, field, width on screen (pixels) and alignment.
    void AdicionaColuna(const QString &caption, const QString &fieldName, int widthInPixels,
                        Qt::Alignment alignment, const report::ValueFunction &value = {});

    // The list screen's "Imprime": the listing of `grid`, titled `title`, in the print preview.
    static void Imprime(TF_EntryGrid5 &screen, ui::DataGrid &grid, const QString &title);
    // The same listing as PDF bytes (for tests and batch printing).
    static QByteArray ImprimePdf(TF_EntryGrid5 &screen, ui::DataGrid &grid, const QString &title);

    // The grid kind of a grid of the screen (which of Grid, cxGridTV, cxGridBandTV it is).
    static GridKind kindOf(const TF_EntryGrid5 &screen, const ui::DataGrid &grid);

private:
    static void build(TF_Listagem5 &listing, TF_EntryGrid5 &screen, ui::DataGrid &grid, const QString &title);
};
