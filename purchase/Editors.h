#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace dbe {
class Query;
}

// How the request list reaches its two editors: the batch editor (one per list, created with
// the list as owner) and the single request editor (one per change or delete, released right
// after). The editor forms register a factory here; while none is registered the list tells the
// user that the editor is not available, so the list works before the editors exist.
namespace purchase {

// What the list asks of the batch editor (TF_SolicitacaoCompraLoteDetalhe).
class LoteEditor
{
public:
    virtual ~LoteEditor() = default;
    virtual void setUtilizaBaixa(int value) = 0;
    virtual void NovoRegistro(dbe::Query &mainTable) = 0;
    virtual void AlteraRegistro(dbe::Query &mainTable) = 0;
    virtual void ExcluiRegistro(dbe::Query &mainTable, bool pergunta, int retorno) = 0;
};

// What the list asks of the single request editor (TF_Detalhe_Solicitacao_Compra_Usuario).
class SolicitacaoEditor
{
public:
    virtual ~SolicitacaoEditor() = default;
    virtual void setOrigem(const QString &origem) = 0;     // the editor's vOrigem
    virtual void AlteraRegistro(dbe::Query &mainTable) = 0;
    virtual void ExcluiRegistro(dbe::Query &mainTable) = 0;
};

// The batch editor is created with the list as owner; destroying the returned object releases
// the editor form.
using LoteEditorFactory = std::function<std::unique_ptr<LoteEditor>(QWidget *owner)>;
// The single editor belongs to the module's application object; destroying the returned
// object releases it.
using SolicitacaoEditorFactory = std::function<std::unique_ptr<SolicitacaoEditor>()>;

// Each setter returns the factory it replaces (tests put the previous one back).
LoteEditorFactory setLoteEditorFactory(LoteEditorFactory factory);
SolicitacaoEditorFactory setSolicitacaoEditorFactory(SolicitacaoEditorFactory factory);

// Null while no editor form is registered.
std::unique_ptr<LoteEditor> createLoteEditor(QWidget *owner);
std::unique_ptr<SolicitacaoEditor> createSolicitacaoEditor();

} // namespace purchase
