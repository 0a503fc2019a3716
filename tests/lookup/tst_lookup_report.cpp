// The report lookup (TF_PesquisaGlobal5Report) on a small development database, driven by keys
// and clicks: ticking rows (Space, the tick's check box, a double click, select all, untick all,
// invert), the activity filter and its colours, the result's shape, cancelling, errors of an
// opening shown and answered with none, and what a search binds instead of writing.

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <functional>

#include "engine/Query.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "tests/harness/ReportLookupPage.h"
#include "tests/lookup/LookupTestDriver.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/LanguageDispatcher.h"

using lookuptest::digitar;
using lookuptest::linhaWhere;
using testsupport::FixtureDatabase;

namespace {

void quandoAbrir(const std::function<void(TF_PesquisaGlobal5Report &)> &steps)
{
    lookuptest::quandoAbrir<TF_PesquisaGlobal5Report>(steps);
}

// The first column of a multiple selection is the tick: the codes are read by name.
QList<int> codigos(dbe::Query &query)
{
    return lookuptest::codigos(query, QStringLiteral("CODIGO"));
}

const QString Tabela = QStringLiteral("DURVO_MAT__TESTE_RELATORIO");
// SEL comes from MARCADO: rows 2 and 3 start ticked. Row 4 has no name.
const QString ComMarca = QStringLiteral(
    "SELECT MARCADO SEL, CODIGO, NOME FROM DURVO_MAT.TESTE_RELATORIO ORDER BY CODIGO");
const QString ComSituacao = QStringLiteral(
    "SELECT MARCADO SEL, CODIGO, NOME, ATIVO FROM DURVO_MAT.TESTE_RELATORIO ORDER BY CODIGO");
const QString SemMarca = QStringLiteral("SELECT CODIGO, NOME FROM DURVO_MAT.TESTE_RELATORIO ORDER BY CODIGO");
constexpr int CampoCodigo = 1;    // 0-based, after SEL
constexpr int CampoNome = 2;      // 0-based, after SEL
constexpr int PesquisaNome = 2;   // 1-based in ComboBox1 once SEL is gone

struct Ambiente
{
    FixtureDatabase db;
    TF_PesquisaGlobal5Report dialog;   // declared after the database, so freed before it

    // The dialog asked for `sql`, returning codes and searching by name unless told otherwise.
    TF_PesquisaGlobal5Report &pedir(const QString &sql, bool multipla = true)
    {
        dialog.parametrosPesquisa.Sql = sql;
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = multipla;
        dialog.parametrosPesquisa.ResultField = CampoCodigo;
        dialog.parametrosPesquisa.DefaultField = PesquisaNome;
        return dialog;
    }

    Ambiente()
    {
        db.bindAlias();
        db.exec(QStringLiteral("CREATE TABLE ") + Tabela
                + QStringLiteral(" (CODIGO NUMBER(10), NOME VARCHAR2(60), ATIVO NUMBER(1), MARCADO NUMBER(1))"));
        const QList<QVariantList> rows{
            {1, QStringLiteral("Parafuso"), 1, 0},
            {2, QStringLiteral("Porca"), 1, 1},
            {3, QStringLiteral("Arruela"), 0, 1},
            {4, QVariant(), 1, 0},
            {5, QStringLiteral("O'Brien 50%"), 0, 0},
        };
        for (const QVariantList &row : rows)
            db.exec(QStringLiteral("INSERT INTO ") + Tabela + QStringLiteral(" VALUES (?1, ?2, ?3, ?4)"), row);
    }
};


QStringList lista(const std::unique_ptr<QStringList> &result)
{
    return result ? *result : QStringList{QStringLiteral("<nenhuma>")};
}

// The grid row moved to by keys from the first row.
void irParaLinha(ui::DataGrid &grid, int row)
{
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.currentRow(), row);
}

void clicarMarca(ui::DataGrid &grid, int row)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

QColor corDoTexto(ui::DataGrid &grid, int row, int column)
{
    return grid.model()->index(row, column).data(Qt::ForegroundRole).value<QColor>();
}

} // namespace

class TestPesquisaRelatorio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ui::clearModalCallbacks(); }
    void cleanup() { lookup::freePesquisaGlobal5Report(); }

    void marcacao_data();
    void marcacao();
    void duploCliqueMarcaEAceita();
    void formaDoResultado_data();
    void formaDoResultado();
    void cancelarDevolveNenhuma_data();
    void cancelarDevolveNenhuma();
    void erroAoAbrirMostrado_data();
    void erroAoAbrirMostrado();
    void erroMostradoPelaCaixaDeErro();
    void situacao_data();
    void situacao();
    void nenhumaSituacaoMarcada();
    void textoVazioNaoFiltra();
    void valorLigadoNaPesquisa_data();
    void valorLigadoNaPesquisa();
    void erroNaPesquisaMantemAberto();
    void umaPesquisaAoMostrar_data();
    void umaPesquisaAoMostrar();
    void primeiraColunaComLarguraMinima_data();
    void primeiraColunaComLarguraMinima();
    void controlesTemNomeAcessivel_data();
    void controlesTemNomeAcessivel();
    void materiaisDoHarnessPorTeclas_data();
    void materiaisDoHarnessPorTeclas();
};

// --- ticking -------------------------------------------------------------------------------------

void TestPesquisaRelatorio::marcacao_data()
{
    QTest::addColumn<QStringList>("acoes");
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<int>("linhaFinal");

    QTest::newRow("marcas do comando") << QStringList{} << QStringList{"2", "3"} << 0;
    QTest::newRow("espaco marca") << QStringList{"espaco:0"} << QStringList{"1", "2", "3"} << 0;
    QTest::newRow("espaco desmarca") << QStringList{"espaco:1"} << QStringList{"3"} << 1;
    QTest::newRow("clique no quadro") << QStringList{"clique:4"} << QStringList{"2", "3", "5"} << 4;
    QTest::newRow("clique duas vezes volta") << QStringList{"clique:4", "clique:4"} << QStringList{"2", "3"} << 4;
    QTest::newRow("selecionar todos") << QStringList{"linha:3", "todos"} << QStringList{"1", "2", "3", "4", "5"} << 3;
    QTest::newRow("desmarcar todos") << QStringList{"linha:2", "nenhum"} << QStringList{} << 2;
    QTest::newRow("inverter") << QStringList{"linha:1", "inverter"} << QStringList{"1", "4", "5"} << 1;
    QTest::newRow("inverter duas vezes") << QStringList{"inverter", "inverter"} << QStringList{"2", "3"} << 0;
    QTest::newRow("todos e depois espaco") << QStringList{"todos", "espaco:2"} << QStringList{"1", "2", "4", "5"} << 2;
    QTest::newRow("nova pesquisa volta as marcas") << QStringList{"todos", "pesquisar"} << QStringList{"2", "3"} << 0;
}

// The ticks go to the result (the ResultField of each ticked row, in query order) and never to
// the database; the walk over all rows comes back to the row the user was on.
void TestPesquisaRelatorio::marcacao()
{
    QFETCH(QStringList, acoes);
    QFETCH(QStringList, esperado);
    QFETCH(int, linhaFinal);

    Ambiente ambiente;
    const QStringList antes = ambiente.db.tableRows(Tabela);
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComMarca);
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QVERIFY(d.pnlMultiplasSelecao->isVisible());
        QCOMPARE(codigos(*d.Query), (QList<int>{1, 2, 3, 4, 5}));
        for (const QString &acao : acoes) {
            const int linha = acao.section(QLatin1Char(':'), 1).toInt();
            if (acao.startsWith(QLatin1String("espaco"))) {
                irParaLinha(*d.DBGrid1, linha);
                QTest::keyClick(d.DBGrid1, Qt::Key_Space);
            } else if (acao.startsWith(QLatin1String("clique"))) {
                clicarMarca(*d.DBGrid1, linha);
            } else if (acao.startsWith(QLatin1String("linha"))) {
                irParaLinha(*d.DBGrid1, linha);
            } else if (acao == QLatin1String("todos")) {
                QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
            } else if (acao == QLatin1String("nenhum")) {
                QTest::mouseClick(d.b_DesmarcarTodos, Qt::LeftButton);
            } else if (acao == QLatin1String("inverter")) {
                QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
            } else if (acao == QLatin1String("pesquisar")) {
                d.Word_Search->setFocus();
                QTest::keyClick(d.Word_Search, Qt::Key_Return);
            }
        }
        QCOMPARE(d.DBGrid1->currentRow(), linhaFinal);
        // The grid's check boxes show what the query holds.
        for (int row = 0; row < d.DBGrid1->model()->rowCount(); ++row)
            QCOMPARE(d.DBGrid1->model()->index(row, 0).data(ui::DataSetModel::RawValueRole).toString() == "1",
                     esperado.contains(QString::number(row + 1)));
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    const auto result = dialog.Open();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(lista(result), esperado);
    QCOMPARE(ambiente.db.tableRows(Tabela), antes);
}

void TestPesquisaRelatorio::duploCliqueMarcaEAceita()
{
    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComMarca);
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) { testsupport::doubleClickCell(*d.DBGrid1, 4, CampoNome); });
    const auto result = dialog.Open();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(lista(result), (QStringList{"2", "3", "5"}));
}

// --- the result --------------------------------------------------------------------------------

void TestPesquisaRelatorio::formaDoResultado_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multipla");
    QTest::addColumn<int>("campoResultado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("linha");
    QTest::addColumn<QStringList>("esperado");

    // Single selection: every field of the current row.
    QTest::newRow("simples") << SemMarca << false << 1 << QString() << 1 << QStringList{"2", "Porca"};
    QTest::newRow("simples campo nulo") << SemMarca << false << 1 << QString() << 3 << QStringList{"4", ""};
    // Multiple selection, several rows: the ResultField of the ticked ones.
    QTest::newRow("multipla nomes") << ComMarca << true << CampoNome << QString() << 0
                                    << QStringList{"Porca", "Arruela"};
    // Multiple selection, one row left by the search (accepted at once): every field of it,
    // ticked or not.
    QTest::newRow("um achado marcado") << ComMarca << true << CampoCodigo << "arruela" << 0
                                       << QStringList{"1", "3", "Arruela"};
    QTest::newRow("um achado sem marca") << ComMarca << true << CampoCodigo << "parafu" << 0
                                         << QStringList{"0", "1", "Parafuso"};
    // One row from the start: the dialog opens on it, and OK returns every field of it.
    QTest::newRow("uma linha ao abrir") << QStringLiteral("SELECT MARCADO SEL, CODIGO, NOME FROM DURVO_MAT.TESTE_RELATORIO "
                                                         "WHERE CODIGO = 1")
                                        << true << CampoCodigo << QString() << 0 << QStringList{"0", "1", "Parafuso"};
}

void TestPesquisaRelatorio::formaDoResultado()
{
    QFETCH(QString, sql);
    QFETCH(bool, multipla);
    QFETCH(int, campoResultado);
    QFETCH(QString, texto);
    QFETCH(int, linha);
    QFETCH(QStringList, esperado);

    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(sql, multipla);
    dialog.parametrosPesquisa.ResultField = campoResultado;
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QCOMPARE(d.pnlMultiplasSelecao->isVisible(), multipla);
        QCOMPARE(d.DBGrid1->isColumnVisible(QStringLiteral("SEL")), multipla);
        QCOMPARE(d.ComboBox1->findText(QStringLiteral("SEL")), -1);
        if (!texto.isEmpty()) {
            d.Word_Search->setFocus();
            digitar(d.Word_Search, texto);
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            QVERIFY(!d.isVisible());   // the single hit accepted
            return;
        }
        QVERIFY(d.isVisible());
        irParaLinha(*d.DBGrid1, linha);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    const auto result = dialog.Open();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(lista(result), esperado);
    // Each caller starts from the defaults.
    QVERIFY(dialog.parametrosPesquisa.Sql.isEmpty());
    QCOMPARE(dialog.parametrosPesquisa.utilizaMultiplasSelecao, false);
    QCOMPARE(dialog.parametrosPesquisa.ResultField.toInt(), 1);
    QVERIFY(!dialog.Query->isActive());
}

void TestPesquisaRelatorio::cancelarDevolveNenhuma_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("Esc na grade") << "grade";
    QTest::newRow("Esc na caixa de texto") << "texto";
    QTest::newRow("botao Cancela") << "botao";
}

// Cancel returns none and brings the defaults back: a second opening with no statement set
// fails, and the failure is shown, not taken for another cancel.
void TestPesquisaRelatorio::cancelarDevolveNenhuma()
{
    QFETCH(QString, como);
    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComSituacao);
    dialog.parametrosPesquisa.EscondeCheckAtivoInativo = true;
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QTest::keyClick(d.DBGrid1, Qt::Key_Space);   // a tick that must not come back
        if (como == QLatin1String("grade")) {
            d.DBGrid1->setFocus();
            QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
        } else if (como == QLatin1String("texto")) {
            d.Word_Search->setFocus();
            QTest::keyClick(d.Word_Search, Qt::Key_Escape);
        } else {
            QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
        }
        QVERIFY(!d.isVisible());
    });
    QVERIFY(!dialog.Open());
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QVERIFY(dialog.parametrosPesquisa.Sql.isEmpty());
    QVERIFY(dialog.parametrosPesquisa.nomeCampoAtivo.isEmpty());
    QCOMPARE(dialog.parametrosPesquisa.EscondeCheckAtivoInativo, false);
    QCOMPARE(dialog.parametrosPesquisa.utilizaMultiplasSelecao, false);
    QCOMPARE(dialog.parametrosPesquisa.DefaultField.toInt(), 2);
    QCOMPARE(dialog.parametrosPesquisa.DefaultOperator.toInt(), 3);

    quandoAbrir([](TF_PesquisaGlobal5Report &) { QFAIL("the dialog was shown"); });
    QVERIFY(!dialog.Open());
    QCOMPARE(errors.size(), 1);
    ui::clearModalCallbacks();
}

// --- errors of an opening ------------------------------------------------------------------------

void TestPesquisaRelatorio::erroAoAbrirMostrado_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multipla");
    QTest::addColumn<QString>("campoAtivo");
    QTest::addColumn<QString>("mensagem");   // empty: the database's own message

    QTest::newRow("comando invalido") << "SELECT FROM NADA" << false << QString() << QString();
    QTest::newRow("tabela inexistente") << "SELECT A FROM DURVO_MAT.NAO_EXISTE" << false << QString() << QString();
    QTest::newRow("situacao fora do comando") << ComMarca << true << "SITUACAO"
                                              << "A coluna de situação SITUACAO não é uma coluna da pesquisa.";
    QTest::newRow("situacao com SQL") << ComSituacao << true << "ATIVO\" = 1 OR \"1"
                                      << "A coluna de situação ATIVO\" = 1 OR \"1 não é uma coluna da pesquisa.";
    QTest::newRow("situacao com DROP") << ComSituacao << true << "ATIVO; DROP TABLE DURVO_MAT.TESTE_RELATORIO"
                                       << "A coluna de situação ATIVO; DROP TABLE DURVO_MAT.TESTE_RELATORIO não é uma "
                                          "coluna da pesquisa.";
    QTest::newRow("palavra ATIVO sem a coluna") << QStringLiteral("SELECT MARCADO SEL, CODIGO FROM DURVO_MAT.TESTE_RELATORIO "
                                                                  "WHERE ATIVO = 1")
                                                << true << QString()
                                                << "A coluna de situação ATIVO não é uma coluna da pesquisa.";
    QTest::newRow("multipla sem SEL") << SemMarca << true << QString() << "A primeira coluna da pesquisa deve ser SEL.";
    QTest::newRow("colunas demais") << QStringLiteral("SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J FROM DUAL")
                                    << false << QString() << "A pesquisa tem 10 colunas; o máximo é 9.";
}

void TestPesquisaRelatorio::erroAoAbrirMostrado()
{
    QFETCH(QString, sql);
    QFETCH(bool, multipla);
    QFETCH(QString, campoAtivo);
    QFETCH(QString, mensagem);

    Ambiente ambiente;
    const QStringList antes = ambiente.db.tableRows(Tabela);
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(sql, multipla);
    dialog.parametrosPesquisa.nomeCampoAtivo = campoAtivo;
    quandoAbrir([](TF_PesquisaGlobal5Report &) { QFAIL("the dialog was shown"); });
    QVERIFY(!dialog.Open());
    ui::clearModalCallbacks();
    QCOMPARE(errors.size(), 1);
    if (mensagem.isEmpty())
        QVERIFY(!errors.first().isEmpty());
    else
        QCOMPARE(errors.first(), mensagem);
    QVERIFY(dialog.parametrosPesquisa.Sql.isEmpty());
    QVERIFY(dialog.parametrosPesquisa.nomeCampoAtivo.isEmpty());
    QCOMPARE(ambiente.db.tableRows(Tabela), antes);
}

// With no exception handler installed the failure reaches the user in an error box.
void TestPesquisaRelatorio::erroMostradoPelaCaixaDeErro()
{
    Ambiente ambiente;
    ui::ScriptedMessages messages;
    messages.expect(ui::MessageType::Error, QStringLiteral("A coluna de situação SITUACAO não é uma coluna da pesquisa."));
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComMarca);
    dialog.parametrosPesquisa.nomeCampoAtivo = QStringLiteral("SITUACAO");
    QVERIFY(!dialog.Open());
    QVERIFY2(messages.allConsumed(), qPrintable(messages.pending().join('\n')));
}

// --- activity ----------------------------------------------------------------------------------

void TestPesquisaRelatorio::situacao_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("campoAtivo");
    QTest::addColumn<bool>("escondeCaixas");
    QTest::addColumn<QStringList>("cliques");
    QTest::addColumn<QList<int>>("codigosVistos");

    const QString comAlias = QStringLiteral(
        "SELECT MARCADO SEL, CODIGO, NOME, ATIVO \"Situação\" FROM DURVO_MAT.TESTE_RELATORIO ORDER BY CODIGO");
    QTest::newRow("ativos ao abrir") << ComSituacao << QString() << false << QStringList{} << QList<int>{1, 2, 4};
    QTest::newRow("ativos e inativos") << ComSituacao << QString() << false << QStringList{"chkInativos"}
                                       << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("so inativos") << ComSituacao << QString() << false << QStringList{"chkInativos", "chkAtivos"}
                                 << QList<int>{3, 5};
    QTest::newRow("coluna dada com acento") << comAlias << QString::fromUtf8("SITUAÇÃO") << false
                                            << QStringList{"chkInativos", "chkAtivos"} << QList<int>{3, 5};
    QTest::newRow("caixas escondidas") << ComSituacao << QString() << true << QStringList{} << QList<int>{1, 2, 4};
}

// The activity column filters the rows and is neither shown nor searched; the rows are black when
// active, red when not, the focused row white on dark blue.
void TestPesquisaRelatorio::situacao()
{
    QFETCH(QString, sql);
    QFETCH(QString, campoAtivo);
    QFETCH(bool, escondeCaixas);
    QFETCH(QStringList, cliques);
    QFETCH(QList<int>, codigosVistos);

    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(sql);
    dialog.parametrosPesquisa.nomeCampoAtivo = campoAtivo;
    dialog.parametrosPesquisa.EscondeCheckAtivoInativo = escondeCaixas;
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QVERIFY(d.pnlAtivo->isVisible());
        QCOMPARE(d.chkAtivos->isVisible(), !escondeCaixas);
        QVERIFY(d.chkAtivos->isChecked());
        QVERIFY(!d.chkInativos->isChecked());
        const QString situacao = d.Query->fieldNames().last();
        QCOMPARE(d.ComboBox1->findText(situacao), -1);
        QVERIFY(!d.DBGrid1->isColumnVisible(situacao));
        for (const QString &caixa : cliques)
            QTest::mouseClick(d.findChild<QCheckBox *>(caixa), Qt::LeftButton);
        QCOMPARE(codigos(*d.Query), codigosVistos);

        const int linhas = d.DBGrid1->model()->rowCount();
        QVERIFY(linhas > 1);
        irParaLinha(*d.DBGrid1, linhas - 1);
        for (int row = 0; row < linhas; ++row) {
            const bool ativo = d.DBGrid1->dataModel()->value(row, situacao).toInt() == 1;
            for (int column = 0; column < d.DBGrid1->model()->columnCount(); ++column) {
                if (row == linhas - 1) {
                    QCOMPARE(corDoTexto(*d.DBGrid1, row, column), TF_PesquisaGlobal5Report::FocusedText);
                    QCOMPARE(d.DBGrid1->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>(),
                             QColor(10, 36, 106));
                } else {
                    QCOMPARE(corDoTexto(*d.DBGrid1, row, column), ativo ? QColor(Qt::black) : QColor(Qt::red));
                }
            }
        }
    });
    QVERIFY(!dialog.Open());
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

// Neither box checked: the message, and the rows stay as they were.
void TestPesquisaRelatorio::nenhumaSituacaoMarcada()
{
    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    ui::ScriptedMessages messages;
    messages.expect(ui::MessageType::Information, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComSituacao);
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);
        QVERIFY(d.isVisible());
        QCOMPARE(codigos(*d.Query), (QList<int>{1, 2, 4}));
    });
    QVERIFY(!dialog.Open());
    QVERIFY2(messages.allConsumed(), qPrintable(messages.pending().join('\n')));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

// --- the search ----------------------------------------------------------------------------------

// No text, no condition: "Contendo" on an empty text would drop the row whose name is null.
void TestPesquisaRelatorio::textoVazioNaoFiltra()
{
    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComMarca);
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("NOME"));
        QCOMPARE(d.ComboBox2->currentText(), QStringLiteral("Contendo"));
        QCOMPARE(codigos(*d.Query), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(linhaWhere(d.Query->sql()), QString());
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_Space);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        QCOMPARE(codigos(*d.Query), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(linhaWhere(d.Query->sql()), QString());
    });
    QVERIFY(!dialog.Open());
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

void TestPesquisaRelatorio::valorLigadoNaPesquisa_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("achados");

    const QString nomeESituacao = QStringLiteral("WHERE Upper(\"NOME\") LIKE :VALOR_PESQUISA AND \"ATIVO\" = 1");
    const QString nome = QStringLiteral("WHERE Upper(\"NOME\") LIKE :VALOR_PESQUISA");
    QTest::newRow("apostrofo") << "o'brien" << nome << QList<int>{5};
    QTest::newRow("porcento no dado") << "50%" << nome << QList<int>{5};
    QTest::newRow("porcento curinga") << "p%a" << nome << QList<int>{1, 2};
    QTest::newRow("drop") << "'; DROP TABLE DURVO_MAT.TESTE_RELATORIO; --" << nome << QList<int>{};
    QTest::newRow("aspas duplas") << "\" OR 1=1 --" << nome << QList<int>{};
    QTest::newRow("so ativos") << "r" << nomeESituacao << QList<int>{1, 2};
}

// The typed text is bound, never written into the statement; both activity boxes checked add no
// activity condition, "Ativos" alone adds the quoted column.
void TestPesquisaRelatorio::valorLigadoNaPesquisa()
{
    QFETCH(QString, texto);
    QFETCH(QString, where);
    QFETCH(QList<int>, achados);

    Ambiente ambiente;
    const QStringList antes = ambiente.db.tableRows(Tabela);
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComSituacao);
    QList<int> vistos;
    QString linha;
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        if (!where.contains(QLatin1String("ATIVO")))
            QTest::mouseClick(d.chkInativos, Qt::LeftButton);
        d.Word_Search->setFocus();
        digitar(d.Word_Search, texto);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        vistos = codigos(*d.Query);
        linha = linhaWhere(d.Query->sql());
    });
    const auto result = dialog.Open();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(linha, where);
    QCOMPARE(vistos, achados);
    QCOMPARE(bool(result), achados.size() == 1);   // one row found is accepted at once
    QCOMPARE(ambiente.db.tableRows(Tabela), antes);
}

// A search the database rejects (text against a number column) is shown; the dialog stays open
// and a following search works.
void TestPesquisaRelatorio::erroNaPesquisaMantemAberto()
{
    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComMarca);
    QList<int> depois;
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        d.ComboBox1->setCurrentText(QStringLiteral("CODIGO"));
        d.ComboBox2->setCurrentText(QStringLiteral("="));
        d.Word_Search->setFocus();
        digitar(d.Word_Search, QStringLiteral("abc"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(errors.size(), 1);
        d.Word_Search->clear();
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        depois = codigos(*d.Query);
    });
    QVERIFY(!dialog.Open());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(depois, (QList<int>{1, 2, 3, 4, 5}));
}

// --- showing --------------------------------------------------------------------------------------

void TestPesquisaRelatorio::umaPesquisaAoMostrar_data()
{
    QTest::addColumn<QStringList>("caixasAntes");   // the boxes clicked in the previous showing
    QTest::newRow("ativos deixados") << QStringList{};
    QTest::newRow("inativos deixados sozinhos") << QStringList{"chkInativos", "chkAtivos"};
    QTest::newRow("ambos deixados") << QStringList{"chkInativos"};
}

// Showing resets the boxes to "Ativos" and searches once, whatever the previous showing left: the
// reset neither searches by itself (no "Informe uma das situações" when only "Inativos" was
// left, no single row accepted) nor repeats the search. Typing searches nothing; each Enter
// searches once.
void TestPesquisaRelatorio::umaPesquisaAoMostrar()
{
    QFETCH(QStringList, caixasAntes);
    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    ui::ScriptedMessages messages;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(ComSituacao);
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        for (const QString &caixa : caixasAntes)
            QTest::mouseClick(d.findChild<QCheckBox *>(caixa), Qt::LeftButton);
    });
    QVERIFY(!dialog.Open());

    QList<QStringList> aberturas;
    dialog.Query->beforeOpen = [&aberturas](dbe::Query &query) { aberturas << query.sql(); };
    const auto semRegistro = qScopeGuard([&dialog] { dialog.Query->beforeOpen = nullptr; });
    // One active row only: a search that accepted single hits would close the dialog.
    ambiente.pedir(QStringLiteral(
        "SELECT MARCADO SEL, CODIGO, NOME, ATIVO FROM DURVO_MAT.TESTE_RELATORIO WHERE CODIGO IN (1, 3) ORDER BY CODIGO"));
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QVERIFY(d.chkAtivos->isChecked());
        QVERIFY(!d.chkInativos->isChecked());
        QCOMPARE(codigos(*d.Query), QList<int>{1});
        // The statement opened by the opening itself, then the one search of the showing.
        QCOMPARE(aberturas.size(), 2);
        QCOMPARE(linhaWhere(aberturas.last()), QStringLiteral("WHERE \"ATIVO\" = 1"));
        d.Word_Search->setFocus();
        digitar(d.Word_Search, QStringLiteral("par"));
        QCOMPARE(aberturas.size(), 2);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        QCOMPARE(aberturas.size(), 3);
    });
    const auto result = dialog.Open();
    QCOMPARE(lista(result), (QStringList{"0", "1", "Parafuso", "1"}));   // the search's single hit
    QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.shown().value(0).text));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

void TestPesquisaRelatorio::primeiraColunaComLarguraMinima_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multipla");
    QTest::addColumn<bool>("ajustaAoConteudo");

    // Narrow first data columns ("C": one-digit codes under a one-letter title).
    QTest::newRow("multipla, colunas ajustadas")
        << QStringLiteral("SELECT MARCADO SEL, CODIGO \"C\", NOME, MARCADO \"M\", 2 \"D\" FROM DURVO_MAT.TESTE_RELATORIO")
        << true << true;
    QTest::newRow("simples, colunas ajustadas")
        << QStringLiteral("SELECT CODIGO \"C\", NOME, MARCADO \"M\", 2 \"D\" FROM DURVO_MAT.TESTE_RELATORIO") << false
        << true;
    QTest::newRow("multipla, colunas esticadas")
        << QStringLiteral("SELECT MARCADO SEL, CODIGO \"C\", NOME FROM DURVO_MAT.TESTE_RELATORIO") << true << false;
    QTest::newRow("simples, colunas esticadas")
        << QStringLiteral("SELECT CODIGO \"C\", NOME, MARCADO \"M\" FROM DURVO_MAT.TESTE_RELATORIO") << false << false;
}

// The first data column is at least 50 pixels wide: when the columns fit their contents (more
// than three of them), when the user narrows it, and after a search; three columns or fewer share
// the grid's width.
void TestPesquisaRelatorio::primeiraColunaComLarguraMinima()
{
    QFETCH(QString, sql);
    QFETCH(bool, multipla);
    QFETCH(bool, ajustaAoConteudo);
    constexpr int LarguraMinima = 50;

    Ambiente ambiente;
    testsupport::ReportedErrors errors;
    TF_PesquisaGlobal5Report &dialog = ambiente.pedir(sql, multipla);
    dialog.parametrosPesquisa.DefaultField = 1;
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QHeaderView *cabecalho = d.DBGrid1->horizontalHeader();
        const int primeira = multipla ? 1 : 0;
        QCOMPARE(d.DBGrid1->dataModel()->column(primeira).fieldName, QStringLiteral("C"));
        QCOMPARE(cabecalho->sectionResizeMode(primeira) == QHeaderView::Interactive, ajustaAoConteudo);
        QVERIFY2(cabecalho->sectionSize(primeira) >= LarguraMinima, qPrintable(QString::number(cabecalho->sectionSize(primeira))));
        if (ajustaAoConteudo) {
            // Fitted to its contents it would be narrower; the user cannot narrow it either.
            QVERIFY(cabecalho->sectionSizeHint(primeira) < LarguraMinima);
            cabecalho->resizeSection(primeira, 10);
            QCOMPARE(cabecalho->sectionSize(primeira), LarguraMinima);
            // The other columns keep their own sizes.
            const int estreita = LarguraMinima - 10;
            cabecalho->resizeSection(primeira + 1, estreita);
            QCOMPARE(cabecalho->sectionSize(primeira + 1), estreita);
        }
        // A search keeps the floor.
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        QVERIFY(cabecalho->sectionSize(primeira) >= LarguraMinima);
    });
    QVERIFY(!dialog.Open());
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

// --- accessibility -------------------------------------------------------------------------------

void TestPesquisaRelatorio::controlesTemNomeAcessivel_data()
{
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QString>("ativos");
    QTest::addColumn<QString>("inverter");
    QTest::newRow("portugues") << int(ui::LanguageDispatcher::Portuguese) << "Ativos" << QString::fromUtf8("Inverter Seleção");
    QTest::newRow("espanhol") << int(ui::LanguageDispatcher::Spanish) << "Activos" << QString::fromUtf8("Invertir Selección");
    QTest::newRow("ingles") << int(ui::LanguageDispatcher::English) << "Active" << "Invert Selection";
}

// Every input of the dialog's own is announced by its caption, in the active language, and can
// take the focus from the keyboard.
void TestPesquisaRelatorio::controlesTemNomeAcessivel()
{
    QFETCH(int, idioma);
    QFETCH(QString, ativos);
    QFETCH(QString, inverter);
    TF_PesquisaGlobal5Report dialog;
    ui::LanguageDispatcher::instance()->setActiveLanguage(idioma);
    const auto voltar = qScopeGuard([] {
        ui::LanguageDispatcher::instance()->setActiveLanguage(ui::LanguageDispatcher::Portuguese);
    });
    QCOMPARE(dialog.chkAtivos->text(), ativos);
    QCOMPARE(dialog.b_InverterSelecao->toolTip(), inverter);
    for (QAbstractButton *input : QList<QAbstractButton *>{dialog.chkAtivos, dialog.chkInativos, dialog.b_SelecionarTodos,
                                                           dialog.b_DesmarcarTodos, dialog.b_InverterSelecao}) {
        QVERIFY2(!input->text().isEmpty(), qPrintable(input->objectName()));
        QCOMPARE(input->accessibleName(), input->text().remove(QLatin1Char('&')));
        QVERIFY2(input->focusPolicy() & Qt::TabFocus, qPrintable(input->objectName()));
    }
    QVERIFY(dialog.DBGrid1->focusPolicy() & Qt::TabFocus);
}

// --- the harness page's opening, by keys -------------------------------------------------------------

void TestPesquisaRelatorio::materiaisDoHarnessPorTeclas_data()
{
    QTest::addColumn<QList<int>>("marcadas");   // grid rows ticked with Space before inverting
    QTest::addColumn<bool>("inverter");
    QTest::newRow("duas marcadas e invertidas") << QList<int>{0, 1} << true;
    QTest::newRow("duas marcadas") << QList<int>{0, 2} << false;
    QTest::newRow("nenhuma marcada e invertidas: todas") << QList<int>{} << true;
}

// The harness page's opening (demo materials with their group's activity, several codes) driven
// by keys only: Space ticks rows of the grid, Tab reaches "Inverter Seleção" and Space presses
// it, Shift+Tab goes back to the grid and Enter accepts. The codes of the ticked active
// materials come back in name order.
void TestPesquisaRelatorio::materiaisDoHarnessPorTeclas()
{
    QFETCH(QList<int>, marcadas);
    QFETCH(bool, inverter);

    FixtureDatabase db(FixtureDatabase::Demo);
    db.bindAlias();
    // What the dialog lists at first: the materials of active groups, in name order.
    QStringList ativos;
    {
        dbe::Query query;
        query.setSql(QStringLiteral("SELECT M.CODIGO_MATERIAL FROM DURVO_MAT.MATERIAL M, DURVO_MAT.GRUPO G "
                                    "WHERE G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO "
                                    "AND G.ATIVO = 1 ORDER BY M.NOME"));
        query.open();
        for (query.first(); !query.eof(); query.next())
            ativos << query.field(0).asString();
    }
    QVERIFY(ativos.size() > 3);
    QStringList esperado;
    for (int row = 0; row < ativos.size(); ++row) {
        if (marcadas.contains(row) != inverter)
            esperado << ativos.at(row);
    }

    TF_PesquisaGlobal5Report dialog;
    harness::askMaterials(dialog);
    testsupport::ReportedErrors errors;
    quandoAbrir([&](TF_PesquisaGlobal5Report &d) {
        QVERIFY(d.pnlAtivo->isVisible());
        QVERIFY(d.pnlMultiplasSelecao->isVisible());
        QCOMPARE(d.ComboBox1->currentText(), QString::fromUtf8("Descrição"));
        QCOMPARE(lookuptest::codigos(*d.Query, QString::fromUtf8("Código")).size(), ativos.size());
        for (int row : marcadas) {
            irParaLinha(*d.DBGrid1, row);
            QTest::keyClick(d.DBGrid1, Qt::Key_Space);
        }
        if (inverter) {
            d.DBGrid1->setFocus();
            for (int tab = 0; tab < 20 && QApplication::focusWidget() != d.b_InverterSelecao; ++tab)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), d.b_InverterSelecao);
            QTest::keyClick(d.b_InverterSelecao, Qt::Key_Space);
            for (int tab = 0; tab < 20 && QApplication::focusWidget() != d.DBGrid1; ++tab)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        }
        QCOMPARE(QApplication::focusWidget(), d.DBGrid1);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        QVERIFY(!d.isVisible());
    });
    const auto result = dialog.Open();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(lista(result), esperado);
}

QTEST_MAIN(TestPesquisaRelatorio)
#include "tst_lookup_report.moc"
