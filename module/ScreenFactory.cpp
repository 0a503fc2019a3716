/*
 * Keeps one process-wide creator pointer: registering overwrites it, and creating a screen calls
 * it or throws dbe::Error while it is null.
 */
#include "module/ScreenFactory.h"

#include "engine/Errors.h"

namespace {
ScreenCreator s_solicitacaoCompraLote = nullptr;
}

void setSolicitacaoCompraLoteCreator(ScreenCreator creator)
{
    s_solicitacaoCompraLote = creator;
}

QWidget *createSolicitacaoCompraLote(QWidget *owner)
{
    if (!s_solicitacaoCompraLote)
        throw dbe::Error(QStringLiteral("A tela de Solicitação de Compra não faz parte deste módulo."));
    return s_solicitacaoCompraLote(owner);
}
