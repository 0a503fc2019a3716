// Harness page: the batch editor on the demo's open batch 1, opened from the request list as
// "Altera" opens it (the list stays behind it, as in the workbench).

#include <QTimer>

#include "engine/Query.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "tests/harness/HarnessRegistry.h"
#include "ui/EventGuard.h"

namespace {

constexpr double LoteDaDemonstracao = 1;

void openBatchEditor(QWidget *parent)
{
    auto *lista = new TF_SolicitacaoCompraLote(parent);
    lista->setAttribute(Qt::WA_DeleteOnClose);
    lista->show();
    // Opened once the list has searched, outside the page's own call (the editor is modal).
    QTimer::singleShot(0, lista, [lista] {
        ui::guard([lista] {
            if (lista->MainTable->locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {LoteDaDemonstracao}))
                lista->B_AlteraClick();
        });
    });
}

const harness::Registration page(QStringLiteral("Editor de lote de solicitações (lote 1 da demonstração)"), openBatchEditor);

} // namespace
