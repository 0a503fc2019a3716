/*
 * Holds one replaceable factory per editor; the create functions call the registered one and
 * return null while it is empty.
 */
#include "purchase/Editors.h"

#include <utility>

namespace purchase {

namespace {

LoteEditorFactory &loteFactory()
{
    // Built on first use, so a registration that runs during another file's static initialisation
    // still finds a constructed factory.
    static LoteEditorFactory factory;
    return factory;
}

SolicitacaoEditorFactory &solicitacaoFactory()
{
    static SolicitacaoEditorFactory factory;
    return factory;
}

} // namespace

LoteEditorFactory setLoteEditorFactory(LoteEditorFactory factory)
{
    return std::exchange(loteFactory(), std::move(factory));
}

SolicitacaoEditorFactory setSolicitacaoEditorFactory(SolicitacaoEditorFactory factory)
{
    return std::exchange(solicitacaoFactory(), std::move(factory));
}

std::unique_ptr<LoteEditor> createLoteEditor(QWidget *owner)
{
    return loteFactory() ? loteFactory()(owner) : nullptr;
}

std::unique_ptr<SolicitacaoEditor> createSolicitacaoEditor()
{
    return solicitacaoFactory() ? solicitacaoFactory()() : nullptr;
}

} // namespace purchase
