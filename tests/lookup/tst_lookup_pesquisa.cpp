// The lookup dialogs (TF_PesquisaGlobal5 and its previous generations TF_PesquisaGlobal2 and
// TF_PesquisaGlobal) on a
// small development database, driven by keys: what a search finds and returns, how the typed
// value reaches the database (bound, never as text), numbers and dates compared as numbers and
// dates, what a rejected search leaves, and what stays from one opening of the module-wide
// dialog to the next.

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <sqlite3.h>
#include <functional>

#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/oracle/Translator.h"
#include "engine/Connection.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "tests/lookup/LookupTestDriver.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/LanguageDispatcher.h"

using lookuptest::codigos;
using lookuptest::digitar;
using lookuptest::linhaWhere;
using lookuptest::quandoAbrir;
using testsupport::FixtureDatabase;

namespace {

// The table's physical name, used for creating, filling and reading it directly. The dialogs name
// it as DURVO_MAT.TESTE_PESQUISA, and the engine resolves the schema prefix to the double
// underscore, so the two spellings must stay in step.
const QString Tabela = QStringLiteral("DURVO_MAT__TESTE_PESQUISA");
// The quoted aliases are the column names a search picks in ComboBox1 and that come back in the
// WHERE line. The statement ends without a condition or an ordering because several cases append
// their own "WHERE" or "ORDER BY" to it.
const QString Consulta = QStringLiteral(
    "SELECT CODIGO \"Código\", NOME \"Nome\", CADASTRO \"Cadastro\" FROM DURVO_MAT.TESTE_PESQUISA");
// Column positions passed to Open count from 1, while Query::field counts from 0: ColunaCodigo 1
// is field(0).
constexpr int ColunaCodigo = 1;
constexpr int ColunaNome = 2;
// The comparison's number as TF_PesquisaGlobal5 takes it: 1 opens on "Iniciado". The previous
// generation orders its list differently, and there 1 opens on "Contendo".
constexpr int Iniciado = 1;
constexpr int Contendo = 3;

// Day, month, year, in the order a Brazilian date is written: dia(15, 5, 2024) is 15 May 2024 at
// midnight, as the day count the engine binds.
double dia(int d, int m, int y)
{
    return dbe::toDays(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// A database with the rows every case searches: codes 1..6 with names that carry quotes,
// accents, "%" and "_", and codes 9, 10 and 100 (numbers that order differently as text) with
// dates that order differently as text.
struct Ambiente
{
    // Tests declare Ambiente before a dialog of their own, so that the dialog and its query are
    // destroyed first, while the database still exists.
    FixtureDatabase db;
    // Collects the errors the dialogs report instead of throwing. A reported error does not fail a
    // test by itself, so the cases look at this list after Open returns.
    testsupport::ReportedErrors errors;

    Ambiente()
    {
        // The tests hand no connection to a dialog, so the alias has to be bound to this database
        // before one opens.
        db.bindAlias();
        // The declared types decide the comparisons: with CODIGO as a number, 10 and 100 are
        // greater than 9, whereas as text "10" comes before "9".
        db.exec(QStringLiteral("CREATE TABLE ") + Tabela + QStringLiteral(" (CODIGO NUMBER(10), NOME VARCHAR2(60), CADASTRO DATE)"));
        // The first six rows have a null CADASTRO, and a null satisfies neither "<" nor ">", so
        // date searches can find only codes 9, 10 and 100.
        const QList<QVariantList> rows{
            {1, QStringLiteral("Parafuso"), QVariant()},
            {2, QStringLiteral("Porca"), QVariant()},
            {3, QStringLiteral("O'Brien Ltda"), QVariant()},
            {4, QStringLiteral("Ação 50%"), QVariant()},
            {5, QStringLiteral("Item_A"), QVariant()},
            {6, QStringLiteral("ItemXA"), QVariant()},
            {9, QStringLiteral("Nove"), dia(15, 5, 2024)},
            {10, QStringLiteral("Dez"), dia(10, 6, 2024)},
            {100, QStringLiteral("Cem"), dia(2, 1, 2025)},
        };
        // The values are bound, so the apostrophe of O'Brien Ltda and the percent of Ação 50% are
        // stored exactly as written here.
        for (const QVariantList &row : rows)
            db.exec(QStringLiteral("INSERT INTO ") + Tabela + QStringLiteral(" VALUES (?1, ?2, ?3)"), row);
    }
};

// For openings that must fail before the dialog shows: a dialog shown anyway fails the test and
// is cancelled.
void naoDeveAbrir()
{
    // The callback stays queued when no dialog appears, so the caller can also check that
    // pendingModalCallbacks() is still 1. init() drops it before the next case, where it would
    // otherwise catch that case's dialog.
    quandoAbrir<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5 &) { QFAIL("the dialog was shown"); });
}

// What a user does: picks column and comparison, the case mode, types the text, presses Enter.
void pesquisar(lookup::LookupDialog &dialog, const QString &coluna, const QString &comparacao, QRadioButton *modo,
              const QString &texto)
{
    // A combo box that is not editable ignores a text it has no item for, so the choice is read
    // back. A failed QCOMPARE leaves only this helper: the caller goes on with its own steps.
    dialog.ComboBox1->setCurrentText(coluna);
    QCOMPARE(dialog.ComboBox1->currentText(), coluna);
    dialog.ComboBox2->setCurrentText(comparacao);
    QCOMPARE(dialog.ComboBox2->currentText(), comparacao);
    // Clicking a radio button that is already checked leaves it checked, so the mode can be given
    // whatever the previous search left chosen.
    modo->click();
    dialog.Word_Search->setFocus();
    // Text of an earlier search stays in the box: without this, searching "abc" and then "10"
    // would search "abc10".
    dialog.Word_Search->clear();
    if (texto.size() > 200)
        dialog.Word_Search->insert(texto);   // long texts as pasted, the key by key way is slow
    else
        digitar(dialog.Word_Search, texto);
    // The search runs before keyClick returns, so the caller can read the rows, the focus and the
    // dialog's visibility right after this helper.
    QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
}


// Maps the mode's name in the data rows to its radio button. The names are compared exactly,
// accents included, and a name that matches neither test gets upper case.
QRadioButton *modo(lookup::LookupDialog &dialog, const QString &name)
{
    if (name == QStringLiteral("Minúsculas"))
        return dialog.RadioMinuscula;
    if (name == QStringLiteral("Idêntico"))
        return dialog.RadioIdentico;
    return dialog.RadioMaiuscula;
}

} // namespace

// Each case builds its own database and runs its dialog from inside a callback, because Open
// blocks until the dialog closes. Slots ending in _data supply the rows of the slot with the same
// name, and the init/cleanup pair runs around each of those rows.
class TestPesquisa : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A callback that no dialog consumed in the previous case would run in the first dialog of
    // this one.
    void init() { ui::clearModalCallbacks(); }
    // The dialogs handed out by F_PesquisaGlobal5() and its siblings keep text, mode and accepted
    // row between openings. Freeing them after each data row, also after a failed one, lets the
    // next row start from a new dialog.
    void cleanup() { lookup::freeLookupDialogs(); }

    void predicado_data();
    void predicado();
    void linhasDaPesquisa();

    void pesquisa_data();
    void pesquisa();
    void cancelarDevolveNulo_data();
    void cancelarDevolveNulo();
    void enterNaGradeAceitaALinha();
    void pesquisaRecusadaMantemOTexto();
    void textoEModoFicamEntreAberturas();
    void colunaRowidEscondida();
    void ordemPeloTitulo();
    void parametrosDoChamador();
    void consultaInvalidaNaoAbre();
    void controlesTemNomeAcessivel();
    void idiomas_data();
    void idiomas();

    void geracao2UmAchadoNaoFecha();
    void geracao2EnterNoPainelPesquisa_data();
    void geracao2EnterNoPainelPesquisa();

    void geracao1OrdemAlternada_data();
    void geracao1OrdemAlternada();
    void geracao1PesquisaPelaPosicao_data();
    void geracao1PesquisaPelaPosicao();
    void geracao1TitulosAlternamAOrdem_data();
    void geracao1TitulosAlternamAOrdem();
    void geracao1ErroNoFiltro();
    void geracao1ResultadosDaLinha();
    void geracao1SemPainelDePesquisa();
    void materialPeloInicio_data();
    void materialPeloInicio();
};

// --- the statement's pieces ----------------------------------------------------------------------

void TestPesquisa::predicado_data()
{
    // "escrito" is what follows the column in the condition, and "ligado" is the value bound to
    // its parameter. The percent signs of a LIKE belong to the bound value, so the statement's
    // text is the same for the three LIKE comparisons.
    QTest::addColumn<QString>("comparacao");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("ligado");

    QTest::newRow("contendo") << "Contendo" << "abc" << "LIKE :VALOR_PESQUISA" << "%abc%";
    QTest::newRow("iniciado") << "Iniciado" << "abc" << "LIKE :VALOR_PESQUISA" << "abc%";
    QTest::newRow("finalizado") << "Finalizado" << "abc" << "LIKE :VALOR_PESQUISA" << "%abc";
    // With "=" the surrounding spaces, tabs and line ends are removed: " \t10\r\n " is bound as
    // "10".
    QTest::newRow("igual aparado") << "=" << " \t10\r\n " << "= :VALOR_PESQUISA" << "10";
    QTest::newRow("menor") << "<" << "10" << "< :VALOR_PESQUISA" << "10";
    QTest::newRow("diferente") << "<>" << "x" << "<> :VALOR_PESQUISA" << "x";
    // The apostrophe is not doubled, since a bound value needs no quoting. Doubling it would
    // search for two apostrophes.
    QTest::newRow("aspas ficam dado") << "Iniciado" << "O'Br" << "LIKE :VALOR_PESQUISA" << "O'Br%";
    // Wildcards typed by the user are passed on unescaped: "a_%b" becomes "a_%b%", where "_"
    // matches one character and "%" any run of them.
    QTest::newRow("curinga do usuario") << "Iniciado" << "a_%b" << "LIKE :VALOR_PESQUISA" << "a_%b%";
}

// Predicado works from its two texts alone, so this case needs no database and never opens the
// dialog.
void TestPesquisa::predicado()
{
    QFETCH(QString, comparacao);
    QFETCH(QString, valor);
    QFETCH(QString, escrito);
    QFETCH(QString, ligado);
    TF_PesquisaGlobal5 dialog;
    const lookup::Predicate p = dialog.Predicado(comparacao, valor);
    QCOMPARE(p.comparison, escrito);
    QCOMPARE(p.value, ligado);
}

// Checks the line layout the searches depend on: the caller's statement becomes a sub-select, and
// two comment lines mark where the condition and the ordering go, so either can be replaced
// without parsing the SQL.
void TestPesquisa::linhasDaPesquisa()
{
    // The order column is trimmed and then quoted with its inner quotes doubled: ' Nome "X" '
    // becomes "Nome ""X""". An empty place for the condition keeps its marker line for the first
    // search.
    QStringList sql = lookup::wrapStatement(QStringLiteral("SELECT 1 A FROM DUAL"), QStringLiteral(" Nome \"X\" "));
    QCOMPARE(sql, (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", "/* Clausula WHERE */",
                               "/* Clausula ORDER BY */", "ORDER BY \"Nome \"\"X\"\"\""}));
    // A second search replaces the first; an ordering replaces the ordering and keeps the search.
    lookup::setWhereLine(sql, QStringLiteral("\"A\" = :VALOR_PESQUISA"));
    // setWhereLine takes a condition already written out, while setOrderByLine takes a bare column
    // name and quotes it itself.
    lookup::setWhereLine(sql, QStringLiteral("\"A\" < :VALOR_PESQUISA"));
    lookup::setOrderByLine(sql, QStringLiteral("A"));
    lookup::setOrderByLine(sql, QStringLiteral("B"));
    // Both markers are still there after the replacements, with one line under each. A second
    // WHERE or ORDER BY line would make the statement invalid.
    QCOMPARE(sql, (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", "/* Clausula WHERE */",
                               "WHERE \"A\" < :VALOR_PESQUISA", "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
}

// --- searching -------------------------------------------------------------------------------------

void TestPesquisa::pesquisa_data()
{
    // "where" is the exact condition line expected in the final statement, and "achados" the codes
    // in CODIGO order, which the ordering added to the query in pesquisa() guarantees.
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("comparacao");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("achados");

    // The column is upper-cased in the statement and the typed text before binding: "parafu" is
    // bound as "PARAFU%" and matches PARAFUSO.
    const QString nomeMaiusculo = QStringLiteral("WHERE Upper(\"Nome\") LIKE :VALOR_PESQUISA");
    QTest::newRow("um achado fecha") << "Nome" << "Iniciado" << "Maiúsculas" << "parafu" << nomeMaiusculo << QList<int>{1};
    QTest::newRow("dois ficam") << "Nome" << "Iniciado" << "Maiúsculas" << "p" << nomeMaiusculo << QList<int>{1, 2};
    QTest::newRow("nenhum fica vazio") << "Nome" << "Iniciado" << "Maiúsculas" << "zz" << nomeMaiusculo << QList<int>{};
    QTest::newRow("apostrofo") << "Nome" << "Iniciado" << "Maiúsculas" << "o'bri" << nomeMaiusculo << QList<int>{3};
    // "p%a" is bound as "P%A%": PARAFUSO and PORCA both start with P and have an A further on.
    QTest::newRow("porcento e curinga") << "Nome" << "Iniciado" << "Maiúsculas" << "p%a" << nomeMaiusculo << QList<int>{1, 2};
    // The value becomes "%50%", in which the typed percent is still a wildcard. Ação 50% is found
    // alone because no other name contains 50.
    QTest::newRow("porcento no dado") << "Nome" << "Finalizado" << "Maiúsculas" << "50%" << nomeMaiusculo << QList<int>{4};
    // "ITEM_A%" matches Item_A and also ItemXA, since "_" stands for any one character.
    QTest::newRow("sublinhado e curinga") << "Nome" << "Iniciado" << "Maiúsculas" << "item_a" << nomeMaiusculo << QList<int>{5, 6};
    // SQLite's built-in upper() changes ASCII letters only, so this row needs an Upper in the
    // engine that also turns ç and ã into Ç and Ã.
    QTest::newRow("acentos maiusculas") << "Nome" << "Contendo" << "Maiúsculas" << "ação" << nomeMaiusculo << QList<int>{4};
    QTest::newRow("acentos minusculas") << "Nome" << "Contendo" << "Minúsculas" << "AÇÃO"
                                        << "WHERE Lower(\"Nome\") LIKE :VALOR_PESQUISA" << QList<int>{4};
    // In this mode neither side is folded, and LIKE has to tell "a" from "A". SQLite's LIKE
    // ignores the case of ASCII letters by default, which would find row 4 here.
    QTest::newRow("identico difere") << "Nome" << "Iniciado" << "Idêntico" << "ação"
                                     << "WHERE \"Nome\" LIKE :VALOR_PESQUISA" << QList<int>{};
    QTest::newRow("identico igual") << "Nome" << "Iniciado" << "Idêntico" << "Ação"
                                    << "WHERE \"Nome\" LIKE :VALOR_PESQUISA" << QList<int>{4};
    // The text arrives as one bound value and matches no name. pesquisa() also compares the
    // table's rows before and after.
    QTest::newRow("drop") << "Nome" << "Contendo" << "Maiúsculas" << "'; DROP TABLE DURVO_MAT.TESTE_PESQUISA; --"
                          << nomeMaiusculo << QList<int>{};
    QTest::newRow("2000 caracteres") << "Nome" << "Contendo" << "Maiúsculas" << QString(2000, QLatin1Char('x'))
                                     << nomeMaiusculo << QList<int>{};
    // A numeric column is compared bare: no case function is written around it, whichever mode is
    // chosen.
    const QString codigo = QStringLiteral("WHERE \"Código\" %1 :VALOR_PESQUISA");
    QTest::newRow("numero maior") << "Código" << ">" << "Maiúsculas" << "9" << codigo.arg(">") << QList<int>{10, 100};
    QTest::newRow("numero menor") << "Código" << "<" << "Maiúsculas" << "10" << codigo.arg("<")
                                  << QList<int>{1, 2, 3, 4, 5, 6, 9};
    QTest::newRow("numero maior igual") << "Código" << ">=" << "Maiúsculas" << "100" << codigo.arg(">=") << QList<int>{100};
    QTest::newRow("numero aparado") << "Código" << "=" << "Identico" << " 10 " << codigo.arg("=") << QList<int>{10};
    // The column is cut to its day with TRUNC, so a time stored with the date does not change the
    // outcome of the comparison.
    const QString cadastro = QStringLiteral("WHERE TRUNC(\"Cadastro\") %1 :VALOR_PESQUISA");
    // The text is read as day/month/year: after 1 June 2024 come 10 June 2024 and 2 January 2025.
    // Read month first, as 6 January, it would also find code 9 of 15 May.
    QTest::newRow("data maior") << "Cadastro" << ">" << "Maiúsculas" << "01/06/2024" << cadastro.arg(">") << QList<int>{10, 100};
    // Code 100 is from 2 January 2025 and stays out. As text, "02/01/2025" and both other dates
    // would sort after "01/01/2025", and nothing would be found.
    QTest::newRow("data menor") << "Cadastro" << "<" << "Maiúsculas" << "01/01/2025" << cadastro.arg("<") << QList<int>{9, 10};
}

// Enter in the search box searches: one row found closes the dialog and returns it, more rows
// leave the dialog open on them, none leaves it empty. The typed text never enters the statement
// nor changes the table.
void TestPesquisa::pesquisa()
{
    QFETCH(QString, coluna);
    QFETCH(QString, comparacao);
    QFETCH(QString, modo);
    QFETCH(QString, texto);
    QFETCH(QString, where);
    QFETCH(QList<int>, achados);

    Ambiente ambiente;
    // A copy of the rows taken before the dialog opens, for checking afterwards that no typed text
    // changed the table.
    const QStringList antes = ambiente.db.tableRows(Tabela);
    TF_PesquisaGlobal5 dialog;
    // Visibility has to be recorded inside the callback: once Open returns the dialog is closed in
    // every case, because quandoAbrir cancels one that is left open.
    bool ficouAberto = false;
    QList<int> vistos;
    // Registered before Open, which blocks. The steps capture locals by reference, which holds
    // because they run during Open, while this function is still on the stack.
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        // The local QString modo hides the helper of that name, hence the "::".
        pesquisar(d, coluna, comparacao, ::modo(d, modo), texto);
        ficouAberto = d.isVisible();
        // With a single row found the dialog has already closed its query and codigos returns an
        // empty list, so that case is checked by the returned value instead.
        vistos = codigos(*d.Query);
        if (ficouAberto) {
            QCOMPARE(d.Word_Search->text(), texto);
            QCOMPARE(QApplication::focusWidget(), d.DBGrid1);   // Enter searched, then the grid
        }
    });
    const QVariant result = dialog.Open(Consulta + QStringLiteral(" ORDER BY CODIGO"), ColunaCodigo, ColunaNome,
                                        Iniciado, pgWordSearch);
    // Checked first, so that a failing row shows the database's message and not just a wrong
    // result.
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    // Closing the query keeps its statement, so the condition line can still be read after Open
    // has returned.
    QCOMPARE(linhaWhere(dialog.Query->sql()), where);
    QCOMPARE(ambiente.db.tableRows(Tabela), antes);
    if (achados.size() == 1) {
        QVERIFY(!ficouAberto);
        QCOMPARE(result.toInt(), achados.first());
    } else {
        QVERIFY(ficouAberto);
        QCOMPARE(vistos, achados);
        // These dialogs were cancelled by quandoAbrir, so rows that were merely listed must not be
        // returned as a choice.
        QVERIFY(result.isNull());
    }
    // The query is closed whether the dialog accepted a row or was cancelled.
    QVERIFY(!dialog.Query->isActive());
}

void TestPesquisa::cancelarDevolveNulo_data()
{
    QTest::addColumn<int>("como");
    QTest::newRow("Esc") << 0;
    QTest::newRow("botao Cancela") << 1;
    QTest::newRow("icone de fechar") << 2;
}

// The three ways of leaving must act alike: the dialog is hidden at once, Open returns no value
// and the query is closed.
void TestPesquisa::cancelarDevolveNulo()
{
    QFETCH(int, como);
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        // With the search panel shown, the text box has the focus at opening, so a user can type
        // straight away.
        QCOMPARE(QApplication::focusWidget(), d.Word_Search);
        if (como == 0)
            QTest::keyClick(d.Word_Search, Qt::Key_Escape);
        else if (como == 1)
            d.B_Cancela->click();
        else
            d.close();
        QVERIFY(!d.isVisible());
    });
    const QVariant result = dialog.Open(Consulta, ColunaCodigo, ColunaNome, Contendo, pgWordSearch);
    QVERIFY(!result.isValid() || result.isNull());
    QVERIFY(!dialog.Query->isActive());
}

// Without the search panel the grid has the focus, and Enter accepts its current row; the order
// column orders the first listing.
void TestPesquisa::enterNaGradeAceitaALinha()
{
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        QVERIFY(!d.Panel1->isVisible());
        QCOMPARE(QApplication::focusWidget(), d.DBGrid1);
        // The grid opens on its first row, so one Down puts it on the second.
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    // By name: Ação 50%, Cem, Dez, ...: the second is Cem (100).
    const QVariant result = dialog.Open(Consulta, ColunaCodigo, ColunaNome, Iniciado, pgSingle, QStringLiteral("Nome"));
    QCOMPARE(result.toInt(), 100);
    // The value keeps the database's numeric type: a NUMBER column comes back as a double, not as
    // an integer or as text.
    QCOMPARE(result.typeId(), QMetaType::Double);
}

// Text that is no number against the numeric code: the database's own error is shown, the dialog
// stays with what was typed, and the next search replaces the rejected one.
void TestPesquisa::pesquisaRecusadaMantemOTexto()
{
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        // The text is bound like any other and it is the conversion to a number that fails, so the
        // error arises when the query is opened by the search.
        pesquisar(d, QStringLiteral("Código"), QStringLiteral("="), d.RadioMaiuscula, QStringLiteral("abc"));
        // The error is reported, not thrown, and is already in the list here. It must be checked
        // before the second search, whose success closes the dialog.
        QCOMPARE(ambiente.errors.size(), 1);
        QVERIFY2(ambiente.errors.first().contains(QLatin1String("ORA-01722")), qPrintable(ambiente.errors.first()));
        QVERIFY(d.isVisible());
        QCOMPARE(d.Word_Search->text(), QStringLiteral("abc"));
        QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("Código"));
        pesquisar(d, QStringLiteral("Código"), QStringLiteral("="), d.RadioMaiuscula, QStringLiteral("10"));
    });
    const QVariant result = dialog.Open(Consulta, ColunaCodigo, ColunaNome, Iniciado, pgWordSearch);
    QCOMPARE(result.toInt(), 10);
    // Still one error: the second search ran without adding its own.
    QCOMPARE(ambiente.errors.size(), 1);
}

// The module-wide dialog keeps the typed text and the case mode; column and comparison come from
// each opening.
void TestPesquisa::textoEModoFicamEntreAberturas()
{
    Ambiente ambiente;
    // The function returns the same dialog on each call, which is what lets state pass from one
    // opening to the next.
    TF_PesquisaGlobal5 *dialog = lookup::F_PesquisaGlobal5();
    QCOMPARE(lookup::F_PesquisaGlobal5(), dialog);
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        QCOMPARE(&d, dialog);
        d.RadioMinuscula->click();
        // Column and comparison are moved away from the values passed to Open, so the second
        // opening can show that they are set again from its arguments.
        d.ComboBox1->setCurrentText(QStringLiteral("Código"));
        d.ComboBox2->setCurrentIndex(5);
        QTest::keyClicks(d.Word_Search, QStringLiteral("PO"));
        // Leaving with Esc keeps the text and the mode too, not just an accepted search.
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
    });
    QVERIFY(dialog->Open(Consulta, ColunaCodigo, ColunaNome, Iniciado, pgWordSearch).isNull());

    QString texto;
    bool minusculas = false;
    QString coluna;
    QString comparacao;
    bool selecionado = false;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        texto = d.Word_Search->text();
        // The kept text comes up selected, so typing replaces it and Enter alone repeats the
        // search.
        selecionado = d.Word_Search->selectedText() == texto;
        minusculas = d.RadioMinuscula->isChecked();
        coluna = d.ComboBox1->currentText();
        comparacao = d.ComboBox2->currentText();
        // The kept text searches in the kept mode: Lower("Nome") LIKE 'po%' finds Porca alone
        // (upper case would find nothing: the text is "PO").
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    const QVariant result = dialog->Open(Consulta, ColunaCodigo, ColunaNome, Iniciado, pgWordSearch);
    QCOMPARE(texto, QStringLiteral("PO"));
    QVERIFY(selecionado);
    QVERIFY(minusculas);
    QCOMPARE(coluna, QStringLiteral("Nome"));
    QCOMPARE(comparacao, QStringLiteral("Iniciado"));
    QCOMPARE(result.toInt(), 2);
}

// ROWID is left out of the column list and hidden in the grid, yet it still counts in the
// positions given to Open: result column 2 is the code, here 10 for "dez".
void TestPesquisa::colunaRowidEscondida()
{
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    QStringList colunas;
    bool rowidVisivel = true;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            colunas << d.ComboBox1->itemText(i);
        rowidVisivel = d.DBGrid1->isColumnVisible(QStringLiteral("ROWID"));
        // Uses the column the dialog opened on, so this search finds "Dez" only if position 3 was
        // translated to "Nome" and not shifted by the missing ROWID.
        pesquisar(d, d.ComboBox1->currentText(), QStringLiteral("Iniciado"), d.RadioMaiuscula, QStringLiteral("dez"));
    });
    // DefaultField counts ROWID: 3 is "Nome".
    const QVariant result = dialog.Open(QStringLiteral("SELECT ROWID, CODIGO \"Código\", NOME \"Nome\" FROM DURVO_MAT.TESTE_PESQUISA"),
                                        2, 3, Iniciado, pgWordSearch);
    QCOMPARE(colunas, (QStringList{"Código", "Nome"}));
    QVERIFY(!rowidVisivel);
    QCOMPARE(result.toInt(), 10);
}

// A title click orders by that column and keeps the search; a second title replaces the first.
void TestPesquisa::ordemPeloTitulo()
{
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    QList<int> porCodigo;
    QList<int> porNome;
    QStringList sql;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        // Searching first gives the title clicks a condition they must preserve. More than one row
        // has to match, or the dialog would close before the clicks.
        pesquisar(d, QStringLiteral("Nome"), QStringLiteral("Contendo"), d.RadioMaiuscula, QStringLiteral("e"));
        QHeaderView *header = d.DBGrid1->horizontalHeader();
        const auto clickTitle = [&](int column) {
            // The middle of the title is clicked because a press near an edge starts a column
            // resize instead.
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        clickTitle(0);
        porCodigo = codigos(*d.Query);
        clickTitle(1);
        porNome = codigos(*d.Query);
        sql = d.Query->sql();
    });
    // The opening itself orders by "Cadastro", so the single ORDER BY line checked below also
    // shows that the first title replaced the caller's ordering.
    dialog.Open(Consulta, ColunaCodigo, ColunaNome, Iniciado, pgWordSearch, QStringLiteral("Cadastro"));
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    // Names with an "E": O'Brien Ltda (3), Item_A (5), ItemXA (6), Nove (9), Dez (10), Cem (100).
    QCOMPARE(porCodigo, (QList<int>{3, 5, 6, 9, 10, 100}));
    QCOMPARE(porNome, (QList<int>{100, 10, 6, 5, 9, 3}));   // binary order: 'X' before '_'
    // Exactly one condition line: neither click dropped the search or added it again.
    QCOMPARE(sql.count(QStringLiteral("WHERE Upper(\"Nome\") LIKE :VALOR_PESQUISA")), 1);
    QStringList ordens;
    for (const QString &line : std::as_const(sql)) {
        if (line.startsWith(QLatin1String("ORDER BY")))
            ordens << line;
    }
    QCOMPARE(ordens, (QStringList{"ORDER BY \"Nome\""}));
}

// The caller's values (a company, a user) reach its statement as parameters, and none stays bound
// for the next opening.
void TestPesquisa::parametrosDoChamador()
{
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    QList<int> vistos;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) { vistos = codigos(*d.Query); });
    // Consulta has no condition, so one with the caller's parameters can be appended. The
    // apostrophe in the value for NOME would break the statement if it were pasted in as text.
    const QString comParametro = Consulta + QStringLiteral(" WHERE CODIGO >= :MINIMO AND NOME <> :NOME ORDER BY CODIGO");
    dialog.Open(comParametro, ColunaCodigo, ColunaNome, Iniciado, pgWordSearch, QString(),
                {{QStringLiteral("MINIMO"), 9}, {QStringLiteral("NOME"), QStringLiteral("x'; DROP")}});
    QCOMPARE(vistos, (QList<int>{9, 10, 100}));
    naoDeveAbrir();
    // The same statement without values must fail. If 9 and the name were still bound from the
    // opening before, it would list rows instead.
    QVERIFY_THROWS_EXCEPTION(dbe::Error, dialog.Open(comParametro, ColunaCodigo, ColunaNome, Iniciado, pgWordSearch));
    // lookup::SearchParam is the name the dialog uses for the typed value, so a caller that brings
    // a parameter of that name is refused.
    QVERIFY_THROWS_EXCEPTION(dbe::Error, dialog.Open(Consulta, ColunaCodigo, ColunaNome, Iniciado, pgWordSearch, QString(),
                                                     {{lookup::SearchParam, 1}}));
    // One callback covers both refused openings: it is still queued, so neither of them showed a
    // dialog.
    QCOMPARE(ui::pendingModalCallbacks(), 1);
}

// An unknown column makes Open throw to its caller. This differs from a search refused later,
// which the open dialog reports and survives.
void TestPesquisa::consultaInvalidaNaoAbre()
{
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    naoDeveAbrir();
    QVERIFY_THROWS_EXCEPTION(dbe::DatabaseError,
                             dialog.Open(QStringLiteral("SELECT NADA FROM DURVO_MAT.TESTE_PESQUISA"), 1, 1, 1, pgWordSearch));
    QCOMPARE(ui::pendingModalCallbacks(), 1);
}

// Every input is announced by its caption, which is its label's text.
void TestPesquisa::controlesTemNomeAcessivel()
{
    TF_PesquisaGlobal5 dialog;
    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    for (QWidget *input : QList<QWidget *>{dialog.ComboBox1, dialog.ComboBox2, dialog.Word_Search}) {
        QLabel *label = nullptr;
        // A label is tied to its input by its buddy, which is also what makes the label's Alt key
        // move the focus there.
        for (QLabel *candidate : labels) {
            if (candidate->buddy() == input)
                label = candidate;
        }
        QVERIFY2(label, qPrintable(input->objectName()));
        // The "&" marks the shortcut letter in the caption and must not be part of the name read
        // aloud.
        QCOMPARE(input->accessibleName(), label->text().remove(QLatin1Char('&')));
    }
    for (QRadioButton *radio : {dialog.RadioMaiuscula, dialog.RadioMinuscula, dialog.RadioIdentico})
        QCOMPARE(radio->accessibleName(), radio->text().remove(QLatin1Char('&')));
}

void TestPesquisa::idiomas_data()
{
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QString>("cancela");
    QTest::addColumn<QString>("identico");
    QTest::addColumn<QString>("valor");
    QTest::newRow("portugues") << int(ui::LanguageDispatcher::Portuguese) << "&Cancela" << "Idêntico" << "Valor";
    QTest::newRow("espanhol") << int(ui::LanguageDispatcher::Spanish) << "&Cancelar" << "Idéntico" << "Valor";
    QTest::newRow("ingles") << int(ui::LanguageDispatcher::English) << "&Cancel" << "Exact" << "Value";
}

// The dispatcher's language reaches an open dialog: captions and the names read aloud; the
// comparison names, written into the search, stay as they are.
void TestPesquisa::idiomas()
{
    QFETCH(int, idioma);
    QFETCH(QString, cancela);
    QFETCH(QString, identico);
    QFETCH(QString, valor);
    TF_PesquisaGlobal5 dialog;
    // Index 3, counted from 0, is "=". It is chosen before the language changes, to show that the
    // switch neither translates it nor moves the selection.
    dialog.ComboBox2->setCurrentIndex(3);
    ui::LanguageDispatcher::instance()->setActiveLanguage(idioma);
    const QString caption = dialog.B_Cancela->text();
    const QString radio = dialog.RadioIdentico->accessibleName();
    const QString edit = dialog.Word_Search->accessibleName();
    const QString comparacao = dialog.ComboBox2->currentText();
    // The dispatcher is shared by the whole program. The texts are copied and Portuguese restored
    // before comparing, because a failed QCOMPARE returns at once and would leave the other
    // language to the following tests.
    ui::LanguageDispatcher::instance()->setActiveLanguage(ui::LanguageDispatcher::Portuguese);
    QCOMPARE(caption, cancela);
    QCOMPARE(radio, identico);
    QCOMPARE(edit, valor);
    QCOMPARE(comparacao, QStringLiteral("="));
}

// --- the previous generation ---------------------------------------------------------------------

// One row found leaves the dialog open on it (Enter in the grid accepts it); the comparisons
// start with "Contendo"; a ROWID column is shown and searchable; the search button is enabled
// without text.
void TestPesquisa::geracao2UmAchadoNaoFecha()
{
    Ambiente ambiente;
    TF_PesquisaGlobal2 dialog;
    QStringList colunas;
    QString comparacao;
    bool pesquisaHabilitada = false;
    QList<int> vistos;
    bool ficouAberto = false;
    quandoAbrir<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2 &d) {
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            colunas << d.ComboBox1->itemText(i);
        comparacao = d.ComboBox2->currentText();
        d.Word_Search->clear();
        // B_Localiza is a null pointer in this generation, so the button is tested for existence
        // and not for visibility.
        pesquisaHabilitada = d.B_Pesquisa->isEnabled() && d.B_Pesquisa->isVisible() && !d.B_Localiza;
        pesquisar(d, QStringLiteral("Nome"), QStringLiteral("Contendo"), d.RadioMaiuscula, QStringLiteral("parafu"));
        ficouAberto = d.isVisible();
        vistos.clear();
        // ROWID is field 0 in this statement, so the code is field 1.
        for (d.Query->first(); !d.Query->eof(); d.Query->next())
            vistos << d.Query->field(1).asInteger();
        // Reading the rows left the query past the last one. It has to go back to the first, since
        // Enter in the grid accepts the current row.
        d.Query->first();
        QCOMPARE(QApplication::focusWidget(), d.DBGrid1);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    const QVariant result = dialog.Open(QStringLiteral("SELECT ROWID, CODIGO \"Código\", NOME \"Nome\" FROM DURVO_MAT.TESTE_PESQUISA"),
                                        2, 3, 1, pgWordSearch);
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    QCOMPARE(colunas, (QStringList{"ROWID", "Código", "Nome"}));
    QCOMPARE(comparacao, QStringLiteral("Contendo"));
    QVERIFY(pesquisaHabilitada);
    QVERIFY(ficouAberto);
    QCOMPARE(vistos, QList<int>{1});
    QCOMPARE(result.toInt(), 1);
}

// The rows hold object names, which the test looks up inside Panel1, so a control that is renamed
// or moved out of the panel fails the case.
void TestPesquisa::geracao2EnterNoPainelPesquisa_data()
{
    QTest::addColumn<QString>("controle");
    QTest::newRow("texto") << "Word_Search";
    QTest::newRow("coluna") << "ComboBox1";
    QTest::newRow("comparacao") << "ComboBox2";
    QTest::newRow("modo") << "RadioIdentico";
}

// Enter on any control of the search panel searches and moves to the grid.
void TestPesquisa::geracao2EnterNoPainelPesquisa()
{
    QFETCH(QString, controle);
    Ambiente ambiente;
    TF_PesquisaGlobal2 *dialog = lookup::F_PesquisaGlobal2();
    QString where;
    QWidget *foco = nullptr;
    QList<int> vistos;
    quandoAbrir<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2 &d) {
        // The text is set directly because the key under test goes to another control in three of
        // the four rows.
        d.Word_Search->setText(QStringLiteral("o"));
        auto *widget = d.Panel1->findChild<QWidget *>(controle);
        QVERIFY(widget);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        where = linhaWhere(d.Query->sql());
        // Recorded before Esc closes the dialog, after which the focus has moved elsewhere.
        foco = QApplication::focusWidget();
        vistos = codigos(*d.Query);
        QVERIFY(d.isVisible());
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    QVERIFY(dialog->Open(Consulta + QStringLiteral(" ORDER BY CODIGO"), 1, 2, 1, pgWordSearch).isNull());
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    QVERIFY(where.contains(QLatin1String("LIKE :VALOR_PESQUISA")));
    // The module-wide dialog lives until cleanup(), so its grid can still be compared after Open
    // has returned.
    QCOMPARE(foco, dialog->DBGrid1);
    QVERIFY(!vistos.isEmpty());
}

// --- the first generation ------------------------------------------------------------------------

namespace {

// A first-generation statement: its sub-select has a condition and an ordering of its own, and
// the typed value is compared in the outer condition.
const QString ConsultaGeracao1 = QStringLiteral(
    "SELECT * FROM (SELECT CODIGO \"Código\", NOME \"Nome\" FROM DURVO_MAT.TESTE_PESQUISA WHERE CODIGO < 50 ORDER BY NOME)\n"
    "WHERE UPPER(\"Nome\") LIKE :WordSearch");

// Clicks the middle of the title, away from the edges that resize. The x position comes from the
// header's viewport, so it holds for a scrolled grid.
void cliqueNoTitulo(ui::DataGrid *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

void TestPesquisa::geracao1OrdemAlternada_data()
{
    // toggleOrderBy works on text alone. It writes the direction in a trailing comment and flips
    // it on the next click on the same column. The expected texts are exact, down to the spaces
    // each rewrite leaves behind.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("sem clausulas") << "SELECT A FROM T\n" << "A"
                                   << "SELECT A FROM T\n order by \"A\" ASC /* ORDER ASC */";
    // The ASC clause for the same column is taken out and written again as DESC. The space before
    // it stays, so each further click adds one.
    QTest::newRow("segundo clique desce") << "SELECT A FROM T\n order by \"A\" ASC /* ORDER ASC */\n" << "A"
                                          << "SELECT A FROM T\n  order by \"A\" DESC /* ORDER DESC */";
    QTest::newRow("terceiro clique sobe") << "SELECT A FROM T\n  order by \"A\" DESC /* ORDER DESC */\n" << "A"
                                          << "SELECT A FROM T\n   order by \"A\" ASC /* ORDER ASC */";
    // A different column starts ascending, whatever direction the previous one had.
    QTest::newRow("outro titulo sobe") << "SELECT A FROM T\n order by \"A\" ASC /* ORDER ASC */\n" << "B"
                                       << "SELECT A FROM T\n  order by \"B\" ASC /* ORDER ASC */";
    // The WHERE inside the parentheses belongs to the sub-select, so the outer statement counts as
    // having no condition.
    QTest::newRow("where so no subselect") << "SELECT * FROM (SELECT A FROM T WHERE A > 1) X\n" << "A"
                                           << "SELECT * FROM (SELECT A FROM T WHERE A > 1) X\n order by \"A\" ASC /* ORDER ASC */";
    // Only the outer clauses are rewritten, in lower case; the sub-select keeps its own WHERE and
    // ORDER BY untouched.
    QTest::newRow("subselect com where e order by")
        << "SELECT * FROM (SELECT A FROM T WHERE A > 1 ORDER BY A) WHERE A < 9 ORDER BY A\n" << "A"
        << "SELECT * FROM (SELECT A FROM T WHERE A > 1 ORDER BY A)  where A < 9 order by \"A\" ASC /* ORDER ASC */";
    // Clause words inside a string, a longer identifier such as NOWHERE or either kind of comment
    // are not taken for clauses. A plain text search would cut this statement in the wrong place.
    QTest::newRow("palavras em texto nome e comentario")
        << "SELECT 'where' W, NOWHERE /* where */ FROM T -- order by x\nWHERE W = 'order by'\n" << "W"
        << "SELECT 'where' W, NOWHERE /* where */ FROM T -- order by x\n where W = 'order by' order by \"W\" ASC /* ORDER ASC */";
    // Letter case does not matter, and "Order" and "By" are recognised as one clause across a line
    // break.
    QTest::newRow("caixa e quebras de linha") << "select a from t\nWhere a = 1\nOrder\n  By a\n" << "a"
                                              << "select a from t\n where a = 1 order by \"a\" ASC /* ORDER ASC */";
    // An ordering by exactly the quoted column, without the direction comment, is removed and none
    // is put in its place.
    QTest::newRow("ordem exata pela coluna sai") << "SELECT A FROM T ORDER BY \"A\"\n" << "A" << "SELECT A FROM T ";
    // The ordering goes on a new line here: appended to the same one, it would become part of the
    // "--" comment.
    QTest::newRow("comentario no fim da condicao") << "SELECT A FROM T WHERE A > 1 -- positivos\n" << "A"
                                                   << "SELECT A FROM T  where A > 1 -- positivos\n order by \"A\" ASC /* ORDER ASC */";
}

// A title click rewrites the statement's own (outer) condition and ordering only.
void TestPesquisa::geracao1OrdemAlternada()
{
    QFETCH(QString, sql);
    QFETCH(QString, coluna);
    QFETCH(QString, esperado);
    QCOMPARE(lookup::toggleOrderBy(sql, coluna), esperado);
}

void TestPesquisa::geracao1PesquisaPelaPosicao_data()
{
    QTest::addColumn<QString>("posicao");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<int>>("esperado");

    // "%O%" finds Parafuso, Porca, O'Brien Ltda, Ação 50% and Nove.
    QTest::newRow("conteudo") << "RadioButton1" << "o" << QList<int>{1, 2, 3, 4, 9};
    // Trimmed and upper-cased, " p " searches "P%". With its leading space kept it would match no
    // name.
    QTest::newRow("iniciado por, aparado") << "RadioButton2" << " p " << QList<int>{1, 2};
    QTest::newRow("finalizado por") << "RadioButton3" << "a" << QList<int>{2, 3, 5, 6};
    QTest::newRow("apostrofo e dado") << "RadioButton1" << "o'b" << QList<int>{3};
    // An empty text leaves only wildcards, which match any name that is not null.
    QTest::newRow("vazio lista tudo") << "RadioButton1" << "" << QList<int>{1, 2, 3, 4, 5, 6, 9, 10, 100};
}

// The typed value, upper-cased and trimmed, is searched where the chosen position says; Enter
// in the text searches and moves to the grid. The dialog opens listing every row with the text
// cleared.
void TestPesquisa::geracao1PesquisaPelaPosicao()
{
    QFETCH(QString, posicao);
    QFETCH(QString, texto);
    QFETCH(QList<int>, esperado);
    Ambiente ambiente;
    TF_PesquisaGlobal *dialog = lookup::F_PesquisaGlobal();
    // Leftover text, put there to show that opening clears it: the first listing would be empty if
    // "antigo" were searched.
    dialog->Word_Search->setText(QStringLiteral("antigo"));
    // This generation takes no arguments in Open: the caller writes the whole statement into
    // Query, with :WordSearch where the typed value goes, and sets the dialog's fields beforehand.
    dialog->Query->setSql(QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\" FROM DURVO_MAT.TESTE_PESQUISA "
                                         "WHERE UPPER(NOME) LIKE :WordSearch ORDER BY CODIGO"));
    dialog->ResultField = 1;
    dialog->WordSearch = true;
    QList<int> primeiraListagem;
    QString textoAoAbrir;
    QList<int> vistos;
    QWidget *foco = nullptr;
    quandoAbrir<TF_PesquisaGlobal>([&](TF_PesquisaGlobal &d) {
        primeiraListagem = codigos(*d.Query);
        textoAoAbrir = d.Word_Search->text();
        QCOMPARE(QApplication::focusWidget(), d.Word_Search);
        d.Panel1->findChild<QRadioButton *>(posicao)->click();
        // The click on the radio button may have moved the focus, and Enter has to come from the
        // text box.
        d.Word_Search->setFocus();
        digitar(d.Word_Search, texto);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        vistos = codigos(*d.Query);
        foco = QApplication::focusWidget();
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    QVERIFY(dialog->Open().isNull());
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    QCOMPARE(textoAoAbrir, QString());
    QCOMPARE(primeiraListagem, (QList<int>{1, 2, 3, 4, 5, 6, 9, 10, 100}));
    QCOMPARE(vistos, esperado);
    QCOMPARE(foco, dialog->DBGrid1);
    QVERIFY(!dialog->Query->isActive());
}

void TestPesquisa::geracao1TitulosAlternamAOrdem_data()
{
    // Each number is the grid column of one title click, counted from 0: {0, 0, 1} clicks the code
    // twice and then the name.
    QTest::addColumn<QList<int>>("cliques");
    QTest::addColumn<QList<int>>("esperado");

    // Rows below 50 whose name has an "O": 1 Parafuso, 2 Porca, 3 O'Brien Ltda, 4 Ação 50%, 9 Nove.
    QTest::newRow("codigo sobe") << QList<int>{0} << QList<int>{1, 2, 3, 4, 9};
    QTest::newRow("codigo desce") << QList<int>{0, 0} << QList<int>{9, 4, 3, 2, 1};
    QTest::newRow("codigo sobe de novo") << QList<int>{0, 0, 0} << QList<int>{1, 2, 3, 4, 9};
    // The name starts ascending although the code was descending: Ação 50%, Nove, O'Brien Ltda,
    // Parafuso, Porca, which is 4, 9, 3, 1, 2.
    QTest::newRow("outro titulo sobe") << QList<int>{0, 0, 1} << QList<int>{4, 9, 3, 1, 2};
    QTest::newRow("nome desce") << QList<int>{1, 1} << QList<int>{2, 1, 3, 9, 4};
}

// Clicks on one title alternate ascending and descending; the search stays. The statement's
// sub-select has a condition and an ordering of its own, which stay where they are.
void TestPesquisa::geracao1TitulosAlternamAOrdem()
{
    QFETCH(QList<int>, cliques);
    QFETCH(QList<int>, esperado);
    Ambiente ambiente;
    ui::ScriptedMessages mensagens;   // no message expected: a refused ordering fails the row
    TF_PesquisaGlobal *dialog = lookup::F_PesquisaGlobal();
    dialog->Query->setSql(ConsultaGeracao1);
    dialog->WordSearch = true;
    QList<int> vistos;
    quandoAbrir<TF_PesquisaGlobal>([&](TF_PesquisaGlobal &d) {
        // No position is chosen, so this also relies on the default being "contains": Parafuso and
        // Porca have their "o" inside the name.
        digitar(d.Word_Search, QStringLiteral("o"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        for (const int coluna : cliques)
            cliqueNoTitulo(d.DBGrid1, coluna);
        vistos = codigos(*d.Query);
    });
    // The steps leave the dialog open and quandoAbrir cancels it, which is why the result is null.
    QVERIFY(dialog->Open().isNull());
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    QCOMPARE(vistos, esperado);
}

// A title click whose statement the database refuses says "Erro no filtro!" and puts the
// previous statement (with its ordering and its search) back.
void TestPesquisa::geracao1ErroNoFiltro()
{
    Ambiente ambiente;
    ui::ScriptedMessages mensagens;
    // The message must be scripted before the click that causes it, and allConsumed() below shows
    // that it really appeared.
    mensagens.expect(ui::MessageType::Error, QStringLiteral("Erro no filtro!"));
    TF_PesquisaGlobal *dialog = lookup::F_PesquisaGlobal();
    // Two columns share the name CODIGO, so the grid needs a made-up name for the second, and
    // ordering by that name is what the database refuses.
    dialog->Query->setSql(QStringLiteral("SELECT A.CODIGO, B.CODIGO FROM DURVO_MAT.TESTE_PESQUISA A, DURVO_MAT.TESTE_PESQUISA B WHERE A.CODIGO = B.CODIGO AND UPPER(A.NOME) LIKE :WordSearch"));
    dialog->WordSearch = true;
    QStringList antes;
    QStringList depois;
    QList<int> vistos;
    quandoAbrir<TF_PesquisaGlobal>([&](TF_PesquisaGlobal &d) {
        digitar(d.Word_Search, QStringLiteral("e"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        // Two clicks give the first column a descending order, a state that can be told apart both
        // from no ordering and from the default direction.
        cliqueNoTitulo(d.DBGrid1, 0);
        cliqueNoTitulo(d.DBGrid1, 0);
        antes = d.Query->sql();
        // The data set names the second CODIGO "CODIGO_1", a name the statement does not know.
        cliqueNoTitulo(d.DBGrid1, 1);
        depois = d.Query->sql();
        vistos = codigos(*d.Query);
    });
    dialog->Open();
    QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    // Makes sure there was an ordering to restore. Without it, equal statements before and after
    // would prove little.
    QVERIFY(antes.join('\n').contains(QLatin1String("DESC")));
    QCOMPARE(depois, antes);
    // Names with an "E", by descending code: the restored statement was also run again with its
    // search value, not just put back as text.
    QCOMPARE(vistos, (QList<int>{100, 10, 9, 6, 5, 3}));
}

// OK returns column ResultField and keeps the whole row for GetResults; a cancelled opening
// returns Null and keeps the row of the last accepted one.
void TestPesquisa::geracao1ResultadosDaLinha()
{
    Ambiente ambiente;
    TF_PesquisaGlobal *dialog = lookup::F_PesquisaGlobal();
    dialog->Query->setSql(ConsultaGeracao1);
    dialog->ResultField = 2;
    dialog->WordSearch = true;
    quandoAbrir<TF_PesquisaGlobal>([&](TF_PesquisaGlobal &d) {
        digitar(d.Word_Search, QStringLiteral("nov"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        // One row found does not close this generation's dialog, so a second Enter, in the grid,
        // accepts it.
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(dialog->Open().toString(), QStringLiteral("Nove"));
    // Positions in GetResults count from 1, and the row can be read after the query has been
    // closed because the dialog keeps its values.
    QCOMPARE(dialog->GetResults(1).toInt(), 9);
    QCOMPARE(dialog->GetResults(2).toString(), QStringLiteral("Nove"));
    QVERIFY(!dialog->Query->isActive());

    quandoAbrir<TF_PesquisaGlobal>([&](TF_PesquisaGlobal &d) {
        // Moves to another row before cancelling, so a dialog that kept the current row instead of
        // the accepted one would be caught.
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    QVERIFY(dialog->Open().isNull());
    QCOMPARE(dialog->GetResults(1).toInt(), 9);
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
}

// Without WordSearch the search panel is hidden, F3 searches nothing, and Enter accepts the row
// the grid is on.
void TestPesquisa::geracao1SemPainelDePesquisa()
{
    Ambiente ambiente;
    TF_PesquisaGlobal *dialog = lookup::F_PesquisaGlobal();
    // The descending order puts code 100 on the first row, where the grid opens. There is no
    // :WordSearch because nothing can be typed.
    dialog->Query->setSql(QStringLiteral("SELECT CODIGO, NOME FROM DURVO_MAT.TESTE_PESQUISA ORDER BY CODIGO DESC"));
    dialog->ResultField = 1;
    dialog->WordSearch = false;
    bool painelVisivel = true;
    bool pesquisaHabilitada = true;
    quandoAbrir<TF_PesquisaGlobal>([&](TF_PesquisaGlobal &d) {
        painelVisivel = d.Panel1->isVisible();
        pesquisaHabilitada = d.Pesquisar1->isEnabled();
        QCOMPARE(QApplication::focusWidget(), d.DBGrid1);
        // With the action disabled F3 must leave the grid on its row, so the Enter that follows
        // still accepts 100.
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(dialog->Open().toInt(), 100);
    QVERIFY(!painelVisivel);
    QVERIFY(!pesquisaHabilitada);
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
}

// --- the material lookup over the demo materials ------------------------------------------------------

void TestPesquisa::materialPeloInicio_data()
{
    // A range on the index needs fixed characters at the start of the pattern. That is decided by
    // the value typed, not by the comparison alone.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("comparacao");
    QTest::addColumn<bool>("pelaFaixa");   // answered from the upper-cased name index
    QTest::newRow("acento digitado em minusculas") << QString::fromUtf8("óleo") << "Iniciado" << true;
    QTest::newRow("varios achados") << "rolamento" << "Iniciado" << true;
    QTest::newRow("prefixo de outro nome") << "papel" << "Iniciado" << true;
    QTest::newRow("apostrofo") << "lixa d'" << "Iniciado" << true;
    // "PER" comes before the first wildcard, which is enough for a range. The LIKE then checks the
    // remainder of each name in it.
    QTest::newRow("sublinhado curinga") << "per_il" << "Iniciado" << true;
    QTest::newRow("porcento no meio") << "c%a" << "Iniciado" << true;
    // The pattern starts with a wildcard, so there is no fixed beginning to look up, although the
    // comparison is still "Iniciado".
    QTest::newRow("porcento primeiro") << "%rol" << "Iniciado" << false;
    QTest::newRow("nenhum") << "zz" << "Iniciado" << true;
    QTest::newRow("contendo") << "de" << "Contendo" << false;
}

// A material lookup as the editors open it, on the demo database: a search by the name's
// beginning is answered from the index on the upper-cased name and finds, in name order, exactly
// the materials the same LIKE finds without it.
void TestPesquisa::materialPeloInicio()
{
    QFETCH(QString, texto);
    QFETCH(QString, comparacao);
    QFETCH(bool, pelaFaixa);

    FixtureDatabase db(FixtureDatabase::Demo);
    db.bindAlias();
    testsupport::ReportedErrors errors;
    const QString materiais = QStringLiteral(
        "SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM DURVO_MAT.MATERIAL ORDER BY NOME");
    // The same search in a shape the engine never gives a range.
    QList<int> esperado;
    {
        // NVL with a null second argument returns UPPER(NOME) unchanged but is no longer the
        // indexed expression, so the reference gives the same rows by another path. The block
        // closes this query before the dialog opens.
        dbe::Query referencia;
        referencia.setSql(QStringLiteral("SELECT CODIGO_MATERIAL FROM DURVO_MAT.MATERIAL "
                                         "WHERE NVL(UPPER(NOME), NULL) LIKE :P ORDER BY NOME"));
        // Upper-cased here in the same way as the dialog does in this mode, so both searches
        // compare the same pattern.
        const QString valor = texto.toUpper();
        referencia.paramByName(QStringLiteral("P")).setAsString(
            comparacao == QLatin1String("Iniciado") ? valor + QLatin1Char('%') : QLatin1Char('%') + valor + QLatin1Char('%'));
        referencia.open();
        for (referencia.first(); !referencia.eof(); referencia.next())
            esperado << referencia.field(0).asInteger();
    }
    TF_PesquisaGlobal5 dialog;
    QList<int> vistos;
    QString plano;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        pesquisar(d, QString::fromUtf8("Descrição"), comparacao, d.RadioMaiuscula, texto);
        vistos = codigos(*d.Query);
        QVariantMap valores;
        // The values are needed because statementFor chooses the SQL by them: "ROL%" can be given
        // a range and "%ROL%" cannot. They can still be read when a single match has already
        // closed the dialog.
        for (dbe::Param *param : d.Query->params())
            valores.insert(param->name().toUpper(), param->value());
        sqlite3 *handle = db.connection().sqliteHandle();
        const dbe::oracle::Translation traducao = dbe::oracle::translate(d.Query->sql().join(QLatin1Char('\n')), handle);
        // Asks SQLite for the plan of the statement the engine would run. The plan comes from
        // preparing it, so the parameters need not be bound.
        const QByteArray explicar = "EXPLAIN QUERY PLAN " + dbe::oracle::statementFor(traducao, valores).toUtf8();
        sqlite3_stmt *passos = nullptr;
        // On an error SQLite leaves the statement pointer null, so returning here leaves nothing
        // to finalize.
        QCOMPARE(sqlite3_prepare_v2(handle, explicar.constData(), -1, &passos, nullptr), SQLITE_OK);
        // Column 3 of each plan row is its readable detail, which names the index when one is
        // used.
        while (sqlite3_step(passos) == SQLITE_ROW)
            plano += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(passos, 3))) + QLatin1Char('\n');
        // An unfinished statement would keep the connection from closing, so it is finalized
        // before the fixture goes away.
        sqlite3_finalize(passos);
    });
    const QVariant result = dialog.Open(materiais, ColunaCodigo, 2, Contendo, pgWordSearch);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // Checked both ways: the index must appear for a fixed beginning and must not appear
    // otherwise. The plan is printed on failure.
    QVERIFY2(plano.contains(QLatin1String("DURVO_MAT__IX_MATERIAL_NOME_MAIUSCULAS")) == pelaFaixa, qPrintable(plano));
    if (esperado.size() == 1)
        QCOMPARE(result.toInt(), esperado.first());   // one row found is accepted at once
    else
        QCOMPARE(vistos, esperado);
}

// QTEST_MAIN creates the QApplication the dialogs need. The test class is declared in a .cpp file,
// so its moc output has to be included after it.
QTEST_MAIN(TestPesquisa)
#include "tst_lookup_pesquisa.moc"
