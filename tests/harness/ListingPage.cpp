// Harness page: the listing report of the request list. The request list keeps its "Imprime"
// hidden, so this page prints its grid: tick the columns to show (hidden columns never print;
// few enough columns print in portrait, more turn the page landscape) and press "Imprime".

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/C_Listagem5.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "tests/harness/HarnessRegistry.h"
#include "ui/DataGrid.h"

namespace {

void openListing(QWidget *parent)
{
    auto *screen = new TF_SolicitacaoCompraLote(parent);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();

    auto *panel = new QDialog(screen);
    panel->setWindowTitle(QStringLiteral("Listagem da lista de solicitações"));
    auto *layout = new QVBoxLayout(panel);
    auto *columns = new QListWidget(panel);
    columns->setAccessibleName(QStringLiteral("Colunas impressas"));
    auto *caption = new QLabel(QStringLiteral("&Colunas impressas"), panel);
    caption->setBuddy(columns);
    ui::DataGrid *grid = screen->cxGridPrincipal;
    // The list's grid is a banded view: it prints as one.
    screen->cxGridBandTV = grid;
    const ui::DataSetModel &model = *grid->dataModel();
    for (int c = 0; c < model.columnCount(); ++c) {
        auto *item = new QListWidgetItem(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), columns);
        item->setData(Qt::UserRole, model.column(c).fieldName);
        item->setCheckState(grid->isColumnVisible(model.column(c).fieldName) ? Qt::Checked : Qt::Unchecked);
    }
    QObject::connect(columns, &QListWidget::itemChanged, panel, [grid](QListWidgetItem *item) {
        grid->setColumnVisible(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
    auto *print = new QPushButton(QStringLiteral("&Imprime"), panel);
    print->setDefault(true);
    QObject::connect(print, &QPushButton::clicked, panel, [screen, grid] {
        TF_Listagem5::Imprime(*screen, *grid, screen->IDS_0() + screen->windowTitle());
    });
    layout->addWidget(caption);
    layout->addWidget(columns);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    layout->addLayout(buttons);
    panel->resize(320, 480);
    panel->show();
}

const harness::Registration page(QStringLiteral("Listagem da lista de solicitações"), openListing);

} // namespace
