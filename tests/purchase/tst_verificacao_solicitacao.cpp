// The checks a purchase request passes before it is stored, through the real batch editor and
// the real single request editor on the demo database: each refusal reached from a planted row
// (its message, the field that gets the focus, nothing stored, the editor still open on the
// typed values), the approval state and the values the checks fill in, and the request list's
// single editor refusing a quantity of 0.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "data/ShortDate.h"
#include "data/Utilities.h"
#include "engine/DateTime.h"
#include "engine/Query.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/FixtureMain.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"

using testsupport::FixtureDatabase;
using testsupport::typeAndLeave;
using Lote = TF_SolicitacaoCompraLoteDetalhe;
using Editor = TF_Detalhe_Solicitacao_Compra_Usuario;

namespace {

// Demo batch 1: stock, company 1, warehouse 2, requester 6, two days old; its requests
// 1 (1001, family 1 group 1), 2 (1002) and 3 (1003, group 2) await approval.
constexpr double LoteEstoque = 1;
// Demo batch 15: stock, warehouse 2; its requests of 1028 (group with ATIVO 2) and 1026 (no stock
// row anywhere) were entered before their records changed.
constexpr double LoteCadastroAlterado = 15;
// Demo batch 8: stock, warehouse 2, its only request (1003) has no approval state.
constexpr double LoteDeUmaSolicitacao = 8;
// A direct-application batch of company 1 planted by the tests, without requests.
constexpr double LoteAplicacaoDireta = 900;
// Sentinel for a delivery date that is not typed. It has to lie outside the day offsets the tables
// use, and 0 would not do: 0 is a case of its own, a delivery on the very day of the batch, while
// -1 is the refused day before it.
constexpr int SemData = -999;

// One test's world: its own demo database, the collected errors, the message script and the
// request list. Statements that prepare a case have to run before the first comLote, because that
// call opens the screens that read them. Members are destroyed in reverse order, so tela stands
// last and goes before the database it works on.
struct Ambiente
{
    FixtureDatabase db;
    // Collects errors reported while the test runs. The tests end by requiring it to be empty, so
    // an error that changed nothing visible on the screen still fails them.
    testsupport::ReportedErrors erros;
    // A message box no test expects fails the test instead of waiting for a user.
    ui::ScriptedMessages inesperadas;
    // Null until comLote first needs the list, or until a test builds it itself. It is not created
    // in the constructor, so that a test can still change configuration and rows before the list
    // opens.
    std::unique_ptr<TF_SolicitacaoCompraLote> tela;

    // The user name decides which permissions and which employee's cost object apply. COMPRADOR is
    // the default, and the expected approver in the stored rows is that same name; only the cost
    // object test for users without one passes another.
    explicit Ambiente(const QString &usuario = QStringLiteral("COMPRADOR"))
        : db(FixtureDatabase::Demo, usuario)
    {
        // The offset is the distance from the current hour to 12: at 23h it is -11, at 3h it is 9.
        // The shifted clock thus stays around midday of the same calendar day, and a test that
        // compares dates does not cross midnight between storing a row and checking it.
        constexpr int MeioDia = 12;
        db.setClockOffset(MeioDia - QTime::currentTime().hour());
        db.bindAlias();
        // The batch is planted before any screen exists, so the list finds it when it opens. TIPO
        // 2 makes it a direct application, and its date is yesterday at midnight: the delivery
        // date the tests type, today plus 5, therefore lies 6 days after it and passes the date
        // check.
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO,"
                               " DESCRICAO, ORIGEM, TIPO, PRIORIDADE, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO)"
                               " VALUES (?1, 1, ?2, 'APLICAÇÃO DIRETA', 'L', 2, 0, 1, 6)"),
                {LoteAplicacaoDireta, QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))});
    }
    // Runs before any member is destroyed, so the screen is taken down while the message script
    // and the database are still there to serve whatever it does on the way out.
    ~Ambiente() { tela.reset(); }

    // Runs several statements given in one string. Empty parts are skipped, so an empty string
    // runs nothing and a trailing semicolon does no harm, which lets the tables join fragments
    // that end in one. The split does not know SQL: a semicolon inside a quoted literal would cut
    // the statement in two.
    void executa(const QString &sql)
    {
        for (const QString &comando : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            db.exec(comando);
    }

    // Opens the batch in the batch editor as the list's "Altera" does and runs acao inside it.
    void comLote(double id, const std::function<void(Lote &)> &acao)
    {
        // Built on the first call and reused by later ones. The click toggles a check box, so the
        // three clicks belong to the creation: repeated on a second call they would switch the
        // filters back.
        if (!tela) {
            tela = std::make_unique<TF_SolicitacaoCompraLote>();
            testsupport::showActive(tela.get());
            for (QCheckBox *box : {tela->chkNaoAprovadas, tela->chkCompradas, tela->chkIncompletas})
                box->click();
        }
        // The edit action works on the list's current row, so the list is moved to the batch
        // first. A failed check returns from comLote alone: the test is marked as failed, but the
        // calling slot goes on with its next statement.
        QVERIFY2(tela->MainTable->locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {id}), "batch not listed");
        bool rodou = false;
        // Registered before the click, because the modal editor blocks the caller until it is
        // closed and the callback has to run inside that time. For the same reason the lambda may
        // capture locals by reference: they outlive the modal call. A window of another type is
        // closed too, so the test ends with rodou false instead of waiting.
        ui::whenModalOpens([&](QWidget *janela) {
            auto *lote = qobject_cast<Lote *>(janela);
            if (lote) {
                rodou = true;
                testsupport::showActive(lote);
                acao(*lote);
            }
            // A check that fails inside acao leaves it early and may leave the batch row in edit
            // or insert. Cancelling first means the window is not closed with a change pending.
            if (lote && lote->MainTable && lote->MainTable->state() != dbe::DataSetState::Browse)
                lote->MainTable->cancel();
            // Closing is what lets the click below return; without it the modal loop would go on.
            janela->close();
        });
        // Returns once the callback has run and the window is closed. The flag checked afterwards
        // tells a test whose acao never ran from one whose checks all passed.
        tela->B_AlteraClick();
        QVERIFY(rodou);
    }

    // Runs acao in the single request editor that the batch editor's button (or double click)
    // opens; the editor is closed afterwards without saving anything more.
    static void noEditor(Lote &lote, const std::function<void()> &abre, const std::function<void(Editor &)> &acao)
    {
        // The same scheme as in comLote, one modal level deeper: the callback waits for the window
        // that abre opens, and abriu proves that it was the request editor and not some other
        // window.
        bool abriu = false;
        ui::whenModalOpens([&](QWidget *janela) {
            auto *editor = qobject_cast<Editor *>(janela);
            if (editor) {
                abriu = true;
                // The tests read QApplication::focusWidget() to see where a refusal puts the
                // focus, and that depends on the editor being the active window.
                QApplication::setActiveWindow(editor);
                acao(*editor);
            }
            // The editor works on the batch editor's request query, so a refused save leaves that
            // query in Insert or Edit. The cancel drops the row, which is why the batch is back to
            // its 3 requests after a refusal. After a successful save the query is in Browse and
            // there is nothing to cancel.
            if (lote.Q_SolicitacaoCompra->state() != dbe::DataSetState::Browse)
                lote.Q_SolicitacaoCompra->cancel();
            // A save that succeeds has already closed the editor, so only one left open by a
            // refusal or a failed check is closed here.
            if (janela->isVisible())
                janela->close();
        });
        // abre is a mouse click or a double click that opens the modal window, so this line
        // returns after the callback above has finished and the window is gone.
        abre();
        QVERIFY(abriu);
    }

    QVariant valor(const QString &sql, const QVariantList &args = {}) { return db.value(sql, args); }
};

// Material and quantity of a new request, and a delivery date in days from the batch's date.
void preencheNovaSolicitacao(Editor &e, const QString &material, const QString &quantidade, int previsaoDias,
                             const QDate &dataDoLote)
{
    // The material goes first and every field is left after typing, so the checks and fill-ins
    // tied to leaving a field run in the order a user would cause them. A case that wants the save
    // itself to refuse must therefore give values that pass here and change the data afterwards.
    typeAndLeave(e.DBEdit2, material);
    typeAndLeave(e.DBEdit3, quantidade);
    // With SemData the date field is not touched at all, so the request keeps whatever date the
    // editor gave it. Otherwise the date is typed as digits alone: the 5th of March 2024 becomes
    // 05032024.
    if (previsaoDias != SemData)
        typeAndLeave(e.AdrockDBDateTimeEdit2, dataDoLote.addDays(previsaoDias).toString(QStringLiteral("ddMMyyyy")));
}

// Reads the dataset and not the edit control, so a match shows that the typed text reached the
// row. The comparison is made on text: a quantity typed as 2 must come back as "2".
QString campo(Editor &e, const char *nome)
{
    return e.MainTable->fieldByName(QLatin1String(nome)).asString();
}

// "Grava" (Ctrl+S) refused with the message: the editor stays open on the row (new unless said)
// with what was typed, and the focus is on the named field ("": where it was).
void gravaERecusa(Editor &e, int tipo, const QString &mensagem, const QString &foco, const QString &material,
                  const QString &quantidade, dbe::DataSetState estado = dbe::DataSetState::Insert)
{
    // Taken before the key press, because an empty foco means that the refusal must leave the
    // focus on this very widget.
    QWidget *focoAntes = QApplication::focusWidget();
    {
        // The inner scope limits this script to the key press. A message that comes after the
        // brace is no longer expected here and would not be mistaken for the refusal.
        ui::ScriptedMessages m;
        m.expect(ui::MessageType(tipo), mensagem);
        // The key click is handled synchronously: the save runs, its message is answered by the
        // script and control comes back before the next line. The check on allConsumed then
        // catches the opposite failure, a save that showed no message.
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
    }
    // A refused save must neither close the editor nor post the row. The state shows whether the
    // row is still the new one (Insert) or the stored one being changed (Edit), and the two fields
    // show that the typed values were not reset.
    QVERIFY(e.isVisible());
    QCOMPARE(e.MainTable->state(), estado);
    QCOMPARE(campo(e, "CODIGO_MATERIAL"), material);
    QCOMPARE(campo(e, "QUANTIDADE"), quantidade);
    // When nothing has the focus the name becomes an empty string, which cannot equal a non-empty
    // foco, so a lost focus fails the comparison instead of dereferencing null.
    QWidget *agora = QApplication::focusWidget();
    if (foco.isEmpty())
        QCOMPARE(agora, focoAntes);
    else
        QCOMPARE(agora ? agora->objectName() : QString(), foco);
}

// Builds the text that the messages about a deactivated group carry in brackets, with the names
// read from the database so the tables need not repeat them. For family 1 and group 8 it gives
// "FAMILIA = 1 - ", the family's name, "; GRUPO = 8 - " and the group's name.
QString nomeDoGrupo(Ambiente &a, int familia, int grupo)
{
    return QStringLiteral("FAMILIA = %1 - %2; GRUPO = %3 - %4")
        .arg(familia)
        .arg(a.valor(QStringLiteral("SELECT NOME FROM DURVO_MAT__FAMILIA WHERE CODIGO_FAMILIA = ?1"), {familia}).toString())
        .arg(grupo)
        .arg(a.valor(QStringLiteral("SELECT NOME FROM DURVO_MAT__GRUPO WHERE CODIGO_FAMILIA = ?1 AND CODIGO_GRUPO = ?2"),
                     {familia, grupo})
                 .toString());
}

} // namespace

// Every test slot builds its own Ambiente, so rows planted for one case do not reach the next. The
// usual course is to plant, take a snapshot of the requests table, open batch and editor, save
// with Ctrl+S, and compare the table once both windows are closed. A slot ending in _data supplies
// the rows for the slot of the same name.
class TstVerificacaoSolicitacao : public QObject
{
    Q_OBJECT
private slots:
    void recusasDeUmaSolicitacaoDoLote_data();
    void recusasDeUmaSolicitacaoDoLote();
    void recusasDeAplicacaoDireta_data();
    void recusasDeAplicacaoDireta();
    void funcionarioSemObjetoDeCusto_data();
    void funcionarioSemObjetoDeCusto();
    void gravadaComOQueAsVerificacoesPreenchem_data();
    void gravadaComOQueAsVerificacoesPreenchem();
    void unicaSolicitacaoAlteradaNaoEComparadaConsigo();
    void alteracaoDeItemComCadastroAlterado_data();
    void alteracaoDeItemComCadastroAlterado();
    void situacaoDeAprovacaoJaDefinidaEMantida();
    void recusadaECorrigidaDecideAAprovacaoDeNovo_data();
    void recusadaECorrigidaDecideAAprovacaoDeNovo();
    void referenciaComNivelAMaisNaoImpede();
    void contaEObjetoDeCustoDaAplicacaoDireta_data();
    void contaEObjetoDeCustoDaAplicacaoDireta();
    void quantidadeZeroNaListaRecusada();
};

// --- refusals ----------------------------------------------------------------------------------

void TstVerificacaoSolicitacao::recusasDeUmaSolicitacaoDoLote_data()
{
    // For what the screens must already find when they open, such as configuration, the batch's
    // own fields or its stored requests.
    QTest::addColumn<QString>("preparo");      // native statements before the batch opens
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("quantidade");
    QTest::addColumn<int>("previsao");         // days from the batch's date; SemData: not typed
    // For what must change only after the typed values were accepted. Run earlier, the same
    // statement could make the material field refuse on leaving it, and the case would no longer
    // test the check made on saving.
    QTest::addColumn<QString>("plantio");      // native statements after the values were typed
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("mensagem");     // "%GRUPO(f,g)" stands for the family and group names
    QTest::addColumn<QString>("foco");         // the field with the focus afterwards; "": unchanged

    const int erro = int(ui::MessageType::Error);
    const int aviso = int(ui::MessageType::Warning);
    // With the write-off setting on, the warehouse check comes early and can refuse with its own
    // message. Cases aimed at a later check switch it off with this fragment; it ends in a
    // semicolon so that further statements can follow it.
    const QString semBaixa = QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_BAIXA_SOLICIT_COMPRA = 0;");
    const QString diverge = QStringLiteral(" diverge da regra dos ítens já incluídos!");

    // The batch stays a stock batch while its three stored requests become direct applications, so
    // the new stock request conflicts with the rows beside it. The update has to come before
    // opening, since the batch editor loads those rows.
    QTest::newRow("mistura de tipos") << "UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET TIPO = 2 WHERE ID_SOLICITACAO_LOTE = 1"
                                      << "1001" << "2" << SemData << "" << aviso
                                      << "Não é permitido misturar itens de \"Aplicação Direta\" e \"Estoque\"  no mesma solicitação de compras"
                                      << "";
    // 1003 belongs to group 2, so removing that group's rule leaves the new item without one,
    // while the rules for the batch's group 1 requests are untouched.
    QTest::newRow("grupo sem regra de alçada") << "" << "1003" << "2" << SemData
                                               << "DELETE FROM DURVO_GER__ALCADA_WF_GRUPO WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 2"
                                               << aviso
                                               << "Este item não pode ser incluído na solicitação de compras porque não possui Regras de Alçada de compras tipo \"Estoque\" para a Família: 1 - %F1 e o Grupo: 2 - %G2"
                                               << "";
    // Changing group 2 alone gives the new item a second level that differs from the rule of the
    // batch's group 1 items. The opposite direction, an extra rule on the reference's side, is
    // accepted; see referenciaComNivelAMaisNaoImpede.
    QTest::newRow("regra do grupo diverge") << "" << "1003" << "2" << SemData
                                            << "UPDATE DURVO_GER__ALCADA_WF_GRUPO SET NIVEL_2 = 'DIRETOR' WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 2"
                                            << aviso
                                            << "Este item não pode ser incluído na solicitação de compras porque a Regra de Alçada para a Família 1 - %F1 e Grupo 2 - %G2" + diverge
                                            << "";
    // Both groups are switched to rules by value first, so the plain level comparison is not what
    // stops the item. The value row (100, COMPRADOR) is then added under rule 2 alone, and that is
    // the difference the refusal reports.
    QTest::newRow("regra por valor diverge") << "" << "1003" << "2" << SemData
                                             << "UPDATE DURVO_GER__ALCADA_WF_GRUPO SET ALCADA_VALOR = 1 WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 2;"
                                                "UPDATE DURVO_GER__ALCADA_WF_GRUPO SET ALCADA_VALOR = 1 WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 1;"
                                                "INSERT INTO DURVO_GER__ALCADA_WF_GRUPO_VALOR (ID_ALCADA_WF_GRUPO, ALCADA_VALOR, NIVEL_1) VALUES (2, 100, 'COMPRADOR')"
                                             << aviso
                                             << "Este item não pode ser incluído na solicitação de compras porque a Regra de Alçada (POR VALOR) para a Família 1 - %F1 e Grupo 2 - %G2" + diverge
                                             << "";
    // The write-off setting is left on here, so the missing stock row is caught by the warehouse
    // check, with an information box. The last case of this table makes the same deletion with the
    // setting off and ends at a different check.
    QTest::newRow("fora do almoxarifado") << "" << "1001" << "2" << SemData
                                          << "DELETE FROM DURVO_MAT__ESTOQUE WHERE CODIGO_MATERIAL = 1001 AND CODIGO_ALMOXARIFADO = 2"
                                          << int(ui::MessageType::Information)
                                          << "Material não pertence ao almoxarifado informado, verifique!" << "DBEdit2";
    // A block is a row of type 'B' in the history table; the material's own record does not
    // change. The case thus shows that the save looks at the history again and does not rely on
    // what was read when the material was typed.
    QTest::newRow("bloqueado") << "" << "1001" << "2" << SemData
                               << "INSERT INTO DURVO_MAT__HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL, TIPO) VALUES (99, 1001, 'B')"
                               << erro << "Não é possível realizar esta operação com um material bloqueado !" << "DBEdit2";
    // Permission is held per user, family and group, so only COMPRADOR's row for 1/1 is changed.
    // The message is the same for a material that does not exist, hence the focus on the material
    // field.
    QTest::newRow("grupo não permitido ao usuário") << semBaixa << "1001" << "2" << SemData
                                                    << "UPDATE DURVO_MAT__GRUPO_USUARIO SET SOLICITA_COMPRA = 0 WHERE USUARIO = 'COMPRADOR' AND CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 1"
                                                    << erro << "Material inexistente ou não permitido!" << "DBEdit2";
    QTest::newRow("grupo inativo") << semBaixa << "1001" << "2" << SemData
                                   << "UPDATE DURVO_MAT__GRUPO SET ATIVO = 0 WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 1"
                                   << erro << "Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(%GRUPO11)"
                                   << "DBEdit2";
    QTest::newRow("produto") << semBaixa << "1001" << "2" << SemData
                             << "UPDATE DURVO_MAT__MATERIAL SET TIPO_MATERIAL = 'P' WHERE CODIGO_MATERIAL = 1001"
                             << erro << "ATENÇÃO: Informe um material válido, pois este, é um produto !" << "DBEdit2";
    QTest::newRow("aplicação direta em estoque") << semBaixa << "1001" << "2" << SemData
                                                 << "UPDATE DURVO_MAT__MATERIAL SET APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 1001"
                                                 << erro
                                                 << "Material imcompatível com o tipo de solicitação\rPara o tipo de soliticação:\r1) ESTOQUE: somente serão aceitos materiais de estoque\r2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de aplicação direta"
                                                 << "DBEdit2";
    // With the write-off setting the warehouse check itself keeps direct-application materials out of
    // a stock request.
    QTest::newRow("baixa: aplicação direta em estoque") << "" << "1001" << "2" << SemData
                                                        << "UPDATE DURVO_MAT__MATERIAL SET APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 1001"
                                                        << int(ui::MessageType::Information)
                                                        << "Material não pertence ao almoxarifado informado, verifique!" << "DBEdit2";
    // Clears the flag on every conversion of the material: with a single default left the check
    // would pass. The conversions themselves stay, so it is the missing default that is refused
    // and not a missing unit.
    QTest::newRow("sem unidade padrão") << "" << "1001" << "2" << SemData
                                        << "UPDATE DURVO_MAT__CONVERSAO_UNIDADE SET UNIDADE_DEFAULT = 0 WHERE CODIGO_MATERIAL = 1001"
                                        << erro << "ATENÇÃO: Este material não possui uma unidade conversão default !" << "DBEdit2";
    // This case and the next expect the same message for two different columns, a null DATA_VISTO
    // and a null CODIGO_IDENTIFICACAO. Each clears one column alone, so that each condition is
    // proved separately.
    QTest::newRow("não liberado") << "" << "1001" << "2" << SemData
                                  << "UPDATE DURVO_MAT__MATERIAL SET DATA_VISTO = NULL WHERE CODIGO_MATERIAL = 1001"
                                  << erro
                                  << "ATENÇÃO: Este material não está liberado para compra.\rPor favor entre em contato com o Departamento de Compras."
                                  << "DBEdit2";
    QTest::newRow("sem identificação") << "" << "1001" << "2" << SemData
                                       << "UPDATE DURVO_MAT__MATERIAL SET CODIGO_IDENTIFICACAO = NULL WHERE CODIGO_MATERIAL = 1001"
                                       << erro
                                       << "ATENÇÃO: Este material não está liberado para compra.\rPor favor entre em contato com o Departamento de Compras."
                                       << "DBEdit2";
    // Here the identification exists but is one that does not allow buying, which has a message of
    // its own, unlike the null identification above.
    QTest::newRow("identificação não compra") << "" << "1001" << "2" << SemData
                                              << "UPDATE DURVO_MAT__MATERIAL SET CODIGO_IDENTIFICACAO = 3 WHERE CODIGO_MATERIAL = 1001"
                                              << erro
                                              << "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "
                                              << "DBEdit2";
    // ATIVO 2 passes the first group test (only 0 is inactive there) and stops at the second.
    QTest::newRow("grupo com ativo 2") << semBaixa << "1001" << "2" << SemData
                                       << "UPDATE DURVO_MAT__GRUPO SET ATIVO = 2 WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 1"
                                       << erro << "Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(%GRUPO11)"
                                       << "DBEdit2";
    // Nothing needs planting: the typed 0 is itself the invalid value, and leaving the field
    // accepts it. The rule is enforced on saving, which sends the focus back to the quantity.
    QTest::newRow("quantidade zero") << "" << "1001" << "0" << SemData << "" << erro << "A quantidade deve ser maior ZERO !"
                                     << "DBEdit3";
    // The lead time is switched off so that the typed date counts. With a batch dated the 10th, -1
    // types the 9th, and the message shows the 10th for the request and the 9th for the delivery.
    // The accepted boundary, 0 days, is in the table of stored requests.
    QTest::newRow("entrega antes da data do lote") << "UPDATE DURVO__CONFIG_DURVO SET UTILIZA_LEAD_TIME = 0" << "1001" << "2" << -1
                                                   << "" << aviso
                                                   << "A data de solicitação (%LOTE)\rnão pode ser maior do que a\rdata prevista para entrega (%ENTREGA)."
                                                   << "AdrockDBDateTimeEdit2";
    // The requester belongs to the batch and not to the typed fields, so it is removed before
    // opening and there is no field of the request editor for the focus to go to.
    QTest::newRow("sem solicitante") << "UPDATE DURVO_MAT__SOLICITACAO_LOTE SET CODIGO_FUNCIONARIO = NULL WHERE ID_SOLICITACAO_LOTE = 1"
                                     << "1001" << "2" << SemData << "" << erro << "Precisa digitar Solicitante !" << "";
    // The same deletion as in "fora do almoxarifado", but with the write-off setting off. The
    // early warehouse check no longer answers, and the missing stock row is reported by a later
    // check, as an error and with another text.
    QTest::newRow("sem linha de estoque no almoxarifado") << semBaixa << "1001" << "2" << SemData
                                                          << "DELETE FROM DURVO_MAT__ESTOQUE WHERE CODIGO_MATERIAL = 1001 AND CODIGO_ALMOXARIFADO = 2"
                                                          << erro
                                                          << "ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!"
                                                          << "DBEdit2";
}

// Runs one refusal on the stock batch: prepare, type, plant, save, then prove that nothing was
// stored. The new row never leaves Insert, so neither the query in the batch editor nor the table
// may show it afterwards.
void TstVerificacaoSolicitacao::recusasDeUmaSolicitacaoDoLote()
{
    QFETCH(QString, preparo);
    QFETCH(QString, material);
    QFETCH(QString, quantidade);
    QFETCH(int, previsao);
    QFETCH(QString, plantio);
    QFETCH(int, tipo);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Ambiente a;
    // Before anything is read or opened: the date, the names, the snapshot and the screens below
    // must all see the prepared state.
    a.executa(preparo);
    const QDate dataDoLote =
        a.db.dateValue(QStringLiteral("SELECT DATA_SOLICITACAO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"))
            .date();
    // Each marker is replaced where it occurs and ignored where it does not. In the rows that type
    // no date the delivery date computed from -999 is meaningless, but their messages do not
    // contain its marker.
    mensagem.replace(QStringLiteral("%GRUPO11"), nomeDoGrupo(a, 1, 1))
        .replace(QStringLiteral("%F1"),
                 a.valor(QStringLiteral("SELECT NOME FROM DURVO_MAT__FAMILIA WHERE CODIGO_FAMILIA = 1")).toString())
        .replace(QStringLiteral("%G2"),
                 a.valor(QStringLiteral("SELECT NOME FROM DURVO_MAT__GRUPO WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 2")).toString())
        .replace(QStringLiteral("%LOTE"), DateToStr(dataDoLote))
        .replace(QStringLiteral("%ENTREGA"), DateToStr(dataDoLote.addDays(previsao)));
    // Taken after preparo, because a preparation may itself change this table: "mistura de tipos"
    // sets TIPO on three requests. A snapshot taken earlier would differ from the final state even
    // when the save stored nothing.
    const QStringList antes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));

    a.comLote(LoteEstoque, [&](Lote &lote) {
        // The button inserts the new request and opens the editor on it, which is why the refusal
        // is checked against the state Insert.
        Ambiente::noEditor(lote, [&] { QTest::mouseClick(lote.B_Adiciona, Qt::LeftButton); }, [&](Editor &e) {
            preencheNovaSolicitacao(e, material, quantidade, previsao, dataDoLote);
            a.executa(plantio);
            gravaERecusa(e, tipo, mensagem, foco, material, quantidade);
        });
        // noEditor has cancelled the refused row by now, so the batch is back to the three
        // requests it has in the demo data.
        QCOMPARE(lote.Q_SolicitacaoCompra->recordCount(), 3);
    });
    // Compares the contents of all rows and not just their number, so a save that changed a stored
    // request would be noticed as well as one that added a request.
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// A direct-application request of a batch: the cost object's approval rules against the batch's
// other request, and the account rules of the unified chart (the demo's configuration).
void TstVerificacaoSolicitacao::recusasDeAplicacaoDireta_data()
{
    QTest::addColumn<QString>("preparo");      // native statements before the batch opens
    QTest::addColumn<int>("referencia");       // cost object of a stored request of the batch; 0: none
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("objeto");       // typed cost object; "": the default one
    QTest::addColumn<QString>("conta");        // typed account; "": none
    QTest::addColumn<QString>("plantio");      // native statements after the values were typed
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("mensagem");     // "%OC" stands for the typed cost object's description
    QTest::addColumn<QString>("foco");

    const int erro = int(ui::MessageType::Error);
    const int aviso = int(ui::MessageType::Warning);
    // The approval rules of the cost object are checked before the account rules. The account
    // cases switch them off, or objects without a matching rule would be refused too early. The
    // closing semicolon is needed, since the test appends another statement.
    const QString semRegras = QStringLiteral("UPDATE DURVO_MAT__PARAMETRO_MATERIAIS SET ATIVAR_ALCADAS_COMPRAS = 0;");
    const QString diverge = QStringLiteral(" diverge da regra dos ítens já incluídos!");
    // With referencia 0 the batch has no other request. The case shows that the new item's cost
    // object needs a rule of its own even when there is nothing to compare it with.
    QTest::newRow("objeto de custo sem regra") << "" << 0 << "1001" << "105" << "" << "" << aviso
        << "Este item não pode ser incluído na solicitação de compras porque não possui Regras de Alçada de compras tipo \"Aplicação Direta\" para o \rObjeto de Custo: 105 - %OC"
        << "";
    // The stored request uses cost object 101 and the new one 103. Both have rules, but they
    // differ. The next case does the same with 109 and 104, whose rules go by value and are
    // reported with another text.
    QTest::newRow("regra do objeto de custo diverge") << "" << 101 << "1001" << "103" << "" << "" << aviso
        << "Este item não pode ser incluído na solicitação de compras porque a Regra de Alçada para o Objeto de Custo 103 - %OC" + diverge
        << "";
    QTest::newRow("regra por valor do objeto de custo diverge") << "" << 109 << "1001" << "104" << "" << "" << aviso
        << "Este item não pode ser incluído na solicitação de compras porque a Regra de Alçada (POR VALOR) para o Objeto de Custo 104 - %OC" + diverge
        << "";
    // The account fixes the cost object 103, which the user has lost meanwhile.
    QTest::newRow("objeto de custo não permitido ao usuário") << semRegras << 0 << "1006" << "" << "3102"
        << "UPDATE DURVO_RH__FUNCIONARIO SET CODIGO_OBJETO_CUSTO = NULL WHERE CODIGO_FUNCIONARIO = 1;"
           "DELETE FROM DURVO_GER__OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_OBJETO_CUSTO = 103"
        << erro << "ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !" << "DBEdit12";
    // Account 3101 is shared among the cost objects 101, 102 and 107, so 103 is a permitted object
    // for the user but not for this account. The focus goes to the cost object, not to the
    // account.
    QTest::newRow("objeto de custo fora do rateio da conta") << semRegras << 0 << "1001" << "103" << "3101" << "" << erro
        << "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! " << "DBEdit12";
    // Cost object 101 is one that 3101 allows, so the apportionment check passes and the save
    // reaches the check of the account itself. The account loses its financial flag only after it
    // was typed.
    QTest::newRow("conta não financeira") << semRegras << 0 << "1001" << "101" << "3101"
        << "UPDATE DURVO_GER__EMPENHO SET TIPO_EMPENHO_FINANCEIRO = 0 WHERE CODIGO_EMPENHO = 3101" << erro
        << "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "
        << "DBEdit14";
    // Both fields are left alone, so the cost object is the one the editor proposes and the
    // account alone is missing.
    QTest::newRow("sem conta") << semRegras << 0 << "1001" << "" << "" << "" << erro << "É necessário informar a Conta contábil!"
                               << "DBEdit14";
}

// Works like the stock refusals, on the planted batch 900. The reference request gives the
// approval comparison something to compare with, and the typed cost object and account are the
// values under test.
void TstVerificacaoSolicitacao::recusasDeAplicacaoDireta()
{
    QFETCH(QString, preparo);
    QFETCH(int, referencia);
    QFETCH(QString, material);
    QFETCH(QString, objeto);
    QFETCH(QString, conta);
    QFETCH(QString, plantio);
    QFETCH(int, tipo);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Ambiente a;
    // The common settings are appended directly to preparo, so a preparo that is not empty has to
    // end in a semicolon; otherwise its last statement and this UPDATE would run together into
    // one.
    a.executa(preparo + QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_BAIXA_SOLICIT_COMPRA = 0, UTILIZA_LEAD_TIME = 0"));
    // A stored direct application that differs between the cases in its cost object alone. It must
    // exist before the batch opens, since the comparison uses the batch's other requests.
    if (referencia)
        a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, ID_SOLICITACAO_LOTE,"
                                 " ORIGEM, CODIGO_EMPRESA, TIPO, CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO,"
                                 " CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, APROVADO)"
                                 " VALUES (2020, 9001, ?1, 'L', 1, 2, 1001, 1, 1, ?2, 3101, 'P')"),
                  {LoteAplicacaoDireta, referencia});
    // An empty objeto converts to 0, which does not matter: the messages of those rows have no
    // marker to replace.
    mensagem.replace(QStringLiteral("%OC"),
                     a.valor(QStringLiteral("SELECT DESCRICAO FROM DURVO_GER__OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = ?1"),
                             {objeto.toInt()})
                         .toString());
    // After the insert above, so that the planted reference is part of both snapshots.
    const QStringList antes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    a.comLote(LoteAplicacaoDireta, [&](Lote &lote) {
        Ambiente::noEditor(lote, [&] { QTest::mouseClick(lote.B_Adiciona, Qt::LeftButton); }, [&](Editor &e) {
            // Cost object and account are typed below, so their area has to be showing for this
            // type of batch. Checking it first gives a clear failure instead of text typed into
            // hidden fields.
            QVERIFY(e.classificacaoVisivel());
            // The offset counts from today here, not from the batch's date. Five days ahead is
            // later than yesterday's batch, so the date check does not interfere.
            preencheNovaSolicitacao(e, material, QStringLiteral("3"), 5, QDate::currentDate());
            // An empty value means the field is not entered, which keeps the default; it does not
            // clear it. The account comes last because it can decide the cost object by itself, as
            // 3102 does with 103.
            if (!objeto.isEmpty())
                typeAndLeave(e.DBEdit12, objeto);
            if (!conta.isEmpty())
                typeAndLeave(e.DBEdit14, conta);
            a.executa(plantio);
            gravaERecusa(e, tipo, mensagem, foco, material, QStringLiteral("3"));
        });
    });
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// An account that needs a cost object, on a direct-application request without one: a user whose
// employee has no cost object is refused at the cost object; a user with no employee row has no
// cost object to give, so it stays empty without a word and the save goes on to the next checks
// (here the account field's own check stops it).
void TstVerificacaoSolicitacao::funcionarioSemObjetoDeCusto_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");         // empty: not checked
    // The employee exists but has no cost object, which is an error the user must resolve, so the
    // focus goes to the cost object field.
    QTest::newRow("funcionário sem objeto de custo")
        << "TECNICO" << 1001 << int(ui::MessageType::Error)
        << "ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!" << "DBEdit12";
    // The save gets past the cost object without a message and stops at the account. Material and
    // group are blank in the expected text; the test writes the material's code straight into the
    // row and does not type it into the field.
    QTest::newRow("usuário sem funcionário")
        << "VISITANTE" << 1006 << int(ui::MessageType::Warning)
        << "Conta contábil inválida para o material informado (Material: ).\rSó serão permitidas o uso das contas contábeis"
           " configuradas na aba \"Consumo\" do cadastro do grupo deste material(Grupo: )."
        << "";
}

// Does its own save instead of calling gravaERecusa, because an empty foco has another meaning
// here: the focus is not compared at all, while there it has to be unchanged.
void TstVerificacaoSolicitacao::funcionarioSemObjetoDeCusto()
{
    QFETCH(QString, usuario);
    QFETCH(int, material);
    QFETCH(int, tipo);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Ambiente a(usuario);
    // Approval rules off: the cost object's rule would refuse first.
    a.executa(QStringLiteral("UPDATE DURVO_MAT__PARAMETRO_MATERIAIS SET ATIVAR_ALCADAS_COMPRAS = 0;"
                             "UPDATE DURVO__CONFIG_DURVO SET UTILIZA_BAIXA_SOLICIT_COMPRA = 0, UTILIZA_LEAD_TIME = 0"));
    const QStringList antes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    a.comLote(LoteAplicacaoDireta, [&](Lote &lote) {
        Ambiente::noEditor(lote, [&] { QTest::mouseClick(lote.B_Adiciona, Qt::LeftButton); }, [&](Editor &e) {
            QVERIFY(e.classificacaoVisivel());
            // The starting point both cases rest on: the editor proposed no cost object for this
            // user. If one were filled in, the check under test would have nothing to look for.
            QVERIFY(e.MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).isNull());
            // Quantity and date are typed in the usual way so that they cannot be the reason for
            // the refusal. Material and account follow as direct field values, which avoids the
            // checks made when those two fields are left.
            typeAndLeave(e.DBEdit3, QStringLiteral("3"));
            typeAndLeave(e.AdrockDBDateTimeEdit2, QDate::currentDate().addDays(5).toString(QStringLiteral("ddMMyyyy")));
            // Material and account (3104 needs a cost object) as the row holds them.
            e.MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(material);
            e.MainTable->fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(3104);
            ui::ScriptedMessages m;
            m.expect(ui::MessageType(tipo), mensagem);
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
            QVERIFY(e.isVisible());
            if (!foco.isEmpty())
                QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), foco);
            QCOMPARE(e.MainTable->state(), dbe::DataSetState::Insert);
            // Still null after the save attempt: the checks may look for a default cost object,
            // but must not have put another one in the row.
            QVERIFY(e.MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).isNull());
        });
    });
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- what a stored request gets ----------------------------------------------------------------

void TstVerificacaoSolicitacao::gravadaComOQueAsVerificacoesPreenchem_data()
{
    QTest::addColumn<QString>("preparo");
    QTest::addColumn<QString>("material");
    QTest::addColumn<int>("previsao");
    QTest::addColumn<QString>("aprovado");
    QTest::addColumn<bool>("aprovadoAgora");     // AUTORIZANTE the user and DATA_APROVACAO the server's time
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<int>("conta");

    // The stock account of group 1/1 per company is set apart from the group's own, so the
    // configuration's choice shows.
    const QString contaPorEmpresa = QStringLiteral("UPDATE DURVO_MAT__GRUPO_CONTA_CONTABIL SET CONTA_ESTOQUE = 133"
                                                   " WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 1 AND CODIGO_EMPRESA = 1;");
    // The plain case, where the material's identification asks for no confirmation: the request is
    // approved at once by the user who types it. The per-company account is planted but the
    // configuration does not use it, so the group's own account 1132 is stored.
    QTest::newRow("confirmação 0: aprovada") << contaPorEmpresa << "1001" << SemData << "S" << true << "PC" << 1132;
    // 1002's identification asks for confirmation, so the request waits as "P" with neither
    // approver nor time. Everything else must come out as in the case above.
    QTest::newRow("confirmação 1: aguardando") << contaPorEmpresa << "1002" << SemData << "P" << false << "PC" << 1132;
    // One minus the flag turns 0 into 1 and 1 into 0, so the default moves to the conversion that
    // did not have it and the stored unit has to follow to UN. A null confirmation counts like 0:
    // the request is approved at once.
    QTest::newRow("confirmação nula, unidade padrão da conversão")
        << "UPDATE DURVO_MAT__CONVERSAO_UNIDADE SET UNIDADE_DEFAULT = 1 - UNIDADE_DEFAULT WHERE CODIGO_MATERIAL = 1004"
        << "1004" << SemData << "S" << true << "UN" << 1132;
    // The same planting as in the first case plus the configuration switch. Now the company's
    // account 133 is chosen, and it appears in the request as CODIGO_EMPENHO 1133 instead of 1132.
    QTest::newRow("contas do grupo por empresa")
        << contaPorEmpresa + QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_GRUPO_CONTAS = 1") << "1001" << SemData << "S"
        << true << "PC" << 1133;
    // The boundary of the date check: a delivery on the batch's own day is accepted and one day
    // earlier is refused, so the rule compares with "greater than" and equal dates pass.
    QTest::newRow("entrega no dia do lote") << QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_LEAD_TIME = 0") << "1001" << 0
                                            << "S" << true << "PC" << 1132;
}

// Saves one new request without expecting a message, then reads back the columns the user never
// typed: approval, approver, time, unit, account and cost object.
void TstVerificacaoSolicitacao::gravadaComOQueAsVerificacoesPreenchem()
{
    QFETCH(QString, preparo);
    QFETCH(QString, material);
    QFETCH(int, previsao);
    QFETCH(QString, aprovado);
    QFETCH(bool, aprovadoAgora);
    QFETCH(QString, unidade);
    QFETCH(int, conta);

    Ambiente a;
    a.executa(preparo);
    const QDate dataDoLote =
        a.db.dateValue(QStringLiteral("SELECT DATA_SOLICITACAO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"))
            .date();
    const int antes = a.valor(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA")).toInt();
    a.comLote(LoteEstoque, [&](Lote &lote) {
        Ambiente::noEditor(lote, [&] { QTest::mouseClick(lote.B_Adiciona, Qt::LeftButton); }, [&](Editor &e) {
            // The quantity 7 serves as a mark: the batch already holds a request for 1001 and one
            // for 1002, and the queries below find the new row by material and this quantity.
            preencheNovaSolicitacao(e, material, QStringLiteral("7"), previsao, dataDoLote);
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            // The editor closes itself after a successful save, so being hidden is the sign that
            // no check refused.
            QVERIFY(!e.isVisible());
        });
        // The three demo requests plus the new one, seen in the batch editor before the database
        // is asked.
        QCOMPARE(lote.Q_SolicitacaoCompra->recordCount(), 4);
    });
    QCOMPARE(a.valor(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA")).toInt(), antes + 1);
    // Shared tail of the two queries below. It begins with a space because it is appended directly
    // to the column list, and it takes the material as its single parameter.
    const QString nova = QStringLiteral(" FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = 1"
                                        " AND CODIGO_MATERIAL = ?1 AND QUANTIDADE = 7");
    // In SQL one null makes the whole concatenation null. The approver is the one part that may be
    // null, so it alone gets a substitute; a missing unit, account or cost object empties the
    // result and fails the comparison. The first case expects "S|COMPRADOR|PC|1132|101", where 101
    // is the same for all cases.
    QCOMPARE(a.valor(QStringLiteral("SELECT APROVADO || '|' || COALESCE(AUTORIZANTE, '-') || '|' || CODIGO_UNIDADE_MEDIDA"
                                    " || '|' || CODIGO_EMPENHO || '|' || CODIGO_OBJETO_CUSTO_ORCAMENTO")
                         + nova,
                     {material.toInt()})
                 .toString(),
             QStringLiteral("%1|%2|%3|%4|101").arg(aprovado, aprovadoAgora ? QStringLiteral("COMPRADOR") : QStringLiteral("-"),
                                                   unidade)
                 .arg(conta));
    const QDateTime dataAprovacao = a.db.dateValue(QStringLiteral("SELECT DATA_APROVACAO") + nova, {material.toInt()});
    // Checks both directions: a request approved now must have a time, and one that waits must
    // have none.
    QCOMPARE(dataAprovacao.isNull(), !aprovadoAgora);
    // Only the day is compared, since the server's time has moved on between the save and this
    // line.
    if (aprovadoAgora)
        QCOMPARE(dataAprovacao.date(), DataHoraServidor().date());
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The batch's only request, changed to a material of a group whose approval levels differ from
// its stored group's: there is no other request to compare with, so it is stored, and the
// approval it gets is stored with its time.
void TstVerificacaoSolicitacao::unicaSolicitacaoAlteradaNaoEComparadaConsigo()
{
    Ambiente a;
    // Gives 1006 a stock row in warehouse 2, the batch's warehouse; without one the warehouse
    // check would refuse before the approval question arises. If the demo data already has the
    // row, the insert does nothing.
    a.executa(QStringLiteral("INSERT INTO DURVO_MAT__ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (1006, 2, 1)"
                             " ON CONFLICT DO NOTHING"));
    a.comLote(LoteDeUmaSolicitacao, [&](Lote &lote) {
        // The premise of the test. With a second request there would be something to compare with,
        // and the different approval levels could rightly refuse the change.
        QCOMPARE(lote.Q_SolicitacaoCompra->recordCount(), 1);
        Ambiente::noEditor(lote, [&] { testsupport::doubleClickCell(*lote.cxGridSolicitacoes, 0, 4); }, [&](Editor &e) {
            QCOMPARE(e.MainTable->state(), dbe::DataSetState::Edit);
            // The material field is locked on a stored request, so the new material is written
            // into the row. Family and group are set with it, because the approval rule is found
            // through them and the old ones would still point to the former group.
            for (const auto &[nome, v] : {std::pair<const char *, QVariant>{"CODIGO_MATERIAL", 1006}, {"CODIGO_FAMILIA", 2},
                                          {"CODIGO_GRUPO", 1}})
                e.MainTable->fieldByName(QLatin1String(nome)).setValue(v);
            // Goes through the real field, so the save also has a change made the way a user makes
            // it. The 9 is read back at the end to show that the whole row was posted.
            typeAndLeave(e.DBEdit3, QStringLiteral("9"));
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!e.isVisible());
        });
    });
    // The request had no approval state before, so this save decides one: approved, by the current
    // user, with a time. The CASE reduces the time to 0 or 1, because its exact value cannot be
    // known beforehand.
    QCOMPARE(a.valor(QStringLiteral("SELECT CODIGO_MATERIAL || '|' || APROVADO || '|' || AUTORIZANTE || '|'"
                                    " || CASE WHEN DATA_APROVACAO IS NULL THEN 0 ELSE 1 END FROM DURVO_MAT__SOLICITACAO_COMPRA"
                                    " WHERE ID_SOLICITACAO_LOTE = ?1"),
                     {LoteDeUmaSolicitacao})
                 .toString(),
             QStringLiteral("1006|S|COMPRADOR|1"));
    QCOMPARE(a.valor(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = ?1"),
                     {LoteDeUmaSolicitacao})
                 .toDouble(),
             9.0);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The demo's requests whose material records changed after they were entered: opening one
// refuses the material field, and saving it stops at the check that the change breaks.
void TstVerificacaoSolicitacao::alteracaoDeItemComCadastroAlterado_data()
{
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<int>("linha");
    QTest::addColumn<QString>("aoAbrir");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("mensagem");
    const QString grupoDesativado =
        QStringLiteral("Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(%GRUPO)");
    // Row 0 of batch 15 is the request for 1028, whose group has ATIVO 2. With the write-off
    // setting on, both the text on opening and the refusal come from the warehouse side; the next
    // case has the same row with the setting off and reaches the group check.
    QTest::newRow("grupo com ativo 2, almoxarifado do usuário")
        << 1 << 0 << "Material não cadastrado para o almoxarifado informado ou não Existente !" << int(ui::MessageType::Information)
        << "Material não pertence ao almoxarifado informado, verifique!";
    QTest::newRow("grupo com ativo 2") << 0 << 0 << "Material não Existente !" << int(ui::MessageType::Error) << grupoDesativado;
    // Row 1 is the request for 1026, which has no stock row. With the setting off the group passes
    // and the save stops at the warehouse record instead.
    QTest::newRow("sem linha de estoque") << 0 << 1 << "Material não Existente !" << int(ui::MessageType::Error)
                                          << "ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!";
}

// Two refusals in a row are expected: one while the editor opens and shows the material, another
// when it saves. Neither may change the stored request.
void TstVerificacaoSolicitacao::alteracaoDeItemComCadastroAlterado()
{
    QFETCH(int, utilizaBaixa);
    QFETCH(int, linha);
    QFETCH(QString, aoAbrir);
    QFETCH(int, tipo);
    QFETCH(QString, mensagem);

    Ambiente a;
    a.db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_BAIXA_SOLICIT_COMPRA = ?1"), {utilizaBaixa});
    mensagem.replace(QStringLiteral("%GRUPO"), nomeDoGrupo(a, 1, 8));
    const QStringList antes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    a.comLote(LoteCadastroAlterado, [&](Lote &lote) {
        // Declared outside noEditor because the message appears while the editor is being opened,
        // before the inner callback starts. It is checked as the first thing inside, so a missing
        // message is reported before the save brings its own.
        ui::ScriptedMessages aoMostrar;
        aoMostrar.expect(ui::MessageType::Error, aoAbrir);
        Ambiente::noEditor(lote, [&] { testsupport::doubleClickCell(*lote.cxGridSolicitacoes, linha, 4); }, [&](Editor &e) {
            QVERIFY2(aoMostrar.allConsumed(), qPrintable(aoMostrar.pending().join('\n')));
            // A valid new quantity puts a real change in the row. The quantity is therefore not
            // what is refused, and it has to be still there afterwards.
            typeAndLeave(e.DBEdit3, QStringLiteral("9"));
            // The material field of a stored request is locked: the focus stays where it was.
            gravaERecusa(e, tipo, mensagem, QString(), campo(e, "CODIGO_MATERIAL"), QStringLiteral("9"),
                         dbe::DataSetState::Edit);
        });
    });
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// A changed request that already has an approval state keeps it (and its approver and time).
void TstVerificacaoSolicitacao::situacaoDeAprovacaoJaDefinidaEMantida()
{
    Ambiente a;
    // Approver and time are given substitutes because a null in either would make the whole text
    // null, and two nulls would compare as equal without proving anything. The row is found by
    // material, not by quantity, since the quantity is what the test changes.
    const QString linha = QStringLiteral("SELECT APROVADO || '|' || COALESCE(AUTORIZANTE, '-') || '|' || COALESCE(CAST(DATA_APROVACAO AS TEXT), '-')"
                                         " FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = 1 AND CODIGO_MATERIAL = 1001");
    const QString antes = a.valor(linha).toString();
    // Ensures that the request really waits for approval. A new request for 1001 would get "S" at
    // once, so a "P" that survives the save shows that the state was kept and not decided again.
    QVERIFY(antes.startsWith(QLatin1String("P|")));
    a.comLote(LoteEstoque, [&](Lote &lote) {
        Ambiente::noEditor(lote, [&] { testsupport::doubleClickCell(*lote.cxGridSolicitacoes, 0, 4); }, [&](Editor &e) {
            // Confirms that row 0 of the grid is the request that the queries read; another order
            // of the rows would make the test change a different one.
            QCOMPARE(campo(e, "CODIGO_MATERIAL"), QStringLiteral("1001"));
            typeAndLeave(e.DBEdit3, QStringLiteral("11"));
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!e.isVisible());
        });
    });
    // Proves that the save took place. Without it, an unchanged approval state could simply mean
    // that nothing was stored.
    QCOMPARE(a.valor(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = 1"
                                    " AND CODIGO_MATERIAL = 1001"))
                 .toDouble(),
             11.0);
    QCOMPARE(a.valor(linha).toString(), antes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- the request list --------------------------------------------------------------------------

// A single request of the list (demo: 1005, stock, warehouse 2, awaiting) changed to a quantity
// of 0 is refused with the rule's message and nothing is stored.
void TstVerificacaoSolicitacao::quantidadeZeroNaListaRecusada()
{
    // Does not go through comLote: a request without a batch is opened straight from the list, so
    // there is one modal window and no batch editor around it.
    Ambiente a;
    const QStringList antes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    a.tela = std::make_unique<TF_SolicitacaoCompraLote>();
    testsupport::showActive(a.tela.get());
    // The request is looked up by what identifies it in the demo data, so the test does not depend
    // on its id. The null check that follows separates missing demo data from a list that fails to
    // show the request.
    const QVariant id = a.valor(QStringLiteral("SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA"
                                               " WHERE ID_SOLICITACAO_LOTE IS NULL AND CODIGO_MATERIAL = 1005 AND NUMERO_PROCESSO = 0"));
    QVERIFY(!id.isNull());
    // Located by the request's id, not by the batch's id as comLote does, because this row of the
    // list has no batch.
    QVERIFY2(a.tela->MainTable->locate({QStringLiteral("ID_SOLICITACAO_COMPRA")}, {id.toDouble()}), "request not listed");
    bool abriu = false;
    // Has to be in place before the key press below, which does not return until the editor is
    // closed.
    ui::whenModalOpens([&](QWidget *janela) {
        auto *e = qobject_cast<Editor *>(janela);
        QVERIFY(e);
        abriu = true;
        QApplication::setActiveWindow(e);
        QCOMPARE(e->vOrigem, QStringLiteral("P"));
        typeAndLeave(e->DBEdit3, QStringLiteral("0"));
        {
            ui::ScriptedMessages m;
            m.expect(ui::MessageType::Error, QStringLiteral("A quantidade deve ser maior ZERO !"));
            QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        }
        // The same outcome as a refusal inside a batch: editor open, focus on the quantity, row
        // still in Edit. It is written out here because this editor was opened by the list and not
        // by noEditor.
        QVERIFY(e->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->DBEdit3));
        QCOMPARE(e->MainTable->state(), dbe::DataSetState::Edit);
        // The pending change is dropped before the dialog is closed, so the 0 cannot reach the
        // table on the way out.
        e->MainTable->cancel();
        e->reject();
    });
    // Alt+Return is the list's shortcut for opening the current row, so the list has to be the
    // active window to receive it.
    QApplication::setActiveWindow(a.tela.get());
    QTest::keyClick(a.tela.get(), Qt::Key_Return, Qt::AltModifier);
    QVERIFY(abriu);
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- refused, then corrected ---------------------------------------------------------------------

void TstVerificacaoSolicitacao::recusadaECorrigidaDecideAAprovacaoDeNovo_data()
{
    QTest::addColumn<QString>("primeiro");      // the material of the refused attempt (quantity 0)
    QTest::addColumn<QString>("corrigido");     // the material of the attempt that is stored
    QTest::addColumn<QString>("esperado");      // APROVADO|AUTORIZANTE|approval time stored
    // 1001's identification needs no confirmation, 1002's does.
    QTest::newRow("aprovada na recusa, depois precisa de aprovação") << "1001" << "1002" << "P|-|0";
    // The reverse order: the first attempt decides "P", and the corrected material asks for no
    // confirmation, so the stored request must be approved, with approver and time.
    QTest::newRow("aguardando na recusa, depois sem confirmação") << "1002" << "1001" << "S|COMPRADOR|1";
    // The control case. The material stays the same and only the quantity is corrected, so the
    // second decision has to agree with the first.
    QTest::newRow("mesmo material corrigido") << "1002" << "1002" << "P|-|0";
}

// A save refused after the approval state was decided (quantity 0 is refused after it) must not
// leave that state in the row: the corrected request gets the approval its own material asks for,
// never "S" with the typist as approver for a material that needs approval.
void TstVerificacaoSolicitacao::recusadaECorrigidaDecideAAprovacaoDeNovo()
{
    QFETCH(QString, primeiro);
    QFETCH(QString, corrigido);
    QFETCH(QString, esperado);

    Ambiente a;
    a.comLote(LoteEstoque, [&](Lote &lote) {
        Ambiente::noEditor(lote, [&] { QTest::mouseClick(lote.B_Adiciona, Qt::LeftButton); }, [&](Editor &e) {
            typeAndLeave(e.DBEdit2, primeiro);
            typeAndLeave(e.DBEdit3, QStringLiteral("0"));
            // The quantity is checked after the approval state has been decided, so this refusal
            // comes at the moment when the row may already carry a state. With 1001 as the first
            // material that would be "S" and COMPRADOR.
            gravaERecusa(e, int(ui::MessageType::Error), QStringLiteral("A quantidade deve ser maior ZERO !"),
                         QStringLiteral("DBEdit3"), primeiro, QStringLiteral("0"));
            // The correction is typed into the same open editor and the same row. Opening a new
            // one would start from an empty state and could not show a leftover from the first
            // attempt.
            typeAndLeave(e.DBEdit2, corrigido);
            typeAndLeave(e.DBEdit3, QStringLiteral("4"));
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(!e.isVisible(), "the corrected request was not saved");
        });
    });
    // The quantity 4 separates the new request from the batch's stored one for the same material.
    // For 1001 corrected to 1002 the expected text is "P|-|0": waiting, no approver, no time.
    QCOMPARE(a.valor(QStringLiteral("SELECT APROVADO || '|' || COALESCE(AUTORIZANTE, '-') || '|'"
                                    " || CASE WHEN DATA_APROVACAO IS NULL THEN 0 ELSE 1 END FROM DURVO_MAT__SOLICITACAO_COMPRA"
                                    " WHERE ID_SOLICITACAO_LOTE = 1 AND QUANTIDADE = 4 AND CODIGO_MATERIAL = ?1"),
                     {corrigido.toInt()})
                 .toString(),
             esperado);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The reference item's rule has a level the new item's lacks: the comparison runs from the new
// item to the reference, so it does not stop the new item.
void TstVerificacaoSolicitacao::referenciaComNivelAMaisNaoImpede()
{
    Ambiente a;
    // Group 1, the reference's group, gets an additional rule with DIRETOR as its first level,
    // while group 2 of the new item 1003 keeps its own. Each rule of the new item still finds its
    // match in group 1, so the surplus there goes unnoticed.
    a.executa(QStringLiteral("INSERT INTO DURVO_GER__ALCADA_WF_GRUPO (ID_ALCADA_WF_GRUPO, ID_ALCADA_WF, CODIGO_FAMILIA,"
                             " CODIGO_GRUPO, ALCADA_VALOR, NIVEL_1) VALUES (90, 1, 1, 1, 0, 'DIRETOR')"));
    a.comLote(LoteEstoque, [&](Lote &lote) {
        Ambiente::noEditor(lote, [&] { QTest::mouseClick(lote.B_Adiciona, Qt::LeftButton); }, [&](Editor &e) {
            typeAndLeave(e.DBEdit2, QStringLiteral("1003"));
            typeAndLeave(e.DBEdit3, QStringLiteral("5"));
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(!e.isVisible(), "the request was refused");
        });
    });
    // Exactly one row has to match. The batch already has a request for 1003, and the quantity 5
    // tells the new one from it.
    QCOMPARE(a.valor(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = 1"
                                    " AND CODIGO_MATERIAL = 1003 AND QUANTIDADE = 5"))
                 .toInt(),
             1);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- account and cost object of a direct-application request ------------------------------------

void TstVerificacaoSolicitacao::contaEObjetoDeCustoDaAplicacaoDireta_data()
{
    QTest::addColumn<int>("plano");             // PLANO_CONTAS_UNIFICADO
    QTest::addColumn<QString>("conta");         // typed into the account field ("" none)
    QTest::addColumn<bool>("limpaObjeto");      // the cost object field emptied by the user
    QTest::addColumn<QString>("plantio");       // native statements after typing
    QTest::addColumn<QString>("mensagem");      // empty: stored
    QTest::addColumn<QString>("foco");
    QTest::addColumn<QString>("objetoGravado"); // the stored cost object ("-" none)
    // COMPRADOR's employee has cost object 101 here; 3101 needs a cost centre and allows 101,
    // 102, 107; 3107 has none.
    QTest::newRow("objeto do funcionário preenche") << 1 << "3101" << true << "" << "" << "" << "101";
    // The cost object starts as the employee's 101 and the user does not touch it. 3107 has no
    // cost centre, so the object is removed and the request is stored without one.
    QTest::newRow("conta sem centro de custo limpa o objeto") << 1 << "3107" << false << "" << "" << "" << "-";
    // This case and the next leave the same field empty. The chart setting alone decides whether
    // the message speaks of Empenho or of Conta contábil.
    QTest::newRow("empenho ausente") << 0 << "" << false << "" << "É necessário informar o Empenho !" << "DBEdit14" << "";
    QTest::newRow("conta ausente") << 1 << "" << false << "" << "É necessário informar a Conta contábil!" << "DBEdit14" << "";
    // The account was accepted when typed and deactivated before the save: the account field's
    // own check refuses it on save.
    QTest::newRow("campo da conta verificado ao gravar")
        << 0 << "3101" << false << "UPDATE DURVO_GER__EMPENHO SET ATIVO = 0 WHERE CODIGO_EMPENHO = 3101"
        << "Empenho Desativado!!" << "DBEdit14" << "";
}

// One body for both outcomes: an empty mensagem means that the request is stored and its account
// and cost object are read back; any other means a refusal with the table unchanged.
void TstVerificacaoSolicitacao::contaEObjetoDeCustoDaAplicacaoDireta()
{
    QFETCH(int, plano);
    QFETCH(QString, conta);
    QFETCH(bool, limpaObjeto);
    QFETCH(QString, plantio);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);
    QFETCH(QString, objetoGravado);

    Ambiente a;
    // Approval rules, write-off and lead time are switched off so that the account and cost object
    // checks are what decides. Employee 1 is given cost object 101, which is the value expected to
    // come back when the user empties the field.
    a.executa(QStringLiteral("UPDATE DURVO_MAT__PARAMETRO_MATERIAIS SET ATIVAR_ALCADAS_COMPRAS = 0;"
                             "UPDATE DURVO__CONFIG_DURVO SET UTILIZA_BAIXA_SOLICIT_COMPRA = 0, UTILIZA_LEAD_TIME = 0;"
                             "UPDATE DURVO_RH__FUNCIONARIO SET CODIGO_OBJETO_CUSTO = 101 WHERE CODIGO_FUNCIONARIO = 1"));
    a.db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET PLANO_CONTAS_UNIFICADO = ?1"), {plano});
    mensagem.replace(QStringLiteral("%CONTA_DO_MATERIAL"),
                     QStringLiteral("Conta contábil inválida para o material informado (Material: %1).\r"
                                    "Só serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro"
                                    " do grupo deste material(Grupo: %2).")
                         .arg(a.valor(QStringLiteral("SELECT NOME FROM DURVO_MAT__MATERIAL WHERE CODIGO_MATERIAL = 1001")).toString(),
                              a.valor(QStringLiteral("SELECT NOME FROM DURVO_MAT__GRUPO WHERE CODIGO_FAMILIA = 1 AND CODIGO_GRUPO = 1"))
                                  .toString()));
    // Used by the refused cases alone; a stored request is read back through its own query.
    const QStringList antes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    a.comLote(LoteAplicacaoDireta, [&](Lote &lote) {
        Ambiente::noEditor(lote, [&] { QTest::mouseClick(lote.B_Adiciona, Qt::LeftButton); }, [&](Editor &e) {
            QVERIFY(e.classificacaoVisivel());
            typeAndLeave(e.DBEdit2, QStringLiteral("1001"));
            typeAndLeave(e.DBEdit3, QStringLiteral("3"));
            typeAndLeave(e.AdrockDBDateTimeEdit2, QDate::currentDate().addDays(5).toString(QStringLiteral("ddMMyyyy")));
            // The account comes before the clearing on purpose. 3101 needs a cost object, so when
            // the user then empties the field the row lacks a required value, and the save has to
            // put the employee's 101 back.
            if (!conta.isEmpty())
                typeAndLeave(e.DBEdit14, conta);
            if (limpaObjeto)
                typeAndLeave(e.DBEdit12, QString());
            // After the account field was left, so its own check accepted the account while it was
            // still active; the same check then meets the deactivated account on saving.
            a.executa(plantio);
            if (mensagem.isEmpty()) {
                QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
                QVERIFY2(!e.isVisible(), "the request was not stored");
            } else {
                // The account field's own check warns; the checks on save report errors.
                const ui::MessageType tipo = plantio.isEmpty() ? ui::MessageType::Error : ui::MessageType::Warning;
                gravaERecusa(e, int(tipo), mensagem, foco, QStringLiteral("1001"), QStringLiteral("3"));
            }
        });
    });
    if (mensagem.isEmpty()) {
        // Batch 900 is planted without requests, so its id alone finds the new row. The expected
        // texts are "101|3101" when the object is filled in again and "-|3107" when the account
        // removed it.
        QCOMPARE(a.valor(QStringLiteral("SELECT COALESCE(CAST(CODIGO_OBJETO_CUSTO_ORCAMENTO AS TEXT), '-') || '|' || CODIGO_EMPENHO"
                                        " FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = ?1"),
                         {LoteAplicacaoDireta})
                     .toString(),
                 objetoGravado + QLatin1Char('|') + conta);
    } else {
        QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
    }
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// Supplies the program's entry point for this test class. The moc output is included below because
// a class with Q_OBJECT is declared in a source file here, and its generated code needs the full
// class definition before it.
FIXTURE_TEST_MAIN(TstVerificacaoSolicitacao)
#include "tst_verificacao_solicitacao.moc"
