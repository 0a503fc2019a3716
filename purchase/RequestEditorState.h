#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace purchase {

// What the checks on save of a batch's requests read from the single request editor that
// shows the request: the configuration it read when it was shown, which parts of the form are
// in use, the values of the request row, and where to put the focus when a check refuses.
class RequestEditorState
{
public:
    virtual ~RequestEditorState() = default;

    // The fields a check may send the user back to.
    enum class Campo {
        Numero,
        Data,
        Tipo,
        Empresa,
        Material,
        Quantidade,
        PrevisaoEntrega,
        Solicitante,
        Almoxarifado,
        OrdemServico,
        ObjetoCusto,
        Empenho,
    };

    // Configuration values read at the last show.
    virtual int planoContasUnificado() const = 0;           // 1 = unified chart of accounts
    virtual int utilizaBaixaSolicitCompra() const = 0;      // 1 = requests bound to a warehouse's stock
    // "P" (a single request from the list) or "L" (a request of a batch).
    virtual QString origem() const = 0;
    // The view-only mode of the last show.
    virtual bool somenteVisualizacao() const = 0;
    // The group "Classificação Consumo" (account and cost object) is in use for this request.
    virtual bool classificacaoVisivel() const = 0;
    // A value of the request row being edited (null when the row has no such field).
    virtual QVariant valorCampo(const QString &nomeCampo) const = 0;
    // The control of a field, and moving the focus there.
    virtual QWidget *controle(Campo campo) const = 0;
    virtual void focaCampo(Campo campo) = 0;

    // What the editor's account check read for an account of the request's company: whether
    // the account needs a cost object, how many cost objects its apportionment allows, and its
    // ledger key (all 0 / null when the company's chart has no such account).
    struct DadosConta
    {
        double possuiCentroCusto = 0;
        double possuiObjetoCusto = 0;
        QVariant codigoContaContabil;
    };
    // Runs the editor's account check for the account; it may set or clear the request's cost
    // object.
    virtual DadosConta verificaContaContabil(double codigoEmpenho) = 0;
    // Runs the account field's exit check; a refusal shows its message and aborts silently.
    virtual void verificaCampoConta() = 0;
};

} // namespace purchase
