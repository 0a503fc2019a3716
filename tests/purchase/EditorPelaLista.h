#pragma once

// The single request editor reached as a user reaches it from the request list: "Altera" on a
// request outside batches, or "Altera" on a batch and then "Adiciona" in the batch editor. The
// action runs inside the editor's modal loop; an editor still open afterwards is closed without
// saving anything more.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "ui/DataGrid.h"

namespace editorpelalista {

using Editor = TF_Detalhe_Solicitacao_Compra_Usuario;

// The list of company 1 with every situation shown.
inline void mostraTudo(TF_SolicitacaoCompraLote &lista)
{
    for (QCheckBox *box : {lista.chkNaoAprovadas, lista.chkCompradas, lista.chkIncompletas})
        if (!box->isChecked())
            box->click();
}

// Runs acao in the first editor of type T that opens while `abre` runs; closes what is left.
template <typename T>
void naJanela(const std::function<void()> &abre, const std::function<void(T &)> &acao)
{
    bool abriu = false;
    ui::whenModalOpens([&](QWidget *janela) {
        if (auto *tela = qobject_cast<T *>(janela)) {
            abriu = true;
            QApplication::setActiveWindow(tela);
            acao(*tela);
        }
        if (janela->isVisible())
            janela->close();
    });
    abre();
    if (!abriu)
        ui::clearModalCallbacks();
    QVERIFY2(abriu, T::staticMetaObject.className());
}

// "Altera" (Alt+Enter) on the list's request `numero`.
inline void altera(TF_SolicitacaoCompraLote &lista, int numero, const std::function<void(Editor &)> &acao)
{
    lista.B_LocalizaClick();
    QVERIFY2(lista.MainTable->locate({QStringLiteral("NUMERO_SOLICITACAO")}, {numero}), "request not listed");
    lista.cxGridPrincipal->setFocus();
    naJanela<Editor>([&] {
        QApplication::setActiveWindow(&lista);
        QTest::keyClick(&lista, Qt::Key_Return, Qt::AltModifier);
    }, [&](Editor &e) {
        acao(e);
        if (e.isVisible() && e.MainTable && e.MainTable->state() != dbe::DataSetState::Browse)
            e.MainTable->cancel();
    });
}

// "Altera" on the list's batch `lote`, then "Adiciona" in the batch editor.
inline void adicionaNoLote(TF_SolicitacaoCompraLote &lista, double lote, const std::function<void(Editor &)> &acao)
{
    lista.B_LocalizaClick();
    QVERIFY2(lista.MainTable->locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {lote}), "batch not listed");
    naJanela<TF_SolicitacaoCompraLoteDetalhe>([&] { lista.B_AlteraClick(); }, [&](TF_SolicitacaoCompraLoteDetalhe &tela) {
        naJanela<Editor>([&] { QTest::mouseClick(tela.B_Adiciona, Qt::LeftButton); }, [&](Editor &e) {
            acao(e);
            if (e.MainTable && e.MainTable->state() != dbe::DataSetState::Browse)
                e.MainTable->cancel();
        });
        if (tela.MainTable && tela.MainTable->state() != dbe::DataSetState::Browse)
            tela.MainTable->cancel();
    });
}

} // namespace editorpelalista
