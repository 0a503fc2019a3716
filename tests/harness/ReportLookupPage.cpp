// Harness page: the multi-select report lookup over the demo materials, and what it returned.

#include <QMessageBox>

#include "tests/harness/HarnessRegistry.h"
#include "tests/harness/ReportLookupPage.h"

namespace {

// Opens the shared report lookup with the settings from askMaterials and shows what came back in a
// message box. Open's result has three cases: null for a cancel or an error, an empty list when no
// row was ticked, or the chosen codes.
void openReportLookup(QWidget *parent)
{
    TF_PesquisaGlobal5Report *dialog = lookup::F_PesquisaGlobal5Report();
    harness::askMaterials(*dialog);
    const std::unique_ptr<QStringList> result = dialog->Open();
    // Null is tested first because the other two cases dereference the pointer.
    const QString text = !result ? QStringLiteral("Nada foi devolvido (cancelado ou erro).")
        : result->isEmpty()       ? QStringLiteral("Uma lista vazia foi devolvida (nenhuma linha marcada).")
                                  : QStringLiteral("Devolvidos %1 valores:\n%2")
                                        .arg(result->size())
                                        .arg(result->join(QStringLiteral(", ")));
    QMessageBox::information(parent, QStringLiteral("Pesquisa para relatório"), text);
}

const harness::Registration page(QStringLiteral("Pesquisa para relatório (materiais, várias marcas)"), openReportLookup);

} // namespace
