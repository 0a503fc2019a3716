// What a screen reader offers on each screen of the workbench, on the demo database, read through
// Qt's accessibility interface as an assistive tool reads it: every input is named by its
// caption, every grid has a name, and a grid exposes its shown columns only (the list's hidden
// APROVADO, NUMERO_PROCESSO, ORDEM_COMPRA and DATA_BAIXA are not read out).

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "framework/C_FiltroGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "purchase/SolicitacaoAnexos.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "purchase/U_SolicitacoesPendentes.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/FixtureMain.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"

using testsupport::FixtureDatabase;
using Lista = TF_SolicitacaoCompraLote;
using EditorLote = TF_SolicitacaoCompraLoteDetalhe;
using EditorSolicitacao = TF_Detalhe_Solicitacao_Compra_Usuario;

namespace {

QString semAtalho(QString texto)
{
    return texto.remove(QLatin1Char('&')).trimmed();
}

bool eEntrada(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QCheckBox *>(w)
        || qobject_cast<const QRadioButton *>(w);
}

// The caption a user reads for an input: its own text (check boxes, radio buttons), the label
// whose buddy it is, or the title of the group it is the only input of; empty when it has none.
QString legenda(QWidget *entrada)
{
    if (auto *b = qobject_cast<QAbstractButton *>(entrada))
        return semAtalho(b->text());
    for (QLabel *l : entrada->window()->findChildren<QLabel *>())
        if (l->buddy() == entrada)
            return semAtalho(l->text());
    if (auto *grupo = qobject_cast<QGroupBox *>(entrada->parentWidget())) {
        int entradas = 0;
        for (QWidget *w : grupo->findChildren<QWidget *>())
            entradas += eEntrada(w) ? 1 : 0;
        if (entradas == 1)
            return semAtalho(grupo->title());
    }
    return QString();
}

// The name a screen reader announces for an input. A combo box's accessible name on Linux is its
// value; its caption comes through the label relation, or its own accessible name elsewhere.
QString nomeLido(QAccessibleInterface *iface, QWidget *entrada)
{
    if (!qobject_cast<QComboBox *>(entrada))
        return iface->text(QAccessible::Name);
    const auto rotulos = iface->relations(QAccessible::Label);
    if (!rotulos.isEmpty())
        return semAtalho(rotulos.first().first->text(QAccessible::Name));
    return entrada->accessibleName();
}

// What a screen reader is given of one window.
struct Leitura
{
    QStringList entradasErradas;                  // "object: name read ≠ caption"
    QList<QAccessibleInterface *> tabelas;        // the grids, as tables
    QHash<const QObject *, QString> nomes;        // accessible name of every object reached
};

void percorre(QAccessibleInterface *iface, Leitura &leitura)
{
    if (!iface)
        return;
    const QObject *objeto = iface->object();
    if (objeto)
        leitura.nomes.insert(objeto, iface->text(QAccessible::Name));
    if (iface->tableInterface()) {
        // Its children are its header and cells, read below.
        leitura.tabelas << iface;
        return;
    }
    if (auto *w = qobject_cast<QWidget *>(const_cast<QObject *>(objeto)); w && eEntrada(w)) {
        // An input without a caption of its own (a year beside its number) still needs a name.
        const QString nome = nomeLido(iface, w);
        const QString esperado = legenda(w);
        if (nome.isEmpty() || (!esperado.isEmpty() && nome != esperado))
            leitura.entradasErradas << QStringLiteral("%1: \"%2\" ≠ \"%3\"").arg(w->objectName(), nome, esperado);
        // A combo box's children are its popup list, read as its items.
        if (qobject_cast<QComboBox *>(w))
            return;
    }
    for (int i = 0; i < iface->childCount(); ++i)
        percorre(iface->child(i), leitura);
}

// The window as a screen reader gets it: every input named by its caption, each of `grades`
// reached with its name, each grid's columns exactly its shown ones. Returns the grids' column
// headers as read, for checks of their own.
QHash<const QObject *, QStringList> verificaJanela(QWidget *janela, const QList<std::pair<QWidget *, QString>> &grades)
{
    QHash<const QObject *, QStringList> cabecalhos;
    Leitura leitura;
    percorre(QAccessible::queryAccessibleInterface(janela), leitura);
    [&] {
        QVERIFY2(leitura.entradasErradas.isEmpty(), qPrintable(janela->objectName() + QLatin1String(": ")
                                                                + leitura.entradasErradas.join(QLatin1String("; "))));
        for (const auto &[grade, nome] : grades) {
            QVERIFY2(leitura.nomes.contains(grade), qPrintable(grade->objectName() + QLatin1String(" not reached")));
            QCOMPARE(leitura.nomes.value(grade), nome);
        }
        for (QAccessibleInterface *tabela : std::as_const(leitura.tabelas)) {
            auto *grade = qobject_cast<ui::DataGrid *>(tabela->object());
            QVERIFY2(grade, tabela->object() ? tabela->object()->metaObject()->className() : "?");
            QVERIFY2(!tabela->text(QAccessible::Name).isEmpty(), qPrintable(grade->objectName()));
            QStringList mostradas;
            for (int visual = 0; visual < grade->horizontalHeader()->count(); ++visual) {
                const int coluna = grade->horizontalHeader()->logicalIndex(visual);
                if (!grade->isColumnHidden(coluna))
                    mostradas << grade->model()->headerData(coluna, Qt::Horizontal, Qt::AccessibleTextRole).toString();
            }
            QStringList lidas;
            for (int c = 0; c < tabela->tableInterface()->columnCount(); ++c)
                lidas << tabela->tableInterface()->columnDescription(c);
            QCOMPARE(lidas, mostradas);
            QStringList titulos;
            for (int i = 0; i < tabela->childCount(); ++i) {
                QAccessibleInterface *filho = tabela->child(i);
                QVERIFY(filho);
                if (filho->role() == QAccessible::ColumnHeader)
                    titulos << filho->text(QAccessible::Name);
            }
            QCOMPARE(titulos, mostradas);
            QCOMPARE(tabela->childCount(), (tabela->tableInterface()->rowCount() + 1) * int(mostradas.size()));
            cabecalhos.insert(grade, titulos);
        }
    }();
    return cabecalhos;
}

// Runs acao in the next modal window, then closes it (cancelling what acao left in edit).
bool naProximaJanela(const std::function<void(QWidget *)> &acao, const std::function<void()> &abre)
{
    bool abriu = false;
    ui::whenModalOpens([&](QWidget *w) {
        abriu = true;
        const auto fecha = qScopeGuard([w] {
            if (!w->isVisible())
                return;
            if (auto *detalhe = qobject_cast<TF_DetailGrid5 *>(w); detalhe && detalhe->MainTable
                && detalhe->MainTable->state() != dbe::DataSetState::Browse)
                detalhe->MainTable->cancel();
            if (auto *dialogo = qobject_cast<QDialog *>(w))
                dialogo->reject();
            else
                w->close();
        });
        testsupport::showActive(w);
        acao(w);
    });
    abre();
    if (!abriu)
        ui::clearModalCallbacks();
    return abriu;
}

struct Demo
{
    FixtureDatabase db{FixtureDatabase::Demo};
    testsupport::ReportedErrors erros;
    ui::DecliningMessages mensagens;     // no box waits for a click
    std::unique_ptr<Lista> lista;

    Demo()
    {
        constexpr int MeioDia = 12;
        db.setClockOffset(MeioDia - QTime::currentTime().hour());
        db.bindAlias();
        lista = std::make_unique<Lista>();
        if (!testsupport::showActive(lista.get()))
            qWarning("list not active");
        // Every situation, so that every kind of row is read.
        for (QCheckBox *box : lista->findChildren<QCheckBox *>()) {
            if (!box->isChecked() && box->isVisible())
                QTest::mouseClick(box, Qt::LeftButton);
        }
    }
    ~Demo()
    {
        ui::clearModalCallbacks();
        lista.reset();
    }
};

} // namespace

class TstAcessibilidade : public QObject
{
    Q_OBJECT
private slots:
    void lista();
    void filtro();
    void editorDoLoteEPesquisa();
    void editorDaSolicitacaoAnexosEPendentes();
};

// The list: its filter inputs by their captions, its grid named, the hidden columns not read.
void TstAcessibilidade::lista()
{
    Demo demo;
    QVERIFY(demo.lista->MainTable->recordCount() > 0);
    const auto cabecalhos = verificaJanela(demo.lista.get(), {{demo.lista->cxGridPrincipal, QStringLiteral("Lotes e solicitações")}});
    const QStringList lidos = cabecalhos.value(demo.lista->cxGridPrincipal);
    QVERIFY(lidos.contains(QStringLiteral("Solicitação Compra: Material")));
    for (const char *oculta : {"APROVADO", "NUMERO_PROCESSO", "ORDEM_COMPRA", "DATA_BAIXA"}) {
        for (const QString &lido : lidos)
            QVERIFY2(!lido.contains(QLatin1String(oculta)), qPrintable(lido));
    }
    QVERIFY2(demo.erros.isEmpty(), qPrintable(demo.erros.join('\n')));
}

// The criteria filter (Ctrl+F on the list): its criteria area named, its inputs by their captions.
void TstAcessibilidade::filtro()
{
    Demo demo;
    const bool abriu = naProximaJanela(
        [](QWidget *w) {
            auto *filtro = qobject_cast<TF_FiltroGlobal2 *>(w);
            QVERIFY(filtro);
            verificaJanela(filtro, {{filtro->DBCtrlGrid1, QStringLiteral("Critérios")}});
        },
        [&] { QTest::keyClick(demo.lista.get(), Qt::Key_F, Qt::ControlModifier); });
    QVERIFY(abriu);
    QVERIFY2(demo.erros.isEmpty(), qPrintable(demo.erros.join('\n')));
}

// A new batch's editor, and the warehouse lookup its F3 opens.
void TstAcessibilidade::editorDoLoteEPesquisa()
{
    Demo demo;
    bool pesquisou = false;
    const bool abriu = naProximaJanela(
        [&](QWidget *w) {
            auto *editor = qobject_cast<EditorLote *>(w);
            QVERIFY(editor);
            verificaJanela(editor, {{editor->cxGridSolicitacoes, QStringLiteral("Solicitações")}});
            QWidget *almoxarifado = nullptr;
            for (QLineEdit *e : editor->findChildren<QLineEdit *>())
                if (e->isVisible() && legenda(e) == QLatin1String("Almoxarifado"))
                    almoxarifado = e;
            QVERIFY(almoxarifado);
            pesquisou = naProximaJanela(
                [](QWidget *pesquisa) {
                    auto *grade = pesquisa->findChild<ui::DataGrid *>();
                    QVERIFY(grade);
                    QVERIFY(grade->model()->rowCount() > 0);
                    verificaJanela(pesquisa, {{grade, QStringLiteral("Registros encontrados")}});
                },
                [&] {
                    almoxarifado->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(almoxarifado, Qt::Key_F3);
                });
        },
        [&] { QTest::keyClick(demo.lista.get(), Qt::Key_Insert); });
    QVERIFY(abriu);
    QVERIFY(pesquisou);
    QVERIFY2(demo.erros.isEmpty(), qPrintable(demo.erros.join('\n')));
}

// A batch with requests opened from the list, one of its requests opened from the batch (double
// click): the request editor with its attachments, and the pending requests its stock panel opens.
void TstAcessibilidade::editorDaSolicitacaoAnexosEPendentes()
{
    Demo demo;
    dbe::Query &linhas = *demo.lista->MainTable;
    bool achou = false;
    for (linhas.first(); !linhas.eof() && !achou; linhas.next())
        achou = linhas.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("L")
                && linhas.fieldByName(QStringLiteral("QUANTIDADE_SOLICITACAO")).asFloat() > 0;
    QVERIFY2(achou, "no batch with requests in the demo list");
    linhas.prior();
    bool solicitacaoAbriu = false;
    bool pendentesAbriu = false;
    const bool loteAbriu = naProximaJanela(
        [&](QWidget *w) {
            auto *editorLote = qobject_cast<EditorLote *>(w);
            QVERIFY(editorLote);
            QVERIFY(editorLote->cxGridSolicitacoes->model()->rowCount() > 0);
            verificaJanela(editorLote, {{editorLote->cxGridSolicitacoes, QStringLiteral("Solicitações")}});
            solicitacaoAbriu = naProximaJanela(
                [&](QWidget *j) {
                    auto *editor = qobject_cast<EditorSolicitacao *>(j);
                    QVERIFY(editor);
                    verificaJanela(editor, {{editor->PainelAnexos->cxGrid5, QStringLiteral("Anexos")}});
                    pendentesAbriu = naProximaJanela(
                        [](QWidget *p) {
                            auto *pendentes = qobject_cast<TF_SolicitacoesPendentes *>(p);
                            QVERIFY(pendentes);
                            verificaJanela(pendentes, {{pendentes->cxGrid1, QStringLiteral("Solicitações Pendentes")}});
                        },
                        [&] { QTest::mouseClick(editor->B_SolicitacoesPendentes, Qt::LeftButton); });
                },
                [&] { testsupport::doubleClickCell(*editorLote->cxGridSolicitacoes, 0, 1); });
        },
        [&] { QTest::keyClick(demo.lista.get(), Qt::Key_Return, Qt::AltModifier); });
    QVERIFY(loteAbriu);
    QVERIFY(solicitacaoAbriu);
    QVERIFY(pendentesAbriu);
}

FIXTURE_TEST_MAIN(TstAcessibilidade)
#include "tst_acessibilidade.moc"
