// Part of the shared library only: hands the module the real request list screen.
#include "module/ScreenFactory.h"

#include "purchase/U_SolicitacaoCompraLote.h"

namespace {

QWidget *createScreen(QWidget *owner)
{
    return new TF_SolicitacaoCompraLote(owner);
}

const bool s_registered = [] {
    setSolicitacaoCompraLoteCreator(&createScreen);
    return true;
}();

} // namespace
