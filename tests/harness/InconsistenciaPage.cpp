// Harness pages: an accounting posting that fails inside the database with the marker
// "CTB_ONLINE", handed to the error dialog as the module's exception handler would. The dialog
// lists the user's pending inconsistencies (the demo has two for COMPRADOR) and clears them when
// the list closes; with none left it shows the translated error.

#include <QPointer>
#include <QStringList>

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"
#include "errors/U_Erro.h"
#include "tests/harness/HarnessRegistry.h"
#include "ui/EventGuard.h"

namespace {

TF_Erro &errorDialog(QWidget *parent)
{
    static QPointer<TF_Erro> dialog;
    if (!dialog)
        dialog = new TF_Erro(parent);
    return *dialog;
}

// The demo database's substitute for a posting that fails, then the error dialog.
void raiseCtbOnline(QWidget *parent)
{
    try {
        dbe::Query falha;
        falha.setSql(QStringLiteral("BEGIN DURVO_FIS.PKG_TESTE_CONTABIL.falha_ctb_online(:motivo); END;"));
        falha.paramByName(QStringLiteral("motivo"))
            .setAsString(QStringLiteral("nota fiscal 45871 sem objeto de custo no rateio"));
        falha.execSql();
    } catch (const std::exception &error) {
        ui::guard([&] { errorDialog(parent).Translate(nullptr, error); });
    }
}

// Three more failed postings of the connected user, one with a description of 2000 characters.
void recordPostings()
{
    QString longa;
    for (int i = 1; longa.size() < 2000; ++i)
        longa += QStringLiteral("Nº %1: rateio do item sem objeto de custo na conta contábil 3.1.04; ")
                     .arg(i, 3, 10, QLatin1Char('0'));
    const QStringList descricoes{longa.left(2000), QStringLiteral("Período contábil fechado para a data de lançamento."),
                                 QStringLiteral("Histórico padrão 17 inexistente para a empresa 1.")};
    dbe::Query proximo;
    proximo.setSql(QStringLiteral("SELECT NVL(MAX(ID_INCONSISTENCIA_PENDENTE), 0) ID FROM DURVO_FIS.INCONSISTENCIA_PENDENTE"));
    proximo.open();
    int id = proximo.fieldByName(QStringLiteral("ID")).asInteger();

    dbe::Query insere;
    insere.setSql(QStringLiteral(
        "INSERT INTO DURVO_FIS.INCONSISTENCIA_PENDENTE (ID_INCONSISTENCIA_PENDENTE, USUARIO, CODIGO_EMPRESA, DATA,"
        " CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (:id, USER, 1, TRUNC(SYSDATE) - :dias, :chave, 'NFE',"
        " :documento, :descricao)"));
    dbe::Transaction transaction(*insere.database());
    for (int i = 0; i < descricoes.size(); ++i) {
        ++id;
        insere.paramByName(QStringLiteral("id")).setAsInteger(id);
        insere.paramByName(QStringLiteral("dias")).setAsInteger(i);
        insere.paramByName(QStringLiteral("chave")).setAsString(QStringLiteral("2024/%1").arg(id, 6, 10, QLatin1Char('0')));
        insere.paramByName(QStringLiteral("documento")).setAsString(QStringLiteral("%1").arg(46000 + id, 9, 10, QLatin1Char('0')));
        insere.paramByName(QStringLiteral("descricao")).setAsString(descricoes.at(i));
        insere.execSql();
    }
    transaction.commit();
}

const harness::Registration listPage(QStringLiteral("Inconsistências Contábeis: erro CTB_ONLINE"),
                                     [](QWidget *parent) { raiseCtbOnline(parent); });

const harness::Registration recordPage(QStringLiteral("Inconsistências Contábeis: três pendências novas e erro CTB_ONLINE"),
                                       [](QWidget *parent) {
                                           ui::guard([] { recordPostings(); });
                                           raiseCtbOnline(parent);
                                       });

} // namespace
