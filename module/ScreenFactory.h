#pragma once

class QWidget;

// Where the module creates the forms it owns, so switching a stand-in for the real form is a
// change in ScreenFactory.cpp only. Each form is a new top-level window owned by owner (the
// module's hidden main window), created hidden.

// The request list screen (TF_SolicitacaoCompraLote) that ex_solicitacao_compra_usuario opens.
QWidget *createSolicitacaoCompraLote(QWidget *owner);

// The module-wide lookup dialogs (TF_PesquisaGlobal, TF_PesquisaGlobal2, TF_PesquisaGlobal5,
// TF_PesquisaGlobal5Report); null while the lookup dialogs are not part of the build.
QWidget *createPesquisaGlobal(QWidget *owner);
QWidget *createPesquisaGlobal2(QWidget *owner);
QWidget *createPesquisaGlobal5(QWidget *owner);
QWidget *createPesquisaGlobal5Report(QWidget *owner);
