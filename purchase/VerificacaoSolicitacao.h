#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "purchase/RequestEditorState.h"
#include "ui/MessageService.h"

namespace dbe {
class Query;
}

namespace purchase {

// The checks a purchase request passes before it is stored, in their fixed order, and what they
// fill in on the way (unit of measure, approval state, account and cost object of a stock
// request). They read the request row being posted, the batch it belongs to (when there is one)
// and the single request editor that shows the row. The first check that fails shows its
// message, moves the focus to the editor's field where one is named and raises the silent
// abort: the post is cancelled, the save rolls back and the editor stays open on the row, which
// keeps what the checks before the failing one wrote.
//
// Order: 1 approval rules, 2 material kept in the warehouse for the user, 3 material not
// blocked, 4 material exists, may be requested, group active, 5 not a product, 6 no direct
// application material in a stock request, 7 default unit, 8 released for purchase, 9 group
// active (second test), 10 approval state, 11 cost object of the connected employee,
// 12 cost-object permission, 13 quantity, 14 account rules, 15 account and cost object of a stock
// request, 16 account field check, 17 delivery date, 18 account present, 19 requester present,
// 20 stock row of the warehouse.
class VerificacaoSolicitacao
{
public:
    // The batch row of the request (the batch editor's current row).
    struct Lote
    {
        QVariant idSolicitacaoLote;
        QDateTime dataSolicitacao;
    };

    VerificacaoSolicitacao(RequestEditorState &editor, dbe::Query &solicitacao, std::optional<Lote> lote);

    // The refusal that the checks of the material's warehouse (2, with the write-off setting, and
    // 20) would give a request of this material and type in this warehouse; empty when none.
    static QString recusaDoAlmoxarifado(const QVariant &material, const QVariant &almoxarifado, int tipo, bool utilizaBaixa);

    // Every check: a request of a batch. (A request of the list only has its values validated by
    // the request editor itself.)
    void verificaTudo();

private:
    using Campo = RequestEditorState::Campo;

    void regrasDeAlcada();                   // 1
    void materialDoAlmoxarifado();           // 2
    void materialNaoBloqueado();             // 3
    void materialPermitido();                // 4
    void naoEProduto();                      // 5
    void aplicacaoDiretaEmEstoque();         // 6
    void unidadePadrao();                    // 7
    void liberadoParaCompra();               // 8
    void grupoAtivo();                       // 9
    void situacaoDeAprovacao();              // 10
    void objetoCustoDoFuncionario();         // 11
    void permissaoObjetoCusto();             // 12
    void quantidade();                       // 13
    void regrasDaConta();                    // 14
    void contaDeEstoque();                   // 15
    void verificaCampoConta();               // 16
    void dataDeEntrega();                    // 17
    void contaInformada();                   // 18
    void solicitanteInformado();             // 19
    void estoqueDoAlmoxarifado();            // 20
    void materialEAprovacao();               // 2 to 10
    void contasEQuantidade();                // 11 to 16
    // Runs the checks; a refusal gives the approval columns back the values they had before.
    void decideAprovacaoSoSeGravar(const std::function<void()> &verificacoes);

    // Fixed and value levels of the approval rules: a level of the new item's rule that the
    // reference item's rule lacks is a divergence; extra levels of the reference item are not.
    bool niveisDivergem(const char *niveis, const QVariantMap &novo, const QVariantMap &referencia) const;

    // A refusal: message box, focus where a field is named (or on the fallback field when the
    // named one cannot take it), silent abort.
    [[noreturn]] void recusa(ui::MessageType tipo, const QString &texto, std::optional<Campo> foco = std::nullopt,
                             std::optional<Campo> alternativo = std::nullopt);
    // The material checks send the user to the warehouse, or to the material when the
    // warehouse field is locked (a batch's request takes the batch's warehouse).
    [[noreturn]] void recusaMaterial(ui::MessageType tipo, const QString &texto);

    QVariant valor(const char *campo) const;
    bool nulo(const char *campo) const;
    double numero(const char *campo) const;
    void escreve(const char *campo, const QVariant &valor);
    bool unificadoEVisivel() const;

    RequestEditorState &m_editor;
    dbe::Query &m_solicitacao;
    std::optional<Lote> m_lote;

    // Carried from the material steps to the approval state.
    int m_confirmaCompra = 0;
    QDateTime m_agora;
    // The family and group names read by step 4, for the message of step 9.
    QString m_familia;
    QString m_grupo;
};

} // namespace purchase
