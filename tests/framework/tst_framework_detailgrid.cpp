// The record detail base, both generations, driven by keys and clicks on a small editor of a
// header row (the caller's query) and its items: insert, change, delete and consultation, the save
// in one transaction (refused by a check or by the database, inside a caller's transaction),
// the close-time question, the user's rights, the read-only lock, shortcuts that follow their
// buttons, Enter, ordering by a title, and the texts in three languages.

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <type_traits>

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"
#include "engine/UpdateSql.h"
#include "framework/C_DetailGrid2.h"
#include "framework/C_DetailGrid5.h"
#include "tests/framework/ScreenFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/EventGuard.h"
#include "ui/LanguageDispatcher.h"

namespace {

const QString CabecalhoTabela = QStringLiteral("DURVO_MAT__TESTE_CABECALHO");
const QString ValorInvalido = QStringLiteral("Valor inválido.");
const QString PerguntaExcluir = QStringLiteral("Deseja excluir registro?");
const QString PerguntaGravar = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// An editor as the later ones build theirs: code, name, value (its exit check refuses a negative
// value) and a note of the caller's row, and the grid of the row's items with add / modify /
// delete buttons bound to the child menu.
template <class Base>
class TelaTeste : public Base
{
public:
    ui::DataSource *DS_Main = new ui::DataSource(this);
    ui::DBEdit *edtId = new ui::DBEdit;
    ui::DBEdit *edtNome = new ui::DBEdit;
    ui::DBEdit *edtValor = new ui::DBEdit;
    ui::DBMemo *memObs = new ui::DBMemo;
    dbe::Query *Q_Itens = new dbe::Query(this);
    ui::DataSource *DS_Itens = new ui::DataSource(this, Q_Itens);
    ui::DataGrid *gradeItens = new ui::DataGrid;
    ui::SpeedButton *B_Adiciona = new ui::SpeedButton;
    ui::SpeedButton *B_Modifica = new ui::SpeedButton;
    ui::SpeedButton *B_Exclui = new ui::SpeedButton;

    int mostras = 0, adiciona = 0, modifica = 0, exclui = 0, saidasValor = 0;
    QList<bool> commits;
    std::function<void()> aoMostrar;   // the screen's own show-time rules

    TelaTeste()
    {
        this->setWindowTitle(QStringLiteral("Cabeçalho de Teste"));
        QVBoxLayout *l = this->ClientLayout;
        const auto campo = [&](const QString &legenda, ui::DBEdit *edit, const QString &field) {
            l->addWidget(ui::captionLabel(legenda, edit, this->ClientArea));
            l->addWidget(edit);
            edit->setDataSource(DS_Main);
            edit->setDataField(field);
        };
        campo(QStringLiteral("&Código"), edtId, QStringLiteral("ID"));
        campo(QStringLiteral("&Nome"), edtNome, QStringLiteral("NOME"));
        campo(QStringLiteral("&Valor"), edtValor, QStringLiteral("VALOR"));
        l->addWidget(ui::captionLabel(QStringLiteral("&Observação"), memObs, this->ClientArea));
        l->addWidget(memObs);
        memObs->setDataSource(DS_Main);
        memObs->setDataField(QStringLiteral("OBS"));
        l->addWidget(gradeItens);
        auto *botoes = new QHBoxLayout;
        const std::pair<ui::SpeedButton *, const char *> comandos[] = {
            {B_Adiciona, "&Adiciona"}, {B_Modifica, "&Modifica"}, {B_Exclui, "&Exclui"}};
        for (const auto &[b, legenda] : comandos) {
            b->setCaption(QString::fromUtf8(legenda));
            botoes->addWidget(b);
        }
        l->addLayout(botoes);

        edtValor->onExit = [this] {
            ++saidasValor;
            if (!this->MainTable->fieldByName(QStringLiteral("VALOR")).isNull()
                && this->MainTable->fieldByName(QStringLiteral("VALOR")).asFloat() < 0) {
                ui::warning(ValorInvalido, this);
                dbe::abortSilently();
            }
        };
        Q_Itens->setSql(QStringList{QStringLiteral("SELECT ITEM, DESCRICAO FROM DURVO_MAT.TESTE_ITEM WHERE ID_CABECALHO = :ID")});
        gradeItens->setClassic(true);
        gradeItens->setColumns({{QStringLiteral("ITEM"), QStringLiteral("Item")},
                                {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}});
        gradeItens->setDataSource(DS_Itens);
        QObject::connect(gradeItens, &ui::DataGrid::headerClicked, this,
                         [this](int column) { ui::guard([this, column] { this->CliqueTitulo(gradeItens, column); }); });
        QObject::connect(B_Adiciona, &QAbstractButton::clicked, this, [this] { ++adiciona; });
        QObject::connect(B_Modifica, &QAbstractButton::clicked, this, [this] { ++modifica; });
        QObject::connect(B_Exclui, &QAbstractButton::clicked, this, [this] { ++exclui; });
        this->bindChildCommands(gradeItens, B_Adiciona, B_Modifica, B_Exclui);
        this->FirstTabField = edtId;
        this->OnCommit = [this](bool excluido) { commits << excluido; };
    }

    void FormShow() override
    {
        Base::FormShow();
        ++mostras;
        DS_Main->setDataSet(this->MainTable);
        Q_Itens->close();
        Q_Itens->paramByName(QStringLiteral("ID")).setValue(this->MainTable->fieldByName(QStringLiteral("ID")).value());
        Q_Itens->open();
        if (aoMostrar)
            aoMostrar();
    }

    // Replaces the text of an edit as a user does: select all, type.
    void digita(QWidget *edit, const QString &texto)
    {
        edit->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            line->selectAll();
        QTest::keyClicks(edit, texto);
    }
    void tecla(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : static_cast<QWidget *>(this), Qt::Key(key), modifiers);
    }
};

using Tela5 = TelaTeste<TF_DetailGrid5>;
using Tela2 = TelaTeste<TF_DetailGrid2>;

// The fixture's tables and the caller's query over the header rows, with its update statements.
struct Fixture : ScreenFixture
{
    dbe::Query lista;
    dbe::UpdateSql atualiza;

    Fixture()
    {
        db.exec(QStringLiteral("CREATE TABLE DURVO_MAT__TESTE_CABECALHO (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40), "
                               "VALOR NUMBER(10), OBS VARCHAR2(200))"));
        db.exec(QStringLiteral("CREATE TABLE DURVO_MAT__TESTE_ITEM (ID_CABECALHO NUMBER(10), ITEM NUMBER(10), "
                               "DESCRICAO VARCHAR2(40))"));
        // The database refuses some names and deletes: the apply of a save fails there.
        for (const char *quando : {"INSERT", "UPDATE"})
            db.exec(QStringLiteral("CREATE TRIGGER TESTE_RECUSA_%1 BEFORE %1 ON DURVO_MAT__TESTE_CABECALHO "
                                   "WHEN NEW.NOME = 'RECUSA' BEGIN SELECT RAISE(ABORT, 'nome recusado'); END")
                        .arg(QLatin1String(quando)));
        db.exec(QStringLiteral("CREATE TRIGGER TESTE_TRAVADO BEFORE DELETE ON DURVO_MAT__TESTE_CABECALHO "
                               "WHEN OLD.NOME = 'TRAVADO' BEGIN SELECT RAISE(ABORT, 'registro travado'); END"));
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__TESTE_CABECALHO VALUES (1, 'Primeiro', 10, NULL)"));
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__TESTE_CABECALHO VALUES (2, 'TRAVADO', 20, NULL)"));
        const std::pair<int, const char *> itens[] = {{3, "Caixa"}, {1, "Bobina"}, {2, "Arruela"}};
        for (const auto &[item, descricao] : itens)
            db.exec(QStringLiteral("INSERT INTO DURVO_MAT__TESTE_ITEM VALUES (1, ?1, ?2)"), {item, QString::fromUtf8(descricao)});

        lista.setSql(QStringLiteral("SELECT ID, NOME, VALOR, OBS FROM DURVO_MAT.TESTE_CABECALHO ORDER BY ID"));
        lista.setCachedUpdates(true);
        atualiza.insertSql = {QStringLiteral("INSERT INTO DURVO_MAT.TESTE_CABECALHO (ID, NOME, VALOR, OBS) "
                                             "VALUES (:ID, :NOME, :VALOR, :OBS)")};
        atualiza.modifySql = {QStringLiteral("UPDATE DURVO_MAT.TESTE_CABECALHO SET ID = :ID, NOME = :NOME, "
                                             "VALOR = :VALOR, OBS = :OBS WHERE ID = :OLD_ID")};
        atualiza.deleteSql = {QStringLiteral("DELETE FROM DURVO_MAT.TESTE_CABECALHO WHERE ID = :OLD_ID")};
        lista.setUpdateObject(&atualiza);
        lista.open();
    }

    QStringList linhas() { return db.tableRows(CabecalhoTabela); }
    bool emTransacao() const { return lista.database()->inTransaction(); }
    // Nothing left to apply and no transaction left open.
    bool assentada() const { return !lista.updatesPending() && !emTransacao(); }
    QString campo(const char *nome) { return lista.fieldByName(QLatin1String(nome)).asString(); }
};

// Runs the steps on a fresh screen of the given generation.
template <class Passos>
void naGeracao(int geracao, Passos &&passos)
{
    if (geracao == 5) {
        Tela5 tela;
        passos(tela);
    } else {
        Tela2 tela;
        passos(tela);
    }
}

template <class Tela>
constexpr bool segundaGeracao = std::is_base_of_v<TF_DetailGrid2, std::remove_reference_t<Tela>>;

// The table rows whose key is this one.
QStringList comChave(const QStringList &linhas, int chave)
{
    QStringList encontradas;
    for (const QString &linha : linhas) {
        if (linha.section(QLatin1Char('|'), 0, 0) == QString::number(chave))
            encontradas << linha;
    }
    return encontradas;
}

} // namespace

class TestDetailGrid : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ui::clearModalCallbacks();
        ui::LanguageDispatcher::instance()->setActiveLanguage(1);
    }

    // A new row typed and saved; the text of the last field is still in its edit (no exit), so
    // the save writes it first. Both generations, by the shortcut and by the button.
    void novoRegistroGrava_data()
    {
        QTest::addColumn<int>("geracao");
        QTest::addColumn<bool>("peloAtalho");
        QTest::newRow("5, Ctrl+S") << 5 << true;
        QTest::newRow("5, botão Grava") << 5 << false;
        QTest::newRow("2, Ctrl+S") << 2 << true;
        QTest::newRow("2, botão Grava") << 2 << false;
    }
    void novoRegistroGrava()
    {
        QFETCH(int, geracao);
        QFETCH(bool, peloAtalho);
        Fixture fx;
        naGeracao(geracao, [&](auto &tela) {
            ui::runInModal(tela, [&] { tela.NovoRegistro(fx.lista); }, [&] {
                QCOMPARE(fx.lista.state(), dbe::DataSetState::Insert);
                QVERIFY(tela.edtId->hasFocus());   // FirstTabField
                QTest::keyClicks(tela.edtId, QStringLiteral("7"));
                tela.tecla(Qt::Key_Return);
                QVERIFY(tela.edtNome->hasFocus());
                QTest::keyClicks(tela.edtNome, QStringLiteral("Setimo"));
                if (peloAtalho)
                    tela.tecla(Qt::Key_S, Qt::ControlModifier);
                else
                    QTest::mouseClick(tela.B_Grava, Qt::LeftButton);
                QVERIFY(!tela.isVisible());
            });
            QCOMPARE(tela.commits, QList<bool>{false});
        });
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
        QCOMPARE(comChave(fx.linhas(), 7), QStringList{QStringLiteral("7|Setimo|NULL|NULL")});
        QCOMPARE(fx.lista.state(), dbe::DataSetState::Browse);
        QVERIFY(fx.assentada());
    }

    // A save the before-post check or the database refuses: nothing of the database changed, no
    // transaction is left open, the row is still being edited with what was typed and the screen
    // stays open; corrected, the same screen saves it.
    void gravaRecusada_data()
    {
        QTest::addColumn<bool>("inclusao");
        QTest::addColumn<bool>("pelaVerificacao");
        QTest::addColumn<int>("estadoDepois");
        QTest::addColumn<int>("erros");
        QTest::newRow("inclusão recusada pelo banco") << true << false << int(dbe::DataSetState::Edit) << 1;
        QTest::newRow("alteração recusada pelo banco") << false << false << int(dbe::DataSetState::Edit) << 1;
        QTest::newRow("inclusão recusada pela verificação") << true << true << int(dbe::DataSetState::Insert) << 0;
        QTest::newRow("alteração recusada pela verificação") << false << true << int(dbe::DataSetState::Edit) << 0;
    }
    void gravaRecusada()
    {
        QFETCH(bool, inclusao);
        QFETCH(bool, pelaVerificacao);
        QFETCH(int, estadoDepois);
        QFETCH(int, erros);
        Fixture fx;
        Tela5 tela;
        fx.lista.beforePost = [&](dbe::Query &q) {
            if (pelaVerificacao && q.fieldByName(QStringLiteral("NOME")).asString() == QLatin1String("RECUSA"))
                dbe::abortSilently();
        };
        const QStringList antes = fx.linhas();
        ui::runInModal(tela, [&] { inclusao ? tela.NovoRegistro(fx.lista) : tela.AlteraRegistro(fx.lista); }, [&] {
            if (inclusao)
                tela.digita(tela.edtId, QStringLiteral("9"));
            tela.digita(tela.edtNome, QStringLiteral("RECUSA"));
            tela.tecla(Qt::Key_S, Qt::ControlModifier);
            QVERIFY(tela.isVisible());
            QCOMPARE(fx.reportedErrors.size(), erros);
            QCOMPARE(int(fx.lista.state()), estadoDepois);
            QCOMPARE(fx.campo("NOME"), QStringLiteral("RECUSA"));
            QCOMPARE(tela.edtNome->text(), QStringLiteral("RECUSA"));
            QCOMPARE(fx.linhas(), antes);
            QVERIFY(!fx.emTransacao());
            QVERIFY(tela.commits.isEmpty());

            tela.digita(tela.edtNome, QStringLiteral("Corrigido"));
            QTest::mouseClick(tela.B_Grava, Qt::LeftButton);
            QVERIFY(!tela.isVisible());
        });
        QCOMPARE(comChave(fx.linhas(), inclusao ? 9 : 1).value(0).section(QLatin1Char('|'), 1, 1), QStringLiteral("Corrigido"));
        QCOMPARE(fx.linhas().size(), antes.size() + (inclusao ? 1 : 0));
        QVERIFY(fx.assentada());
    }

    // Inside a transaction the caller holds, the save writes within it and leaves commit and
    // rollback to the caller, also when it fails.
    void gravaNaTransacaoDoChamador()
    {
        Fixture fx;
        Tela5 tela;
        const QStringList antes = fx.linhas();
        {
            dbe::Transaction chamador(*fx.lista.database());
            ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
                tela.digita(tela.edtNome, QStringLiteral("RECUSA"));
                tela.tecla(Qt::Key_S, Qt::ControlModifier);
                QCOMPARE(fx.reportedErrors.size(), 1);
                QVERIFY(fx.emTransacao());   // the caller's, still open
                QVERIFY(tela.isVisible());
                tela.digita(tela.edtNome, QStringLiteral("Alterado"));
                tela.tecla(Qt::Key_S, Qt::ControlModifier);
                QVERIFY(!tela.isVisible());
            });
            QVERIFY(fx.emTransacao());
            QCOMPARE(fx.linhas().first(), QStringLiteral("1|Alterado|10|NULL"));
        }
        QVERIFY(!fx.emTransacao());
        QCOMPARE(fx.linhas(), antes);
    }

    // Closing (Esc, "Sair", the window's close button): the question when something changed,
    // text typed into the focused field included, and what each answer does.
    void fechamento_data()
    {
        QTest::addColumn<int>("geracao");
        QTest::addColumn<bool>("digita");
        QTest::addColumn<bool>("saiDoCampo");
        QTest::addColumn<QString>("fecha");   // "esc", "sair" (a click on the button), "janela"
        QTest::addColumn<int>("resposta");   // 0: no question expected
        QTest::addColumn<QString>("nomeNoBanco");
        QTest::addColumn<bool>("aberta");
        const int sim = int(ui::MessageButton::Yes), nao = int(ui::MessageButton::No), cancela = int(ui::MessageButton::Cancel);
        QTest::newRow("nada digitado: sem pergunta") << 5 << false << false << "esc" << 0 << "Primeiro" << false;
        QTest::newRow("sem sair do campo, Sim grava") << 5 << true << false << "esc" << sim << "Novo nome" << false;
        QTest::newRow("Não descarta") << 5 << true << true << "esc" << nao << "Primeiro" << false;
        QTest::newRow("Cancelar mantém a tela") << 5 << true << false << "esc" << cancela << "Primeiro" << true;
        QTest::newRow("sem sair do campo, Sair, Sim grava") << 5 << true << false << "sair" << sim << "Novo nome" << false;
        QTest::newRow("2: nada digitado: sem pergunta") << 2 << false << false << "esc" << 0 << "Primeiro" << false;
        QTest::newRow("2: sem sair do campo, Esc, Sim grava") << 2 << true << false << "esc" << sim << "Novo nome" << false;
        QTest::newRow("2: sem sair do campo, Sair, Sim grava") << 2 << true << false << "sair" << sim << "Novo nome" << false;
        QTest::newRow("2: sem sair do campo, janela, Sim grava") << 2 << true << false << "janela" << sim << "Novo nome" << false;
        QTest::newRow("2: sem sair do campo, Cancelar mantém") << 2 << true << false << "esc" << cancela << "Primeiro" << true;
        QTest::newRow("2: depois de sair do campo, Sim grava") << 2 << true << true << "esc" << sim << "Novo nome" << false;
    }
    void fechamento()
    {
        QFETCH(int, geracao);
        QFETCH(bool, digita);
        QFETCH(bool, saiDoCampo);
        QFETCH(QString, fecha);
        QFETCH(int, resposta);
        QFETCH(QString, nomeNoBanco);
        QFETCH(bool, aberta);
        Fixture fx;
        ui::ScriptedMessages mensagens;
        if (resposta)
            mensagens.expect(ui::MessageType::Confirmation, PerguntaGravar, ui::MessageButton(resposta));
        naGeracao(geracao, [&](auto &t) {
            auto *tela = &t;
            ui::runInModal(*tela, [&] { tela->AlteraRegistro(fx.lista); }, [&] {
                if (digita)
                    tela->digita(tela->edtNome, QStringLiteral("Novo nome"));
                if (saiDoCampo)
                    tela->tecla(Qt::Key_Return);
                if (fecha == QLatin1String("sair"))
                    QTest::mouseClick(tela->B_Sair, Qt::LeftButton);
                else if (fecha == QLatin1String("janela"))
                    tela->close();   // what the window's close button sends
                else
                    tela->tecla(Qt::Key_Escape);
                QCOMPARE(tela->isVisible(), aberta);
                if (aberta) {
                    QCOMPARE(fx.lista.state(), dbe::DataSetState::Edit);
                    QCOMPARE(tela->edtNome->text(), QStringLiteral("Novo nome"));
                    QCOMPARE(fx.campo("NOME"), QStringLiteral("Novo nome"));
                    mensagens.expect(PerguntaGravar, ui::MessageButton::No);
                    tela->tecla(Qt::Key_Escape);
                    QVERIFY(!tela->isVisible());
                }
            });
        });
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(fx.linhas().first().section(QLatin1Char('|'), 1, 1), nomeNoBanco);
        QCOMPARE(fx.lista.state(), dbe::DataSetState::Browse);
        QVERIFY(!fx.lista.updatesPending());
        // What the list shows: the saved name, or the row as it was.
        QCOMPARE(fx.campo("NOME"), nomeNoBanco);
    }

    // A new row closed without typing is dropped; a failed save on the way out keeps the screen.
    void fechamentoDeInclusao()
    {
        Fixture fx;
        ui::ScriptedMessages mensagens;
        Tela5 tela;
        ui::runInModal(tela, [&] { tela.NovoRegistro(fx.lista); }, [&] { tela.tecla(Qt::Key_Escape); });
        QCOMPARE(fx.lista.state(), dbe::DataSetState::Browse);
        QCOMPARE(fx.lista.recordCount(), 2);

        mensagens.expect(PerguntaGravar, ui::MessageButton::Yes).expect(PerguntaGravar, ui::MessageButton::No);
        ui::runInModal(tela, [&] { tela.NovoRegistro(fx.lista); }, [&] {
            tela.digita(tela.edtId, QStringLiteral("5"));
            tela.digita(tela.edtNome, QStringLiteral("RECUSA"));
            tela.tecla(Qt::Key_Escape);   // Yes: the database refuses
            QVERIFY(tela.isVisible());
            QCOMPARE(fx.reportedErrors.size(), 1);
            tela.tecla(Qt::Key_Escape);   // No: dropped
            QVERIFY(!tela.isVisible());
        });
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(fx.lista.recordCount(), 2);
        QCOMPARE(fx.linhas().size(), 2);
    }

    // "Novo" saves and starts the next row, preparing it as the first; a row that fails its
    // check starts nothing.
    void novoGravaEComecaOutro()
    {
        Fixture fx;
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Warning, ValorInvalido);
        Tela5 tela;
        ui::runInModal(tela, [&] { tela.NovoRegistro(fx.lista); }, [&] {
            QCOMPARE(tela.mostras, 1);
            tela.digita(tela.edtId, QStringLiteral("5"));
            tela.digita(tela.edtNome, QStringLiteral("Quinto"));
            tela.tecla(Qt::Key_Insert);
            QCOMPARE(tela.mostras, 2);
            QCOMPARE(fx.lista.state(), dbe::DataSetState::Insert);
            QCOMPARE(tela.edtId->text(), QString());
            QVERIFY(tela.edtId->hasFocus());

            tela.digita(tela.edtId, QStringLiteral("6"));
            tela.digita(tela.edtValor, QStringLiteral("-1"));
            tela.tecla(Qt::Key_Insert);   // the value's exit check refuses
            QCOMPARE(tela.mostras, 2);
            QCOMPARE(fx.lista.state(), dbe::DataSetState::Insert);
            QCOMPARE(fx.campo("ID"), QStringLiteral("6"));
            QVERIFY(tela.edtValor->hasFocus());
            QVERIFY(bool(tela.edtValor->onExit));   // attached again

            tela.digita(tela.edtValor, QStringLiteral("3"));
            tela.tecla(Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!tela.isVisible());
        });
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(comChave(fx.linhas(), 5), QStringList{QStringLiteral("5|Quinto|NULL|NULL")});
        QCOMPARE(comChave(fx.linhas(), 6), QStringList{QStringLiteral("6|NULL|3|NULL")});
        QCOMPARE(tela.commits, (QList<bool>{false, false}));
        QCOMPARE(tela.saidasValor, 2);   // refused once, then passed at the save
    }

    // The exit check of a control that is no bound edit: the first generation's exit processing
    // leaves it alone, the newer one runs it through the focus change.
    void executaOnExitPorGeracao_data()
    {
        QTest::addColumn<int>("geracao");
        QTest::addColumn<int>("saidas");
        QTest::newRow("5: qualquer controle") << 5 << 1;
        QTest::newRow("2: só edições ligadas a campos") << 2 << 0;
    }
    void executaOnExitPorGeracao()
    {
        QFETCH(int, geracao);
        QFETCH(int, saidas);
        Fixture fx;
        int saiu = 0;
        naGeracao(geracao, [&](auto &tela) {
            auto *data = new ui::DateEdit;
            tela.ClientLayout->addWidget(data);
            data->onExit = [&] { ++saiu; };
            ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
                data->setFocus();
                tela.ExecutaOnExit();
                QVERIFY(data->hasFocus());
            });
        });
        QCOMPARE(saiu, saidas);
    }

    // ExcluiRegistro: the question, the given answer, and the delete in a transaction of its own.
    void excluiRegistro_data()
    {
        QTest::addColumn<int>("geracao");
        QTest::addColumn<bool>("pergunta");
        QTest::addColumn<int>("retorno");
        QTest::addColumn<int>("resposta");   // 0: no question expected
        QTest::addColumn<bool>("exclui");
        const int sim = int(ui::MessageButton::Yes), nao = int(ui::MessageButton::No);
        QTest::newRow("pergunta, Sim") << 5 << true << 0 << sim << true;
        QTest::newRow("pergunta, Não") << 5 << true << int(TF_DetailGrid5::mrYes) << nao << false;
        QTest::newRow("sem pergunta, retorno Sim") << 5 << false << int(TF_DetailGrid5::mrYes) << 0 << true;
        QTest::newRow("sem pergunta, retorno 0") << 5 << false << 0 << 0 << false;
        QTest::newRow("2: sempre pergunta, Sim") << 2 << true << 0 << sim << true;
        QTest::newRow("2: sempre pergunta, Não") << 2 << true << 0 << nao << false;
    }
    void excluiRegistro()
    {
        QFETCH(int, geracao);
        QFETCH(bool, pergunta);
        QFETCH(int, retorno);
        QFETCH(int, resposta);
        QFETCH(bool, exclui);
        Fixture fx;
        ui::ScriptedMessages mensagens;
        if (resposta)
            mensagens.expect(ui::MessageType::Confirmation, PerguntaExcluir, ui::MessageButton(resposta));
        naGeracao(geracao, [&](auto &tela) {
            if constexpr (segundaGeracao<decltype(tela)>)
                QCOMPARE(tela.ExcluiRegistro(fx.lista), exclui);
            else
                QCOMPARE(tela.ExcluiRegistro(fx.lista, pergunta, retorno), exclui);
            QVERIFY(!tela.isVisible());
            QCOMPARE(tela.commits, exclui ? QList<bool>{true} : QList<bool>{});
        });
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(fx.linhas().size(), exclui ? 1 : 2);
        QCOMPARE(fx.lista.recordCount(), exclui ? 1 : 2);
        QVERIFY(fx.assentada());
    }

    // A user who may not delete is asked first; the rights are read only once the answer says
    // there is something to delete: No ends quietly, Yes is refused and the row stays.
    void exclusaoSemDireito_data()
    {
        QTest::addColumn<int>("geracao");
        QTest::addColumn<int>("resposta");
        QTest::newRow("5: Não") << 5 << int(ui::MessageButton::No);
        QTest::newRow("5: Sim, recusada") << 5 << int(ui::MessageButton::Yes);
        QTest::newRow("2: Não") << 2 << int(ui::MessageButton::No);
        QTest::newRow("2: Sim, recusada") << 2 << int(ui::MessageButton::Yes);
    }
    void exclusaoSemDireito()
    {
        QFETCH(int, geracao);
        QFETCH(int, resposta);
        Fixture fx;
        fx.setRights(0, 0, 1);
        ui::ScriptedMessages mensagens;
        mensagens.expect(ui::MessageType::Confirmation, PerguntaExcluir, ui::MessageButton(resposta));
        bool recusada = false;
        naGeracao(geracao, [&](auto &tela) {
            try {
                if constexpr (segundaGeracao<decltype(tela)>)
                    QVERIFY(!tela.ExcluiRegistro(fx.lista));
                else
                    QVERIFY(!tela.ExcluiRegistro(fx.lista, true, 0));
            } catch (const dbe::Error &e) {
                recusada = true;
                QCOMPARE(e.message(), QStringLiteral("Usuário sem permissão para excluir registros."));
            }
            QVERIFY(tela.commits.isEmpty());
        });
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        QCOMPARE(recusada, resposta == int(ui::MessageButton::Yes));
        QCOMPARE(fx.linhas().size(), 2);
        QVERIFY(fx.assentada());

        // Called with nothing to do: no refusal either.
        Tela5 tela;
        QVERIFY(!tela.ExcluiRegistro(fx.lista, false, 0));
        QVERIFY(!tela.NO_Delete);   // the rights were not read
    }

    // A delete the database refuses: rolled back, the row back in the list, the error to the
    // caller; inside a caller's transaction the transaction stays the caller's.
    void exclusaoRecusada()
    {
        Fixture fx;
        Tela5 tela;
        const QStringList antes = fx.linhas();
        fx.lista.last();   // "TRAVADO"
        QVERIFY_THROWS_EXCEPTION(dbe::Error, tela.ExcluiRegistro(fx.lista, false, TF_DetailGrid5::mrYes));
        QCOMPARE(fx.linhas(), antes);
        QCOMPARE(fx.lista.recordCount(), 2);
        QVERIFY(fx.assentada());
        {
            dbe::Transaction chamador(*fx.lista.database());
            fx.lista.last();
            QVERIFY_THROWS_EXCEPTION(dbe::Error, tela.ExcluiRegistro(fx.lista, false, TF_DetailGrid5::mrYes));
            QVERIFY(fx.emTransacao());
            fx.lista.first();
            tela.ExcluiRegistro(fx.lista, false, TF_DetailGrid5::mrYes);
            QVERIFY(fx.emTransacao());
            QCOMPARE(fx.linhas().size(), 1);
        }
        QCOMPARE(fx.linhas(), antes);
        QVERIFY(tela.commits == QList<bool>{true});
    }

    // ConsultaRegistro shows the row with save and new off (their shortcuts too), and gives them
    // back afterwards: as they were (5) or switched on (2).
    void consultaRegistro_data()
    {
        QTest::addColumn<int>("geracao");
        QTest::addColumn<bool>("gravaDepois");
        QTest::newRow("5 devolve o estado anterior") << 5 << false;
        QTest::newRow("2 liga sempre") << 2 << true;
    }
    void consultaRegistro()
    {
        QFETCH(int, geracao);
        QFETCH(bool, gravaDepois);
        Fixture fx;
        const QStringList antes = fx.linhas();
        naGeracao(geracao, [&](auto &tela) {
            tela.B_Grava->setEnabled(false);   // the screen's own rule, before the call
            ui::runInModal(tela, [&] { tela.ConsultaRegistro(fx.lista); }, [&] {
                for (QAction *item : {tela.Grava1, tela.Novo1})
                    QVERIFY(!item->isEnabled());
                QVERIFY(!tela.B_Novo->isEnabled());
                QCOMPARE(fx.lista.state(), dbe::DataSetState::Browse);
                tela.digita(tela.edtNome, QStringLiteral("Consulta"));
                tela.tecla(Qt::Key_S, Qt::ControlModifier);
                tela.tecla(Qt::Key_Insert);
                QVERIFY(tela.isVisible());
                QCOMPARE(fx.linhas(), antes);
                QCOMPARE(tela.mostras, 1);
            });
            QCOMPARE(tela.B_Grava->isEnabled(), gravaDepois);
            QCOMPARE(tela.Grava1->isEnabled(), gravaDepois);
            QVERIFY(tela.B_Novo->isEnabled());
            QVERIFY(tela.Novo1->isEnabled());
        });
        QCOMPARE(fx.linhas(), antes);
    }

    // A menu shortcut works only while its button is enabled: a screen that switches "Grava"
    // off (a view-only mode) is not saved by Ctrl+S, nor by the menu item.
    void atalhoSegueOBotao()
    {
        Fixture fx;
        Tela5 tela;
        tela.aoMostrar = [&] { tela.B_Grava->setEnabled(false); };
        const QStringList antes = fx.linhas();
        ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
            QVERIFY(!tela.Grava1->isEnabled());
            tela.digita(tela.edtNome, QStringLiteral("Sem gravar"));
            tela.tecla(Qt::Key_S, Qt::ControlModifier);
            tela.Grava1->trigger();
            tela.Grava1Click();
            QVERIFY(tela.isVisible());
            QCOMPARE(fx.linhas(), antes);
            QCOMPARE(fx.lista.state(), dbe::DataSetState::Edit);

            tela.B_Grava->setEnabled(true);
            QVERIFY(tela.Grava1->isEnabled());
            tela.tecla(Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!tela.isVisible());
        });
        QCOMPARE(fx.linhas().first(), QStringLiteral("1|Sem gravar|10|NULL"));
    }

    // NO_Insert and NO_Delete: "Novo", the child add and delete stay off (also when the screen
    // switches them on), their keys do nothing, and the protocol refuses to insert or delete.
    void direitosDeIncluirEExcluir()
    {
        Fixture fx;
        fx.setRights(1, 0, 1);
        Tela5 tela;
        tela.aoMostrar = [&] {
            for (ui::SpeedButton *b : {tela.B_Adiciona, tela.B_Modifica, tela.B_Exclui, tela.B_Novo})
                b->setEnabled(true);
        };
        ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
            QVERIFY(tela.NO_Insert);
            QVERIFY(tela.NO_Delete);
            for (ui::SpeedButton *b : {tela.B_Novo, tela.B_Adiciona, tela.B_Exclui})
                QVERIFY2(!b->isEnabled(), qPrintable(b->caption()));
            for (QAction *item : {tela.Novo1, tela.Adiciona1, tela.Exclui1})
                QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
            QVERIFY(tela.B_Modifica->isEnabled());
            QVERIFY(tela.Modifica1->isEnabled());
            tela.tecla(Qt::Key_Insert);
            ui::clickButton(tela.B_Novo);   // from code
            tela.gradeItens->setFocus();
            tela.tecla(Qt::Key_Insert);
            tela.tecla(Qt::Key_Delete, Qt::ControlModifier);
            tela.tecla(Qt::Key_Return);
            QCOMPARE(fx.lista.state(), dbe::DataSetState::Edit);
            QCOMPARE(fx.lista.recordCount(), 2);
            QCOMPARE(tela.adiciona + tela.exclui, 0);
            QCOMPARE(tela.modifica, 1);
            QCOMPARE(tela.mostras, 1);
        });
        QVERIFY_THROWS_EXCEPTION(dbe::Error, tela.NovoRegistro(fx.lista));
        QCOMPARE(fx.lista.state(), dbe::DataSetState::Browse);
        QVERIFY_THROWS_EXCEPTION(dbe::Error, tela.ExcluiRegistro(fx.lista, false, TF_DetailGrid5::mrYes));
        QCOMPARE(fx.linhas().size(), 2);
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));

        // Allowed again: what the screen switched on comes on.
        fx.setRights(0, 0, 0);
        ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
            for (ui::SpeedButton *b : {tela.B_Novo, tela.B_Adiciona, tela.B_Exclui})
                QVERIFY2(b->isEnabled(), qPrintable(b->caption()));
            tela.gradeItens->setFocus();
            tela.tecla(Qt::Key_Insert);
            QCOMPARE(tela.adiciona, 1);
            QCOMPARE(fx.lista.state(), dbe::DataSetState::Edit);   // the child's Insert, not "Novo"
        });
    }

    // A user who may not update: the alteration opens with only "Sair" usable and the classic
    // grids read-only, closing asks nothing and drops the edit; the next NovoRegistro gives each
    // control exactly the state it had before.
    void travaDeSomenteLeitura()
    {
        Fixture fx;
        fx.setRights(0, 1, 0);
        ui::ScriptedMessages mensagens;
        Tela5 tela;
        auto *outraGrade = new ui::DataGrid;   // not a classic grid: left alone
        tela.ClientLayout->addWidget(outraGrade);
        outraGrade->setEditTriggers(QAbstractItemView::DoubleClicked);
        tela.gradeItens->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        tela.B_Modifica->setEnabled(false);
        const QStringList antes = fx.linhas();
        ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
            const QList<ui::SpeedButton *> botoes = tela.findChildren<ui::SpeedButton *>();
            for (ui::SpeedButton *b : botoes)
                QCOMPARE(b->isEnabled(), b == tela.B_Sair);
            for (QAction *item : {tela.Novo1, tela.Grava1, tela.Adiciona1, tela.Modifica1, tela.Exclui1})
                QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
            QVERIFY(tela.Sair1->isEnabled());
            QCOMPARE(tela.gradeItens->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(outraGrade->editTriggers(), QAbstractItemView::DoubleClicked);
            // The show handler, the buttons but "Sair", the five menu items but "Sair", the classic grid.
            QCOMPARE(tela.savedObjectsCount(), 1 + int(botoes.size() - 1) + 5 + 1);
            QVERIFY(!tela.hasShowHandler());
            tela.digita(tela.edtNome, QStringLiteral("Sem direito"));
            tela.tecla(Qt::Key_S, Qt::ControlModifier);
            tela.tecla(Qt::Key_Escape);   // no question
            QVERIFY(!tela.isVisible());
        });
        QCOMPARE(fx.lista.state(), dbe::DataSetState::Browse);
        QCOMPARE(fx.campo("NOME"), QStringLiteral("Primeiro"));
        QCOMPARE(fx.linhas(), antes);

        // Another alteration runs the show handler again, but the controls stay off.
        ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
            QCOMPARE(tela.mostras, 2);
            QVERIFY(!tela.B_Grava->isEnabled());
        });

        fx.setRights(0, 0, 0);
        ui::runInModal(tela, [&] { tela.NovoRegistro(fx.lista); }, [&] {
            QCOMPARE(tela.savedObjectsCount(), 0);
            QCOMPARE(tela.mostras, 3);
            for (ui::SpeedButton *b : {tela.B_Novo, tela.B_Grava, tela.B_Adiciona, tela.B_Exclui})
                QVERIFY2(b->isEnabled(), qPrintable(b->caption()));
            QVERIFY(!tela.B_Modifica->isEnabled());
            QVERIFY(!tela.Modifica1->isEnabled());
            QVERIFY(tela.Grava1->isEnabled());
            QCOMPARE(tela.gradeItens->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
            tela.tecla(Qt::Key_Escape);
        });
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
    }

    // The read-only lock holds as soon as the screen is shown, also when the window is never
    // activated (shown without activation, as a window manager may do).
    void travaAoMostrar_data()
    {
        QTest::addColumn<int>("geracao");
        QTest::newRow("5") << 5;
        QTest::newRow("2") << 2;
    }
    void travaAoMostrar()
    {
        QFETCH(int, geracao);
        Fixture fx;
        fx.setRights(0, 1, 0);
        ui::ScriptedMessages mensagens;
        naGeracao(geracao, [&](auto &tela) {
            tela.setAttribute(Qt::WA_ShowWithoutActivating);
            bool abriu = false;
            ui::whenModalOpens([&](QWidget *) {
                abriu = true;
                const auto fecha = qScopeGuard([&] { tela.done(QDialog::Rejected); });
                for (ui::SpeedButton *b : tela.template findChildren<ui::SpeedButton *>())
                    QCOMPARE(b->isEnabled(), b == tela.B_Sair);
                QVERIFY(!tela.Grava1->isEnabled());
                QCOMPARE(tela.gradeItens->editTriggers(), QAbstractItemView::NoEditTriggers);
                QCOMPARE(tela.mostras, 1);
                // Activated afterwards: nothing changes.
                QApplication::setActiveWindow(&tela);
                QVERIFY(!tela.B_Grava->isEnabled());
            });
            tela.AlteraRegistro(fx.lista);
            QVERIFY(abriu);
        });
        QCOMPARE(fx.lista.state(), dbe::DataSetState::Browse);
    }

    // Enter moves from field to field, breaks the line in a memo, moves a classic grid's column
    // (wrapping), and in the child grid runs "Modifica" when that is its key.
    void teclaEnter_data()
    {
        QTest::addColumn<int>("geracao");
        QTest::addColumn<int>("modificaComEnter");
        QTest::addColumn<int>("modificaComAltEnter");
        QTest::newRow("5: Enter é Modifica") << 5 << 1 << 0;
        QTest::newRow("2: Alt+Enter é Modifica") << 2 << 0 << 1;
    }
    void teclaEnter()
    {
        QFETCH(int, geracao);
        QFETCH(int, modificaComEnter);
        QFETCH(int, modificaComAltEnter);
        Fixture fx;
        naGeracao(geracao, [&](auto &tela) {
            auto *visao = new ui::DataGrid;   // a table view, not a classic grid: passed like a field
            tela.ClientLayout->addWidget(visao);
            ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
                visao->setFocus();
                tela.tecla(Qt::Key_Return);
                QVERIFY(tela.edtId->hasFocus());   // the last control, on to the first
                tela.edtNome->setFocus();
                tela.tecla(Qt::Key_Return);
                QVERIFY(tela.edtValor->hasFocus());
                tela.tecla(Qt::Key_Enter);
                QVERIFY(tela.memObs->hasFocus());
                QTest::keyClicks(tela.memObs, QStringLiteral("a"));
                tela.tecla(Qt::Key_Return);
                QTest::keyClicks(tela.memObs, QStringLiteral("b"));
                QCOMPARE(tela.memObs->toPlainText(), QStringLiteral("a\nb"));
                QVERIFY(tela.memObs->hasFocus());

                tela.gradeItens->setFocus();
                tela.gradeItens->setFocusedColumn(0);
                tela.tecla(Qt::Key_Return);
                QCOMPARE(tela.modifica, modificaComEnter);
                QCOMPARE(tela.gradeItens->focusedColumn(), modificaComEnter ? 0 : 1);
                tela.tecla(Qt::Key_Return);
                QCOMPARE(tela.gradeItens->focusedColumn(), 0);   // from the last to the first
                QVERIFY(tela.gradeItens->hasFocus());
                tela.tecla(Qt::Key_Return, Qt::AltModifier);
                QCOMPARE(tela.modifica, 2 * modificaComEnter + modificaComAltEnter);
            });
        });
    }

    // Ordering the items by a clicked title: a second click replaces the first ordering.
    void cliqueTitulo()
    {
        Fixture fx;
        Tela5 tela;
        const QStringList base = tela.Q_Itens->sql();
        ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
            const auto clica = [&](int coluna) {
                QHeaderView *cabecalho = tela.gradeItens->bandedHeader();
                QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {},
                                  QPoint(cabecalho->sectionViewportPosition(coluna) + 5, 5));
            };
            const auto itens = [&] {
                QStringList valores;
                for (tela.Q_Itens->first(); !tela.Q_Itens->eof(); tela.Q_Itens->next())
                    valores << tela.Q_Itens->fieldByName(QStringLiteral("DESCRICAO")).asString();
                return valores;
            };
            clica(1);
            QCOMPARE(itens(), (QStringList{"Arruela", "Bobina", "Caixa"}));
            clica(0);
            const QStringList ordenado = base + QStringList{QStringLiteral("/* Clausula WHERE */"),
                                                            QStringLiteral("/* Clausula ORDER BY */"),
                                                            QStringLiteral("ORDER BY \"ITEM\"")};
            QCOMPARE(tela.Q_Itens->sql(), ordenado);
            QCOMPARE(itens(), (QStringList{"Bobina", "Arruela", "Caixa"}));
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        });
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
    }

    // The questions and captions in the three languages; the second generation asks in
    // Portuguese whatever the language.
    void textosNasTresLinguas_data()
    {
        QTest::addColumn<int>("lingua");
        QTest::addColumn<QStringList>("textos");   // IDS_0, IDS_1, Novo, Sair, Adiciona, Exclui
        QTest::newRow("português") << 1
                                   << QStringList{PerguntaExcluir, PerguntaGravar, "&Novo", "&Sair", "&Adiciona", "&Exclui"};
        QTest::newRow("espanhol") << 2
                                  << QStringList{"Desea borrar el registro?", "Desea gravar el registro?", "&Nuevo",
                                                 "&Salir", "&Agrega", "&Borra"};
        QTest::newRow("inglês") << 3
                                << QStringList{"Do you delete record?", "Do you save record?", "&New", "E&xit", "&Add",
                                               "&Delete"};
    }
    void textosNasTresLinguas()
    {
        QFETCH(int, lingua);
        QFETCH(QStringList, textos);
        Fixture fx;
        Tela5 tela;
        Tela2 tela2;
        ui::LanguageDispatcher::instance()->setActiveLanguage(lingua == 3 ? 2 : 3);
        ui::LanguageDispatcher::instance()->setActiveLanguage(lingua);
        QTRY_COMPARE(tela.B_Novo->caption(), textos.at(2));
        QCOMPARE(tela.IDS_0(), textos.at(0));
        QCOMPARE(tela.IDS_1(), textos.at(1));
        QCOMPARE((QStringList{tela.Novo1->text(), tela.B_Sair->caption(), tela.Sair1->text(), tela.Adiciona1->text(),
                              tela.Exclui1->text()}),
                 (QStringList{textos.at(2), textos.at(3), textos.at(3), textos.at(4), textos.at(5)}));
        QCOMPARE(tela.B_Grava->caption(), QStringLiteral("&Grava"));   // Portuguese only
        QCOMPARE(tela.B_Grava->hint(), QStringLiteral("Gravar e fechar a tela"));
        QTRY_COMPARE(tela2.B_Novo->caption(), textos.at(2));
        QCOMPARE(tela2.B_Grava->hint(), QStringLiteral("Grava e fecha a tela"));

        // Through the screens' own questions.
        ui::ScriptedMessages mensagens;
        mensagens.expect(textos.at(0), ui::MessageButton::No).expect(PerguntaExcluir, ui::MessageButton::No);
        tela.ExcluiRegistro(fx.lista, true, 0);
        tela2.ExcluiRegistro(fx.lista);
        mensagens.expect(textos.at(1), ui::MessageButton::No);
        ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
            tela.digita(tela.edtNome, QStringLiteral("x"));
            tela.tecla(Qt::Key_Escape);
        });
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
    }

    // Screen readers find every edit by its caption and every command by its own.
    void acessibilidade()
    {
        Fixture fx;
        Tela5 tela;
        ui::runInModal(tela, [&] { tela.AlteraRegistro(fx.lista); }, [&] {
            const auto nome = [](QObject *o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
            QCOMPARE(nome(tela.edtId), QStringLiteral("Código"));
            QCOMPARE(nome(tela.memObs), QStringLiteral("Observação"));
            QCOMPARE((QStringList{nome(tela.B_Novo), nome(tela.B_Grava), nome(tela.B_Sair)}),
                     (QStringList{"Novo", "Grava", "Sair"}));
            QCOMPARE(QAccessible::queryAccessibleInterface(tela.B_Grava)->text(QAccessible::Description),
                     QStringLiteral("Gravar e fechar a tela"));
            // Every field is reached from the first by Enter, in order.
            QVERIFY(tela.edtId->hasFocus());
            for (QWidget *proximo : std::initializer_list<QWidget *>{tela.edtNome, tela.edtValor, tela.memObs}) {
                tela.tecla(Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), proximo);
            }
        });
    }
};

QTEST_MAIN(TestDetailGrid)
#include "tst_framework_detailgrid.moc"
