// The single request editor (TF_Detalhe_Solicitacao_Compra_Usuario) opened from the request
// list by keys and clicks, on development databases with planted rows: change and delete end to
// end, the locks of an alteration, the refusals of the coded fields, the material and the
// accounting rules, and the accessible names.

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "data/Utilities.h"
#include "devdb/DevDb.h"
#include "engine/DateTime.h"
#include "engine/Query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "engine/UpdateSql.h"
#include "purchase/SolicitacaoCompraLoteSql.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "purchase/SolicitacaoAnexos.h"
#include "purchase/U_SolicitacoesPendentes.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/GridFooter.h"

using testsupport::FixtureDatabase;
using testsupport::typeAndLeave;
using Editor = TF_Detalhe_Solicitacao_Compra_Usuario;
using Lista = TF_SolicitacaoCompraLote;

namespace {

// Today as the database server reports it. The Ambiente constructor sets it, so a test must build
// its Ambiente before it plants a request or computes a date. Planted dates and request years are
// taken relative to this value, not to the machine's own clock.
QDate g_hoje;

// Turns a date into the fractional day number the tables hold, so dates planted by plain SQL and
// dates read back can be compared as doubles. Without a time it stands for midnight, which is what
// a date typed into the editor is compared with.
double dias(const QDate &date, const QTime &time = QTime(0, 0))
{
    return dbe::toDays(QDateTime(date, time));
}

// The request the tests open: number 10 of company 1, a direct application of material 100.
struct Solicitacao
{
    // The tests override single members with designated initializers, for example {.numero = 11,
    // .empenho = 500, .objetoCusto = 32}. Those must follow the order of declaration, so moving a
    // member here breaks their compilation.
    int numero = 10;
    int empresa = 1;
    // 2 is a direct application and 1 a stock request, which the editor shows as "Estoque".
    // Several rules depend on it: material 105 is refused with type 1 and accepted with type 2.
    int tipo = 2;
    QVariant material = 100;
    double quantidade = 5;
    // "S" makes insereSolicitacao also write an approval date, and the editor then opens
    // read-only. The default "P" leaves the request open to changes.
    QVariant aprovado = QStringLiteral("P");
    // Null leaves both process columns null, while 0 stores the current year with process number
    // zero. travasDaAlteracao needs the two apart, because the editor must treat both as "no
    // process".
    QVariant processo = QVariant();
    QVariant empenho = QVariant();
    QVariant objetoCusto = QVariant();
    QVariant ordemServico = QVariant();
    // Warehouse 5 belongs to company 1. A request planted for company 2 has to name warehouse 9
    // instead, as regrasContabeis does, or the warehouse check refuses it.
    int almoxarifado = 5;
};

// Master data: companies 1 and 2 the user may work in (2 a branch of 1), 3 not; materials of a
// group the user may request, one of each refusal; accounts, cost objects, service orders.
void cadastros(FixtureDatabase &db)
{
    // Each array element is one statement. Neighbouring literals without a comma between them are
    // joined by the compiler, so a long INSERT may span several lines, and a comma left out would
    // glue two statements together. The codes are used as literals throughout the tests, so
    // changing a row here changes what a test proves.
    const char *const linhas[] = {
        "INSERT INTO DURVO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'ALFA INDÚSTRIA'), (2, 'BETA COMÉRCIO'), (3, 'GAMA SERVIÇOS')",
        "INSERT INTO DURVO__USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('COMPRADOR', 1), ('COMPRADOR', 2)",
        "INSERT INTO DURVO_FIS__FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2)",
        "INSERT INTO DURVO_RH__FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, ALTERAR_EMPENHO_SOLICIT_COMPRA, CODIGO_OBJETO_CUSTO) VALUES "
        "(7, 'JOÃO COMPRADOR', 'comprador', 1, NULL), (8, 'MARIA ALMOXARIFE', 'almoxarife', 0, NULL)",
        "INSERT INTO DURVO_MAT__FAMILIA (CODIGO_FAMILIA, NOME) VALUES (10, 'FERRAGENS')",
        "INSERT INTO DURVO_MAT__GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, ATIVO, CODIGO_EMPENHO) VALUES "
        "(10, 1, 'PARAFUSOS', 1, NULL), (10, 2, 'CONTAS DO GRUPO', 1, NULL), (10, 3, 'SEM PERMISSÃO', 1, NULL), (10, 4, 'INATIVO', 0, NULL)",
        "INSERT INTO DURVO_MAT__GRUPO_USUARIO (USUARIO, CODIGO_FAMILIA, CODIGO_GRUPO, SOLICITA_COMPRA) VALUES "
        "('COMPRADOR', 10, 1, 1), ('COMPRADOR', 10, 2, 1), ('COMPRADOR', 10, 4, 1)",
        "INSERT INTO DURVO_MAT__GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO) VALUES (10, 2, 510, 30)",
        "INSERT INTO DURVO_MAT__UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'UNIDADE'), ('CX', 'CAIXA')",
        "INSERT INTO DURVO_MAT__IDENTIFICACAO (CODIGO_IDENTIFICACAO, DESCRICAO, CONFIRMA, COMPRA) VALUES (1, 'COMPRA', 1, 1), (2, 'PRODUÇÃO', 1, 0)",
        "INSERT INTO DURVO_MAT__ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (5, 1, 'CENTRAL'), (6, 1, 'OBRA'), (9, 2, 'FILIAL'), (7, 1, 'VAZIO')",
        "INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA,"
        " CODIGO_IDENTIFICACAO, APLICACAO_DIRETA, TIPO_MATERIAL, SITUACAO, LEAD_TIME) VALUES "
        "(100, 'PARAFUSO SEXTAVADO', 10, 1, 5, 'UN', 1, 0, 'M', 'D', 3),"
        "(101, 'PARAFUSO BLOQUEADO', 10, 1, 5, 'UN', 1, 0, 'M', 'B', 0),"
        "(102, 'PARAFUSO SEM ESTOQUE', 10, 1, 5, 'UN', 1, 0, 'M', 'D', 0),"
        "(103, 'PEÇA DE PRODUÇÃO', 10, 1, 5, 'UN', 2, 0, 'M', 'D', 0),"
        "(104, 'ARRUELA', 10, 3, 5, 'UN', 1, 0, 'M', 'D', 0),"
        "(105, 'TINTA DE APLICAÇÃO DIRETA', 10, 1, 5, 'UN', 1, 1, 'M', 'D', 0),"
        "(106, 'PORCA DA OBRA', 10, 1, 6, 'CX', 1, 0, 'M', 'D', 0),"
        "(107, 'REBITE DO GRUPO INATIVO', 10, 4, 5, 'UN', 1, 0, 'M', 'D', 0),"
        "(108, 'BUCHA COM CONTAS', 10, 2, 5, 'UN', 1, 0, 'M', 'D', 0)",
        "INSERT INTO DURVO_MAT__ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, ATIVO) VALUES "
        "(100, 5, 2, 20, 1), (101, 5, 0, 0, 1), (103, 5, 0, 0, 1), (104, 5, 0, 0, 1), (105, 5, 0, 0, 1), (106, 6, 0, 0, 1),"
        " (107, 5, 0, 0, 1), (108, 5, 0, 0, 1)",
        "INSERT INTO DURVO_GER__EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES "
        "(500, 'MATERIAL DE CONSUMO', 1, 1), (501, 'CONTA DESATIVADA', 0, 1), (502, 'SERVIÇOS', 1, 1), (510, 'CONTA DO GRUPO', 1, 1),"
        " (520, 'CONTA SINTÉTICA', 1, 1)",
        "INSERT INTO DURVO_GER__OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES "
        "(30, 'MANUTENÇÃO', 1), (31, 'OBJETO INATIVO', 0), (32, 'DIRETORIA', 1)",
        "INSERT INTO DURVO_GER__OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (30, 7)",
        // Ledger of company 1 (company 2 is its branch): 500 and 510 are leaves, 520 has a child;
        // 500 takes exactly cost object 30, 502 takes no cost object.
        "INSERT INTO DURVO_FIS__CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, CODIGO_CONTA_CONTABIL_PAI, POSSUI_CENTRO_CUSTO) VALUES "
        "(1, 1, 500, 'CONSUMO', NULL, 1), (2, 1, 510, 'GRUPO', NULL, 1), (3, 1, 520, 'SINTÉTICA', NULL, 1), (4, 1, 521, 'FILHA', 3, 1),"
        " (5, 1, 502, 'SERVIÇOS', NULL, 0)",
        "INSERT INTO DURVO_FIS__CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (1, 30)",
        "INSERT INTO DURVO_MAN__ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, DESCRICAO_ORDEM_SERVICO, DATA_ENCERRAMENTO) VALUES "
        "(40, 1, 'TROCA DE ROLAMENTO', NULL), (41, 1, 'ORDEM ENCERRADA', 1), (42, 2, 'ORDEM DA FILIAL', NULL)",
    };
    // The literals carry accented text, so they are decoded as UTF-8 explicitly. The accented
    // names are compared later, for example 'BETA COMÉRCIO' beside the company code.
    for (const char *l : linhas)
        db.exec(QString::fromUtf8(l));
    // Every material is released for purchase and has its own unit as the default one, so a
    // request saved from the list passes the checks on save.
    db.exec(QStringLiteral("UPDATE DURVO_MAT__MATERIAL SET DATA_VISTO = ?1"), {dias(g_hoje.addDays(-100))});
    // Copies each material's own unit, so it has to run after the materials are in. Material 106
    // gets CX and the others get UN. That makes CX a unit different from the default on a request
    // for material 100, which listaSomenteValida relies on.
    db.exec(QStringLiteral("INSERT INTO DURVO_MAT__CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, UNIDADE_DEFAULT)"
                           " SELECT CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, 1 FROM DURVO_MAT__MATERIAL"));
    // Gives material 101 a blocking entry ten days old to go with its status 'B', so both the
    // material row and its history say it is blocked.
    db.exec(QStringLiteral("INSERT INTO DURVO_MAT__HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL, TIPO, DATA) VALUES (1, 101, 'B', ?1)"),
            {dias(g_hoje.addDays(-10))});
}

// Plants a request by plain SQL, past the editor and its checks, so a test can start from a state
// the editor would refuse, such as blocked material 101. Requester 7, unit UN and a date two days
// back are the same for every request. The row's id is not set here; tests that need it select it
// afterwards.
void insereSolicitacao(FixtureDatabase &db, const Solicitacao &s)
{
    // The placeholders are numbered separately from the columns because origin, unit, requester
    // and priority are literals. The quantity is ?7 and the warehouse ?8, although two literals
    // stand between them. A new column needs its value at the matching place in the list below.
    db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, ORIGEM, CODIGO_EMPRESA, DATA,"
                           " TIPO, CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, CODIGO_FUNCIONARIO, CODIGO_ALMOXARIFADO, PRIORIDADE,"
                           " APROVADO, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO_ORCAMENTO, SEQUENCIAL_ORDEM_SERVICO)"
                           " VALUES (?1, ?2, 'P', ?3, ?4, ?5, ?6, ?7, 'UN', 7, ?8, 0, ?9, ?10, ?11, ?12, ?13, ?14)"),
            {g_hoje.year(), s.numero, s.empresa, dias(g_hoje.addDays(-2)), s.tipo, s.material, s.quantidade, s.almoxarifado,
             s.aprovado, s.processo.isNull() ? QVariant() : QVariant(g_hoje.year()), s.processo, s.empenho, s.objetoCusto,
             s.ordemServico});
    // An approved request also gets an approval date, one day after its request date. The row is
    // found by its number alone, so two requests planted in one test should not share a number.
    if (s.aprovado == QVariant(QStringLiteral("S")))
        db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET DATA_APROVACAO = ?1 WHERE NUMERO_SOLICITACAO = ?2"),
                {dias(g_hoje.addDays(-1)), s.numero});
}

// Sets one configuration column on every row of the table. The column name is put into the
// statement text while the value is bound, so coluna must be a plain column name. The tests call
// this before the list or the editor is opened.
void configura(FixtureDatabase &db, const QString &coluna, const QVariant &valor)
{
    db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET %1 = ?1").arg(coluna), {valor});
}

// One test's world: the fixture served as "Data_Base", the list screen, errors reaching the
// application handler.
struct Ambiente
{
    // Members are destroyed in reverse order of declaration. The list screen therefore goes first
    // and the database last, so the screen still has its data source, error collector and message
    // script while it closes. Keep lista at the end and db at the front.
    FixtureDatabase db;
    // Collects the errors that reach the application handler. Most tests end by checking that it
    // is empty; anexosDaSolicitacao instead looks for the error its trigger raises.
    testsupport::ReportedErrors erros;
    // A message box no test expects fails the test instead of waiting for a user.
    ui::ScriptedMessages inesperadas;
    // Stays null until abreLista runs. altera opens the list itself when it is still null, so a
    // test calls abreLista only when it has to do something on the list first.
    std::unique_ptr<Lista> lista;

    // The order matters: the clock is shifted before the server date is read, the alias is bound
    // before DataHoraServidor needs a connection, and g_hoje is set before cadastros computes
    // dates from it. The settings come last, as a common starting point that a test may change
    // afterwards.
    Ambiente()
    {
        constexpr int MeioDia = 12;
        // Moves the server clock into the hour after noon, so a test started near midnight does
        // not see the date change halfway. At 23:40 the shift is 12 - 23 = -11 hours, giving
        // 12:40; at 03:10 it is +9, giving 12:10.
        devdb::setClockOffset(db.fileName(), MeioDia - QTime::currentTime().hour());
        db.bindAlias();
        g_hoje = DataHoraServidor().date();
        cadastros(db);
        // 0 means each company works with its own accounts. With 1 the editor applies the ledger
        // rules: leaf accounts, the accounts of the material's group, and the cost objects tied to
        // an account.
        configura(db, QStringLiteral("PLANO_CONTAS_UNIFICADO"), 0);
        // With 1 the material must belong to the request's warehouse, which changes both the check
        // and its message. 0 leaves that rule out of the other tests.
        configura(db, QStringLiteral("UTILIZA_BAIXA_SOLICIT_COMPRA"), 0);
        // 1 locks the company field and its lookup button during an alteration, as
        // travasDaAlteracao shows.
        configura(db, QStringLiteral("UTILIZA_REPLICACAO_DADOS"), 0);
        // 1 leaves the request date open to change; 0 makes it read-only in an alteration.
        configura(db, QStringLiteral("DATA_SOLICITACAO_COMPRA"), 1);
        configura(db, QStringLiteral("UTILIZA_LEAD_TIME"), 0);
    }

    // Creates the list and makes it the active window, so that the key presses sent to it act as
    // shortcuts. A second call replaces the earlier list, and references to that one are then no
    // longer valid.
    Lista &abreLista()
    {
        lista = std::make_unique<Lista>();
        testsupport::showActive(lista.get());
        return *lista;
    }

    // Finds the request by scanning the grid's model, so it answers what the user sees in the list
    // and not what the table holds. The row is zero-based, and -1 means the request is not listed.
    // Tests use that -1 to prove that a deleted request has gone from the screen.
    int linhaDaSolicitacao(int numero) const
    {
        const ui::DataSetModel &m = *lista->cxGridPrincipal->dataModel();
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.value(r, QStringLiteral("NUMERO_SOLICITACAO")).toDouble() == numero)
                return r;
        return -1;
    }

    // A failed QVERIFY returns from this helper alone. The test is marked as failed, but the
    // caller carries on with whatever record was current.
    void selecionaSolicitacao(int numero)
    {
        const int linha = linhaDaSolicitacao(numero);
        QVERIFY(linha >= 0);
        lista->cxGridPrincipal->setFocus();
        // Record numbers start at 1 and grid rows at 0, so row 0 is record 1.
        lista->MainTable->setRecNo(linha + 1);
    }

    // "Altera" on the request; acao runs inside the editor's modal loop and must close it.
    void altera(int numero, const std::function<void(Editor &)> &acao)
    {
        // A list that is already open is kept. regrasContabeis depends on this: it has chosen
        // company 2 on the list beforehand, and a fresh list would lose that choice.
        if (!lista)
            abreLista();
        selecionaSolicitacao(numero);
        bool abriu = false;
        // The callback has to be registered before the key is pressed, because the key click does
        // not return until the editor's modal loop has ended. Everything a test does with the
        // editor therefore happens inside acao.
        ui::whenModalOpens([&](QWidget *janela) {
            abriu = true;
            auto *editor = qobject_cast<Editor *>(janela);
            QVERIFY(editor);
            QApplication::setActiveWindow(editor);
            acao(*editor);
            // A failed check returns early from acao and leaves the editor open. Rejecting it here
            // ends the modal loop, so the failure is reported and the run does not hang.
            if (editor->isVisible())
                editor->reject();
        });
        // An editor opened earlier in the same test was made the active window, so the list is
        // activated again before Alt+Enter is sent to it.
        QApplication::setActiveWindow(lista.get());
        QTest::keyClick(lista.get(), Qt::Key_Return, Qt::AltModifier);
        // If no window opened, the callback would still be waiting and would run for some later
        // modal window, with references to locals of this call that no longer exist.
        if (!abriu)
            ui::clearModalCallbacks();
        QVERIFY(abriu);
    }
};

// A caller's query of one request (the batch editor hands over such a query) with the request
// statements as its update object.
struct ConsultaDeSolicitacao
{
    // With cached updates the changes stay in the query until they are applied through the update
    // object's statements. A test can therefore ask updatesPending() whether the editor changed
    // the row without storing it. A null id is used for a request that is still to be created.
    dbe::Query consulta;
    dbe::UpdateSql atualiza;
    explicit ConsultaDeSolicitacao(const QVariant &id)
    {
        consulta.setSql(SolicitacaoCompraLoteSql::solicitacaoCompraPadrao());
        atualiza.insertSql = SolicitacaoCompraLoteSql::insereSolicitacaoPadrao();
        atualiza.modifySql = SolicitacaoCompraLoteSql::alteraSolicitacaoPadrao();
        atualiza.deleteSql = SolicitacaoCompraLoteSql::excluiSolicitacaoPadrao();
        consulta.setCachedUpdates(true);
        consulta.setUpdateObject(&atualiza);
        consulta.paramByName(QStringLiteral("id_solicitacao_compra")).setValue(id);
        consulta.open();
    }
};

// Reads the field of the editor's current row, not the text of a control. The tests can thus tell
// what has reached the row from what merely stands in an edit box.
QString campo(Editor &e, const char *nome)
{
    return e.MainTable->fieldByName(QLatin1String(nome)).asString();
}

// Closes the editor discarding what was typed.
void sai(Editor &e)
{
    // Expects the save question and answers No. An editor whose row was not changed closes without
    // asking, so the expectation may be left over; discardPending drops it, and a test may call
    // this whether or not it changed something.
    ui::ScriptedMessages m;
    m.expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::MessageButton::No);
    QTest::keyClick(&e, Qt::Key_Escape);
    m.discardPending();
}

} // namespace

// Qt Test runs the private slots one after another, and a slot named X_data supplies the rows for
// which X is repeated. Each test builds its own Ambiente, so no planted row or setting carries
// over. A new test has to be declared here as well as defined.
class TstDetalheSolicitacao : public QObject
{
    Q_OBJECT

private slots:
    void alteraGravaEAListaMostra();
    void excluiPerguntaERemove();
    void aprovadaSomenteLeitura();
    void novoDesligadoDaLista();
    void solicitanteInexistente();
    void f3AbreAPesquisa_data();
    void f3AbreAPesquisa();
    void contaSemPermissaoDesligada_data();
    void contaSemPermissaoDesligada();
    void travasDaAlteracao_data();
    void travasDaAlteracao();
    void recusasDosCampos_data();
    void recusasDosCampos();
    void avisosDosCampos_data();
    void avisosDosCampos();
    void objetoDeCustoDeOutroUsuarioAceito();
    void aprovadaNadaGravaNemPergunta_data();
    void aprovadaNadaGravaNemPergunta();
    void somenteLeituraPareceSomenteLeitura();
    void digitadoSemSairPergunta_data();
    void digitadoSemSairPergunta();
    void listaSomenteValida_data();
    void listaSomenteValida();
    void listaRecusaCodigoInvalido();
    void loteNaoVerificaOCabecalho();
    void recusaAoExibirMantemAsTravasDoLote();
    void quantidadeZeroNaoGrava();
    void materialPreencheNomesEEstoque();
    void pendentesAbreOVisualizador();
    void anexosDaSolicitacao();
    void regrasContabeis_data();
    void regrasContabeis();
    void estoqueSemContaPermitidaFicaNulo();
    void contaComUmObjetoFixaOObjeto();
    void criaSolicitacaoPreenchidaEGravada();
    void visualizacaoMesmoComRecusa();
    void trocaDeTipo_data();
    void trocaDeTipo();
    void nomesAcessiveisSaoAsLegendas();
};

// Follows a quantity from the edit box through the save to the table and back into a newly opened
// editor. A successful Ctrl+S closes the editor, which is why other tests read a closed editor as
// "saved" and an open one as "refused".
void TstDetalheSolicitacao::alteraGravaEAListaMostra()
{
    Ambiente a;
    insereSolicitacao(a.db, {.empenho = 500});
    a.altera(10, [](Editor &e) {
        QCOMPARE(e.windowTitle(), QStringLiteral("Detalhe Solicitação de Compra"));
        QCOMPARE(e.PageControl1->tabText(e.PageControl1->currentIndex()), QStringLiteral("Geral"));
        QCOMPARE(e.DBTxtMaterial->text(), QStringLiteral("PARAFUSO SEXTAVADO"));
        typeAndLeave(e.DBEdit3, QStringLiteral("12"));
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!e.isVisible());
    });
    QCOMPARE(a.db.value(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 10")).toDouble(), 12.0);
    // The list ran its query again: opening the request once more shows the stored quantity.
    QVERIFY(a.linhaDaSolicitacao(10) >= 0);
    // The second opening changes nothing, so Esc must close the editor without a question. A
    // question here would meet the script of unexpected messages and fail the test.
    a.altera(10, [](Editor &e) {
        QCOMPARE(e.DBEdit3->text(), QStringLiteral("12"));
        QTest::keyClick(&e, Qt::Key_Escape);
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// A second request is planted so the test can tell deleting the selected one from deleting too
// much. Request 10 must be gone from both the table and the list, while 11 stays listed.
void TstDetalheSolicitacao::excluiPerguntaERemove()
{
    Ambiente a;
    insereSolicitacao(a.db, {});
    insereSolicitacao(a.db, {.numero = 11});
    a.abreLista();
    a.selecionaSolicitacao(10);
    {
        // The script lives for this block only. After it, a further message box would again be an
        // unexpected one.
        ui::ScriptedMessages m;
        m.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::MessageButton::Yes);
        QTest::keyClick(a.lista.get(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(m.allConsumed());
    }
    QCOMPARE(a.db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 10")).toInt(), 0);
    QCOMPARE(a.linhaDaSolicitacao(10), -1);
    QVERIFY(a.linhaDaSolicitacao(11) >= 0);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// Checks the controls by kind and not by name: every line edit below the tabs and the top panel
// must be read-only or disabled, so an edit added later is covered without changing this test.
void TstDetalheSolicitacao::aprovadaSomenteLeitura()
{
    Ambiente a;
    insereSolicitacao(a.db, {.aprovado = QStringLiteral("S")});
    a.altera(10, [](Editor &e) {
        QVERIFY(!e.B_Grava->isEnabled());
        QVERIFY(!e.B_Novo->isEnabled());
        for (QLineEdit *l : e.PageControl1->findChildren<QLineEdit *>())
            QVERIFY2(l->isReadOnly() || !l->isEnabled(), qPrintable(l->objectName()));
        for (QLineEdit *l : e.Panel1->findChildren<QLineEdit *>())
            QVERIFY2(l->isReadOnly() || !l->isEnabled(), qPrintable(l->objectName()));
        QVERIFY(!e.SpeedButton6->isEnabled());
        QVERIFY(!e.edtOrdemServico->isEnabled() || e.edtOrdemServico->isReadOnly());
        // Ctrl+S saves nothing while "Grava" is off.
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        // A save that went through would have closed the editor, so its still being visible shows
        // that Ctrl+S had no effect.
        QVERIFY(e.isVisible());
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// Besides the button, the Insert key is tried. The row must stay in the Edit state, since an
// insert would have changed it, and the number of requests must be the same afterwards.
void TstDetalheSolicitacao::novoDesligadoDaLista()
{
    Ambiente a;
    insereSolicitacao(a.db, {});
    const int antes = a.db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA")).toInt();
    a.altera(10, [](Editor &e) {
        QVERIFY(!e.B_Novo->isEnabled());
        QTest::keyClick(&e, Qt::Key_Insert);
        QCOMPARE(e.MainTable->state(), dbe::DataSetState::Edit);
        QVERIFY(e.isVisible());
    });
    QCOMPARE(a.db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA")).toInt(), antes);
}

// Code 999 belongs to no employee. Leaving the field must report it, bring the focus back and
// empty the name beside the code. The change is then discarded, and the table must still hold
// requester 7.
void TstDetalheSolicitacao::solicitanteInexistente()
{
    Ambiente a;
    insereSolicitacao(a.db, {});
    a.altera(10, [](Editor &e) {
        {
            ui::ScriptedMessages m;
            m.expect(ui::MessageType::Error, QStringLiteral("Funcionário Inexistente !"));
            typeAndLeave(e.DBEdit11, QStringLiteral("999"));
            QVERIFY(m.allConsumed());
        }
        QCOMPARE(QApplication::focusWidget(), e.DBEdit11);
        QVERIFY(e.DBTxtSolicitante->text().isEmpty());
        sai(e);
    });
    QCOMPARE(a.db.value(QStringLiteral("SELECT CODIGO_FUNCIONARIO FROM DURVO_MAT__SOLICITACAO_COMPRA")).toInt(), 7);
}

void TstDetalheSolicitacao::f3AbreAPesquisa_data()
{
    QTest::addColumn<QString>("controle");
    // The number of rows the lookup must offer, which shows the filter at work: a lookup that
    // ignored the company or the user would list more.
    QTest::addColumn<int>("linhas");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    // The company's warehouses with stock: CENTRAL and OBRA, not VAZIO nor the branch's.
    QTest::newRow("almoxarifado") << "DBEdit13" << 2 << "CODIGO_ALMOXARIFADO" << "5";
    // Open service orders of the request's company only.
    QTest::newRow("ordem de serviço") << "edtOrdemServico" << 1 << "SEQUENCIAL_ORDEM_SERVICO" << "";
    // Companies 1 and 2, which the user is assigned to. Company 3 exists but must not be offered.
    QTest::newRow("empresa") << "DBEdit1" << 2 << "CODIGO_EMPRESA" << "1";
    // Both employees are offered, with or without a permission to change accounts.
    QTest::newRow("solicitante") << "DBEdit11" << 2 << "CODIGO_FUNCIONARIO" << "7";
    // The user's cost objects: MANUTENÇÃO only.
    QTest::newRow("objeto de custo") << "DBEdit12" << 1 << "CODIGO_OBJETO_CUSTO_ORCAMENTO" << "";
}

// F3 in a coded field opens the shared lookup over what the field accepts; cancelling it
// changes nothing.
void TstDetalheSolicitacao::f3AbreAPesquisa()
{
    QFETCH(QString, controle);
    QFETCH(int, linhas);
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    Ambiente a;
    insereSolicitacao(a.db, {});
    a.altera(10, [&](Editor &e) {
        bool pesquisou = false;
        // Stays at -1 if the lookup has no grid, so such a failure cannot be confused with a
        // lookup that found no rows.
        int listadas = -1;
        // This callback is set while the editor's own modal loop is running, so it receives the
        // next window to open, the lookup. The lookup is one shared window, which is why it can be
        // recognised by comparing pointers.
        ui::whenModalOpens([&](QWidget *janela) {
            pesquisou = janela == lookup::F_PesquisaGlobal5();
            for (ui::DataGrid *g : janela->findChildren<ui::DataGrid *>())
                listadas = g->dataModel()->rowCount();
            if (auto *d = qobject_cast<QDialog *>(janela))
                d->reject();
        });
        auto *edit = e.findChild<ui::DBEdit *>(controle);
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F3);
        QVERIFY(pesquisou);
        QCOMPARE(listadas, linhas);
        // The leading :: is needed because the fetched variable campo hides the helper function of
        // the same name. The value must equal the planted one, and it is empty for the service
        // order and the cost object, which the request does not have.
        QCOMPARE(::campo(e, campo.toLatin1().constData()), valor);
    });
}

void TstDetalheSolicitacao::contaSemPermissaoDesligada_data()
{
    QTest::addColumn<QVariant>("alterarEmpenho");    // null: the user has no employee record
    QTest::addColumn<bool>("ligada");
    QTest::newRow("pode alterar") << QVariant(1) << true;
    QTest::newRow("não pode alterar") << QVariant(0) << false;
    QTest::newRow("sem cadastro de funcionário") << QVariant() << false;
}

// The permission belongs to the logged-on user's employee record, found by user name, not to the
// requester. Taking the user name away from employee 7 leaves the request's requester valid and
// still switches the account field and its button off.
void TstDetalheSolicitacao::contaSemPermissaoDesligada()
{
    QFETCH(QVariant, alterarEmpenho);
    QFETCH(bool, ligada);
    Ambiente a;
    if (alterarEmpenho.isNull())
        a.db.exec(QStringLiteral("UPDATE DURVO_RH__FUNCIONARIO SET USERNAME = NULL WHERE CODIGO_FUNCIONARIO = 7"));
    else
        a.db.exec(QStringLiteral("UPDATE DURVO_RH__FUNCIONARIO SET ALTERAR_EMPENHO_SOLICIT_COMPRA = ?1 WHERE CODIGO_FUNCIONARIO = 7"),
                  {alterarEmpenho});
    insereSolicitacao(a.db, {});
    a.altera(10, [&](Editor &e) {
        QCOMPARE(e.DBEdit14->isEnabled(), ligada);
        QCOMPARE(e.SpeedButton5->isEnabled(), ligada);
    });
}

void TstDetalheSolicitacao::travasDaAlteracao_data()
{
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<bool>("materialLivre");
    QTest::addColumn<bool>("empresaLivre");
    QTest::addColumn<bool>("dataLivre");
    QTest::newRow("sem processo") << "livre" << true << true << true;
    // Process number zero is stored together with a year, yet it counts as no process, so material
    // and quantity stay open.
    QTest::newRow("processo zero") << "processo 0" << true << true << true;
    QTest::newRow("em processo de compra") << "processo 7" << false << true << true;
    QTest::newRow("replicação de dados") << "replicacao" << true << false << true;
    QTest::newRow("data fixa pela configuração") << "data fixa" << true << true << false;
}

// Each row departs from the same open request in one point, so a lock that differs from the first
// row can be put down to that point.
void TstDetalheSolicitacao::travasDaAlteracao()
{
    QFETCH(QString, situacao);
    QFETCH(bool, materialLivre);
    QFETCH(bool, empresaLivre);
    QFETCH(bool, dataLivre);
    Ambiente a;
    Solicitacao s;
    if (situacao == QLatin1String("processo 0"))
        s.processo = 0;
    if (situacao == QLatin1String("processo 7"))
        s.processo = 7;
    if (situacao == QLatin1String("replicacao"))
        configura(a.db, QStringLiteral("UTILIZA_REPLICACAO_DADOS"), 1);
    if (situacao == QLatin1String("data fixa"))
        configura(a.db, QStringLiteral("DATA_SOLICITACAO_COMPRA"), 0);
    insereSolicitacao(a.db, s);
    a.altera(10, [&](Editor &e) {
        QCOMPARE(e.DBEdit2->isEnabled(), materialLivre);
        QCOMPARE(e.DBEdit3->isEnabled(), materialLivre);
        QCOMPARE(e.SpeedButton6->isEnabled(), materialLivre);
        QCOMPARE(e.DBEdit1->isEnabled(), empresaLivre);
        QCOMPARE(e.b_Empresa->isEnabled(), empresaLivre);
        // The date is tested for being read-only, while the other fields of this group are tested
        // for being disabled.
        QCOMPARE(!e.AdrockDBDateTimeEdit1->isReadOnly(), dataLivre);
        // From here on the expectations are the same for every row: two edits and the type group
        // are closed in any alteration, and saving stays possible even when some fields are
        // locked.
        QVERIFY(e.DBEdit7->isReadOnly());
        QVERIFY(e.DBEdit8->isReadOnly());
        QVERIFY(!e.AdrockDBRadioGroup1->isEnabled());
        QVERIFY(e.B_Grava->isEnabled());
    });
}

void TstDetalheSolicitacao::recusasDosCampos_data()
{
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tipoSolicitacao");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<QString>("mensagem");

    // Four different causes share this message: 102 has no stock row, 999 does not exist, 107 lies
    // in an inactive group, and 105 is a direct-application material on a stock request. The
    // message alone does not tell the user which one applies.
    const QString naoExiste = QStringLiteral("Material não Existente !");
    QTest::newRow("material bloqueado") << "DBEdit2" << "101" << 2 << 0
                                        << "Não é possível realizar esta operação com um material bloqueado !";
    QTest::newRow("material sem estoque") << "DBEdit2" << "102" << 2 << 0 << naoExiste;
    QTest::newRow("material desconhecido") << "DBEdit2" << "999" << 2 << 0 << naoExiste;
    QTest::newRow("material de grupo inativo") << "DBEdit2" << "107" << 2 << 0 << naoExiste;
    // The one row with type 1. The same material 105 is accepted on a direct application, as
    // materialPreencheNomesEEstoque shows by opening such a request.
    QTest::newRow("aplicação direta em estoque") << "DBEdit2" << "105" << 1 << 0 << naoExiste;
    // Material 106 is stocked in warehouse 6 while the request names 5. The last number switches
    // the warehouse setting on, which brings the longer message.
    QTest::newRow("material de outro almoxarifado com baixa") << "DBEdit2" << "106" << 2 << 1
        << "Material não cadastrado para o almoxarifado informado ou não Existente !";
    QTest::newRow("material sem permissão") << "DBEdit2" << "104" << 2 << 0
        << "Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão \"Solicitar Compra\" no cadastro de grupos de Família!";
    // Material 103 has identification 2, whose COMPRA flag is 0. Its stock, group and user
    // permission are all in order, so this is the one rule it breaks.
    QTest::newRow("material não liberado para compra") << "DBEdit2" << "103" << 2 << 0
        << "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ";
    // Warehouse 9 has a company, but it is company 2. Warehouse 7 in the next row is of the right
    // company and has no stock rows; both are refused with the same text.
    QTest::newRow("almoxarifado de outra empresa") << "DBEdit13" << "9" << 2 << 0
                                                   << "Almoxarifado inexistente ou não pertence a empresa selecionada!";
    QTest::newRow("almoxarifado sem estoque") << "DBEdit13" << "7" << 2 << 0
                                              << "Almoxarifado inexistente ou não pertence a empresa selecionada!";
    QTest::newRow("empenho inexistente") << "DBEdit14" << "777" << 2 << 0 << "Empenho Inexistente !";
    QTest::newRow("empenho desativado") << "DBEdit14" << "501" << 2 << 0 << "Empenho Desativado!!";
    QTest::newRow("objeto de custo inexistente") << "DBEdit12" << "777" << 2 << 0 << "Objeto de Custo Inexistente !";
    QTest::newRow("objeto de custo inativo") << "DBEdit12" << "31" << 2 << 0 << "Objeto de Custo não esta Ativo!!";
}

// Each refusal keeps the focus on the field and writes nothing else into the row; a refused
// material takes away the names and stock figures of the material the request had.
void TstDetalheSolicitacao::recusasDosCampos()
{
    QFETCH(QString, controle);
    QFETCH(QString, texto);
    QFETCH(int, tipoSolicitacao);
    QFETCH(int, utilizaBaixa);
    QFETCH(QString, mensagem);
    Ambiente a;
    configura(a.db, QStringLiteral("UTILIZA_BAIXA_SOLICIT_COMPRA"), utilizaBaixa);
    insereSolicitacao(a.db, {.tipo = tipoSolicitacao, .empenho = 500});
    a.altera(10, [&](Editor &e) {
        auto *edit = e.findChild<ui::DBEdit *>(controle);
        QVERIFY(edit);
        const bool material = controle == QLatin1String("DBEdit2");
        // The account and cost-object columns, which a refusal elsewhere must leave alone. The
        // comparison is skipped when the refused code was typed into one of these very fields,
        // since its column may then differ.
        const QStringList intocados = {"CODIGO_EMPENHO", "DESCRICAO_EMPENHO", "CODIGO_OBJETO_CUSTO_ORCAMENTO"};
        const QStringList nomes = {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"};
        QStringList antes;
        for (const QString &c : intocados)
            antes << campo(e, c.toLatin1().constData());
        QStringList nomesAntes;
        for (const QString &c : nomes)
            nomesAntes << campo(e, c.toLatin1().constData());
        // Makes sure the four names were filled at the start. If one were empty already, finding
        // it empty after the refusal would prove nothing.
        QVERIFY(!nomesAntes.contains(QString()));
        // The minimum of 2 comes from the stock row of material 100 in warehouse 5. After a
        // refused material it must read 0,00, and after a refusal in another field it must still
        // be 2,00.
        QCOMPARE(e.stEstoqueMinimo->text(), QStringLiteral("2,00"));
        {
            ui::ScriptedMessages m;
            m.expect(mensagem);
            typeAndLeave(edit, texto);
            QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        }
        QCOMPARE(QApplication::focusWidget(), edit);
        QStringList depois;
        for (const QString &c : intocados)
            depois << campo(e, c.toLatin1().constData());
        if (controle != QLatin1String("DBEdit14") && controle != QLatin1String("DBEdit12"))
            QCOMPARE(depois, antes);
        QStringList nomesDepois;
        for (const QString &c : nomes)
            nomesDepois << campo(e, c.toLatin1().constData());
        QCOMPARE(nomesDepois, material ? QStringList(nomes.size(), QString()) : nomesAntes);
        QCOMPARE(e.stEstoqueMinimo->text(), material ? QStringLiteral("0,00") : QStringLiteral("2,00"));
        // A refused field stops the save.
        {
            // The focus is still on the refused field, so the save runs into the same check. What
            // is required is that the editor stays open; whether the message came a second time is
            // left open, hence the discard.
            ui::ScriptedMessages m;
            m.expect(mensagem);
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            m.discardPending();
        }
        QVERIFY(e.isVisible());
        sai(e);
    });
    QCOMPARE(a.db.value(QStringLiteral("SELECT CODIGO_MATERIAL FROM DURVO_MAT__SOLICITACAO_COMPRA")).toInt(), 100);
    QCOMPARE(a.db.value(QStringLiteral("SELECT CODIGO_EMPRESA FROM DURVO_MAT__SOLICITACAO_COMPRA")).toInt(), 1);
}

void TstDetalheSolicitacao::avisosDosCampos_data()
{
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tipoMensagem");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("coluna");
    QTest::newRow("empresa sem permissão") << "DBEdit1" << "3" << int(ui::MessageType::Warning)
                                           << "Usuário não tem Permissão para esta Empresa! - Verifique!" << "CODIGO_EMPRESA";
    QTest::newRow("ordem de serviço encerrada") << "edtOrdemServico" << "41" << int(ui::MessageType::Error)
                                                << "Ordem de Serviço Inexistente ou Encerrada!" << "SEQUENCIAL_ORDEM_SERVICO";
    QTest::newRow("ordem de serviço de outra empresa") << "edtOrdemServico" << "42" << int(ui::MessageType::Error)
                                                       << "Ordem de Serviço Inexistente ou Encerrada!" << "SEQUENCIAL_ORDEM_SERVICO";
}

// The company and service-order checks only warn: the message, the name beside the code
// emptied, the focus back; the code stays, and the request is saved with it.
void TstDetalheSolicitacao::avisosDosCampos()
{
    QFETCH(QString, controle);
    QFETCH(QString, texto);
    QFETCH(int, tipoMensagem);
    QFETCH(QString, mensagem);
    QFETCH(QString, coluna);
    Ambiente a;
    insereSolicitacao(a.db, {.empenho = 500, .ordemServico = 40});
    // No warehouse: one of company 1 would be refused for another company on the save.
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET CODIGO_ALMOXARIFADO = NULL"));
    a.altera(10, [&](Editor &e) {
        auto *edit = e.findChild<ui::DBEdit *>(controle);
        QVERIFY(edit);
        // The two name controls are declared with different types, so one is cast to QWidget to
        // give the conditional a common type. The casts to QLabel further down take for granted
        // that both are labels.
        QWidget *nome = controle == QLatin1String("DBEdit1") ? static_cast<QWidget *>(e.DBTxtEmpresa) : e.txtOrdemServico;
        QVERIFY(!static_cast<QLabel *>(nome)->text().isEmpty());
        {
            ui::ScriptedMessages m;
            m.expect(ui::MessageType(tipoMensagem), mensagem);
            typeAndLeave(edit, texto);
            QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        }
        QCOMPARE(QApplication::focusWidget(), edit);
        // Here the typed code has to be in the row, unlike the name beside it, which has to be
        // empty. This is the difference from a refused field.
        QCOMPARE(campo(e, coluna.toLatin1().constData()), texto);
        QVERIFY(static_cast<QLabel *>(nome)->text().isEmpty());
        // Saved with the code: the focused field warns once more on the way.
        ui::ScriptedMessages m;
        // The save checks the field that has the focus once more, so the same message is expected
        // a second time. Here it must come, and the editor must close in spite of it.
        m.expect(ui::MessageType(tipoMensagem), mensagem);
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        QVERIFY(!e.isVisible());
    });
    QCOMPARE(a.db.value(QStringLiteral("SELECT %1 FROM DURVO_MAT__SOLICITACAO_COMPRA").arg(coluna)).toString(), texto);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The cost-object field checks that the code exists and is active, nothing more: a cost object
// of someone else is typed without a word (whether the user may use it is the batch's check on
// save), and viewing a batch's request that has one shows nothing.
void TstDetalheSolicitacao::objetoDeCustoDeOutroUsuarioAceito()
{
    // Two halves: in the list's editor cost object 32, which is not assigned to employee 7, is
    // typed and accepted, and then a stored request holding the same code is shown in viewing
    // mode.
    Ambiente a;
    insereSolicitacao(a.db, {.empenho = 500});
    a.altera(10, [](Editor &e) {
        ui::ScriptedMessages nenhuma;
        typeAndLeave(e.DBEdit12, QStringLiteral("32"));
        QCOMPARE(campo(e, "DESC_OBJETO_CUSTO_ORCAMENTO"), QStringLiteral("DIRETORIA"));
        // The focus has moved on, so the field did not hold the user back. A refused code would
        // have returned the focus to it.
        QVERIFY(QApplication::focusWidget() != e.DBEdit12);
        sai(e);
    });

    insereSolicitacao(a.db, {.numero = 11, .empenho = 500, .objetoCusto = 32});
    ConsultaDeSolicitacao c(a.db.value(QStringLiteral("SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 11")));
    Editor editor;
    // Origin "L" and the viewing mode have to be set before AlteraRegistro, because that call
    // shows the editor and returns only once it has been closed.
    editor.vOrigem = QStringLiteral("L");
    editor.setModoOperacao(tmVisualizacao);
    bool abriu = false;
    ui::ScriptedMessages nenhuma;
    ui::whenModalOpens([&](QWidget *) {
        abriu = true;
        // A failed comparison returns from this callback at once. The guard closes the editor in
        // that case too; otherwise AlteraRegistro would not return and the test would hang.
        const auto fecha = qScopeGuard([&] { editor.reject(); });
        QApplication::setActiveWindow(&editor);
        QCOMPARE(editor.DBText4->text(), QStringLiteral("DIRETORIA"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!editor.isVisible());
    });
    editor.AlteraRegistro(c.consulta);
    QVERIFY(abriu);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstDetalheSolicitacao::aprovadaNadaGravaNemPergunta_data()
{
    QTest::addColumn<bool>("doLote");          // a closed batch's request, view only
    QTest::addColumn<int>("planoUnificado");
    QTest::addColumn<QString>("fecha");        // "esc", "sair", "janela"
    // Under the unified chart account 500 fixes cost object 30: the stored 32 must stay.
    QTest::newRow("aprovada, plano unificado, Esc") << false << 1 << "esc";
    QTest::newRow("aprovada, plano unificado, Sair") << false << 1 << "sair";
    QTest::newRow("aprovada, plano próprio, janela") << false << 0 << "janela";
    QTest::newRow("lote fechado, somente visualização") << true << 1 << "esc";
}

// An approved request, and a request only viewed, are never written: opening writes nothing,
// typing and Ctrl+S do nothing, and closing asks nothing.
void TstDetalheSolicitacao::aprovadaNadaGravaNemPergunta()
{
    QFETCH(bool, doLote);
    QFETCH(int, planoUnificado);
    QFETCH(QString, fecha);
    Ambiente a;
    configura(a.db, QStringLiteral("PLANO_CONTAS_UNIFICADO"), planoUnificado);
    insereSolicitacao(a.db, {.aprovado = QStringLiteral("S"), .empenho = 500, .objetoCusto = 32});
    // Whole rows are kept, not single columns, so a write to any column of the request while
    // opening, typing or closing shows up in the final comparison.
    const QStringList antes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    // The same steps serve both ways of opening the editor, from the list and from a batch's
    // query. The empty script states that no question may come, not even on closing.
    const auto tentaEFecha = [&](Editor &e) {
        ui::ScriptedMessages nenhuma;
        QCOMPARE(campo(e, "CODIGO_OBJETO_CUSTO_ORCAMENTO"), QStringLiteral("32"));
        e.DBEdit3->setFocus();
        // The field is given the focus and a digit as a user would try it. As it is read-only, the
        // digit must not reach the row, or closing would ask whether to save.
        QTest::keyClicks(e.DBEdit3, QStringLiteral("9"));
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(e.isVisible());
        if (fecha == QLatin1String("sair"))
            QTest::mouseClick(e.B_Sair, Qt::LeftButton);
        else if (fecha == QLatin1String("janela"))
            e.close();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!e.isVisible());
    };
    if (doLote) {
        ConsultaDeSolicitacao c(a.db.value(QStringLiteral("SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA")));
        Editor editor;
        editor.vOrigem = QStringLiteral("L");
        editor.setModoOperacao(tmVisualizacao);
        bool abriu = false;
        ui::whenModalOpens([&](QWidget *) {
            abriu = true;
            // This guard hides the outer fecha, the text that names the way of closing.
            // tentaEFecha captured the outer one, so it still sees the text.
            const auto fecha = qScopeGuard([&] { editor.reject(); });
            QApplication::setActiveWindow(&editor);
            tentaEFecha(editor);
        });
        editor.AlteraRegistro(c.consulta);
        QVERIFY(abriu);
        // With cached updates a changed row could sit in the query while the table still looks
        // untouched, so the query is asked as well.
        QVERIFY(!c.consulta.updatesPending());
    } else {
        a.altera(10, tentaEFecha);
    }
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The edits of an approved request look read-only, as its switched-off memos do; an edit the
// user may type into keeps the editable look.
void TstDetalheSolicitacao::somenteLeituraPareceSomenteLeitura()
{
    Ambiente a;
    insereSolicitacao(a.db, {.aprovado = QStringLiteral("S")});
    insereSolicitacao(a.db, {.numero = 11});
    // The application's normal background for input fields. An edit counts as looking read-only
    // when its own background differs from this one, so no particular colour is demanded.
    const QColor editavel = QApplication::palette().color(QPalette::Base);
    a.altera(10, [&](Editor &e) {
        int conferidos = 0;
        for (ui::DBEdit *edit : e.findChildren<ui::DBEdit *>()) {
            QVERIFY2(edit->isReadOnly(), qPrintable(edit->objectName()));
            QVERIFY2(edit->palette().color(QPalette::Base) != editavel, qPrintable(edit->objectName()));
            ++conferidos;
        }
        // Guards the loop above: if the search found no edits, or few, the checks inside it would
        // pass without having proved anything.
        QVERIFY(conferidos >= 10);
        QVERIFY(!e.DBMemo1->isEnabled());
    });
    // Request 11 is not approved. It shows both looks in one window: DBEdit5 can be typed into and
    // keeps the normal background, while DBEdit7 is read-only in any alteration and must look it.
    a.altera(11, [&](Editor &e) {
        QVERIFY(!e.DBEdit5->isReadOnly());
        QCOMPARE(e.DBEdit5->palette().color(QPalette::Base), editavel);
        QVERIFY(e.DBEdit7->isReadOnly());
        QVERIFY(e.DBEdit7->palette().color(QPalette::Base) != editavel);
    });
}

void TstDetalheSolicitacao::digitadoSemSairPergunta_data()
{
    QTest::addColumn<QString>("fecha");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("Sair") << "sair";
    QTest::newRow("botão de fechar da janela") << "janela";
}

// A quantity typed and not left, then the editor closed: the question comes, and Sim stores it.
void TstDetalheSolicitacao::digitadoSemSairPergunta()
{
    QFETCH(QString, fecha);
    Ambiente a;
    insereSolicitacao(a.db, {.empenho = 500});
    a.altera(10, [&](Editor &e) {
        e.DBEdit3->setFocus();
        // Selects the stored 5 so that the 9 replaces it. Without this the digit would be added to
        // the old text and the result would not be 9.
        e.DBEdit3->selectAll();
        // The field is not left after typing, so the text stands in the control and may not have
        // reached the row yet. Each way of closing must still notice it, otherwise the user's last
        // entry would be lost without a question.
        QTest::keyClicks(e.DBEdit3, QStringLiteral("9"));
        ui::ScriptedMessages m;
        m.expect(ui::MessageType::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::MessageButton::Yes);
        if (fecha == QLatin1String("sair"))
            QTest::mouseClick(e.B_Sair, Qt::LeftButton);
        else if (fecha == QLatin1String("janela"))
            e.close();
        else
            QTest::keyClick(e.DBEdit3, Qt::Key_Escape);
        QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        QVERIFY(!e.isVisible());
    });
    QCOMPARE(a.db.value(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA")).toDouble(), 9.0);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstDetalheSolicitacao::listaSomenteValida_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QVariant>("objetoCusto");
    QTest::addColumn<QString>("unidade");
    // A stock request keeps its account and cost object (no stock account, no warehouse's
    // cost object written over them).
    QTest::newRow("estoque com conta e objeto de custo") << 1 << QVariant(30) << "UN";
    // Whether the user may use the cost object is a batch's rule.
    QTest::newRow("objeto de custo de outro usuário") << 2 << QVariant(32) << "UN";
    // The stored conversion unit stays (not the material's default one).
    QTest::newRow("unidade de conversão guardada") << 2 << QVariant(30) << "CX";
}

// A request of the list changed and saved: only validated, nothing the user typed or the row
// holds is rewritten, and no batch rule refuses it.
void TstDetalheSolicitacao::listaSomenteValida()
{
    // In every row the quantity changes from 5 to 7, and the other columns must come back exactly
    // as planted.
    QFETCH(int, tipo);
    QFETCH(QVariant, objetoCusto);
    QFETCH(QString, unidade);
    Ambiente a;
    insereSolicitacao(a.db, {.tipo = tipo, .empenho = 500, .objetoCusto = objetoCusto});
    // Written directly because insereSolicitacao plants unit UN for every request.
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET CODIGO_UNIDADE_MEDIDA = ?1"), {unidade});
    a.altera(10, [](Editor &e) {
        ui::ScriptedMessages nenhuma;
        typeAndLeave(e.DBEdit3, QStringLiteral("7"));
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.isVisible(), "the save was refused");
    });
    // The columns are joined into one text, so a single comparison covers them all. The first row
    // gives 7|500|30|UN. A column that had become NULL would make the whole text NULL and fail the
    // comparison too.
    const QString sql = QStringLiteral("SELECT QUANTIDADE || '|' || CODIGO_EMPENHO || '|' || CODIGO_OBJETO_CUSTO_ORCAMENTO || '|' || CODIGO_UNIDADE_MEDIDA"
                                       " FROM DURVO_MAT__SOLICITACAO_COMPRA");
    QCOMPARE(a.db.value(sql).toString(), QStringLiteral("7|500|%1|%2").arg(objetoCusto.toString(), unidade));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// A request of the list moved to company 2 (a branch) keeps warehouse 5 of company 1: the
// warehouse's check refuses the save, with the focus on the warehouse, and nothing is stored.
void TstDetalheSolicitacao::listaRecusaCodigoInvalido()
{
    Ambiente a;
    insereSolicitacao(a.db, {.empenho = 500});
    const QStringList antes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    a.altera(10, [](Editor &e) {
        // Company 2 is allowed for this user, so its name appears and no message comes when the
        // field is left. The conflict with warehouse 5 is reported only when the whole request is
        // checked on the save.
        typeAndLeave(e.DBEdit1, QStringLiteral("2"));
        QCOMPARE(e.DBTxtEmpresa->text(), QStringLiteral("BETA COMÉRCIO"));
        {
            ui::ScriptedMessages m;
            m.expect(ui::MessageType::Warning, QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"));
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        }
        QVERIFY(e.isVisible());
        QCOMPARE(QApplication::focusWidget(), e.DBEdit13);
        sai(e);
    });
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
}

// A new request of a batch whose service order was closed after the batch was made: the
// batch's values are not the request's to check on save, so the request is stored.
void TstDetalheSolicitacao::loteNaoVerificaOCabecalho()
{
    Ambiente a;
    // A null id opens the query for a request that does not exist yet. The editor then inserts the
    // row into this query.
    ConsultaDeSolicitacao c(QVariant{});
    // Plays the part of the batch: when the editor inserts its row, this handler fills in the
    // header. Service order 41 is the closed one, which avisosDosCampos shows to be rejected with
    // a message when it is typed by hand.
    c.consulta.afterInsert = [](dbe::Query &q) {
        const std::pair<const char *, QVariant> cabecalho[] = {
            {"ANO_SOLICITACAO", g_hoje.year()}, {"NUMERO_SOLICITACAO", 77}, {"CODIGO_EMPRESA", 1}, {"TIPO", 2},
            {"DATA", QDateTime(g_hoje, QTime(0, 0))}, {"CODIGO_FUNCIONARIO", 7}, {"CODIGO_ALMOXARIFADO", 5},
            {"SEQUENCIAL_ORDEM_SERVICO", 41}, {"PRIORIDADE", QStringLiteral("0")}, {"ORIGEM", QStringLiteral("L")}};
        for (const auto &[nome, v] : cabecalho)
            q.fieldByName(QLatin1String(nome)).setValue(v);
    };
    Editor editor;
    editor.vOrigem = QStringLiteral("L");
    bool abriu = false;
    ui::whenModalOpens([&](QWidget *) {
        abriu = true;
        const auto fecha = qScopeGuard([&] { editor.reject(); });
        QApplication::setActiveWindow(&editor);
        ui::ScriptedMessages nenhuma;
        QVERIFY(!editor.edtOrdemServico->isEnabled());
        typeAndLeave(editor.DBEdit2, QStringLiteral("100"));
        typeAndLeave(editor.DBEdit3, QStringLiteral("3"));
        // The date is typed as bare digits, day, month and year, as the editor's date field takes
        // it.
        typeAndLeave(editor.AdrockDBDateTimeEdit2, g_hoje.addDays(5).toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!editor.isVisible(), "the save was refused");
    });
    editor.NovoRegistro(c.consulta);
    QVERIFY(abriu);
    // The closed order has been stored with the request, so the save neither refused nor cleared
    // the value that came from the batch.
    QCOMPARE(a.db.value(QStringLiteral("SELECT SEQUENCIAL_ORDEM_SERVICO FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 77")).toInt(), 41);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// A new batch request whose header a field check refuses or warns about when the editor is
// shown: the batch's header stays locked and the attachment tab is the new request's (empty),
// not the previously shown request's.
void TstDetalheSolicitacao::recusaAoExibirMantemAsTravasDoLote()
{
    Ambiente a;
    insereSolicitacao(a.db, {});
    a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO,"
                             " NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO, DATA)"
                             " VALUES (1, ?1, 10, 'cotação.pdf', ?2, 1, 'COMPRADOR', ?3)"),
              {g_hoje.year(), QByteArray("conteúdo"), dias(g_hoje)});
    // One editor serves all the showings in this test. That is the point of it: attachments left
    // from the first showing could otherwise turn up in the next ones.
    Editor editor;
    editor.vOrigem = QStringLiteral("L");
    {
        ConsultaDeSolicitacao c(a.db.value(QStringLiteral("SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA")));
        ui::whenModalOpens([&](QWidget *) {
            // Proves that the attachment of request 10 was really loaded, so the zero expected
            // later means that the list was emptied.
            QCOMPARE(editor.PainelAnexos->Q_Anexos->recordCount(), 1);
            editor.reject();
        });
        editor.AlteraRegistro(c.consulta);
    }
    // Company 3: its warning, then the batch's warehouse (of company 1) is refused for it;
    // company 1 with a requester who no longer exists: refused.
    const std::pair<QVariant, QStringList> casos[] = {
        {3, {QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"),
             QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!")}},
        {1, {QStringLiteral("Funcionário Inexistente !")}}};
    for (const auto &[empresa, mensagens] : casos) {
        ConsultaDeSolicitacao c(QVariant{});
        const QVariant empresaDoLote = empresa;
        c.consulta.afterInsert = [empresaDoLote](dbe::Query &q) {
            q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresaDoLote);
            q.fieldByName(QStringLiteral("TIPO")).setValue(2);
            q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(5);
            // Requester 999 left the company after the batch was made.
            q.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(empresaDoLote.toInt() == 1 ? 999 : 7);
        };
        // The script is set up outside the callback because the messages belong to showing the
        // editor. Company 3 has two of them, in the order in which the fields are checked; the
        // unknown requester has one.
        ui::ScriptedMessages m;
        for (const QString &mensagem : mensagens)
            m.expect(mensagem);
        bool abriu = false;
        ui::whenModalOpens([&](QWidget *) {
            abriu = true;
            const auto fecha = qScopeGuard([&] { editor.reject(); });
            // The header controls that belong to the batch, with their lookup buttons. They must
            // be off although a check failed while the editor was being shown; the material field,
            // which is the request's own, must stay on.
            for (QWidget *w : std::initializer_list<QWidget *>{
                     editor.DBEdit1, editor.b_Empresa, editor.DBEdit11, editor.b_usuario, editor.DBEdit13,
                     editor.B_Almoxarifado, editor.edtOrdemServico, editor.btnOrdemServico, editor.AdrockDBDateTimeEdit1,
                     editor.AdrockDBRadioGroup1, editor.DBCheckBox1, editor.DBMemo2})
                QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
            QVERIFY(editor.DBEdit2->isEnabled());
            QCOMPARE(editor.PainelAnexos->Q_Anexos->recordCount(), 0);
        });
        editor.NovoRegistro(c.consulta);
        QVERIFY(abriu);
        QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
    }
}

// Zero can be typed and left without a message, as the field itself does not check it. The refusal
// comes from the save, here started with the button, and puts the focus back on the quantity.
void TstDetalheSolicitacao::quantidadeZeroNaoGrava()
{
    Ambiente a;
    insereSolicitacao(a.db, {});
    a.altera(10, [](Editor &e) {
        typeAndLeave(e.DBEdit3, QStringLiteral("0"));
        {
            ui::ScriptedMessages m;
            m.expect(ui::MessageType::Error, QStringLiteral("A quantidade deve ser maior ZERO !"));
            QTest::mouseClick(e.B_Grava, Qt::LeftButton);
            QVERIFY(m.allConsumed());
        }
        QVERIFY(e.isVisible());
        QCOMPARE(QApplication::focusWidget(), e.DBEdit3);
        sai(e);
    });
    QCOMPARE(a.db.value(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA")).toDouble(), 5.0);
}

void TstDetalheSolicitacao::materialPreencheNomesEEstoque()
{
    Ambiente a;
    // Starts with material 105, for which no other request is open. The pending figure is
    // therefore 0,00 although this request has a quantity of its own: the request being edited is
    // not counted.
    insereSolicitacao(a.db, {.material = 105});
    // Another open request of the material counts as pending for this one.
    insereSolicitacao(a.db, {.numero = 11, .material = 100, .quantidade = 1234.5});
    a.altera(10, [](Editor &e) {
        QCOMPARE(e.stSolicitacoesPendentes->text(), QStringLiteral("0,00"));
        // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
        // false when a parent is not on screen.
        QVERIFY(e.B_SolicitacoesPendentes->isHidden());
        typeAndLeave(e.DBEdit2, QStringLiteral("100"));
        QCOMPARE(campo(e, "MATERIAL"), QStringLiteral("PARAFUSO SEXTAVADO"));
        QCOMPARE(campo(e, "FAMILIA"), QStringLiteral("FERRAGENS"));
        QCOMPARE(campo(e, "GRUPO"), QStringLiteral("PARAFUSOS"));
        QCOMPARE(campo(e, "UNIDADE_MEDIDA"), QStringLiteral("UNIDADE"));
        QCOMPARE(e.stEstoqueMinimo->text(), QStringLiteral("2,00"));
        QCOMPARE(e.stEstoqueMaximo->text(), QStringLiteral("20,00"));
        // The 1234.5 of request 11 in the Brazilian number format, with a point for thousands and
        // a comma for decimals.
        QCOMPARE(e.stSolicitacoesPendentes->text(), QStringLiteral("1.234,50"));
        QVERIFY(!e.B_SolicitacoesPendentes->isHidden());
        sai(e);
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The stock panel's button opens "Solicitações Pendentes" for the row's material, company,
// warehouse and date: the other open request is listed with its quantity, the edited one not.
void TstDetalheSolicitacao::pendentesAbreOVisualizador()
{
    Ambiente a;
    insereSolicitacao(a.db, {});
    insereSolicitacao(a.db, {.numero = 11, .quantidade = 1234.5});
    a.altera(10, [](Editor &e) {
        QVERIFY(!e.B_SolicitacoesPendentes->isHidden());
        bool abriu = false;
        QStringList numeros;
        QString total;
        ui::whenModalOpens([&](QWidget *janela) {
            auto *visualizador = qobject_cast<TF_SolicitacoesPendentes *>(janela);
            QVERIFY(visualizador);
            abriu = true;
            const ui::DataSetModel &m = *visualizador->cxGrid1->dataModel();
            for (int r = 0; r < m.rowCount(); ++r)
                numeros << m.value(r, QStringLiteral("NUMERO_SOLICITACAO")).toString();
            // Read from the footer below the grid, so the total shown to the user is tested and
            // not a sum made here.
            total = visualizador->cxGrid1Rodape->summaryText(QStringLiteral("QUANTIDADE"));
            QApplication::setActiveWindow(visualizador);
            visualizador->cxGrid1->setFocus();
            QTest::keyClick(visualizador->cxGrid1, Qt::Key_Escape);
            // If Esc did not work, the viewer is closed first and the failure reported afterwards.
            // QFAIL returns at once, and with the viewer still open the click on the button would
            // not come back.
            if (visualizador->isVisible()) {
                visualizador->reject();
                QFAIL("Esc did not close the viewer");
            }
        });
        ui::clickButton(e.B_SolicitacoesPendentes);
        if (!abriu)
            ui::clearModalCallbacks();
        QVERIFY(abriu);
        QCOMPARE(numeros, QStringList{QStringLiteral("11")});
        // The footer puts a space before the figure, and the comparison includes it.
        QCOMPARE(total, QStringLiteral(" 1.234,50"));
        sai(e);
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The tab "Anexos" lists the request's files; deleting the request deletes them with it, in its
// transaction, and leaves another request's files alone.
void TstDetalheSolicitacao::anexosDaSolicitacao()
{
    Ambiente a;
    insereSolicitacao(a.db, {});
    insereSolicitacao(a.db, {.numero = 11});
    // Plants one file for a request of the current year. A file is tied to its request by year and
    // number, not by the request's id.
    const auto anexo = [&](int id, int numero, const QString &nome) {
        a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO,"
                                 " NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO, DATA)"
                                 " VALUES (?1, ?2, ?3, ?4, ?5, 1, 'COMPRADOR', ?6)"),
                  {id, g_hoje.year(), numero, nome, QByteArray("conteúdo"), dias(g_hoje)});
    };
    anexo(1, 10, QStringLiteral("cotação.pdf"));
    anexo(2, 10, QStringLiteral("desenho.png"));
    anexo(3, 11, QStringLiteral("outro.pdf"));
    a.altera(10, [](Editor &e) {
        QCOMPARE(e.PageControl1->tabText(e.PageControl1->indexOf(e.Anexos)), QStringLiteral("Anexos"));
        dbe::Query &lista = *e.PainelAnexos->Q_Anexos;
        // The column position is looked up once, and the rows are then read by number in the order
        // in which the tab lists them.
        const int nome = lista.fieldByName(QStringLiteral("NOME_ARQUIVO")).index();
        QStringList nomes;
        for (int r = 0; r < lista.recordCount(); ++r)
            nomes << lista.rowValue(r, nome).toString();
        QCOMPARE(nomes, (QStringList{QStringLiteral("cotação.pdf"), QStringLiteral("desenho.png")}));
        sai(e);
    });

    // The editor was the active window a moment ago. The list has to be active again for
    // Ctrl+Delete to reach it.
    QApplication::setActiveWindow(a.lista.get());
    a.selecionaSolicitacao(10);
    {
        ui::ScriptedMessages m;
        m.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::MessageButton::Yes);
        QTest::keyClick(a.lista.get(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(m.allConsumed());
    }
    const QString anexosDe = QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = ?1");
    QCOMPARE(a.db.value(anexosDe, {10}).toInt(), 0);
    // Request 11 has a file of its own, so a delete that left out the request number would be
    // noticed here.
    QCOMPARE(a.db.value(anexosDe, {11}).toInt(), 1);

    // A delete the database refuses takes the attachments' delete back with it.
    a.db.exec(QStringLiteral("CREATE TRIGGER RECUSA_EXCLUSAO BEFORE DELETE ON DURVO_MAT__SOLICITACAO_COMPRA"
                             " BEGIN SELECT RAISE(ABORT, 'exclusão recusada'); END"));
    // The trigger makes the database refuse the request's row itself. Since the file's row is
    // still there afterwards, its delete must have belonged to the same transaction.
    QApplication::setActiveWindow(a.lista.get());
    a.selecionaSolicitacao(11);
    {
        ui::ScriptedMessages m;
        m.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::MessageButton::Yes);
        QTest::keyClick(a.lista.get(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(m.allConsumed());
    }
    QCOMPARE(a.db.value(anexosDe, {11}).toInt(), 1);
    QCOMPARE(a.db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 11")).toInt(), 1);
    // The refusal must also be reported, so this test expects an error in the collector where
    // others expect none.
    QVERIFY(a.erros.join('\n').contains(QStringLiteral("exclusão recusada")));
}

void TstDetalheSolicitacao::regrasContabeis_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<QString>("conta");
    QTest::addColumn<int>("empresa");
    QTest::addColumn<QString>("mensagem");      // empty: accepted
    // Material 108 is in group 2, which lists 510 as its account. Account 500 is an ordinary leaf
    // and is accepted for a material of another group, so the refusal comes from the group's list.
    QTest::newRow("conta fora das contas do grupo")
        << 108 << "500" << 1
        << "Conta contábil inválida para o material informado (Material: BUCHA COM CONTAS).\rSó serão permitidas o uso das contas contábeis "
           "configuradas na aba \"Consumo\" do cadastro do grupo deste material(Grupo: CONTAS DO GRUPO).";
    QTest::newRow("conta do grupo aceita") << 108 << "510" << 1 << "";
    // Account 521 has 520 as its parent, so 520 is a heading in the ledger and not a leaf that can
    // be charged.
    QTest::newRow("conta sintética da empresa") << 100 << "520" << 1 << "Conta contábil inválida para esta empresa";
    QTest::newRow("conta folha da empresa") << 100 << "502" << 1 << "";
    // Company 2 has no ledger rows of its own. Account 502 can be accepted there only through the
    // ledger of company 1, whose branch it is.
    QTest::newRow("filial usa o plano da matriz") << 100 << "502" << 2 << "";
    QTest::newRow("conta inexistente") << 100 << "777" << 1 << "Conta contábil inexistente !";
}

void TstDetalheSolicitacao::regrasContabeis()
{
    QFETCH(int, material);
    QFETCH(QString, conta);
    QFETCH(int, empresa);
    QFETCH(QString, mensagem);
    Ambiente a;
    configura(a.db, QStringLiteral("PLANO_CONTAS_UNIFICADO"), 1);
    // The warehouse follows the company, 5 for company 1 and 9 for company 2, so the warehouse
    // check does not get in the way of the account rules.
    insereSolicitacao(a.db, {.empresa = empresa, .material = material, .almoxarifado = empresa == 1 ? 5 : 9});
    if (empresa == 2) {
        // cadastros plants no stock in warehouse 9, and a material without stock in the request's
        // warehouse would be refused before the account is looked at.
        a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (?1, 9, 1)"), {material});
        // The list shows the branch's requests once the branch is chosen.
        a.abreLista();
        QVERIFY(a.lista->DBComboBoxEmpresa->setKeyValue(2));
        a.lista->B_LocalizaClick();
    }
    a.altera(10, [&](Editor &e) {
        QCOMPARE(e.Label15->text(), QStringLiteral("Conta Contábil"));
        QVERIFY(e.classificacaoVisivel());
        ui::ScriptedMessages m;
        if (!mensagem.isEmpty())
            m.expect(mensagem);
        typeAndLeave(e.DBEdit14, conta);
        QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        if (mensagem.isEmpty()) {
            QCOMPARE(campo(e, "CODIGO_EMPENHO"), conta);
            QVERIFY(!campo(e, "DESCRICAO_EMPENHO").isEmpty());
        } else {
            // A refused account keeps the focus on its field, as in recusasDosCampos. An accepted
            // one has to be in the row together with its description.
            QCOMPARE(QApplication::focusWidget(), e.DBEdit14);
        }
        m.discardPending();
        sai(e);
    });
}

void TstDetalheSolicitacao::estoqueSemContaPermitidaFicaNulo()
{
    Ambiente a;
    configura(a.db, QStringLiteral("PLANO_CONTAS_UNIFICADO"), 1);
    // No financial account at all: a stock request's allowed list is empty.
    a.db.exec(QStringLiteral("UPDATE DURVO_GER__EMPENHO SET TIPO_EMPENHO_FINANCEIRO = 0"));
    // Starts with account 500 on a stock request, so the null found later is a change made by the
    // editor and not the planted state.
    insereSolicitacao(a.db, {.tipo = 1, .empenho = 500});
    a.altera(10, [](Editor &e) {
        QVERIFY(!e.classificacaoVisivel());
        // The code typed is the one already there. Entering it again still works out the account
        // anew, and as no account is allowed, 500 gives way to null.
        typeAndLeave(e.DBEdit2, QStringLiteral("100"));
        QVERIFY(e.MainTable->fieldByName(QStringLiteral("CODIGO_EMPENHO")).isNull());
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
    });
    QVERIFY(a.db.value(QStringLiteral("SELECT CODIGO_EMPENHO FROM DURVO_MAT__SOLICITACAO_COMPRA")).isNull());
}

void TstDetalheSolicitacao::contaComUmObjetoFixaOObjeto()
{
    Ambiente a;
    configura(a.db, QStringLiteral("PLANO_CONTAS_UNIFICADO"), 1);
    insereSolicitacao(a.db, {.objetoCusto = 32});
    a.altera(10, [](Editor &e) {
        typeAndLeave(e.DBEdit14, QStringLiteral("500"));
        // Account 500 has exactly one cost object in the ledger, so the editor replaces the stored
        // 32 with 30 and closes the field and its lookup: there is nothing left to choose.
        QCOMPARE(campo(e, "CODIGO_OBJETO_CUSTO_ORCAMENTO"), QStringLiteral("30"));
        QVERIFY(e.DBEdit12->isReadOnly());
        QVERIFY(!e.SpeedButton4->isEnabled());
        // An account without cost centre takes the cost object away.
        typeAndLeave(e.DBEdit14, QStringLiteral("502"));
        QVERIFY(e.MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).isNull());
        QVERIFY(e.DBEdit12->isReadOnly());
        sai(e);
    });
}

// A request created for a caller (a batch's query): material names, requester, cost object and
// the group's own account filled; what the user types into the new row is stored as typed.
void TstDetalheSolicitacao::criaSolicitacaoPreenchidaEGravada()
{
    Ambiente a;
    // Gives the group an account of its own, which cadastros leaves null. It is the source of the
    // 510 that the new row must show.
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__GRUPO SET CODIGO_EMPENHO = 510 WHERE CODIGO_GRUPO = 2"));
    ConsultaDeSolicitacao c(QVariant{});
    dbe::Query &consulta = c.consulta;

    Editor editor;
    editor.vOrigem = QStringLiteral("L");
    const QDate previsao = g_hoje.addDays(20);
    bool abriu = false;
    ui::whenModalOpens([&](QWidget *) {
        abriu = true;
        // The checks up to the locked company come before anything is typed, so they show what
        // CriaSolicitacao filled in by itself.
        QApplication::setActiveWindow(&editor);
        QCOMPARE(campo(editor, "MATERIAL"), QStringLiteral("BUCHA COM CONTAS"));
        QCOMPARE(campo(editor, "UNIDADE_MEDIDA"), QStringLiteral("UNIDADE"));
        QCOMPARE(campo(editor, "NOME_FUNCIONARIO"), QStringLiteral("JOÃO COMPRADOR"));
        QCOMPARE(campo(editor, "DESC_OBJETO_CUSTO_ORCAMENTO"), QStringLiteral("MANUTENÇÃO"));
        QCOMPARE(campo(editor, "CODIGO_EMPENHO"), QStringLiteral("510"));
        QCOMPARE(campo(editor, "DESCRICAO_EMPENHO"), QStringLiteral("CONTA DO GRUPO"));
        QVERIFY(editor.DBEdit2->isEnabled());
        QVERIFY(!editor.DBEdit1->isEnabled());
        // The batch gives the header; the user types the delivery forecast.
        for (const auto &[nome, v] : {std::pair<const char *, QVariant>{"ANO_SOLICITACAO", g_hoje.year()},
                                      {"NUMERO_SOLICITACAO", 77}, {"CODIGO_EMPRESA", 1}, {"TIPO", 2},
                                      {"DATA", QDateTime(g_hoje, QTime(0, 0))}})
            editor.MainTable->fieldByName(QLatin1String(nome)).setValue(v);
        typeAndLeave(editor.AdrockDBDateTimeEdit2, previsao.toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!editor.isVisible());
    });
    // Material 108, quantity 3, cost object 30 and requester 7. The call returns after the editor
    // has closed, so the stored values can be read right below.
    editor.CriaSolicitacao(consulta, 108, 3, 30, 7);
    QVERIFY(abriu);
    QCOMPARE(a.db.value(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 77")).toDouble(), 3.0);
    QCOMPARE(a.db.value(QStringLiteral("SELECT CODIGO_EMPENHO FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 77")).toInt(), 510);
    QCOMPARE(a.db.value(QStringLiteral("SELECT PREVISAO_ENTREGA FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 77")).toDouble(),
             dias(previsao));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// A material blocked after the request was made must not keep the user from looking at it. The
// message comes, and the editor opens all the same, with nothing to type into.
void TstDetalheSolicitacao::visualizacaoMesmoComRecusa()
{
    Ambiente a;
    // A batch's request whose material has been blocked since it was made.
    insereSolicitacao(a.db, {.material = 101});
    const QVariant id = a.db.value(QStringLiteral("SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA"));
    ConsultaDeSolicitacao c(id);
    Editor editor;
    editor.vOrigem = QStringLiteral("L");
    editor.setModoOperacao(tmVisualizacao);
    bool abriu = false;
    ui::ScriptedMessages m;
    m.expect(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"));
    ui::whenModalOpens([&](QWidget *) {
        abriu = true;
        QVERIFY(!editor.B_Grava->isEnabled());
        QVERIFY(!editor.B_Novo->isEnabled());
        QVERIFY(editor.DBEdit3->isReadOnly());
        QVERIFY(editor.DBEdit5->isReadOnly());
        // In viewing mode the row is not put into editing, so closing has nothing to save or to
        // ask about.
        QCOMPARE(editor.MainTable->state(), dbe::DataSetState::Browse);
        editor.reject();
    });
    editor.AlteraRegistro(c.consulta);
    QVERIFY(abriu);
    QVERIFY(m.allConsumed());
    // The next showing in insert-and-change mode is editable again.
    editor.setModoOperacao(tmInsertUpdate);
    m.expect(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"));
    ui::whenModalOpens([&](QWidget *) {
        QVERIFY(editor.B_Grava->isEnabled());
        QVERIFY(!editor.DBEdit3->isReadOnly());
        editor.reject();
    });
    editor.AlteraRegistro(c.consulta);
}

void TstDetalheSolicitacao::trocaDeTipo_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("planoUnificado");
    QTest::addColumn<QString>("mensagem");     // empty: the type becomes "Estoque"
    QTest::addColumn<bool>("grupoVisivel");
    // Material 105 may be requested for direct application only. The click on "Estoque" therefore
    // brings a warning, and the type goes back to 2.
    QTest::newRow("material de aplicação direta volta") << 105 << 0
        << "Para o material informado, o tipo de Aplicação deve ser Direta." << true;
    QTest::newRow("estoque no plano próprio") << 100 << 0 << "" << true;
    // The same change as in the row before, but under the unified chart, where a stock request has
    // no account for the user to choose and the classification group disappears.
    QTest::newRow("estoque no plano unificado esconde a classificação") << 100 << 1 << "" << false;
}

// Clicking "Estoque" on a new request: the type rule of the material, the classification group,
// the form's height and the service order.
void TstDetalheSolicitacao::trocaDeTipo()
{
    QFETCH(int, material);
    QFETCH(int, planoUnificado);
    QFETCH(QString, mensagem);
    QFETCH(bool, grupoVisivel);
    Ambiente a;
    configura(a.db, QStringLiteral("PLANO_CONTAS_UNIFICADO"), planoUnificado);
    ConsultaDeSolicitacao c(QVariant{});
    Editor editor;
    editor.vOrigem = QStringLiteral("L");
    bool abriu = false;
    ui::whenModalOpens([&](QWidget *) {
        abriu = true;
        editor.MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(1);
        // The group's items count from 0 and the types from 1: item 1 is type 2, direct
        // application, and item 0 is "Estoque", type 1. The row thus starts with a type that has a
        // service order to lose.
        editor.AdrockDBRadioGroup1->setItemIndex(1);
        editor.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(40);
        {
            ui::ScriptedMessages m;
            if (!mensagem.isEmpty())
                m.expect(ui::MessageType::Warning, mensagem);
            // A batch's header is locked, so the type group is switched on by hand. The click
            // would otherwise do nothing, and the rule could not be tested.
            editor.AdrockDBRadioGroup1->setEnabled(true);
            editor.AdrockDBRadioGroup1->button(0)->click();
            QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        }
        QCOMPARE(editor.classificacaoVisivel(), grupoVisivel);
        if (mensagem.isEmpty()) {
            QCOMPARE(campo(editor, "TIPO"), QStringLiteral("1"));
            // A stock request has no service order: the 40 set above must be gone and the field
            // closed, so that it cannot be entered again.
            QVERIFY(editor.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).isNull());
            QVERIFY(!editor.edtOrdemServico->isEnabled());
        } else {
            QCOMPARE(campo(editor, "TIPO"), QStringLiteral("2"));
        }
        editor.reject();
    });
    editor.CriaSolicitacao(c.consulta, material, 1, 30, 7);
    QVERIFY(abriu);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstDetalheSolicitacao::nomesAcessiveisSaoAsLegendas()
{
    Ambiente a;
    insereSolicitacao(a.db, {});
    a.altera(10, [](Editor &e) {
        int conferidos = 0;
        // Goes by the buddy links between labels and controls. A label without a buddy is skipped,
        // so a caption loses its check here if its link is removed; the count at the end notices
        // when many are gone.
        for (QLabel *legenda : e.findChildren<QLabel *>()) {
            QWidget *campo = legenda->buddy();
            if (!campo)
                continue;
            QAccessibleInterface *acessivel = QAccessible::queryAccessibleInterface(campo);
            QVERIFY(acessivel);
            QString texto = legenda->text();
            // The & in a caption marks its shortcut letter and is not part of the name a screen
            // reader should speak.
            texto.remove(QLatin1Char('&'));
            QCOMPARE(acessivel->text(QAccessible::Name), texto);
            ++conferidos;
        }
        QVERIFY(conferidos >= 12);
        sai(e);
    });
}

// Supplies a main() with a QApplication, which the widgets need. The include after it is required
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstDetalheSolicitacao)
#include "tst_detalhe_solicitacao.moc"
