// The demo database's walkthrough of the single request editor (docs/demo.md, "The request
// editor: what to type to see each rule"), followed as a new user would: "Altera" on a request of
// the list, a field found by its accessible name, a code typed and Tab. Each row is a line of the
// walkthrough's tables, so the document and the demo data cannot drift apart unnoticed.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <memory>

#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "purchase/U_SolicitacaoCompraLote.h"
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
using Editor = TF_Detalhe_Solicitacao_Compra_Usuario;
using Lista = TF_SolicitacaoCompraLote;

namespace {

// The demo requests the walkthrough names (numbers of 2026 as the demo builds them).
constexpr int RequestE = 26;         // stock, company 1, warehouse 1, awaiting
constexpr int RequestAprovada = 27;  // approved
constexpr int RequestD = 28;         // direct application, company 1, account 3104, cost object 101
constexpr int RequestEmCompra = 29;  // approved and in a purchase process
constexpr int RequestZ0 = 38;        // stock, company 1, warehouse 2, process number 0
constexpr int RequestS = 39;         // direct application, company 5 (no chart of accounts)
constexpr int RequestSE = 40;        // stock, company 5

// The control whose accessible name is the caption, as a screen reader finds it.
QWidget *porNome(QWidget *janela, const QString &nome)
{
    for (QWidget *w : janela->findChildren<QWidget *>()) {
        if (!w->isVisible() || !qobject_cast<QLineEdit *>(w))
            continue;
        QAccessibleInterface *acessivel = QAccessible::queryAccessibleInterface(w);
        if (acessivel && acessivel->text(QAccessible::Name) == nome)
            return w;
    }
    return nullptr;
}

// Closes the editor discarding what was typed.
void sai(Editor &e)
{
    ui::ScriptedMessages m;
    m.expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::MessageButton::No);
    QTest::keyClick(&e, Qt::Key_Escape);
    m.discardPending();
    if (e.isVisible())
        e.reject();
}

const QString PerguntaGravar = QStringLiteral("Dados alterados. Deseja gravar o registro?");

struct Demo
{
    FixtureDatabase db{FixtureDatabase::Demo};
    testsupport::ReportedErrors erros;
    std::unique_ptr<Lista> lista;

    Demo()
    {
        constexpr int MeioDia = 12;
        db.setClockOffset(MeioDia - QTime::currentTime().hour());
        db.bindAlias();
    }
    ~Demo() { lista.reset(); }

    // The company's list with every situation ticked.
    Lista &abreLista(int empresa)
    {
        lista = std::make_unique<Lista>();
        if (!testsupport::showActive(lista.get()))
            qWarning("list not active");
        if (empresa != 1 && !lista->DBComboBoxEmpresa->setKeyValue(empresa))
            qWarning("company %d not offered", empresa);
        for (QCheckBox *box : lista->findChildren<QCheckBox *>()) {
            if (!box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton);
        }
        lista->B_LocalizaClick();
        return *lista;
    }

    // Every row of the company's list: its request number and origin.
    QList<std::pair<int, QString>> linhasDaLista(int empresa)
    {
        Lista &l = abreLista(empresa);
        QList<std::pair<int, QString>> linhas;
        for (l.MainTable->first(); !l.MainTable->eof(); l.MainTable->next())
            linhas.append({l.MainTable->fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger(),
                           l.MainTable->fieldByName(QStringLiteral("ORIGEM")).asString()});
        return linhas;
    }

    QStringList solicitacoes() { return db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")); }

    // "Altera" on a request of the company's list; acao runs inside the editor's modal loop.
    void altera(int empresa, int numero, const std::function<void(Editor &)> &acao)
    {
        // The rejected request (D) is listed only with "Não Aprovadas" ticked.
        abreLista(empresa);
        QVERIFY2(lista->MainTable->locate({QStringLiteral("NUMERO_SOLICITACAO")}, {numero}), "request not listed");
        lista->cxGridPrincipal->setFocus();
        bool abriu = false;
        ui::whenModalOpens([&](QWidget *janela) {
            auto *editor = qobject_cast<Editor *>(janela);
            QVERIFY(editor);
            abriu = true;
            QApplication::setActiveWindow(editor);
            acao(*editor);
            if (editor->isVisible())
                sai(*editor);
        });
        QApplication::setActiveWindow(lista.get());
        QTest::keyClick(lista.get(), Qt::Key_Return, Qt::AltModifier);
        if (!abriu)
            ui::clearModalCallbacks();
        QVERIFY(abriu);
    }
};

} // namespace

class TstDemoEditor : public QObject
{
    Q_OBJECT
private slots:
    void oQueDigitar_data();
    void oQueDigitar();
    void travasAoAbrir_data();
    void travasAoAbrir();
    void pesquisaDeMaterial();
    void quantidadeAlteradaEGravada_data();
    void quantidadeAlteradaEGravada();
    void abrirESairNaoPergunta();
    void abrirESairNoLoteNaoPergunta();
};

void TstDemoEditor::oQueDigitar_data()
{
    // passos: "Caption=text" typed in order, Tab after each; mensagem: the box of the last
    // step ("" = none); campos: "COLUMN=value" of the request row afterwards; foco: the
    // caption of the field that gets the focus after the message, when not the last one typed.
    QTest::addColumn<int>("empresa");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QStringList>("passos");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QString>("foco");

    const QString almoxarifadoRecusado = QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!");
    const QString ordemRecusada = QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!");
    const QString bloqueado = QStringLiteral("Não é possível realizar esta operação com um material bloqueado !");
    const QString foraDoAlmoxarifado = QStringLiteral("Material não cadastrado para o almoxarifado informado ou não Existente !");

    // Header and general fields.
    QTest::newRow("empresa 4") << 1 << RequestE << QStringList{"Empresa=4"}
                               << "Usuário não tem Permissão para esta Empresa! - Verifique!" << QStringList{} << "";
    for (const char *almoxarifado : {"4", "10", "40"})
        QTest::addRow("almoxarifado %s", almoxarifado) << 1 << RequestE << QStringList{QStringLiteral("Almoxarifado=") + almoxarifado}
                                                        << almoxarifadoRecusado << QStringList{} << "";
    QTest::newRow("solicitante 99") << 1 << RequestE << QStringList{"Solicitante=99"} << "Funcionário Inexistente !" << QStringList{} << "";
    for (const char *ordem : {"5003", "5004", "9999", "5101"})
        QTest::addRow("ordem de serviço %s", ordem) << 1 << RequestD << QStringList{"Material=1032", QStringLiteral("Ordem Serviço=") + ordem}
                                                     << ordemRecusada << QStringList{} << "";
    for (const char *ordem : {"5001", "5002"})
        QTest::addRow("ordem de serviço %s aceita", ordem) << 1 << RequestD << QStringList{"Material=1032", QStringLiteral("Ordem Serviço=") + ordem}
                                                            << "" << QStringList{QStringLiteral("SEQUENCIAL_ORDEM_SERVICO=") + ordem} << "";

    // Material.
    QTest::newRow("1019 bloqueado pelo histórico") << 1 << RequestE << QStringList{"Material=1019"} << bloqueado << QStringList{} << "";
    QTest::newRow("1020 bloqueado pela situação") << 1 << RequestE << QStringList{"Material=1020"} << bloqueado << QStringList{} << "";
    QTest::newRow("1021 liberado pelo histórico") << 1 << RequestZ0 << QStringList{"Material=1021"} << "" << QStringList{"CODIGO_MATERIAL=1021"} << "";
    for (const char *material : {"1026", "1029", "1013"})
        QTest::addRow("%s fora do almoxarifado", material) << 1 << RequestE << QStringList{QStringLiteral("Material=") + material}
                                                            << foraDoAlmoxarifado << QStringList{} << "";
    for (const char *material : {"1027", "1028"})
        QTest::addRow("%s de grupo não ativo", material) << 1 << RequestZ0 << QStringList{QStringLiteral("Material=") + material}
                                                          << foraDoAlmoxarifado << QStringList{} << "";
    QTest::newRow("1012 sem permissão") << 1 << RequestZ0 << QStringList{"Material=1012"}
        << "Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão \"Solicitar Compra\" no cadastro de grupos de Família!"
        << QStringList{} << "";
    QTest::newRow("1024 identificação proíbe") << 1 << RequestZ0 << QStringList{"Material=1024"}
        << "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! " << QStringList{} << "";

    // Account and cost object.
    QTest::newRow("conta sem material") << 1 << RequestD << QStringList{"Material=", "Conta Contábil=3101"}
        << "Material deve ser informado antes de selecionar  a Conta contábil !" << QStringList{} << "Material";
    QTest::newRow("conta 9999") << 1 << RequestD << QStringList{"Material=1032", "Conta Contábil=9999"}
        << "Conta contábil inexistente !" << QStringList{} << "";
    QTest::newRow("conta 3199 desativada") << 1 << RequestD << QStringList{"Material=1032", "Conta Contábil=3199"}
        << "Empenho Desativado!!" << QStringList{} << "";
    QTest::newRow("conta fora do grupo") << 1 << RequestD << QStringList{"Material=1001", "Conta Contábil=3102"}
        << QStringLiteral("Conta contábil inválida para o material informado (Material: ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS).\r"
                          "Só serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro do grupo deste "
                          "material(Grupo: ROLAMENTOS E LUBRIFICAÇÃO).")
        << QStringList{} << "";
    for (const char *conta : {"3200", "3100"})
        QTest::addRow("conta %s inválida para a empresa", conta) << 1 << RequestD
            << QStringList{"Almoxarifado=1", "Material=1008", QStringLiteral("Conta Contábil=") + conta}
            << "Conta contábil inválida para esta empresa" << QStringList{} << "";
    QTest::newRow("empresa sem plano de contas") << 5 << RequestS << QStringList{"Conta Contábil=3101"}
        << "Código conta contábil informado não existe" << QStringList{} << "";
    QTest::newRow("estoque sem conta permitida") << 5 << RequestSE << QStringList{"Material=1008"} << ""
                                                 << QStringList{"CODIGO_EMPENHO="} << "";
    QTest::newRow("1032 preenche a única conta") << 1 << RequestD << QStringList{"Material=1032"} << ""
                                                 << QStringList{"CODIGO_EMPENHO=3107"} << "";
    QTest::newRow("3107 limpa o objeto de custo") << 1 << RequestD << QStringList{"Material=1001", "Conta Contábil=3107"} << ""
                                                  << QStringList{"CODIGO_EMPENHO=3107", "CODIGO_OBJETO_CUSTO_ORCAMENTO="} << "";
    QTest::newRow("3102 fixa o objeto 103") << 1 << RequestD << QStringList{"Almoxarifado=1", "Material=1006", "Conta Contábil=3102"} << ""
                                            << QStringList{"CODIGO_EMPENHO=3102", "CODIGO_OBJETO_CUSTO_ORCAMENTO=103"} << "";
    QTest::newRow("objeto de custo 999") << 1 << RequestD << QStringList{"Material=1001", "Conta Contábil=3101", "Objeto Custo=999"}
                                         << "Objeto de Custo Inexistente !" << QStringList{} << "";
    QTest::newRow("objeto de custo 106 inativo") << 1 << RequestD << QStringList{"Material=1001", "Conta Contábil=3101", "Objeto Custo=106"}
                                                 << "Objeto de Custo não esta Ativo!!" << QStringList{} << "";
}

void TstDemoEditor::oQueDigitar()
{
    QFETCH(int, empresa);
    QFETCH(int, numero);
    QFETCH(QStringList, passos);
    QFETCH(QString, mensagem);
    QFETCH(QStringList, campos);
    QFETCH(QString, foco);
    Demo demo;
    demo.altera(empresa, numero, [&](Editor &e) {
        QWidget *ultimo = nullptr;
        for (int i = 0; i < passos.size(); ++i) {
            const QString legenda = passos[i].section(QLatin1Char('='), 0, 0);
            const QString texto = passos[i].section(QLatin1Char('='), 1);
            ultimo = porNome(&e, legenda);
            QVERIFY2(ultimo, qPrintable(QStringLiteral("no visible edit named \"%1\"").arg(legenda)));
            QVERIFY2(ultimo->isEnabled(), qPrintable(legenda));
            ui::ScriptedMessages m;
            if (i + 1 == passos.size() && !mensagem.isEmpty())
                m.expect(mensagem);
            typeAndLeave(ultimo, texto);
            QVERIFY2(m.allConsumed(), qPrintable(m.pending().join('\n')));
        }
        if (!mensagem.isEmpty())
            QCOMPARE(QApplication::focusWidget(), foco.isEmpty() ? ultimo : porNome(&e, foco));
        for (const QString &c : campos) {
            const QString nome = c.section(QLatin1Char('='), 0, 0);
            QCOMPARE(e.MainTable->fieldByName(nome).asString(), c.section(QLatin1Char('='), 1));
        }
    });
}

void TstDemoEditor::travasAoAbrir_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<bool>("gravaLigado");
    QTest::addColumn<bool>("materialEditavel");

    QTest::newRow("aprovada: somente leitura") << RequestAprovada << false << false;
    QTest::newRow("em compra (e aprovada): somente leitura") << RequestEmCompra << false << false;
    QTest::newRow("processo 0: material editável") << RequestZ0 << true << true;
}

void TstDemoEditor::travasAoAbrir()
{
    QFETCH(int, numero);
    QFETCH(bool, gravaLigado);
    QFETCH(bool, materialEditavel);
    Demo demo;
    demo.altera(1, numero, [&](Editor &e) {
        QCOMPARE(e.B_Grava->isEnabled(), gravaLigado);
        QWidget *material = porNome(&e, QStringLiteral("Material"));
        QVERIFY(material);
        QCOMPARE(material->isEnabled() && !static_cast<QLineEdit *>(material)->isReadOnly(), materialEditavel);
    });
}

// F3 in "Material" of the stock request (Z0), warehouse 2: what COMPRADOR may request there, in
// name order. Left out: 1012 (a group COMPRADOR may not request), 1018 (direct application),
// 1019 (blocked by its latest history entry), 1027 and 1028 (group not active). 1020, blocked
// only by its situation, is offered and refused by the exit.
void TstDemoEditor::pesquisaDeMaterial()
{
    Demo demo;
    demo.altera(1, RequestZ0, [&](Editor &e) {
        QStringList codigos;
        bool ordenados = true;
        ui::whenModalOpens([&](QWidget *janela) {
            for (ui::DataGrid *g : janela->findChildren<ui::DataGrid *>()) {
                const ui::DataSetModel &m = *g->dataModel();
                for (int r = 0; r < m.rowCount(); ++r) {
                    codigos << m.value(r, QStringLiteral("Código")).toString();
                    if (r > 0 && m.value(r - 1, QStringLiteral("Descrição")).toString() > m.value(r, QStringLiteral("Descrição")).toString())
                        ordenados = false;
                }
            }
            if (auto *d = qobject_cast<QDialog *>(janela))
                d->reject();
        });
        QWidget *material = porNome(&e, QStringLiteral("Material"));
        QVERIFY(material);
        material->setFocus();
        QTest::keyClick(material, Qt::Key_F3);
        codigos.sort();
        QCOMPARE(codigos, (QStringList{"1001", "1002", "1003", "1004", "1005", "1011", "1020", "1021", "1023", "1024", "1025", "1032"}));
        QVERIFY(ordenados);
    });
}

void TstDemoEditor::quantidadeAlteradaEGravada_data()
{
    QTest::addColumn<int>("empresa");
    QTest::addColumn<int>("numero");
    QTest::newRow("(E) estoque, almoxarifado 1") << 1 << RequestE;
    QTest::newRow("(Z0) estoque, processo 0") << 1 << RequestZ0;
    QTest::newRow("(SE) estoque, empresa 5") << 5 << RequestSE;
}

// The demo's open requests pass the checks on save as they stand: a changed quantity is stored
// and shown when the request is opened again.
void TstDemoEditor::quantidadeAlteradaEGravada()
{
    QFETCH(int, empresa);
    QFETCH(int, numero);
    Demo demo;
    demo.altera(empresa, numero, [&](Editor &e) {
        QWidget *quantidade = porNome(&e, QStringLiteral("Qtde"));
        QVERIFY(quantidade);
        // Any message box (a refused check) fails the test instead of waiting for a user.
        ui::ScriptedMessages nenhuma;
        typeAndLeave(quantidade, QStringLiteral("7"));
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.isVisible(), "the save was refused");
    });
    QCOMPARE(demo.db.value(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO = 2026"
                                          " AND NUMERO_SOLICITACAO = ?1"), {numero}).toDouble(), 7.0);
    demo.altera(empresa, numero, [](Editor &e) {
        QCOMPARE(static_cast<QLineEdit *>(porNome(&e, QStringLiteral("Qtde")))->text(), QStringLiteral("7"));
    });
}

// "Altera" on every request of the demo's lists (every company the user works in, every
// situation ticked) and "Sair" at once: no question, no message at all, and no row changed.
void TstDemoEditor::abrirESairNaoPergunta()
{
    Demo demo;
    const QStringList antes = demo.solicitacoes();
    int abertas = 0;
    for (int empresa : {1, 2, 3, 5}) {
        for (const auto &[numero, origem] : demo.linhasDaLista(empresa)) {
            if (origem == QLatin1String("L"))
                continue;   // a batch's request opens the batch editor
            demo.altera(empresa, numero, [&, n = numero](Editor &e) {
                ui::ScriptedMessages nenhuma;
                QTest::mouseClick(e.B_Sair, Qt::LeftButton);
                QVERIFY2(!e.isVisible(), qPrintable(QString::number(n)));
                ++abertas;
            });
        }
    }
    QVERIFY(abertas >= 10);
    QCOMPARE(demo.solicitacoes(), antes);
    QVERIFY2(demo.erros.isEmpty(), qPrintable(demo.erros.join('\n')));
}

// Every request of every demo batch opened from the batch editor ("Modifica") and left with
// "Sair": the checks of the opening may speak (a material blocked since, say), the question
// never comes and no row changes.
void TstDemoEditor::abrirESairNoLoteNaoPergunta()
{
    Demo demo;
    const QStringList antes = demo.solicitacoes();
    QStringList perguntas;
    int abertas = 0;
    for (int empresa : {1, 2, 3}) {
        QList<QVariant> lotes;
        Lista &l = demo.abreLista(empresa);
        for (l.MainTable->first(); !l.MainTable->eof(); l.MainTable->next()) {
            const QVariant id = l.MainTable->fieldByName(QStringLiteral("ID_SOLICITACAO_LOTE")).value();
            if (!id.isNull() && !lotes.contains(id))
                lotes << id;
        }
        for (const QVariant &lote : lotes) {
            QVERIFY(l.MainTable->locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {lote}));
            bool abriuLote = false;
            ui::whenModalOpens([&](QWidget *janela) {
                auto *editorLote = qobject_cast<TF_SolicitacaoCompraLoteDetalhe *>(janela);
                const auto fechaLote = qScopeGuard([&] {
                    if (janela->isVisible())
                        static_cast<QDialog *>(janela)->reject();
                });
                QVERIFY(editorLote);
                abriuLote = true;
                dbe::Query &pedidos = *editorLote->Q_SolicitacaoCompra;
                for (int linha = 1; linha <= pedidos.recordCount(); ++linha) {
                    pedidos.setRecNo(linha);
                    ui::DecliningMessages mensagens;
                    bool abriu = false;
                    ui::whenModalOpens([&](QWidget *j) {
                        auto *e = qobject_cast<Editor *>(j);
                        const auto fecha = qScopeGuard([&] {
                            if (j->isVisible())
                                static_cast<QDialog *>(j)->reject();
                        });
                        QVERIFY(e);
                        abriu = true;
                        QApplication::setActiveWindow(e);
                        QTest::mouseClick(e->B_Sair, Qt::LeftButton);
                        QVERIFY(!e->isVisible());
                    });
                    // A double click: "Modifica" of an open batch, the view of a closed one.
                    testsupport::doubleClickCell(*editorLote->cxGridSolicitacoes, linha - 1, 1);
                    if (!abriu)
                        ui::clearModalCallbacks();
                    QVERIFY(abriu);
                    ++abertas;
                    if (mensagens.texts.contains(PerguntaGravar))
                        perguntas << pedidos.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asString();
                }
            });
            l.B_AlteraClick();
            if (!abriuLote)
                ui::clearModalCallbacks();
            QVERIFY(abriuLote);
        }
    }
    QVERIFY(abertas >= 10);
    QVERIFY2(perguntas.isEmpty(), qPrintable(perguntas.join(QLatin1Char(' '))));
    QCOMPARE(demo.solicitacoes(), antes);
}

FIXTURE_TEST_MAIN(TstDemoEditor)
#include "tst_demo_editor.moc"
