// Harness page of the attachment tab of the request editor, on its own over the demo request
// that has two attachments (material 1010): add, describe, tick, view and delete. The request
// editor will hold the same panel in its tab "Anexos".

#include <QDialog>
#include <QVBoxLayout>

#include "engine/Query.h"
#include "purchase/SolicitacaoAnexos.h"
#include "tests/harness/HarnessRegistry.h"
#include "ui/EventGuard.h"

namespace {

void abreAnexos(QWidget *parent)
{
    auto *janela = new QDialog(parent);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->setWindowTitle(QStringLiteral("Anexos da Solicitação de Compra"));
    auto *layout = new QVBoxLayout(janela);
    auto *painel = new TF_SolicitacaoAnexos(janela);
    layout->addWidget(painel);
    janela->resize(720, 300);
    ui::guard([painel] {
        dbe::Query solicitacao;
        solicitacao.setSql(QStringLiteral("SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO FROM DURVO_MAT.SOLICITACAO_COMPRA "
                                          "WHERE CODIGO_MATERIAL = 1010 AND ID_SOLICITACAO_LOTE IS NULL"));
        solicitacao.open();
        painel->LeAnexos(solicitacao.fieldByName(QStringLiteral("ANO_SOLICITACAO")).value(),
                         solicitacao.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).value());
    });
    janela->open();
}

const harness::Registration page(QStringLiteral("Anexos de uma solicitação de compra"), abreAnexos);

} // namespace
