#include "ScreenFactory.h"

#include "PlaceholderScreen.h"

// Switching to the real list screen: include "purchase/U_SolicitacaoCompraLote.h" and return
// new TF_SolicitacaoCompraLote(owner) here (module/CMakeLists.txt already links the screens'
// libraries when they exist).
QWidget *createSolicitacaoCompraLote(QWidget *owner)
{
    return new PlaceholderScreen(owner);
}

// The lookup dialogs join here once they exist (lookup/C_PesquisaGlobal*.h).
QWidget *createPesquisaGlobal(QWidget *)
{
    return nullptr;
}

QWidget *createPesquisaGlobal2(QWidget *)
{
    return nullptr;
}

QWidget *createPesquisaGlobal5(QWidget *)
{
    return nullptr;
}

QWidget *createPesquisaGlobal5Report(QWidget *)
{
    return nullptr;
}
