// The batch editor opened from the request list on the demo database, driven by keys and clicks:
// a new batch and its defaults, the header's exit checks, the colours of the requests, the
// defaults of a new request, closing with the stored report, reopening (also against an approval
// made on another connection), and a close that fails without leaving anything behind.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <sqlite3.h>

#include "data/Utilities.h"
#include "devdb/DevDb.h"
#include "engine/Connection.h"
#include "engine/DateTime.h"
#include "engine/Query.h"
#include "engine/TestHooks.h"
#include "purchase/RelatorioFechamento.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "tests/report/PdfReader.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"

using testsupport::FixtureDatabase;
using testsupport::typeAndLeave;
using Editor = TF_SolicitacaoCompraLoteDetalhe;

namespace {

// Demo batch 1: open, company 1, warehouse 2, requester 6, requests 2026/1 to 2026/3 awaiting
// approval (materials 1001, 1002, 1003).
constexpr double LoteAberto = 1;
// A batch planted by the tests without requests.
constexpr double LoteVazio = 900;

// The 50 ms beyond the animation give the button time to emit its click. A shorter wait would read
// the batch's state before the close had started. Only the Alt+F rows of digitadoEntaoFechar need
// it; a mouse click acts at once.
constexpr int AnimacaoDoClique = 150;     // ms; an animated click takes 100

// A widget without an accessible interface gives an empty string instead of a null dereference, so
// the caller's comparison fails and names the control that was expected.
QString textoAcessivel(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The list with the demo's company and period, and the batch editor it owns.
struct Ambiente
{
    // The members are destroyed in reverse order, so the screens go first and the database last.
    // Keep db declared before tela: the list and its editor work on the alias that db binds.
    FixtureDatabase db{FixtureDatabase::Demo};
    testsupport::ReportedErrors erros;
    std::unique_ptr<TF_SolicitacaoCompraLote> tela;

    // The database is prepared completely before a window exists: clock offset, alias, then the
    // planted batch. Tests can change rows after this and before comLote, because the list is
    // created only on the first call of abre.
    Ambiente()
    {
        // The offset is noon minus the current hour: at 09:40 it is +3 and at 23:10 it is -11.
        // Either way the shifted hour is 12 on the same calendar day, so a run near midnight does
        // not give the database another date than the QDate::currentDate() used in the checks.
        constexpr int MeioDia = 12;
        devdb::setClockOffset(db.fileName(), MeioDia - QTime::currentTime().hour());
        db.bindAlias();
        // The planted batch is dated yesterday at midnight and has no closing stamp, so the editor
        // opens it as an open batch. Snapshots taken in the tests already include this row.
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO,"
                               " DESCRICAO, ORIGEM, TIPO, PRIORIDADE) VALUES (?1, 1, ?2, 'LOTE SEM ITENS', 'L', 1, 0)"),
                {LoteVazio, dbe::toDays(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)))});
    }
    // Destroys the list and the editor it owns while the error collector and the database still
    // exist. The explicit reset keeps that order even if the members are rearranged.
    ~Ambiente() { tela.reset(); }

    // Replaces a list that is already there, so references to the former one become invalid. An
    // inactive window gives only a warning because QVERIFY contains a plain return and cannot be
    // used in a function that returns a reference.
    TF_SolicitacaoCompraLote &abre()
    {
        tela = std::make_unique<TF_SolicitacaoCompraLote>();
        if (!testsupport::showActive(tela.get()))
            qWarning("window not active");
        // Every batch listed, whatever its situation (a batch without requests is "Incompleta").
        for (QCheckBox *box : {tela->chkNaoAprovadas, tela->chkCompradas, tela->chkIncompletas})
            box->click();
        return *tela;
    }

    // Runs acao inside the next editor's modal loop, with the editor active as for a user; the
    // editor is then closed without saving anything more (also when a check of acao failed).
    static void noEditor(bool &rodou, const std::function<void(Editor &)> &acao)
    {
        // The callback must be registered before the action that opens the editor, since that
        // action returns only after the modal window closes. acao is copied into the callback, but
        // rodou is held by reference and must outlive it. A window of another type is closed at
        // once, so the caller sees rodou still false instead of hanging in the modal loop.
        ui::whenModalOpens([&rodou, acao](QWidget *janela) {
            auto *editor = qobject_cast<Editor *>(janela);
            if (!editor) {
                janela->close();
                return;
            }
            // Set before acao runs, so a check that fails inside acao is reported as itself and
            // not also as an editor that never opened.
            rodou = true;
            if (!testsupport::showActive(editor))
                qWarning("editor not active");
            // A QVERIFY or QCOMPARE that fails inside acao returns from that lambda only. Control
            // comes back here, and the editor is still closed below, which ends the modal loop.
            acao(*editor);
            // An action that ends with a successful Ctrl+S has already closed the editor. Only one
            // left open, by a refusal or because nothing was saved, is cancelled and closed here.
            if (editor->isVisible())
                fecha(*editor);
        });
    }

    // Opens the batch in the editor as "Altera" does.
    void comLote(double id, const std::function<void(Editor &)> &acao)
    {
        // The list is opened on first use and kept for later calls. A test that changes the batch
        // between two calls has to read the list again itself, as
        // solicitacoesPeloEditorDeSolicitacao does with B_LocalizaClick.
        if (!tela)
            abre();
        // A failed check returns from comLote, not from the test method, so the test's later
        // checks still run. Read the first reported failure; the following ones can be its
        // consequences.
        QVERIFY2(tela->MainTable->locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {id}), "batch not listed");
        bool rodou = false;
        noEditor(rodou, acao);
        // Blocks until the editor is closed. When it returns, acao has finished and the test can
        // compare the database with its snapshots.
        tela->B_AlteraClick();
        QVERIFY(rodou);
    }

    // A header still being inserted or edited is cancelled first, so close finds the dataset in
    // Browse and has nothing pending to deal with. The test for a null MainTable covers an editor
    // that has no dataset attached.
    static void fecha(Editor &editor)
    {
        if (editor.MainTable && (editor.MainTable->state() != dbe::DataSetState::Browse))
            editor.MainTable->cancel();
        editor.close();
    }

    // Reads the stored tables through the fixture and not through the editor's datasets, so a
    // check made with it tells what was really written. The SQL uses the SQLite table names and
    // numbered parameters such as ?1.
    QVariant valor(const QString &sql, const QVariantList &args = {}) { return db.value(sql, args); }

    // The batch closed by COMPRADOR now, with a stand-in stored report ("%PDF-").
    void fechaNoBanco(double id)
    {
        // User, date and report are set together, as a real close leaves them. The five report
        // bytes are easy to recognise: reabrir expects the hex text 255044462D when a refused
        // reopen must leave the report alone, and nothing when the reopen succeeded.
        db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_LOTE SET USUARIO_FECHAMENTO = 'COMPRADOR', DATA_FECHAMENTO = ?1,"
                               " RELATORIO_APROVACAO = X'255044462D' WHERE ID_SOLICITACAO_LOTE = ?2"),
                {dbe::toDays(QDateTime::currentDateTime()), id});
    }
};

// Message boxes answered as a user would, with something done by someone else at the moment a
// question is on the screen (between the user's click and the answer).
class MensagensComIntervalo final : public ui::MessageService
{
public:
    // Installs itself and keeps the service it replaced, which the destructor puts back. Objects
    // of this kind must therefore end in reverse order of creation. Copying is deleted because a
    // copy's destructor would restore the old service while the original is still in use.
    MensagensComIntervalo() : m_anterior(ui::MessageService::install(this)) {}
    ~MensagensComIntervalo() override { ui::MessageService::install(m_anterior); }
    MensagensComIntervalo(const MensagensComIntervalo &) = delete;
    MensagensComIntervalo &operator=(const MensagensComIntervalo &) = delete;

    std::function<void()> naPergunta;      // run once, at the first question
    QStringList mostradas;

    // Every text is recorded before anything is decided, so the questions are in mostradas along
    // with the warnings. Boxes that are not a Confirmation return their default button; a
    // Confirmation is answered Yes, after naPergunta has run.
    ui::MessageButton show(ui::MessageType tipo, const QString &texto, ui::MessageButtons, ui::MessageButton padrao,
                           QWidget *) override
    {
        mostradas << texto;
        if (tipo != ui::MessageType::Confirmation)
            return padrao;
        // The exchange empties naPergunta before the old function is called, so a question raised
        // from within it, or any later one, does not run it again. In the delete case this is
        // where the other connection changes the batch, after the click on Exclui and before the
        // Yes.
        if (naPergunta)
            std::exchange(naPergunta, nullptr)();
        return ui::MessageButton::Yes;
    }

private:
    // Declared last on purpose of initialisation order: naPergunta and mostradas are already
    // constructed when the constructor's initialiser installs this object as the message service.
    ui::MessageService *m_anterior;
};

// Reads the foreground of column 1, which the model may give as a QBrush or as a QColor. With no
// colour at all the result is an invalid QColor, which differs from an explicit black, so the
// "comprada" row needs black to be really set.
QColor corDaLinha(Editor &editor, int linha)
{
    const QAbstractItemModel *modelo = editor.cxGridSolicitacoes->model();
    const QVariant cor = modelo->data(modelo->index(linha, 1), Qt::ForegroundRole);
    return cor.canConvert<QBrush>() && cor.typeId() == QMetaType::QBrush ? cor.value<QBrush>().color() : cor.value<QColor>();
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot once for each row of
// the slot named with _data. A test that is not declared here is not run. Fixtures are locals of
// the test methods, so each row starts from a fresh demo database or a fresh editor and no order
// between the tests is needed.
class TstSolicitacaoLoteDetalhe : public QObject
{
    Q_OBJECT
private slots:
    void nomesAcessiveisSaoAsLegendas_data();
    void nomesAcessiveisSaoAsLegendas();
    void novoNaListaAbreOEditorComOsPadroes();
    void saidasDoCabecalho_data();
    void saidasDoCabecalho();
    void coresPorSituacao_data();
    void coresPorSituacao();
    void cabecalhoGravadoVaiParaAsSolicitacoes();
    void padroesDeUmaNovaSolicitacao_data();
    void padroesDeUmaNovaSolicitacao();
    void solicitacoesPeloEditorDeSolicitacao();
    void gradeVazia_data();
    void gradeVazia();
    void fecharGuardaORelatorioETravaOLote();
    void reabrir_data();
    void reabrir();
    void fechamentoQueFalhaNaoDeixaNada();
    void loteMudadoPorOutraConexao_data();
    void loteMudadoPorOutraConexao();
    void digitadoEntaoFechar_data();
    void digitadoEntaoFechar();
    void modificaSolicitacaoExcluidaPorOutro();
    void relatorioListaOQueOLoteTemAoFechar();
    void almoxarifadoQueAsSolicitacoesRecusariam_data();
    void almoxarifadoQueAsSolicitacoesRecusariam();
    void numeroDeSolicitacaoQueJaExiste();
    void novaSolicitacaoComecaPeloMaterial();
    void cabecalhoRecusadoParaAntes_data();
    void cabecalhoRecusadoParaAntes();
    void excluiUmaSolicitacao();
    void reabrirRespondidoNao();
    void loteReabertoPorOutro();
    void tituloDaColunaDaConta_data();
    void tituloDaColunaDaConta();
};

// --- accessibility -----------------------------------------------------------------------------

void TstSolicitacaoLoteDetalhe::nomesAcessiveisSaoAsLegendas_data()
{
    // controle is the objectName looked up with findChild, so renaming a control breaks its row.
    // The expected names have no mnemonic mark: the button whose caption is "&Fechar" must be
    // announced as "Fechar".
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("nome");
    QTest::newRow("data") << "edtData" << "Data";
    QTest::newRow("descrição") << "edtDescricao" << "Descrição";
    QTest::newRow("almoxarifado") << "edtAlmoxarifado" << "Almoxarifado";
    QTest::newRow("solicitante") << "edtSolicitante" << "Solicitante";
    QTest::newRow("ordem de serviço") << "edtOrdemServico" << "Ordem Serviço";
    QTest::newRow("prioridade") << "chkPrioridade" << "Prioridade Compra";
    QTest::newRow("uso interno") << "memoUsoInterno" << "Uso Interno";
    QTest::newRow("tipo") << "rgTipo" << "Tipo Solicitação";
    QTest::newRow("grade") << "cxGridSolicitacoes" << "Solicitações";
    QTest::newRow("adiciona") << "B_Adiciona" << "Adiciona";
    QTest::newRow("modifica") << "B_Modifica" << "Modifica";
    QTest::newRow("exclui") << "B_Exclui" << "Exclui";
    QTest::newRow("fechar") << "B_FecharReabrir" << "Fechar";
}

// The editor is created alone, without a list, a batch or the fixture, so the names must be right
// before any data is loaded. That is why the last button is expected as "Fechar" here: no closed
// batch has turned it into "Reabrir".
void TstSolicitacaoLoteDetalhe::nomesAcessiveisSaoAsLegendas()
{
    QFETCH(QString, controle);
    QFETCH(QString, nome);
    Editor editor;
    editor.show();
    auto *w = editor.findChild<QWidget *>(controle);
    QVERIFY(w);
    QCOMPARE(textoAcessivel(w), nome);
}

// --- a new batch -------------------------------------------------------------------------------

void TstSolicitacaoLoteDetalhe::novoNaListaAbreOEditorComOsPadroes()
{
    Ambiente a;
    TF_SolicitacaoCompraLote &tela = a.abre();
    // Counted after the fixture has planted its own batch, so the later comparison with lotesAntes
    // + 1 measures only what the editor saved.
    const int lotesAntes = a.valor(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_LOTE")).toInt();
    bool abriu = false;
    // Registered before the Insert key is sent to the list, because that key press does not return
    // until the editor has closed.
    Ambiente::noEditor(abriu, [&](Editor &e) {
        Editor *editor = &e;
        // The blank at the end belongs to the expected title; the comparison is exact.
        QCOMPARE(editor->windowTitle(), QStringLiteral("Detalhe Solicitação de Compra "));
        QCOMPARE(editor->MainTable->state(), dbe::DataSetState::Insert);
        QCOMPARE(editor->SituacaoLote(), QStringLiteral("A"));
        QCOMPARE(editor->B_FecharReabrir->caption(), QStringLiteral("&Fechar"));
        QCOMPARE(editor->B_FecharReabrir->toolTip(), QStringLiteral("Fechar/Reabrir Solicitação"));
        QVERIFY(editor->Q_SolicitacaoCompra->isEmpty());
        // A new batch: date and type editable, requests can be added.
        QVERIFY(editor->edtData->isEnabled());
        QVERIFY(!editor->edtData->isReadOnly());
        QVERIFY(editor->rgTipo->isEnabled());
        QVERIFY(editor->B_Adiciona->isEnabled());
        QCOMPARE(editor->rgTipo->value().toDouble(), 1.0);
        // The code and the name are checked separately: the field must hold the employee of the
        // logged-in user, and the label beside it must already be filled without the user having
        // left the field.
        QCOMPARE(editor->edtSolicitante->text(), QStringLiteral("1"));     // COMPRADOR's employee
        QCOMPARE(editor->DBTextSolicitante->text(), QStringLiteral("CARLOS EDUARDO SOUZA"));
        QVERIFY(!editor->DBTextLote->text().isEmpty());
        QVERIFY(editor->lblBaixadas->isHidden());    // a new batch is opened before any setting

        // The user types the description (upper-cased) and a warehouse, then saves.
        editor->edtDescricao->setFocus();
        // Typed in lower case while the stored value is compared in upper case, so the check at
        // the end also covers the conversion made by the field.
        QTest::keyClicks(editor->edtDescricao, QStringLiteral("lote novo"));
        // Leaving with Tab also tests the tab order, since the next keys go to the warehouse field
        // and the focus is compared before they are typed.
        QTest::keyClick(editor->edtDescricao, Qt::Key_Tab);     // to the warehouse
        QCOMPARE(QApplication::focusWidget(), editor->edtAlmoxarifado);
        QTest::keyClicks(editor->edtAlmoxarifado, QStringLiteral("1"));
        QTest::keyClick(editor->edtAlmoxarifado, Qt::Key_Tab);
        QCOMPARE(editor->DBTextAlmoxarifado->text(), QStringLiteral("ALMOXARIFADO CENTRAL"));
        // Ctrl+S saves the header and closes the editor. If the save were refused, the editor
        // would stay visible, noEditor would cancel the row, and the count after the modal loop
        // would show no new batch.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    });
    QTest::keyClick(&tela, Qt::Key_Insert);
    QVERIFY(abriu);
    QCOMPARE(a.valor(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_LOTE")).toInt(), lotesAntes + 1);
    // The new id is not known to the test, so the highest id is taken. The planted batch 900 is
    // left out because it can be above the id that the new batch received. The three columns are
    // joined into one text: typed description, typed warehouse, and the origin L that the editor
    // filled in.
    QCOMPARE(a.valor(QStringLiteral("SELECT DESCRICAO || '|' || CODIGO_ALMOXARIFADO || '|' || ORIGEM FROM DURVO_MAT__SOLICITACAO_LOTE"
                                    " WHERE ID_SOLICITACAO_LOTE = (SELECT MAX(ID_SOLICITACAO_LOTE) FROM DURVO_MAT__SOLICITACAO_LOTE"
                                    " WHERE ID_SOLICITACAO_LOTE <> ?1)"),
                     {LoteVazio})
                 .toString(),
             QStringLiteral("LOTE NOVO|1|L"));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- header exits ------------------------------------------------------------------------------

void TstSolicitacaoLoteDetalhe::saidasDoCabecalho_data()
{
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mensagem");      // empty: none
    // The refusals do not all leave the field alike. An unknown warehouse or requester keeps the
    // typed code, such as 777, with an empty name beside it; an unknown service order leaves the
    // field null. A typed 0 becomes null in the three fields, without a message.
    QTest::addColumn<QVariant>("codigo");       // the field afterwards
    QTest::addColumn<QString>("nome");          // the name beside it (warehouse, requester)
    const QVariant nulo;
    QTest::newRow("almoxarifado da empresa") << "edtAlmoxarifado" << "1" << "" << QVariant(1.0) << "ALMOXARIFADO CENTRAL";
    // Warehouse 10 belongs to another company and must get the same message as 777, which does not
    // exist: the check looks only among the warehouses of the batch's company.
    QTest::newRow("almoxarifado de outra empresa")
        << "edtAlmoxarifado" << "10" << "Almoxarifado não cadastrado!" << QVariant(10.0) << "";
    QTest::newRow("almoxarifado inexistente") << "edtAlmoxarifado" << "777" << "Almoxarifado não cadastrado!" << QVariant(777.0) << "";
    QTest::newRow("almoxarifado 0 é vazio") << "edtAlmoxarifado" << "0" << "" << nulo << "";
    QTest::newRow("solicitante") << "edtSolicitante" << "3" << "" << QVariant(3.0) << "ANA BEATRIZ FERREIRA";
    QTest::newRow("solicitante inexistente") << "edtSolicitante" << "999" << "Funcionário não cadastrado!" << QVariant(999.0) << "";
    QTest::newRow("solicitante 0 é vazio") << "edtSolicitante" << "0" << "" << nulo << "";
    QTest::newRow("ordem de serviço da empresa") << "edtOrdemServico" << "5001" << "" << QVariant(5001.0) << "";
    // Unlike the other two fields, the refused service order does not stay in the dataset: null is
    // expected here, not 5101.
    QTest::newRow("ordem de serviço de outra empresa")
        << "edtOrdemServico" << "5101" << "Ordem Serviço não cadastrada!" << nulo << "";
    QTest::newRow("ordem de serviço 0 é vazia") << "edtOrdemServico" << "0" << "" << nulo << "";
}

void TstSolicitacaoLoteDetalhe::saidasDoCabecalho()
{
    QFETCH(QString, controle);
    QFETCH(QString, digitado);
    QFETCH(QString, mensagem);
    QFETCH(QVariant, codigo);
    QFETCH(QString, nome);

    Ambiente a;
    // The batch is only typed into and never saved: noEditor cancels the header afterwards. Each
    // row therefore tests the exit check alone, not the checks made when saving.
    a.comLote(LoteAberto, [&](Editor &editor) {
        auto *edit = editor.findChild<ui::DBEdit *>(controle);
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, digitado);
        // Created after the typing and before the Tab, because the field is checked when it is
        // left. A message that appeared during the typing would not be matched with the one
        // expected here.
        ui::ScriptedMessages mensagens;
        if (!mensagem.isEmpty())
            mensagens.expect(ui::MessageType::Warning, mensagem);
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        // A refusal keeps the user in the field.
        QCOMPARE(QApplication::focusWidget() == edit, !mensagem.isEmpty());
        // The column is taken from the control's own binding, so one body serves the three fields.
        // A null codigo stands for a null column, which is why nullness is compared first and the
        // number only when one is expected.
        const QVariant valor = editor.MainTable->fieldByName(edit->dataField()).value();
        QCOMPARE(valor.isNull() || !valor.isValid(), codigo.isNull());
        if (!codigo.isNull())
            QCOMPARE(valor.toDouble(), codigo.toDouble());
        if (edit == editor.edtAlmoxarifado)
            QCOMPARE(editor.DBTextAlmoxarifado->text(), nome);
        if (edit == editor.edtSolicitante)
            QCOMPARE(editor.DBTextSolicitante->text(), nome);
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- colours -----------------------------------------------------------------------------------

void TstSolicitacaoLoteDetalhe::coresPorSituacao_data()
{
    // Each row sets the columns the colour depends on and gives the resulting colour. They show
    // which condition wins: an approved request is green, process 77 turns it blue, and an order
    // for that process turns it black. The write-off date gives grey only while the setting is 1;
    // with the setting at 0 the same row stays green.
    QTest::addColumn<QString>("aprovado");      // "" = null
    QTest::addColumn<int>("processo");          // NUMERO_PROCESSO (0 = null)
    QTest::addColumn<bool>("ordemCompra");      // a purchase order exists for the process
    QTest::addColumn<bool>("baixada");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<QColor>("cor");
    // The situations' colours as users know them, not as the painting code computes them.
    const QColor roxo(0x80, 0x00, 0x80);
    const QColor verde(0x00, 0x80, 0x00);
    const QColor azul(0x00, 0x00, 0xFF);
    const QColor vermelho(0xFF, 0x00, 0x00);
    const QColor cinza(0x80, 0x80, 0x80);
    QTest::newRow("aguardando") << "P" << 0 << false << false << 1 << roxo;
    QTest::newRow("aprovada") << "S" << 0 << false << false << 1 << verde;
    QTest::newRow("reprovada") << "N" << 0 << false << false << 1 << vermelho;
    QTest::newRow("em compra") << "S" << 77 << false << false << 1 << azul;
    QTest::newRow("comprada") << "S" << 77 << true << false << 1 << QColor(Qt::black);
    QTest::newRow("baixada") << "S" << 0 << false << true << 1 << cinza;
    QTest::newRow("baixada sem baixa em uso") << "S" << 0 << false << true << 0 << verde;
    // An approval that was never filled in counts as waiting: null gives the same purple as "P".
    QTest::newRow("sem aprovação") << "" << 0 << false << false << 1 << roxo;
}

void TstSolicitacaoLoteDetalhe::coresPorSituacao()
{
    QFETCH(QString, aprovado);
    QFETCH(int, processo);
    QFETCH(bool, ordemCompra);
    QFETCH(bool, baixada);
    QFETCH(int, utilizaBaixa);
    QFETCH(QColor, cor);

    Ambiente a;
    // The second request of the batch (the first represents the batch in the list).
    const int ano = QDate::currentDate().year();
    // Process year and number are set or cleared together, so 0 in the table of rows becomes null
    // in both columns and not a process 0. Request 2 is used because it is not the current row,
    // whose highlight would hide the colour of its situation.
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET APROVADO = ?1, ANO_PROCESSO = ?2, NUMERO_PROCESSO = ?3,"
                             " DATA_BAIXA = ?4 WHERE NUMERO_SOLICITACAO = 2"),
              {aprovado.isEmpty() ? QVariant() : QVariant(aprovado), processo ? QVariant(ano) : QVariant(),
               processo ? QVariant(processo) : QVariant(), baixada ? QVariant(dbe::toDays(QDateTime::currentDateTime())) : QVariant()});
    // The order gets the same year and number as the process, for example number 77 of the current
    // year, because that pair is what links the order to the request. Without this row in the
    // table the same request must stay blue.
    if (ordemCompra)
        a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, DATA_EMISSAO)"
                                 " VALUES (?1, ?2, 1, ?3)"),
                  {ano, processo, dbe::toDays(QDateTime::currentDateTime())});
    // Changed before the batch is opened, so the editor works with the value of this row from the
    // start; the first check in the editor confirms it arrived.
    a.db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_BAIXA_SOLICIT_COMPRA = ?1"), {utilizaBaixa});
    a.comLote(LoteAberto, [&](Editor &editor) {
        QCOMPARE(editor.utilizaBaixa(), utilizaBaixa);
        QCOMPARE(editor.lblBaixadas->isVisible(), utilizaBaixa == 1);
        QCOMPARE(editor.Q_SolicitacaoCompra->recordCount(), 3);
        // The checks below rely on row 0 being current and row 1 not. If the editor opened on
        // another row, the colour read from row 1 could be the highlight.
        QCOMPARE(editor.cxGridSolicitacoes->currentRow(), 0);
        QCOMPARE(corDaLinha(editor, 1), cor);
        // The current row is white on navy whatever its situation.
        QCOMPARE(corDaLinha(editor, 0), QColor(Qt::white));
        const QAbstractItemModel *modelo = editor.cxGridSolicitacoes->model();
        const QVariant fundo = modelo->data(modelo->index(0, 1), Qt::BackgroundRole);
        // The background comes as a brush or as a colour, like the foreground in corDaLinha, so
        // both forms are accepted before comparing.
        QCOMPARE(fundo.typeId() == QMetaType::QBrush ? fundo.value<QBrush>().color() : fundo.value<QColor>(), QColor(10, 36, 106));
        // The legend is written in the colours it explains ("Compradas" in the default text colour).
        const std::pair<QLabel *, QColor> legenda[] = {
            {editor.lblAguardando, QColor(0x80, 0x00, 0x80)}, {editor.lblAprovadas, QColor(0x00, 0x80, 0x00)},
            {editor.lblEmCompra, QColor(0x00, 0x00, 0xFF)},   {editor.lblReprovadas, QColor(0xFF, 0x00, 0x00)},
            {editor.lblCompradas, QPalette().color(QPalette::WindowText)}, {editor.lblBaixadas, QColor(0x80, 0x80, 0x80)}};
        // The legend does not depend on the row of the table, so it is checked in the same way
        // each time, including the write-off label when the setting hides it. "Compradas" is
        // compared with the application palette and not with black, so a change of theme does not
        // break it.
        for (const auto &[rotulo, corDaLegenda] : legenda)
            QCOMPARE(rotulo->palette().color(QPalette::WindowText), corDaLegenda);
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// Saving the header writes it into the batch's requests, as typed values; a warehouse of 0 goes
// as empty, never as a warehouse 0.
void TstSolicitacaoLoteDetalhe::cabecalhoGravadoVaiParaAsSolicitacoes()
{
    Ambiente a;
    a.comLote(LoteAberto, [&](Editor &editor) {
        // Demo batch 1 has warehouse 2 in its header, so the 0 really replaces a value. The Tab
        // matters: leaving the field is what turns the 0 into an empty warehouse before the save.
        editor.edtAlmoxarifado->setFocus();
        editor.edtAlmoxarifado->selectAll();
        QTest::keyClicks(editor.edtAlmoxarifado, QStringLiteral("0"));
        QTest::keyClick(editor.edtAlmoxarifado, Qt::Key_Tab);
        editor.edtOrdemServico->setFocus();
        QTest::keyClicks(editor.edtOrdemServico, QStringLiteral("5001"));
        QTest::keyClick(editor.edtOrdemServico, Qt::Key_Tab);
        QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
        // A closed editor proves that the save was accepted. After a refusal it would still be
        // visible, as almoxarifadoQueAsSolicitacoesRecusariam expects.
        QVERIFY(!editor.isVisible());
    });
    // The text 3|0|3|integer reads: three requests in the batch; none with a warehouse, because
    // COUNT of a column skips nulls; three whose service order equals 5001, because the comparison
    // gives 1 for each; and the value stored as an integer, where a pushed text would show as
    // text.
    QCOMPARE(a.valor(QStringLiteral("SELECT COUNT(*) || '|' || COUNT(CODIGO_ALMOXARIFADO) || '|' || SUM(SEQUENCIAL_ORDEM_SERVICO = 5001)"
                                    " || '|' || TYPEOF(MAX(SEQUENCIAL_ORDEM_SERVICO))"
                                    " FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = ?1"),
                     {LoteAberto})
                 .toString(),
             QStringLiteral("3|0|3|integer"));
    QVERIFY(a.valor(QStringLiteral("SELECT CODIGO_ALMOXARIFADO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"),
                    {LoteAberto})
                .isNull());
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- a new request -----------------------------------------------------------------------------

void TstSolicitacaoLoteDetalhe::padroesDeUmaNovaSolicitacao_data()
{
    // Codes of 0 in the header have to give the same empty fields in the new request as nulls do,
    // so the second and third rows expect the same result from different stored data.
    QTest::addColumn<QVariant>("almoxarifado");      // the batch's header
    QTest::addColumn<QVariant>("solicitante");
    QTest::addColumn<QVariant>("ordemServico");
    QTest::newRow("cabeçalho preenchido") << QVariant(1) << QVariant(6) << QVariant(5001);
    QTest::newRow("códigos 0 são vazios") << QVariant(0) << QVariant(0) << QVariant(0);
    QTest::newRow("cabeçalho vazio") << QVariant() << QVariant() << QVariant();
}

// The row a request gets when it is inserted: the batch's header as typed values (numbers stay
// numbers), the user's cost object, the number from the sequence.
void TstSolicitacaoLoteDetalhe::padroesDeUmaNovaSolicitacao()
{
    QFETCH(QVariant, almoxarifado);
    QFETCH(QVariant, solicitante);
    QFETCH(QVariant, ordemServico);

    Ambiente a;
    // Written to the table before comLote creates the list, so the list and the editor read the
    // changed header from the start.
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_LOTE SET CODIGO_ALMOXARIFADO = ?1, CODIGO_FUNCIONARIO = ?2,"
                             " SEQUENCIAL_ORDEM_SERVICO = ?3, TIPO = 2, PRIORIDADE = 1, USO_INTERNO = 'PARA A PRENSA'"
                             " WHERE ID_SOLICITACAO_LOTE = ?4"),
              {almoxarifado, solicitante, ordemServico, LoteAberto});
    a.comLote(LoteAberto, [&](Editor &editor) {
        dbe::Query &s = *editor.Q_SolicitacaoCompra;
        // Inserts directly on the editor's query, without Adiciona and without the single request
        // editor. What is checked below is therefore what the query fills in by itself when a row
        // is inserted.
        s.insert();
        auto numero = [&](const char *campo) { return s.fieldByName(QLatin1String(campo)).value(); };
        // An expected value that is invalid or 0 means the field must be null; any other value
        // must be there as a double. With the header's requester 6 the field holds 6.0, with 0 it
        // is null. A failed check returns from this lambda only, so the remaining fields are still
        // compared, and the column name is given when nullness differs.
        auto confere = [&](const char *campo, const QVariant &esperado) {
            const QVariant v = numero(campo);
            const bool vazioEsperado = !esperado.isValid() || esperado.toDouble() == 0;
            QVERIFY2(v.isNull() == vazioEsperado, campo);
            if (!vazioEsperado) {
                QCOMPARE(v.typeId(), int(QMetaType::Double));
                QCOMPARE(v.toDouble(), esperado.toDouble());
            }
        };
        confere("CODIGO_ALMOXARIFADO", almoxarifado);
        confere("CODIGO_FUNCIONARIO", solicitante);     // the batch's, not the user's employee
        confere("SEQUENCIAL_ORDEM_SERVICO", ordemServico);
        QCOMPARE(numero("TIPO").toDouble(), 2.0);
        QCOMPARE(numero("PRIORIDADE").toDouble(), 1.0);
        QCOMPARE(numero("USO_INTERNO").toString(), QStringLiteral("PARA A PRENSA"));
        QCOMPARE(numero("ORIGEM").toString(), QStringLiteral("L"));
        QCOMPARE(numero("CODIGO_OBJETO_CUSTO_ORCAMENTO").toDouble(), 103.0);    // COMPRADOR's cost object
        QCOMPARE(numero("CODIGO_EMPRESA").toDouble(), 1.0);
        QCOMPARE(numero("ID_SOLICITACAO_LOTE").toDouble(), LoteAberto);
        QCOMPARE(numero("ANO_SOLICITACAO").toDouble(), double(QDate::currentDate().year()));
        QCOMPARE(numero("FORMA").toDouble(), 1.0);
        // The request takes the date of the batch and not the current date. The two would differ
        // for a batch opened on an earlier day.
        QCOMPARE(s.fieldByName(QStringLiteral("DATA")).asDateTime(),
                 editor.MainTable->fieldByName(QStringLiteral("DATA_SOLICITACAO")).asDateTime());
        // The exact number depends on the sequence, so only its presence is checked.
        QVERIFY(numero("NUMERO_SOLICITACAO").toDouble() > 0);
        // Puts the query back to Browse before the editor is closed, since Ambiente::fecha cancels
        // only the header's dataset and not the one with the requests.
        s.cancel();
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// "Adiciona" and a double click open the one single request editor on the batch's request query:
// a new request with the batch's defaults, and in a closed batch the request view-only.
void TstSolicitacaoLoteDetalhe::solicitacoesPeloEditorDeSolicitacao()
{
    Ambiente a;
    QList<QWidget *> abertos;
    QList<bool> somenteVisualizacao;
    // Registers a callback for one opening, so it is called again before each action that opens
    // the single editor. acao is copied because the callback runs after this helper has returned,
    // when the temporary function passed to it is gone. The window is recorded even when it has an
    // unexpected type, which the count and the comparisons at the end then reveal.
    auto noEditorDeSolicitacao = [&](Editor &editor, const std::function<void(QWidget *)> &acao) {
        ui::whenModalOpens([&, acao](QWidget *janela) {
            auto *s = qobject_cast<TF_Detalhe_Solicitacao_Compra_Usuario *>(janela);
            abertos << janela;
            if (s) {
                // The single editor must work on the batch editor's own query and not on a copy.
                // That is why the inserted row, its defaults and its state can be checked through
                // Q_SolicitacaoCompra.
                QCOMPARE(s->MainTable.data(), editor.Q_SolicitacaoCompra);
                QCOMPARE(s->vOrigem, QStringLiteral("L"));
                somenteVisualizacao << (s->_modoOperacao == tmVisualizacao);
                acao(janela);
            }
            // The new row is cancelled before the window is closed, so that nothing is left half
            // inserted in the shared query and the grid has only stored rows to show.
            if (editor.Q_SolicitacaoCompra->state() != dbe::DataSetState::Browse)
                editor.Q_SolicitacaoCompra->cancel();
            janela->close();
        });
    };
    a.comLote(LoteAberto, [&](Editor &editor) {
        noEditorDeSolicitacao(editor, [&](QWidget *) {
            QCOMPARE(editor.Q_SolicitacaoCompra->state(), dbe::DataSetState::Insert);
            // The 2 and the 6 are the warehouse and requester in the header of demo batch 1, so
            // they show that the new row was filled from the batch.
            QCOMPARE(editor.Q_SolicitacaoCompra->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(), 2.0);
            QCOMPARE(editor.Q_SolicitacaoCompra->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).asFloat(), 6.0);
        });
        QTest::mouseClick(editor.B_Adiciona, Qt::LeftButton);
        // Nothing was saved: the grid is read again with the batch's three requests.
        QCOMPARE(editor.Q_SolicitacaoCompra->recordCount(), 3);
        noEditorDeSolicitacao(editor, [](QWidget *) {});
        testsupport::doubleClickCell(*editor.cxGridSolicitacoes, 1, 4);
    });
    // Closed directly in the table, between two openings of the editor. The report is not set:
    // this part needs only the batch to count as closed.
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_LOTE SET USUARIO_FECHAMENTO = 'COMPRADOR', DATA_FECHAMENTO = ?1"
                             " WHERE ID_SOLICITACAO_LOTE = ?2"),
              {dbe::toDays(QDateTime::currentDateTime()), LoteAberto});
    // Makes the list read the batches again. Without it the second comLote would open the batch
    // from the row read while it was still open.
    a.tela->B_LocalizaClick();
    a.comLote(LoteAberto, [&](Editor &editor) {
        noEditorDeSolicitacao(editor, [](QWidget *) {});
        testsupport::doubleClickCell(*editor.cxGridSolicitacoes, 0, 4);
    });
    // One opening by Adiciona, one by the double click in the open batch and one by the double
    // click in the closed batch. A window that did not open would leave fewer than three.
    QCOMPARE(abertos.size(), 3);
    // One single request editor for the batch editor's life.
    QCOMPARE(abertos.at(1), abertos.at(0));
    // The third window comes from the second opening of the batch editor, so this also expects the
    // same object to be used there.
    QCOMPARE(abertos.at(2), abertos.at(0));
    QCOMPARE(somenteVisualizacao, QList<bool>({false, false, true}));
    // A callback still waiting would mean that a window never opened, and it could later run on a
    // window of another step.
    QCOMPARE(ui::pendingModalCallbacks(), 0);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- a batch without requests ------------------------------------------------------------------

void TstSolicitacaoLoteDetalhe::gradeVazia_data()
{
    QTest::addColumn<QString>("botao");
    QTest::addColumn<QString>("mensagem");     // empty: nothing is shown
    // The message type is carried as an int so that it fits a column of simple values and is cast
    // back in the test. The 0 of the first row is not used, because no message is expected there.
    QTest::addColumn<int>("tipo");
    QTest::newRow("modifica não faz nada") << "B_Modifica" << "" << 0;
    QTest::newRow("exclui avisa") << "B_Exclui" << "ATENÇÃO! Não existem solicitações para excluir." << int(ui::MessageType::Warning);
    QTest::newRow("fechar avisa") << "B_FecharReabrir" << "Náo há itens informados na Solicitação de Compra"
                                  << int(ui::MessageType::Information);
}

void TstSolicitacaoLoteDetalhe::gradeVazia()
{
    QFETCH(QString, botao);
    QFETCH(QString, mensagem);
    QFETCH(int, tipo);

    Ambiente a;
    // Both tables are copied in full and compared after the editor has closed, so a button that
    // wrote anything, even into another batch, would be noticed.
    const QStringList lotes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE"));
    const QStringList solicitacoes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    a.comLote(LoteVazio, [&](Editor &editor) {
        QVERIFY(editor.Q_SolicitacaoCompra->isEmpty());
        // Without requests the date is not made read-only, but a stored batch keeps its date:
        // only a new batch's date can be typed.
        QVERIFY(!editor.edtData->isReadOnly());
        QVERIFY(!editor.edtData->isEnabled());
        // Looked up as QAbstractButton and not as a plain widget, because ui::clickButton is to
        // click it.
        auto *b = editor.findChild<QAbstractButton *>(botao);
        QVERIFY(b);
        ui::ScriptedMessages mensagens;
        if (!mensagem.isEmpty())
            mensagens.expect(ui::MessageType(tipo), mensagem);
        ui::clickButton(b);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QVERIFY(editor.Q_SolicitacaoCompra->isEmpty());
        // Modifica and Exclui must not leave the empty query in insert or edit state. The table
        // comparisons alone would miss such a row, since it is not yet stored.
        QCOMPARE(editor.Q_SolicitacaoCompra->state(), dbe::DataSetState::Browse);
        QCOMPARE(ui::pendingModalCallbacks(), 0);
    });
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE")), lotes);
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), solicitacoes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- closing and reopening ---------------------------------------------------------------------

void TstSolicitacaoLoteDetalhe::fecharGuardaORelatorioETravaOLote()
{
    Ambiente a;
    a.comLote(LoteAberto, [&](Editor &editor) {
        QVERIFY(editor.edtData->isReadOnly());     // the batch has requests
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja fechar a Solicitação de Compra?"),
                         ui::MessageButton::Yes);
        ui::clickButton(editor.B_FecharReabrir);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        // Situation, caption and labels are read from the same editor after the click, without
        // opening the batch again: the close has to refresh the screen itself.
        QCOMPARE(editor.SituacaoLote(), QStringLiteral("F"));
        QCOMPARE(editor.B_FecharReabrir->caption(), QStringLiteral("&Reabrir"));
        QCOMPARE(editor.DBTextSituacao->text(), QStringLiteral("FECHADA"));
        QCOMPARE(editor.DBTextUsuarioFechamento->text(), QStringLiteral("COMPRADOR"));
        // A closed batch locks its header and its requests.
        for (QWidget *w : std::initializer_list<QWidget *>{editor.edtDescricao, editor.edtAlmoxarifado, editor.edtSolicitante,
                                                            editor.edtOrdemServico, editor.chkPrioridade, editor.memoUsoInterno,
                                                            editor.rgTipo, editor.edtData, editor.btnAlmoxarifado,
                                                            editor.B_Adiciona, editor.B_Exclui, editor.B_Modifica})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // Insert in the grid adds nothing to a closed batch.
        editor.cxGridSolicitacoes->setFocus();
        // The disabled buttons do not cover the keyboard, because the grid can still take the
        // focus. State and count together show that the key neither started a row nor stored one.
        QTest::keyClick(editor.cxGridSolicitacoes, Qt::Key_Insert);
        QCOMPARE(editor.Q_SolicitacaoCompra->state(), dbe::DataSetState::Browse);
        QCOMPARE(editor.Q_SolicitacaoCompra->recordCount(), 3);
    });
    QCOMPARE(a.valor(QStringLiteral("SELECT USUARIO_FECHAMENTO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"),
                     {LoteAberto})
                 .toString(),
             QStringLiteral("COMPRADOR"));
    QVERIFY(!a.valor(QStringLiteral("SELECT DATA_FECHAMENTO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"),
                     {LoteAberto})
                 .isNull());
    const QByteArray pdf =
        a.valor(QStringLiteral("SELECT RELATORIO_APROVACAO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"), {LoteAberto})
            .toByteArray();
    QVERIFY(pdf.startsWith("%PDF"));
    const QString texto = testreport::PdfReader(pdf).text();
    const int ano = QDate::currentDate().year();
    // Requests are printed as year/number, for instance 2026/1. The three requests of the demo
    // batch must be in the extracted text; on failure its first 2000 characters are shown.
    for (int numero : {1, 2, 3})
        QVERIFY2(texto.contains(QStringLiteral("%1/%2").arg(ano).arg(numero)), qPrintable(texto.left(2000)));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstSolicitacaoLoteDetalhe::reabrir_data()
{
    QTest::addColumn<QString>("aprovacao");     // "nenhuma", "antes" (before the batch opened), "durante" (on another
                                               // connection while the editor is open)
    QTest::newRow("todas aguardando") << "nenhuma";
    QTest::newRow("aprovada antes de abrir") << "antes";
    QTest::newRow("aprovada por outra conexão") << "durante";
}

void TstSolicitacaoLoteDetalhe::reabrir()
{
    QFETCH(QString, aprovacao);

    // The batch is closed directly in the database, which makes the reopen test independent of the
    // closing code and gives it a known report to look for afterwards.
    Ambiente a;
    a.fechaNoBanco(LoteAberto);
    // Statements that go through a dbe::Connection are written with schema.table names and
    // SYSDATE, while db.exec and db.value use the SQLite names, such as
    // DURVO_MAT__SOLICITACAO_COMPRA, with numbered parameters. Keep to the form of the object that
    // runs the statement.
    const QString aprova = QStringLiteral("UPDATE DURVO_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S', DATA_APROVACAO = SYSDATE,"
                                          " AUTORIZANTE = 'GERENTE' WHERE NUMERO_SOLICITACAO = 2");
    // A connection of its own with another user, so the approval reaches the editor only when the
    // editor reads the database again, not through a shared dataset.
    std::unique_ptr<dbe::Connection> gerente = a.db.openConnection(QStringLiteral("GERENTE"));
    if (aprovacao == QLatin1String("antes"))
        gerente->execute(aprova);
    const bool recusa = aprovacao != QLatin1String("nenhuma");

    a.comLote(LoteAberto, [&](Editor &editor) {
        QCOMPARE(editor.B_FecharReabrir->caption(), QStringLiteral("&Reabrir"));
        QVERIFY(!editor.B_Adiciona->isEnabled());
        if (aprovacao == QLatin1String("durante"))
            gerente->execute(aprova);
        ui::ScriptedMessages mensagens;
        // With the approval already on the screen, the refusal comes at once and no question is
        // asked. When it is made while the editor is open, the screen still shows the request as
        // waiting: the question comes first, and the refusal follows once the stored rows have
        // been looked at. Messages are expected in that order.
        if (aprovacao != QLatin1String("antes"))
            mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja reabrir a Solicitação de Compra?"),
                             ui::MessageButton::Yes);
        if (recusa)
            mensagens.expect(ui::MessageType::Warning,
                             QStringLiteral("Só é possível reabrir Solicitações de Compra que estejam na situação "
                                            "\"Aguardando Aprovação\"."));
        ui::clickButton(editor.B_FecharReabrir);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(editor.SituacaoLote(), recusa ? QStringLiteral("F") : QStringLiteral("A"));
        QCOMPARE(editor.B_FecharReabrir->caption(), recusa ? QStringLiteral("&Reabrir") : QStringLiteral("&Fechar"));
        QCOMPARE(editor.B_Adiciona->isEnabled(), !recusa);
        QCOMPARE(editor.edtDescricao->isEnabled(), !recusa);
        if (recusa) {
            // The grid stops on the approved request.
            QCOMPARE(editor.Q_SolicitacaoCompra->fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asFloat(), 2.0);
            // Request 2 is the second of the batch, so it is row 1 of the grid. The grid opens on
            // row 0, hence the reopen itself has moved it there.
            QCOMPARE(editor.cxGridSolicitacoes->currentRow(), 1);
        }
    });
    // COALESCE and CASE replace nulls because joining a null with || would make the whole text
    // null. A refused reopen gives COMPRADOR|0|255044462D, with user, date and report untouched;
    // an accepted one gives -|1|-, with all three cleared.
    const QString lote = a.valor(QStringLiteral("SELECT COALESCE(USUARIO_FECHAMENTO, '-') || '|' || (DATA_FECHAMENTO IS NULL)"
                                                " || '|' || CASE WHEN RELATORIO_APROVACAO IS NULL THEN '-'"
                                                " ELSE HEX(RELATORIO_APROVACAO) END"
                                                " FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"),
                                 {LoteAberto})
                             .toString();
    QCOMPARE(lote, recusa ? QStringLiteral("COMPRADOR|0|255044462D") : QStringLiteral("-|1|-"));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The report is stored with the stamp or not at all: a store that fails leaves the batch open,
// as it was, on the screen and in the database.
void TstSolicitacaoLoteDetalhe::fechamentoQueFalhaNaoDeixaNada()
{
    Ambiente a;
    // Only an update that gives the report a value is aborted, so the rest of the close can go
    // through. If the closing user and date were written separately and kept, the batch would be
    // left closed without a report, which the comparison with lotes would show.
    a.db.exec(QStringLiteral("CREATE TRIGGER FALHA_RELATORIO BEFORE UPDATE OF RELATORIO_APROVACAO ON DURVO_MAT__SOLICITACAO_LOTE"
                             " WHEN NEW.RELATORIO_APROVACAO IS NOT NULL BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    const QStringList lotes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE"));
    a.comLote(LoteAberto, [&](Editor &editor) {
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja fechar a Solicitação de Compra?"),
                         ui::MessageButton::Yes);
        ui::clickButton(editor.B_FecharReabrir);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        // The failure goes through the general error reporting and not through a message box of
        // the editor, so the script above expects only the question.
        QCOMPARE(a.erros.size(), 1);
        QVERIFY2(a.erros.first().contains(QStringLiteral("disco cheio")), qPrintable(a.erros.first()));
        QCOMPARE(editor.SituacaoLote(), QStringLiteral("A"));
        QCOMPARE(editor.B_FecharReabrir->caption(), QStringLiteral("&Fechar"));
        QVERIFY(editor.B_Adiciona->isEnabled());
        // Clears the one expected error after it has been checked, so the final check of the test
        // still catches any further one.
        a.erros.clear();
    });
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE")), lotes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- the batch changed by another connection while it is on the screen ---------------------------

void TstSolicitacaoLoteDetalhe::loteMudadoPorOutraConexao_data()
{
    QTest::addColumn<QString>("operacao");     // what the user does: "inclui", "altera" or "exclui" a
                                              // request (the other connection acts while the single
                                              // editor or its question is open), or "adiciona" / "fecha"
                                              // (the other connection acted before the click)
    QTest::addColumn<QString>("outra");        // what the other connection does: "fecha" or "exclui" the batch
    QTest::addColumn<QString>("consequencia");
    const QString naoGravada = QStringLiteral("A solicitação não foi gravada.");
    const QString nada = QStringLiteral("Nada foi gravado.");
    // The message has two lines: what happened to the batch, then this consequence. The wording
    // depends on what the user was doing: a request not saved, a request not deleted, or nothing
    // saved at all.
    QTest::newRow("nova solicitação, lote fechado") << "inclui" << "fecha" << naoGravada;
    QTest::newRow("nova solicitação, lote excluído") << "inclui" << "exclui" << naoGravada;
    QTest::newRow("solicitação alterada, lote fechado") << "altera" << "fecha" << naoGravada;
    QTest::newRow("solicitação alterada, lote excluído") << "altera" << "exclui" << naoGravada;
    QTest::newRow("solicitação excluída, lote fechado") << "exclui" << "fecha" << QStringLiteral("A solicitação não foi excluída.");
    QTest::newRow("cabeçalho antes de adicionar, lote fechado") << "adiciona" << "fecha" << nada;
    QTest::newRow("cabeçalho antes de adicionar, lote excluído") << "adiciona" << "exclui" << nada;
    QTest::newRow("fechar um lote já fechado") << "fecha" << "fecha" << nada;
}

// The screen read the batch open; another connection then closed or deleted it. Whatever the user
// saves is refused with what happened, and the database keeps what the other connection wrote.
void TstSolicitacaoLoteDetalhe::loteMudadoPorOutraConexao()
{
    QFETCH(QString, operacao);
    QFETCH(QString, outra);
    QFETCH(QString, consequencia);

    Ambiente a;
    std::unique_ptr<dbe::Connection> gerente = a.db.openConnection(QStringLiteral("GERENTE"));
    // A fixed time on the previous day, so the expected text can be built exactly: yesterday's
    // date followed by 16:45. The current time could change its minute between the write and the
    // message.
    const QDateTime fechamento(QDate::currentDate().addDays(-1), QTime(16, 45));
    QStringList lotes, solicitacoes;
    // Changes the batch through the other connection and then copies both tables. The copies must
    // be taken after that change, since the final comparison asks that the editor added nothing to
    // what the other user wrote.
    auto mudaLote = [&] {
        if (outra == QLatin1String("fecha")) {
            gerente->execute(QStringLiteral("UPDATE DURVO_MAT.SOLICITACAO_LOTE SET USUARIO_FECHAMENTO = 'GERENTE',"
                                            " DATA_FECHAMENTO = :data, RELATORIO_APROVACAO = :relatorio"
                                            " WHERE ID_SOLICITACAO_LOTE = 1"),
                             {{QStringLiteral("DATA"), fechamento}, {QStringLiteral("RELATORIO"), QByteArray("%PDF-1.4 outro")}});
        } else {
            // The requests are deleted before the batch they belong to, so no request is left
            // pointing at a batch that is gone, not even between the two statements.
            gerente->execute(QStringLiteral("DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = 1"));
            gerente->execute(QStringLiteral("DELETE FROM DURVO_MAT.SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"));
        }
        lotes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE"));
        solicitacoes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    };
    const QString esperada = outra == QLatin1String("fecha")
        ? QStringLiteral("O lote 1 foi fechado por GERENTE em %1 enquanto esta tela estava aberta.\n%2")
              .arg(fechamento.toString(QStringLiteral("dd/MM/yyyy hh:mm")), consequencia)
        : QStringLiteral("O lote 1 foi excluído enquanto esta tela estava aberta.\n%1").arg(consequencia);

    // Answers Yes to whatever is asked, so a refusal can only come from the checks behind the
    // question. It lives until the end of the test, and the list of shown texts is still there
    // after the editor has closed.
    MensagensComIntervalo mensagens;
    bool editorAberto = false;
    a.comLote(LoteAberto, [&](Editor &editor) {
        QCOMPARE(editor.SituacaoLote(), QStringLiteral("A"));
        if (operacao == QLatin1String("inclui") || operacao == QLatin1String("altera")) {
            // The callback has two stages. editorAberto first tells only that the right window
            // opened; after the refused save it tells that the window is still there with its row
            // unsaved. The outer check therefore fails in both cases: the wrong window, or a
            // window closed by the save.
            ui::whenModalOpens([&](QWidget *janela) {
                auto *s = qobject_cast<TF_Detalhe_Solicitacao_Compra_Usuario *>(janela);
                editorAberto = s != nullptr;
                if (s) {
                    testsupport::showActive(s);
                    if (operacao == QLatin1String("inclui"))
                        typeAndLeave(s->DBEdit2, QStringLiteral("1001"));
                    typeAndLeave(s->DBEdit3, QStringLiteral("7"));
                    // The order is the point of the case: the row is typed while the batch is
                    // still open, the batch changes, and only then is Ctrl+S pressed. The save has
                    // to look at the stored batch again instead of relying on what was read at
                    // opening.
                    mudaLote();
                    QTest::keyClick(s, Qt::Key_S, Qt::ControlModifier);
                    // Refused: the single editor stays open with the row as typed.
                    editorAberto = s->isVisible() && editor.Q_SolicitacaoCompra->state() != dbe::DataSetState::Browse;
                }
                // Drops the refused row, so that closing the single editor does not try to save it
                // again.
                if (editor.Q_SolicitacaoCompra->state() != dbe::DataSetState::Browse)
                    editor.Q_SolicitacaoCompra->cancel();
                janela->close();
            });
            if (operacao == QLatin1String("inclui"))
                QTest::mouseClick(editor.B_Adiciona, Qt::LeftButton);
            else
                testsupport::doubleClickCell(*editor.cxGridSolicitacoes, 1, 4);
            QVERIFY2(editorAberto, "the single editor did not stay open after the refusal");
        } else if (operacao == QLatin1String("exclui")) {
            ui::DataGrid &grade = *editor.cxGridSolicitacoes;
            // A real click on a cell of the second row makes request 2 current, as a user would do
            // it. The number is compared next, because the delete works on the current row.
            QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualRect(grade.model()->index(1, 4)).center());
            QCOMPARE(editor.Q_SolicitacaoCompra->fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asFloat(), 2.0);
            // Not run here but when the delete question is shown. The batch was therefore still
            // open when the user pressed the button.
            mensagens.naPergunta = mudaLote;
            QTest::mouseClick(editor.B_Exclui, Qt::LeftButton);
        } else {
            // The batch is changed before the click and no field has been typed into. The refusal
            // shows that both buttons look at the stored batch first, even when the header has
            // nothing to save.
            mudaLote();
            QTest::mouseClick(operacao == QLatin1String("fecha") ? static_cast<QWidget *>(editor.B_FecharReabrir)
                                                                 : static_cast<QWidget *>(editor.B_Adiciona),
                              Qt::LeftButton);
        }
        QCOMPARE(ui::pendingModalCallbacks(), 0);
    });
    // Only asks that the text is among those shown, because a case can show a question as well. On
    // failure the whole list is printed.
    QVERIFY2(mensagens.mostradas.contains(esperada), qPrintable(mensagens.mostradas.join(QStringLiteral(" | "))));
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE")), lotes);
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), solicitacoes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- a value typed and not left, then a toolbar command ------------------------------------------

void TstSolicitacaoLoteDetalhe::digitadoEntaoFechar_data()
{
    // The rows cover the three possible ends: a value that is accepted and stored with the close,
    // one refused when the field is checked, and one refused because of a request in the batch. In
    // the two refusals the stored warehouse stays 2 and the batch stays open.
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<bool>("teclado");          // Alt+F instead of a click on "Fechar"
    QTest::addColumn<QString>("recusa");        // the warning that stops the close; empty: it closes
    QTest::addColumn<QString>("coluna");        // the batch column that must hold what was typed
    QTest::addColumn<QString>("esperado");
    QTest::newRow("descrição, clique") << "edtDescricao" << "lote revisado" << false << "" << "DESCRICAO" << "LOTE REVISADO";
    QTest::newRow("descrição, Alt+F") << "edtDescricao" << "lote revisado" << true << "" << "DESCRICAO" << "LOTE REVISADO";
    QTest::newRow("solicitante") << "edtSolicitante" << "3" << false << "" << "CODIGO_FUNCIONARIO" << "3";
    QTest::newRow("almoxarifado inexistente") << "edtAlmoxarifado" << "777" << true << "Almoxarifado não cadastrado!"
                                              << "CODIGO_ALMOXARIFADO" << "2";
    // Request 3's material (1003) is not kept in warehouse 1 (the demo uses the write-off setting).
    QTest::newRow("almoxarifado que a solicitação 3 recusaria")
        << "edtAlmoxarifado" << "1" << false
        << "O almoxarifado 1 não foi gravado no lote: a solicitação %ANO/3 (material 1003) não poderia mais ser gravada com ele.\n"
           "Material não pertence ao almoxarifado informado, verifique!"
        << "CODIGO_ALMOXARIFADO" << "2";
}

// The toolbar button takes no focus: what the user typed into the header and did not leave is
// checked and saved before the batch closes, or stops the close with its field's message.
void TstSolicitacaoLoteDetalhe::digitadoEntaoFechar()
{
    QFETCH(QString, controle);
    QFETCH(QString, digitado);
    QFETCH(bool, teclado);
    QFETCH(QString, recusa);
    QFETCH(QString, coluna);
    QFETCH(QString, esperado);
    // The request numbers carry the current year, so the text in the table has a mark that is
    // replaced here. Rows without a refusal have nothing to replace and keep their empty text,
    // which decides the branches below.
    recusa.replace(QStringLiteral("%ANO"), QString::number(QDate::currentDate().year()));

    Ambiente a;
    a.comLote(LoteAberto, [&](Editor &editor) {
        auto *edit = editor.findChild<ui::DBEdit *>(controle);
        QVERIFY(edit);
        edit->setFocus();
        // Selects the old content so that the typing replaces it. The field is deliberately not
        // left afterwards: no Tab, and the toolbar button does not take the focus.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, digitado);
        ui::ScriptedMessages mensagens;
        // Exactly one message is expected. A refused field gives its warning and no question, so
        // the check of the field comes before the user is asked to confirm the close.
        if (recusa.isEmpty())
            mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja fechar a Solicitação de Compra?"),
                             ui::MessageButton::Yes);
        else
            mensagens.expect(ui::MessageType::Warning, recusa);
        if (teclado) {
            QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
            // A button pressed by its mnemonic clicks itself a moment later, as it shows the press.
            QTest::qWait(AnimacaoDoClique);
        }
        else
            QTest::mouseClick(editor.B_FecharReabrir, Qt::LeftButton);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(editor.SituacaoLote(), recusa.isEmpty() ? QStringLiteral("F") : QStringLiteral("A"));
        // The user stays in the refused field, so the value can be corrected at once.
        if (!recusa.isEmpty())
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    });
    // The column name is put into the text with arg because a parameter can stand for a value but
    // not for a column; the batch id remains a parameter. For the first row the result is LOTE
    // REVISADO|FECHADO, for the unknown warehouse it is 2|ABERTO.
    QCOMPARE(a.valor(QStringLiteral("SELECT %1 || '|' || CASE WHEN DATA_FECHAMENTO IS NULL THEN 'ABERTO' ELSE 'FECHADO' END"
                                    " FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1")
                         .arg(coluna),
                     {LoteAberto})
                 .toString(),
             esperado + (recusa.isEmpty() ? QStringLiteral("|FECHADO") : QStringLiteral("|ABERTO")));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- a request changed by another user meanwhile --------------------------------------------------

// The user selects request 2; another user deletes it; "Modifica" says so and opens nothing (not
// the row the grid falls on after it is read again).
void TstSolicitacaoLoteDetalhe::modificaSolicitacaoExcluidaPorOutro()
{
    Ambiente a;
    std::unique_ptr<dbe::Connection> gerente = a.db.openConnection(QStringLiteral("GERENTE"));
    bool abriu = false;
    a.comLote(LoteAberto, [&](Editor &editor) {
        ui::DataGrid &grade = *editor.cxGridSolicitacoes;
        QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualRect(grade.model()->index(1, 4)).center());
        QCOMPARE(editor.Q_SolicitacaoCompra->fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asFloat(), 2.0);
        // The row on the screen is now stale: the query still stands on request 2, which no longer
        // exists in the table.
        gerente->execute(QStringLiteral("DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = 1"
                                        " AND NUMERO_SOLICITACAO = 2"));
        // This callback is a trap and should not run. If a window does open, it is recorded and
        // closed, so the test fails at the end instead of waiting in a modal loop.
        ui::whenModalOpens([&](QWidget *janela) {
            abriu = true;
            if (editor.Q_SolicitacaoCompra->state() != dbe::DataSetState::Browse)
                editor.Q_SolicitacaoCompra->cancel();
            janela->close();
        });
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Warning,
                         QStringLiteral("A solicitação %1/2 foi excluída por outro usuário enquanto esta tela estava aberta.\n"
                                        "Nenhuma solicitação foi aberta.")
                             .arg(QDate::currentDate().year()));
        QTest::mouseClick(editor.B_Modifica, Qt::LeftButton);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        // The trap was not used, so it is removed; otherwise it would close the next window that
        // opens.
        ui::clearModalCallbacks();
        // Two rows show that the grid was read again after the warning. The test for abriu shows
        // that the row now current was not opened in place of the deleted one.
        QCOMPARE(editor.Q_SolicitacaoCompra->recordCount(), 2);
        QCOMPARE(editor.Q_SolicitacaoCompra->state(), dbe::DataSetState::Browse);
    });
    QVERIFY(!abriu);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// Another user saves a request into the batch right after the report's rows were read: the
// stored report and the batch's requests must agree. The close holds the batch while it renders,
// so the other save waits (here: gives up at once) instead of slipping in unreported.
void TstSolicitacaoLoteDetalhe::relatorioListaOQueOLoteTemAoFechar()
{
    Ambiente a;
    std::unique_ptr<dbe::Connection> gerente = a.db.openConnection(QStringLiteral("GERENTE"));
    // The other connection runs in the same thread as the close, inside its afterOpen event. The
    // lock cannot be released while it waits, so a long timeout would only delay the failure; 50
    // ms makes it give up quickly.
    sqlite3_busy_timeout(gerente->sqliteHandle(), 50);
    const int ano = QDate::currentDate().year();
    bool tentou = false;
    QStringList comandos;
    a.comLote(LoteAberto, [&](Editor &editor) {
        // Found as a child of the editor, so that the hook is set on the report object the editor
        // itself uses.
        auto *relatorio = editor.findChild<purchase::RelatorioFechamento *>();
        QVERIFY(relatorio);
        relatorio->Q_Relatorio->afterOpen = [&](dbe::Query &) {
            // The event runs on every opening of the report's query, but the insert is tried only
            // once. The flag is set before the attempt, so it tells that the hook was reached, not
            // that the insert succeeded.
            if (std::exchange(tentou, true))
                return;
            try {
                // Request 9901 has a number far from the three of the batch, so it is easy to
                // recognise in the report's text. It is complete enough to be listed if the insert
                // goes through.
                gerente->execute(QStringLiteral("INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO,"
                                                " ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA, TIPO, CODIGO_MATERIAL, QUANTIDADE,"
                                                " CODIGO_ALMOXARIFADO, APROVADO, ORIGEM) VALUES (:ano, 9901, 1, 1, SYSDATE, 1,"
                                                " 1002, 5, 2, 'P', 'L')"),
                                 {{QStringLiteral("ANO"), ano}});
            } catch (const std::exception &) {
                // Locked out while the batch closes: the other user's save is refused or retried.
            }
        };
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja fechar a Solicitação de Compra?"),
                         ui::MessageButton::Yes);
        // The log is switched on just around the click, so it holds the statements of the close
        // and not those that loaded the editor.
        dbe::testhooks::setStatementLog(true);
        ui::clickButton(editor.B_FecharReabrir);
        comandos = dbe::testhooks::takeStatementLog();
        dbe::testhooks::setStatementLog(false);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(editor.SituacaoLote(), QStringLiteral("F"));
    });
    QVERIFY(tentou);
    // The report's rows are read after the batch row was read again and locked, and before the
    // report is stored, in the same transaction.
    const auto posicao = [&](const QString &trecho) {
        // Searches from the end and gives the last statement with the fragment, or -1. The last
        // one counts because the same query could also have run earlier. The explicit qsizetype is
        // needed: all returns of the lambda must have one type.
        for (qsizetype i = comandos.size() - 1; i >= 0; --i)
            if (comandos.at(i).contains(trecho))
                return i;
        return qsizetype(-1);
    };
    const qsizetype leRelatorio = posicao(QStringLiteral("CONSUMO_MES_ANTERIOR"));
    const qsizetype guardaRelatorio = posicao(QStringLiteral("SET RELATORIO_APROVACAO"));
    // Both statements have to be there, the report's query before the store. If either were
    // missing, the -1 would make this condition false and the loops below would not be reached.
    QVERIFY2(leRelatorio >= 0 && guardaRelatorio > leRelatorio, qPrintable(comandos.join(QStringLiteral("\n---\n"))));
    bool travadoAntes = false;
    // Looks for a lock before the report's query was read. Without one, another user could save a
    // request between the reading and the closing stamp.
    for (qsizetype i = 0; i < leRelatorio; ++i)
        travadoAntes = travadoAntes || comandos.at(i).contains(QStringLiteral("FOR UPDATE"));
    QVERIFY2(travadoAntes, "the report was read before the batch row was locked");
    // A second lock between reading and storing would mean that the report was read first and the
    // real close began afterwards, so its rows would not be protected by the lock found above.
    for (qsizetype i = leRelatorio + 1; i < guardaRelatorio; ++i)
        QVERIFY2(!comandos.at(i).contains(QStringLiteral("FOR UPDATE")),
                 "the batch row was locked again after the report was read: the report was rendered outside the close");
    const QByteArray pdf =
        a.valor(QStringLiteral("SELECT RELATORIO_APROVACAO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"), {LoteAberto})
            .toByteArray();
    QVERIFY(pdf.startsWith("%PDF"));
    const QString texto = testreport::PdfReader(pdf).text();
    const int noLote = a.valor(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = ?1"),
                               {LoteAberto})
                           .toInt();
    // Both outcomes are accepted as long as they agree. If the other save was refused, the batch
    // has three requests and 9901 must not be in the report; if it went in, the batch has four and
    // the report must list it.
    const bool novaNoLote = noLote == 4;
    QCOMPARE(texto.contains(QStringLiteral("%1/9901").arg(ano)), novaNoLote);
    for (int numero : {1, 2, 3})
        QVERIFY2(texto.contains(QStringLiteral("%1/%2").arg(ano).arg(numero)), qPrintable(texto.left(2000)));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- the header's warehouse and the batch's requests ---------------------------------------------

void TstSolicitacaoLoteDetalhe::almoxarifadoQueAsSolicitacoesRecusariam_data()
{
    // The refusal names the first request, in the batch's order, that could not be saved with the
    // new warehouse. Warehouse 4 already fails for request 1, while warehouse 1 passes for
    // requests 1 and 2 and fails for request 3, whose material has no stock record there.
    QTest::addColumn<QString>("almoxarifado");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<QString>("recusa");       // empty: saved and pushed into the requests
    const QString semEstoque =
        QStringLiteral("ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!");
    QTest::newRow("sem estoque de nenhum material")
        << "4" << 0 << "O almoxarifado 4 não foi gravado no lote: a solicitação %ANO/1 (material 1001) não poderia mais ser gravada com ele.\n" + semEstoque;
    QTest::newRow("sem estoque do terceiro material")
        << "1" << 0 << "O almoxarifado 1 não foi gravado no lote: a solicitação %ANO/3 (material 1003) não poderia mais ser gravada com ele.\n" + semEstoque;
    // With the write-off setting the user must keep the material there too (GRUPO_USUARIO).
    QTest::newRow("baixa: material não guardado para o usuário")
        << "1" << 1 << "O almoxarifado 1 não foi gravado no lote: a solicitação %ANO/1 (material 1001) não poderia mais ser gravada com ele.\n"
                      "Material não pertence ao almoxarifado informado, verifique!";
    // Has the same input as the second row; the empty refusal is what makes the test add the
    // missing stock record of material 1003 first.
    QTest::newRow("todas as solicitações aceitam") << "1" << 0 << "";
}

// F3 or typing offers any warehouse of the company; one the batch's requests could not be saved
// with is refused when the header is saved, naming the first such request, and nothing is pushed.
void TstSolicitacaoLoteDetalhe::almoxarifadoQueAsSolicitacoesRecusariam()
{
    QFETCH(QString, almoxarifado);
    QFETCH(int, utilizaBaixa);
    QFETCH(QString, recusa);
    recusa.replace(QStringLiteral("%ANO"), QString::number(QDate::currentDate().year()));

    Ambiente a;
    a.db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_BAIXA_SOLICIT_COMPRA = ?1"), {utilizaBaixa});
    // Taking the group away from COMPRADOR makes request 1 the first to be refused. With the group
    // in place and the setting on, it is request 3, as digitadoEntaoFechar expects.
    if (utilizaBaixa)
        a.db.exec(QStringLiteral("DELETE FROM DURVO_MAT__GRUPO_USUARIO WHERE USUARIO = 'COMPRADOR' AND CODIGO_FAMILIA = 1"
                                 " AND CODIGO_GRUPO = 1"));
    // Material 1003 gets a stock record in warehouse 1, the one thing that was missing for the
    // three requests to accept that warehouse.
    if (recusa.isEmpty())
        a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (1003, 1, 1)"));
    const QStringList solicitacoes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    a.comLote(LoteAberto, [&](Editor &editor) {
        // Leaving the field gives no message, because the warehouse exists in the company. The
        // script is created only after this, so the refusal has to come from the save.
        typeAndLeave(editor.edtAlmoxarifado, almoxarifado);
        ui::ScriptedMessages mensagens;
        if (!recusa.isEmpty())
            mensagens.expect(ui::MessageType::Warning, recusa);
        QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(editor.isVisible(), !recusa.isEmpty());
        if (!recusa.isEmpty())
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor.edtAlmoxarifado));
    });
    const QString guardado = a.valor(QStringLiteral("SELECT CODIGO_ALMOXARIFADO FROM DURVO_MAT__SOLICITACAO_LOTE"
                                                    " WHERE ID_SOLICITACAO_LOTE = ?1"),
                                     {LoteAberto})
                                 .toString();
    // When accepted, the new warehouse must be in the header and in the three requests. When
    // refused, the header keeps 2 and the whole request table is unchanged, so not even the
    // requests before the refused one were updated.
    if (recusa.isEmpty()) {
        QCOMPARE(guardado, almoxarifado);
        QCOMPARE(a.valor(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = ?1"
                                        " AND CODIGO_ALMOXARIFADO = ?2"),
                         {LoteAberto, almoxarifado.toInt()})
                     .toInt(),
                 3);
    } else {
        QCOMPARE(guardado, QStringLiteral("2"));
        QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), solicitacoes);
    }
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The number of a new request comes from the sequence; typed over with one that exists, the save
// says so in Portuguese with the focus on the number (never the database's key error).
void TstSolicitacaoLoteDetalhe::numeroDeSolicitacaoQueJaExiste()
{
    Ambiente a;
    const QStringList solicitacoes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    bool abriu = false;
    a.comLote(LoteAberto, [&](Editor &editor) {
        // The single editor opens inside the batch editor's modal loop, so its checks run in a
        // second, nested callback registered before the click on Adiciona.
        ui::whenModalOpens([&](QWidget *janela) {
            auto *s = qobject_cast<TF_Detalhe_Solicitacao_Compra_Usuario *>(janela);
            abriu = s != nullptr;
            if (s) {
                testsupport::showActive(s);
                typeAndLeave(s->DBEdit2, QStringLiteral("1002"));
                typeAndLeave(s->DBEdit3, QStringLiteral("4"));
                // Replaces the number given by the sequence with 1. Year and number together then
                // match the first demo request, while the other fields are filled so that the
                // number is the only reason for a refusal.
                typeAndLeave(s->DBEdit7, QStringLiteral("1"));
                ui::ScriptedMessages mensagens;
                mensagens.expect(ui::MessageType::Warning, QStringLiteral("Já existe a solicitação %1/1. Informe outro número.")
                                                               .arg(QDate::currentDate().year()));
                QTest::keyClick(s, Qt::Key_S, Qt::ControlModifier);
                QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
                // The window stays open after the refusal with the typed row still in it, and the
                // user only has to change the number. The callback cancels that row afterwards, so
                // the table must equal its copy.
                QVERIFY(s->isVisible());
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s->DBEdit7));
            }
            if (editor.Q_SolicitacaoCompra->state() != dbe::DataSetState::Browse)
                editor.Q_SolicitacaoCompra->cancel();
            janela->close();
        });
        QTest::mouseClick(editor.B_Adiciona, Qt::LeftButton);
    });
    QVERIFY(abriu);
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), solicitacoes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// --- the header save that comes first, and what it stops ------------------------------------------

void TstSolicitacaoLoteDetalhe::cabecalhoRecusadoParaAntes_data()
{
    QTest::addColumn<QString>("botao");
    QTest::newRow("adiciona") << "B_Adiciona";
    QTest::newRow("fechar") << "B_FecharReabrir";
}

// The description emptied: the header save that "Adiciona" and "Fechar" start with is refused by
// the list's check, so the single editor does not open and the batch stays open, as stored.
void TstSolicitacaoLoteDetalhe::cabecalhoRecusadoParaAntes()
{
    QFETCH(QString, botao);
    Ambiente a;
    const QStringList lotes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE"));
    const QStringList solicitacoes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    bool abriu = false;
    a.comLote(LoteAberto, [&](Editor &editor) {
        // Leaving the empty description is allowed; the refusal comes only when the header is
        // saved. No script is active yet at this point.
        typeAndLeave(editor.edtDescricao, QString());
        // No window may open in either case. The callback records one that does and closes it, so
        // the test fails instead of hanging.
        ui::whenModalOpens([&](QWidget *janela) {
            abriu = true;
            janela->close();
        });
        ui::ScriptedMessages mensagens;
        // With Fechar the question is asked first and the description is refused after the Yes;
        // with Adiciona there is no question. This differs from the refused warehouse in
        // digitadoEntaoFechar, where the warning comes without a question.
        if (botao == QLatin1String("B_FecharReabrir"))
            mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja fechar a Solicitação de Compra?"),
                             ui::MessageButton::Yes);
        mensagens.expect(ui::MessageType::Warning, QStringLiteral("ATENÇÃO! Não foi informada a descrição da Solicitação."));
        QTest::mouseClick(editor.findChild<QWidget *>(botao), Qt::LeftButton);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        // Removes the callback that was not used, before other windows are opened in the process.
        ui::clearModalCallbacks();
        QCOMPARE(editor.SituacaoLote(), QStringLiteral("A"));
        QCOMPARE(editor.B_FecharReabrir->caption(), QStringLiteral("&Fechar"));
        QVERIFY(editor.B_Adiciona->isEnabled());
    });
    QVERIFY(!abriu);
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE")), lotes);
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), solicitacoes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// "Exclui" on request 2, confirmed: that request is gone, the others stay, the grid is read again.
void TstSolicitacaoLoteDetalhe::excluiUmaSolicitacao()
{
    Ambiente a;
    a.comLote(LoteAberto, [&](Editor &editor) {
        ui::DataGrid &grade = *editor.cxGridSolicitacoes;
        // Selects request 2 with a click on its cell; the check that follows makes sure that the
        // delete below works on that request and not on the first row.
        QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualRect(grade.model()->index(1, 4)).center());
        QCOMPARE(editor.Q_SolicitacaoCompra->fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asFloat(), 2.0);
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja excluir registro?"), ui::MessageButton::Yes);
        QTest::mouseClick(editor.B_Exclui, Qt::LeftButton);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(editor.Q_SolicitacaoCompra->recordCount(), 2);
    });
    // The inner query sorts the numbers before they are joined, so the result can be compared as
    // one text. 1,3 shows at once that request 2 is gone and that no other was deleted.
    QCOMPARE(a.valor(QStringLiteral("SELECT GROUP_CONCAT(NUMERO_SOLICITACAO, ',') FROM (SELECT NUMERO_SOLICITACAO"
                                    " FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = ?1 ORDER BY 1)"),
                     {LoteAberto})
                 .toString(),
             QStringLiteral("1,3"));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// "Reabrir" answered No: the batch stays closed with its report, the header locked.
void TstSolicitacaoLoteDetalhe::reabrirRespondidoNao()
{
    Ambiente a;
    a.fechaNoBanco(LoteAberto);
    // Copied after the batch was closed, so the copy contains user, date and report. A No must
    // leave the three exactly as they are.
    const QStringList lotes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE"));
    a.comLote(LoteAberto, [&](Editor &editor) {
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja reabrir a Solicitação de Compra?"),
                         ui::MessageButton::No);
        ui::clickButton(editor.B_FecharReabrir);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(editor.SituacaoLote(), QStringLiteral("F"));
        QCOMPARE(editor.B_FecharReabrir->caption(), QStringLiteral("&Reabrir"));
        QVERIFY(!editor.edtDescricao->isEnabled());
        QVERIFY(!editor.B_Adiciona->isEnabled());
    });
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE")), lotes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// The screen shows the batch closed; another user reopens it meanwhile. "Reabrir" says so and
// writes nothing (the other user's reopen stands).
void TstSolicitacaoLoteDetalhe::loteReabertoPorOutro()
{
    Ambiente a;
    a.fechaNoBanco(LoteAberto);
    std::unique_ptr<dbe::Connection> gerente = a.db.openConnection(QStringLiteral("GERENTE"));
    QStringList lotes;
    a.comLote(LoteAberto, [&](Editor &editor) {
        QCOMPARE(editor.SituacaoLote(), QStringLiteral("F"));
        gerente->execute(QStringLiteral("UPDATE DURVO_MAT.SOLICITACAO_LOTE SET USUARIO_FECHAMENTO = NULL, DATA_FECHAMENTO = NULL,"
                                        " RELATORIO_APROVACAO = NULL WHERE ID_SOLICITACAO_LOTE = 1"));
        // Copied after the other user's reopen. That is the state that must remain: the refused
        // command may neither write the closing data back nor change anything else.
        lotes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE"));
        ui::ScriptedMessages mensagens;
        // The editor still shows the batch as closed, so it asks its usual question first. The
        // warning comes after the Yes, when the stored batch is looked at again and found already
        // open.
        mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja reabrir a Solicitação de Compra?"),
                         ui::MessageButton::Yes);
        mensagens.expect(ui::MessageType::Warning,
                         QStringLiteral("O lote 1 foi reaberto enquanto esta tela estava aberta.\nNada foi gravado."));
        ui::clickButton(editor.B_FecharReabrir);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
    });
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE")), lotes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// Null and 2 are in the table to show that the setting is not taken as true or false: only 1
// changes the title, and any other content falls back to "Empenho".
void TstSolicitacaoLoteDetalhe::tituloDaColunaDaConta_data()
{
    QTest::addColumn<QVariant>("plano");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("plano unificado") << QVariant(1) << "Conta Contábil";
    QTest::newRow("plano não unificado") << QVariant(0) << "Empenho";
    QTest::newRow("sem configuração") << QVariant() << "Empenho";
    QTest::newRow("outro valor") << QVariant(2) << "Empenho";
}

// The account column reads "Conta Contábil" only when the configuration says exactly 1.
void TstSolicitacaoLoteDetalhe::tituloDaColunaDaConta()
{
    QFETCH(QVariant, plano);
    QFETCH(QString, titulo);
    Ambiente a;
    // Set before the batch is opened, because the title is expected to be right when the editor
    // appears.
    a.db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET PLANO_CONTAS_UNIFICADO = ?1"), {plano});
    a.comLote(LoteAberto, [&](Editor &editor) {
        const QAbstractItemModel *modelo = editor.cxGridSolicitacoes->model();
        // The titles are collected from all columns and searched by text, so moving the column in
        // the grid does not break the test.
        QStringList titulos;
        for (int c = 0; c < modelo->columnCount(); ++c)
            titulos << modelo->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(titulos.contains(titulo), qPrintable(titulos.join(QStringLiteral(" | "))));
        // The other title must be absent, which also rules out a grid that shows both columns at
        // once.
        QVERIFY(!titulos.contains(titulo == QLatin1String("Empenho") ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho")));
    });
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// "Adiciona": the new request's number comes from the sequence and its header from the batch, so
// the first field the user fills, the material, has the focus: a code typed at once goes there.
void TstSolicitacaoLoteDetalhe::novaSolicitacaoComecaPeloMaterial()
{
    Ambiente a;
    bool abriu = false;
    QString focoInicial, numeroAntes, numeroDepois, material;
    a.comLote(LoteAberto, [&](Editor &editor) {
        ui::whenModalOpens([&](QWidget *janela) {
            auto *s = qobject_cast<TF_Detalhe_Solicitacao_Compra_Usuario *>(janela);
            abriu = s != nullptr;
            if (s) {
                testsupport::showActive(s);
                // Read before anything is typed, so the number can be compared afterwards. If the
                // focus were on the number, the typed code would change it.
                numeroAntes = s->DBEdit7->text();
                QWidget *foco = QApplication::focusWidget();
                focoInicial = foco ? foco->objectName() : QString();
                if (foco) {
                    // The keys go to whatever widget has the focus and not to a field chosen by
                    // the test. Only this shows where a user's first keys end up.
                    QTest::keyClicks(foco, QStringLiteral("1002"));
                    QTest::keyClick(foco, Qt::Key_Tab);
                }
                numeroDepois = s->DBEdit7->text();
                material = s->MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asString();
            }
            if (editor.Q_SolicitacaoCompra->state() != dbe::DataSetState::Browse)
                editor.Q_SolicitacaoCompra->cancel();
            janela->close();
        });
        QTest::mouseClick(editor.B_Adiciona, Qt::LeftButton);
    });
    QVERIFY(abriu);
    QCOMPARE(focoInicial, QStringLiteral("DBEdit2"));
    // The three comparisons belong together: the focus was on the material, the number kept its
    // value from the sequence, and the typed 1002 reached the material column of the row.
    QCOMPARE(numeroDepois, numeroAntes);
    QCOMPARE(material, QStringLiteral("1002"));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// Creates the application object and runs the slots of the class. The .moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header; without it the
// class's meta-object code would be missing when linking.
QTEST_MAIN(TstSolicitacaoLoteDetalhe)
#include "tst_solicitacao_lote_detalhe.moc"
