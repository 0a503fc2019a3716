#pragma once

class QWidget;

// Where the module creates the forms it owns. Each form is a new top-level window owned by owner
// (the module's hidden main window), created hidden.

// The request list screen (TF_SolicitacaoCompraLote) that ex_solicitacao_compra_usuario opens.
// The screens live in their own library, which registers the creator when the module library
// loads (ScreenRegistration.cpp); without one, opening the screen fails with a message.
using ScreenCreator = QWidget *(*)(QWidget *owner);
void setSolicitacaoCompraLoteCreator(ScreenCreator creator);
QWidget *createSolicitacaoCompraLote(QWidget *owner);

