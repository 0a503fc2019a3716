// The whole road of a batch on the demo database, driven as a new user drives it: every button and
// field is found by the name the accessibility interface gives it (the one a screen reader reads),
// buttons are pressed through their accessible action and fields are typed into with keys. "Novo"
// on the request list opens the batch editor; a request is added through the single request
// editor and shown awaiting approval; "Fechar" stores a PDF that lists the batch's requests; the
// list shows the batch's counters; reopening a batch with an approved request is refused; F3 in
// the header's coded fields opens their lookups.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <memory>

#include "engine/DateTime.h"
#include "engine/Query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "tests/report/PdfReader.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/FixtureMain.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"

using testsupport::FixtureDatabase;
using Editor = TF_SolicitacaoCompraLoteDetalhe;

namespace {

// Demo batch 9: closed, one request awaiting approval and one approved.
constexpr double LoteComAprovada = 9;
// Demo material that needs approval: its requests await it whatever the checks on save decide.
const char MaterialAguardando[] = "1002";

// What a screen reader offers in a window: every accessible object under it, depth first.
void percorre(QAccessibleInterface *iface, const std::function<void(QAccessibleInterface *)> &visita)
{
    if (!iface)
        return;
    visita(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        percorre(iface->child(i), visita);
}

// The visible, enabled-or-not object named `nome` in `janela` that offers `acao` (press for
// buttons) or, with no action given, takes typed text.
QAccessibleInterface *acha(QWidget *janela, const QString &nome, const QString &acao = QString())
{
    QAccessibleInterface *achado = nullptr;
    percorre(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *iface) {
        if (achado || iface->state().invisible || iface->text(QAccessible::Name) != nome)
            return;
        if (acao.isEmpty() ? iface->role() == QAccessible::EditableText
                           : iface->actionInterface() && iface->actionInterface()->actionNames().contains(acao))
            achado = iface;
    });
    return achado;
}

constexpr int AnimacaoDoClique = 150;     // ms; a push button's animated click takes 100

// Presses the button named `nome` as an assistive tool does.
bool pressiona(QWidget *janela, const QString &nome)
{
    QAccessibleInterface *botao = acha(janela, nome, QAccessibleActionInterface::pressAction());
    if (!botao)
        return false;
    botao->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A push button pressed this way clicks itself a moment later, as it shows the press.
    QTest::qWait(AnimacaoDoClique);
    return true;
}

// The field named `nome`, focused, its text replaced by `texto` typed with keys, then left with Tab.
QWidget *digita(QWidget *janela, const QString &nome, const QString &texto)
{
    QAccessibleInterface *campo = acha(janela, nome);
    auto *w = campo ? qobject_cast<QWidget *>(campo->object()) : nullptr;
    if (!w)
        return nullptr;
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Tab);
    return w;
}

QString semAtalho(QString texto)
{
    return texto.remove(QLatin1Char('&')).trimmed();
}

// The caption a user reads for an input: its own text (check boxes, radio buttons), the title of
// its group, or the label that names it.
QString legenda(QWidget *input)
{
    if (auto *b = qobject_cast<QAbstractButton *>(input))
        return semAtalho(b->text());
    for (QLabel *l : input->window()->findChildren<QLabel *>())
        if (l->buddy() == input)
            return semAtalho(l->text());
    return QString();
}

bool eEntrada(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QPlainTextEdit *>(w)
        || qobject_cast<QTextEdit *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
}

QString celula(ui::DataGrid &grade, int linha, int coluna)
{
    return grade.model()->index(linha, coluna).data().toString();
}

QColor corDaLinha(ui::DataGrid &grade, int linha)
{
    const QVariant cor = grade.model()->index(linha, 1).data(Qt::ForegroundRole);
    return cor.typeId() == QMetaType::QBrush ? cor.value<QBrush>().color() : cor.value<QColor>();
}

struct Ambiente
{
    FixtureDatabase db{FixtureDatabase::Demo};
    testsupport::ReportedErrors erros;
    std::unique_ptr<TF_SolicitacaoCompraLote> lista;

    Ambiente()
    {
        constexpr int MeioDia = 12;
        db.setClockOffset(MeioDia - QTime::currentTime().hour());
        db.bindAlias();
        lista = std::make_unique<TF_SolicitacaoCompraLote>();
        if (!testsupport::showActive(lista.get()))
            qWarning("list not active");
    }
    ~Ambiente()
    {
        // A failed check may leave a callback whose window never opened: it must not outlive the test.
        ui::clearModalCallbacks();
        lista.reset();
    }

    // Runs acao in the next modal window, active as for a user; the window is closed afterwards
    // when acao left it open (also after a failed check).
    template<class Janela>
    static void naProximaJanela(bool &abriu, const std::function<void(Janela &)> &acao)
    {
        ui::whenModalOpens([&abriu, acao](QWidget *w) {
            auto *janela = qobject_cast<Janela *>(w);
            abriu = janela != nullptr;
            if (janela) {
                testsupport::showActive(janela);
                acao(*janela);
            }
            if (w->isVisible()) {
                if (auto *detalhe = qobject_cast<TF_DetailGrid5 *>(w); detalhe && detalhe->MainTable
                    && detalhe->MainTable->state() != dbe::DataSetState::Browse)
                    detalhe->MainTable->cancel();
                w->close();
            }
        });
    }

    double ultimoLote()
    {
        return db.value(QStringLiteral("SELECT MAX(ID_SOLICITACAO_LOTE) FROM DURVO_MAT__SOLICITACAO_LOTE")).toDouble();
    }
};

} // namespace

class TstLotePontaAPonta : public QObject
{
    Q_OBJECT
private slots:
    void loteNovoAteOFechamento();
    void reabrirComSolicitacaoAprovadaERecusado();
    void f3NoCabecalhoAbreAPesquisa_data();
    void f3NoCabecalhoAbreAPesquisa();
};

// "Novo" on the list, the header typed, a request added with a demo material (refused first for a
// quantity of 0, then corrected), the batch closed: the request is shown awaiting approval
// (purple), the PDF stored lists it; the batch reopened: its report goes; the list shows the batch
// with its counters.
void TstLotePontaAPonta::loteNovoAteOFechamento()
{
    Ambiente a;
    const int ano = QDate::currentDate().year();
    QString solicitacao;     // "year/number" of the request added
    QByteArray pdf;          // the report stored when the batch closed
    QString fechadoPor;
    bool editorAbriu = false;
    bool solicitacaoAbriu = false;

    Ambiente::naProximaJanela<Editor>(editorAbriu, [&](Editor &editor) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Detalhe Solicitação de Compra "));
        // Every input of the editor is named by its caption.
        int entradas = 0;
        for (QWidget *w : editor.findChildren<QWidget *>()) {
            if (!eEntrada(w) || !w->isVisible())
                continue;
            ++entradas;
            const QString nome = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
            QVERIFY2(!nome.isEmpty(), qPrintable(w->objectName()));
            QCOMPARE(nome, legenda(w));
        }
        QVERIFY(entradas >= 9);

        QVERIFY(digita(&editor, QStringLiteral("Descrição"), QStringLiteral("lote de ponta a ponta")));
        QVERIFY(digita(&editor, QStringLiteral("Almoxarifado"), QStringLiteral("2")));
        QCOMPARE(editor.DBTextAlmoxarifado->text(), QStringLiteral("ALMOXARIFADO DE MANUTENÇÃO"));

        Ambiente::naProximaJanela<TF_Detalhe_Solicitacao_Compra_Usuario>(solicitacaoAbriu, [&](auto &s) {
            QVERIFY(digita(&s, QStringLiteral("Material"), QString::fromLatin1(MaterialAguardando)));
            // First a quantity of 0: refused with the rule's message, the editor stays open.
            QVERIFY(digita(&s, QStringLiteral("Qtde"), QStringLiteral("0")));
            {
                ui::ScriptedMessages recusa;
                recusa.expect(ui::MessageType::Error, QStringLiteral("A quantidade deve ser maior ZERO !"));
                QVERIFY(pressiona(&s, QStringLiteral("Grava")));
                QVERIFY2(recusa.allConsumed(), qPrintable(recusa.pending().join('\n')));
            }
            QVERIFY2(s.isVisible(), "a refused request closed its editor");
            // Corrected, it is saved.
            QVERIFY(digita(&s, QStringLiteral("Qtde"), QStringLiteral("4")));
            solicitacao = QStringLiteral("%1/%2").arg(ano).arg(
                s.MainTable->fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asFloat(), 0, 'f', 0);
            QVERIFY(pressiona(&s, QStringLiteral("Grava")));
            QVERIFY2(!s.isVisible(), "the request was not saved");
        });
        QVERIFY(pressiona(&editor, QStringLiteral("Adiciona")));
        QVERIFY2(solicitacaoAbriu, qPrintable(a.erros.join('\n')));

        // The new request in the grid, awaiting approval: purple.
        ui::DataGrid &grade = *editor.cxGridSolicitacoes;
        QCOMPARE(grade.model()->rowCount(), 1);
        QCOMPARE(celula(grade, 0, 3), QString::fromLatin1(MaterialAguardando));
        QCOMPARE(QStringLiteral("%1/%2").arg(celula(grade, 0, 1), celula(grade, 0, 2)), solicitacao);
        grade.clearSelection();
        QCOMPARE(corDaLinha(grade, 0), Editor::corDaSituacao(Editor::Situacao::Aguardando));

        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja fechar a Solicitação de Compra?"),
                         ui::MessageButton::Yes);
        QVERIFY(pressiona(&editor, QStringLiteral("Fechar")));
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QVERIFY2(acha(&editor, QStringLiteral("Reabrir"), QAccessibleActionInterface::pressAction()),
                 qPrintable(a.erros.join('\n')));
        const double lote = a.ultimoLote();
        pdf = a.db.value(QStringLiteral("SELECT RELATORIO_APROVACAO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"),
                         {lote})
                  .toByteArray();
        fechadoPor = a.db.value(QStringLiteral("SELECT USUARIO_FECHAMENTO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"),
                                {lote})
                         .toString();

        // Its only request still awaits approval: the batch reopens, and its report goes.
        mensagens.expect(ui::MessageType::Confirmation, QStringLiteral("Deseja reabrir a Solicitação de Compra?"),
                         ui::MessageButton::Yes);
        QVERIFY(pressiona(&editor, QStringLiteral("Reabrir")));
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QVERIFY2(acha(&editor, QStringLiteral("Fechar"), QAccessibleActionInterface::pressAction()),
                 qPrintable(a.erros.join('\n')));
        QVERIFY(pressiona(&editor, QStringLiteral("Sair")));
    });
    // Every situation listed: the batch's place in the list does not depend on its request's state.
    for (QCheckBox *situacao : {a.lista->chkNaoAprovadas, a.lista->chkCompradas, a.lista->chkIncompletas})
        situacao->click();
    QVERIFY(pressiona(a.lista.get(), QStringLiteral("Novo")));
    QVERIFY(editorAbriu);
    QCOMPARE(ui::pendingModalCallbacks(), 0);

    const double lote = a.ultimoLote();
    QCOMPARE(fechadoPor, QStringLiteral("COMPRADOR"));
    QCOMPARE(a.db.value(QStringLiteral("SELECT DESCRICAO || '|' || COALESCE(USUARIO_FECHAMENTO, '-') || '|'"
                                       " || CASE WHEN RELATORIO_APROVACAO IS NULL THEN '-' ELSE 'PDF' END"
                                       " FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"),
                        {lote})
                 .toString(),
             QStringLiteral("LOTE DE PONTA A PONTA|-|-"));
    QVERIFY(pdf.startsWith("%PDF"));
    const QString texto = testreport::PdfReader(pdf).text();
    // The request's line: its number, then its material's code and the start of its name.
    const QRegularExpression linha(QRegularExpression::escape(solicitacao) + QStringLiteral("\\s+%1\\s+ROLAMENTO").arg(MaterialAguardando));
    QVERIFY2(texto.contains(linha), qPrintable(texto.left(2000)));
    QVERIFY2(texto.contains(QStringLiteral("2 - ALMOXARIFADO DE MANUTENÇÃO")), qPrintable(texto.left(2000)));

    // The list, searched again when the editor closed, shows the batch closed with its material and
    // its counters as the database holds the request (its approval state is the checks' on save).
    dbe::Query &linhas = *a.lista->MainTable;
    QVERIFY2(linhas.locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {lote}), "the new batch is not listed");
    QCOMPARE(linhas.fieldByName(QStringLiteral("SITUACAO_FECHAMENTO")).asString(), QStringLiteral("ABERTA"));
    QVERIFY2(linhas.fieldByName(QStringLiteral("MATERIAIS")).asString().startsWith(QStringLiteral("1002-ROLAMENTO AUTOCOMPENSADOR")),
             qPrintable(linhas.fieldByName(QStringLiteral("MATERIAIS")).asString()));
    const auto contagem = [&](const char *condicao) {
        return a.db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = ?1 AND %1")
                              .arg(QLatin1String(condicao)),
                          {lote})
            .toDouble();
    };
    QCOMPARE(linhas.fieldByName(QStringLiteral("AGUARDANDO_APROVACAO")).asFloat(), contagem("APROVADO = 'P'"));
    QCOMPARE(linhas.fieldByName(QStringLiteral("APROVADAS")).asFloat(), contagem("APROVADO = 'S'"));
    QCOMPARE(contagem("1 = 1"), 1.0);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

// Demo batch 9 has an approved request: "Reabrir" says why it cannot reopen and the batch stays
// closed with its report.
void TstLotePontaAPonta::reabrirComSolicitacaoAprovadaERecusado()
{
    Ambiente a;
    for (QCheckBox *situacao : {a.lista->chkNaoAprovadas, a.lista->chkCompradas, a.lista->chkIncompletas})
        situacao->click();
    const QStringList lotes = a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE"));
    QVERIFY(a.lista->MainTable->locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {LoteComAprovada}));
    bool abriu = false;
    Ambiente::naProximaJanela<Editor>(abriu, [&](Editor &editor) {
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Warning, QStringLiteral("Só é possível reabrir Solicitações de Compra que estejam "
                                                                  "na situação \"Aguardando Aprovação\"."));
        QVERIFY(pressiona(&editor, QStringLiteral("Reabrir")));
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(editor.SituacaoLote(), QStringLiteral("F"));
        QCOMPARE(editor.Q_SolicitacaoCompra->fieldByName(QStringLiteral("APROVADO")).asString(), QStringLiteral("S"));
    });
    QVERIFY(pressiona(a.lista.get(), QStringLiteral("Altera")));
    QVERIFY(abriu);
    QCOMPARE(a.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE")), lotes);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstLotePontaAPonta::f3NoCabecalhoAbreAPesquisa_data()
{
    QTest::addColumn<QString>("campo");       // the field's caption
    QTest::addColumn<QString>("escolhido");   // the code of the row chosen in the lookup
    QTest::addColumn<QString>("coluna");      // the batch column it fills
    QTest::addColumn<QString>("nome");        // the name shown beside it, where there is one
    QTest::newRow("almoxarifado") << "Almoxarifado" << "1" << "CODIGO_ALMOXARIFADO" << "ALMOXARIFADO CENTRAL";
    QTest::newRow("solicitante") << "Solicitante" << "3" << "CODIGO_FUNCIONARIO" << "ANA BEATRIZ FERREIRA";
    QTest::newRow("ordem de serviço") << "Ordem Serviço" << "5002" << "SEQUENCIAL_ORDEM_SERVICO" << "";
}

// F3 in a coded field of a new batch's header opens the lookup ("Pesquisa "); the row chosen
// there with OK fills the field and its name.
void TstLotePontaAPonta::f3NoCabecalhoAbreAPesquisa()
{
    QFETCH(QString, campo);
    QFETCH(QString, escolhido);
    QFETCH(QString, coluna);
    QFETCH(QString, nome);

    Ambiente a;
    bool abriu = false;
    bool pesquisou = false;
    Ambiente::naProximaJanela<Editor>(abriu, [&](Editor &editor) {
        QAccessibleInterface *iface = acha(&editor, campo);
        QVERIFY(iface);
        auto *edit = qobject_cast<QWidget *>(iface->object());
        Ambiente::naProximaJanela<QDialog>(pesquisou, [&](QDialog &pesquisa) {
            QCOMPARE(&pesquisa, static_cast<QDialog *>(lookup::F_PesquisaGlobal5()));
            QCOMPARE(pesquisa.windowTitle(), QStringLiteral("Pesquisa "));
            auto *grade = pesquisa.findChild<ui::DataGrid *>();
            QVERIFY(grade);
            int linha = -1;
            for (int i = 0; i < grade->model()->rowCount(); ++i)
                if (celula(*grade, i, 0) == escolhido)
                    linha = i;
            QVERIFY2(linha >= 0, "the row to choose is not offered");
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(linha, 0)).center());
            QVERIFY(pressiona(&pesquisa, QStringLiteral("OK")));
        });
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_F3);
        QVERIFY(pesquisou);
        QCOMPARE(editor.MainTable->fieldByName(coluna).asString(), escolhido);
        if (!nome.isEmpty()) {
            const QList<QLabel *> rotulos = editor.findChildren<QLabel *>();
            QVERIFY2(std::any_of(rotulos.begin(), rotulos.end(), [&](QLabel *l) { return l->isVisible() && l->text() == nome; }),
                     qPrintable(nome));
        }
    });
    QVERIFY(pressiona(a.lista.get(), QStringLiteral("Novo")));
    QVERIFY(abriu);
    QCOMPARE(ui::pendingModalCallbacks(), 0);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

FIXTURE_TEST_MAIN(TstLotePontaAPonta)
#include "tst_lote_ponta_a_ponta.moc"
