// Harness page: the closing report of a batch, in the print preview (the batch editor prints it
// when it closes a batch). Choose the batch's key; the demo's batch 1 is open, 2 to 6 are closed.

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "purchase/RelatorioFechamento.h"
#include "tests/harness/HarnessRegistry.h"
#include "ui/EventGuard.h"

namespace {

void openClosingReport(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Relatório de fechamento do lote"));
    // One report for the dialog's life, as the batch editor keeps one.
    auto *relatorio = new purchase::RelatorioFechamento(dialog);
    auto *lote = new QSpinBox(dialog);
    lote->setRange(1, 999999999);
    lote->setValue(1);
    auto *caption = new QLabel(QStringLiteral("&Lote"), dialog);
    caption->setBuddy(lote);
    lote->setAccessibleName(QStringLiteral("Lote"));
    auto *show = new QPushButton(QStringLiteral("&Visualizar"), dialog);
    show->setDefault(true);
    QObject::connect(show, &QPushButton::clicked, dialog, [relatorio, lote, dialog] {
        ui::guard([&] { relatorio->Visualiza(lote->value(), dialog); });
    });
    auto *layout = new QVBoxLayout(dialog);
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(lote);
    row->addWidget(show);
    layout->addLayout(row);
    dialog->show();
}

const harness::Registration page(QStringLiteral("Relatório de fechamento do lote"), openClosingReport);

} // namespace
