// The criteria filter of the list screens, driven through a real list screen on a development
// database: Ctrl+F, the criteria typed into the dialog, values bound (never SQL text), dates by
// whole days, refused criteria keeping the list, and the criteria kept between filters.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include "engine/DateTime.h"
#include "engine/Query.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/FilterCriteria.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "tests/framework/ScreenFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/LanguageDispatcher.h"

namespace {

// Most cases here follow one path: a fixture creates and fills a small table, a list screen is
// shown over one of the statements below, and a callback registered beforehand works inside the
// modal filter dialog that Ctrl+F opens. The key press returns only after that dialog is done, so
// the checks on the list's SQL, its rows and the kept criteria come afterwards. Callbacks must
// therefore be registered before the key or click that opens a window, and the screen must be
// active for keys and focus to arrive. The remaining cases build the clause directly from column
// names, filter the purchase request list, or read the dialog's texts by language.
const QString Table = QStringLiteral("DURVO_MAT__TESTE_FILTRO");
// This and the next two texts are matched against the error box of a refused filter, so the line
// break and the spaces around the colon count.
const QString InvalidDate = QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
const QString CriteriaRefused = QStringLiteral("Erro no Critério de Seleção!");
const QString InvalidNumber = QStringLiteral("Número Inválido!\n\rFormato válido : 1.234,56");

// Without criteria the list runs this text as it is, the two markers being plain SQL comments. The
// clause goes in right after the WHERE marker, and the ordering lines have to stay last.
const QStringList PlainStatement{QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM DURVO_MAT.TESTE_FILTRO"),
                                 QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                                 QStringLiteral("ORDER BY ID")};
// The list's columns come from an inline view and VALOR is an expression there, as in the
// request list.
const QStringList WrappedStatement{
    QStringLiteral("SELECT lista.id, lista.nome, lista.valor, lista.data"),
    QStringLiteral("  FROM (SELECT t.id, t.nome, t.valor + 0 valor, t.data FROM DURVO_MAT.TESTE_FILTRO t"),
    QStringLiteral("         WHERE t.id <= :ultimo) lista"),
    QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
    QStringLiteral("ORDER BY lista.id DESC")};

// The list's rows come from the parts of a UNION ALL, whose column types the database works out
// from the rows only: a number typed must be bound as a number to match them.
const QStringList UnionStatement{
    QStringLiteral("SELECT lista.id, lista.nome, lista.valor, lista.data"),
    QStringLiteral("  FROM (SELECT t.id, t.nome, t.valor, t.data FROM DURVO_MAT.TESTE_FILTRO t WHERE t.id <= 2"),
    QStringLiteral("        UNION ALL"),
    QStringLiteral("        SELECT t.id, t.nome, CASE WHEN t.valor > 0 THEN t.valor END, t.data"),
    QStringLiteral("          FROM DURVO_MAT.TESTE_FILTRO t WHERE t.id > 2) lista"),
    QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY 1")};

// A minimal list screen whose grid shows the columns in a different order from the SELECT and
// under other titles, so a test can tell whether the dialog took its names from the grid or from
// the statement.
class FilterScreen : public TF_EntryGrid5
{
public:
    ui::DataGrid *grade = new ui::DataGrid;

    explicit FilterScreen(const QStringList &sql)
    {
        setWindowTitle(QStringLiteral("Lista"));
        ClientLayout->addWidget(grade);
        // The list's titles, in its own order; the filter offers these instead of the names.
        grade->setColumns({{QStringLiteral("NOME"), QStringLiteral("Nome")},
                           {QStringLiteral("ID"), QStringLiteral("Chave")},
                           {QStringLiteral("VALOR"), QStringLiteral("Valor")},
                           {QStringLiteral("DATA"), QStringLiteral("Data")}});
        grade->setDataSource(DS_MainTable);
        MainTable->setSql(sql);
        // Only the wrapped statement has this parameter. 1000 lies above the ids the cases insert,
        // so it cuts off no row, and the cases can check later that filtering left the value
        // alone.
        if (dbe::Param *ultimo = MainTable->findParam(QStringLiteral("ultimo")))
            ultimo->setAsInteger(1000);
    }

    // Walks the whole result and returns the ids in the statement's order, so comparing the list
    // checks the ordering as well as the rows. It moves the screen's cursor and leaves it on the
    // first row.
    QList<int> ids()
    {
        QList<int> values;
        for (MainTable->first(); !MainTable->eof(); MainTable->next())
            values << MainTable->fieldByName(QStringLiteral("ID")).asInteger();
        MainTable->first();
        return values;
    }
};

// Creates the test table when constructed, so each case starts with an empty one and adds its own
// rows. NOME is wide enough for the 2000-character value.
struct FilterFixture : ScreenFixture
{
    FilterFixture()
    {
        db.exec(QStringLiteral("CREATE TABLE %1 (ID NUMBER(10), NOME VARCHAR2(4000), VALOR NUMBER(10), DATA DATE)").arg(Table));
    }
    // The values are bound, so quotes in a name need no escaping. Leaving out data gives an
    // invalid QDateTime, which is stored as NULL; the NULO case relies on such a row.
    void add(int id, const QString &nome, const QVariant &valor, const QDateTime &data = {})
    {
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (?1, ?2, ?3, ?4)").arg(Table),
                {id, nome, valor, data.isValid() ? QVariant(dbe::toDays(data)) : QVariant()});
    }
};

// A criterion as typed: "conector|campo|operador|valor1|valor2".
using Typed = QStringList;

// Splits on the bar and pads to five parts, because fill reads positions 0 to 4 without checking.
// "|Data|NULO" becomes an empty connector, "Data", "NULO" and two empty values. A value that
// itself contains a bar would be cut into extra parts.
Typed criterion(const QString &text)
{
    Typed parts = text.split(QLatin1Char('|'));
    while (parts.size() < 5)
        parts << QString();
    return parts;
}

// The text has to match an entry exactly, case included. A missing entry marks the test as failed
// but only leaves this function, so the caller carries on with the combo unchanged.
void choose(QComboBox *combo, const QString &text)
{
    QVERIFY2(combo->findText(text) >= 0, qPrintable(text));
    combo->setFocus();
    combo->setCurrentIndex(combo->findText(text));
}

// Replaces what the box holds: the old text is selected and deleted, then the new text goes in one
// character at a time. An empty text just clears the box.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Key events carrying each character, accented ones included.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        // The event goes straight to the edit with the character as its text, so no key code or
        // keyboard layout has to exist for letters such as "ã".
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &release);
    }
}

// Adds the criteria with the navigator's insert button and fills them as a user does.
void fill(TF_FiltroGlobal2 *dialog, const QList<Typed> &criteria)
{
    for (const Typed &c : criteria) {
        // The insert makes a new criterion current, and the combos and edits used below then
        // belong to it. After the loop they still point at the last one, which lets a test go on
        // typing there.
        QTest::mouseClick(dialog->NavInsere, Qt::LeftButton);
        // An empty connector leaves the one the dialog proposes, which shows as "E" when a first
        // criterion is displayed again.
        if (!c.at(0).isEmpty())
            choose(dialog->DBComboBox3, c.at(0));
        choose(dialog->DBComboBox1, c.at(1));
        // The operator comes before the values because it decides which value boxes can be
        // written: NULO locks both, ENTRE opens the second. Typing first would go by the state of
        // the earlier operator.
        choose(dialog->DBComboBox2, c.at(2));
        // A locked box is skipped, so a value given in the text for an operator that takes none is
        // silently ignored.
        if (!dialog->DBEdit1->isReadOnly())
            type(dialog->DBEdit1, c.at(3));
        if (!dialog->DBEdit2->isReadOnly())
            type(dialog->DBEdit2, c.at(4));
    }
}

// Opens the filter with Ctrl+F, lets act run inside the dialog, and returns whether it opened.
bool runFilter(FilterScreen &screen, const std::function<void(TF_FiltroGlobal2 *)> &act)
{
    bool opened = false;
    // Registered before the key press, because the modal dialog runs its own event loop inside
    // that call and nothing after it executes until the dialog is gone. The callback refers to
    // locals of this function and to act.
    ui::whenModalOpens([&](QWidget *window) {
        opened = true;
        auto *dialog = qobject_cast<TF_FiltroGlobal2 *>(window);
        // An unexpected window is closed so that its loop ends and the key press below can return.
        if (!dialog) {
            window->close();
            return;
        }
        if (!showActive(dialog))
            qWarning("The filter dialog did not become the active window");
        act(dialog);
        // A failed check inside act only leaves act, with the dialog still open. Closing it here
        // ends the modal loop instead of hanging the run.
        if (dialog->isVisible())
            dialog->close();
    });
    if (!showActive(&screen))
        return false;
    QTest::keyClick(&screen, Qt::Key_F, Qt::ControlModifier);
    // With no dialog the callback is still waiting, and it refers to variables that end with this
    // call; the next modal window would run it.
    if (!opened)
        ui::clearModalCallbacks();
    return opened;
}

// Alt+O, the mnemonic of "&OK": an animated click, so the dialog closes a moment later.
void pressOk(TF_FiltroGlobal2 *dialog)
{
    QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
    // Waits with the event loop running until the delayed click has taken effect. If this returned
    // at once, runFilter would find the dialog still visible and close it before OK was processed.
    QTRY_VERIFY(!dialog->isVisible());
}

// Takes the day first, as the criteria are written, and fixes the year at 2024: at(31, 3, 18, 30)
// is 31 March 2024, 18:30.
QDateTime at(int day, int month, int hour, int minute)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute));
}

} // namespace

// Each slot builds its own fixture and screen, so the cases share no rows. Slots ending in _data
// supply the rows of the slot with the same name; an expected id list in them is in the
// statement's order.
class TestFilter : public QObject
{
    Q_OBJECT

private slots:
    // A dialog a failed case left expected never answers the next case's.
    void init() { ui::clearModalCallbacks(); }

    // A criterion is filled in before cancelling, so the last checks show that what was typed
    // reached neither the statement nor the kept criteria.
    void ctrlFOpensTheFilterOverTheListTitles()
    {
        FilterFixture fx;
        fx.add(1, QStringLiteral("A"), 10);
        FilterScreen screen(PlainStatement);
        QVERIFY(showActive(&screen));
        QStringList captions, names;
        const bool opened = runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            captions << dialog->windowTitle();
            fill(dialog, {criterion(QStringLiteral("|Nome|IGUAL|x"))});
            QComboBox *campo = dialog->DBComboBox1;
            // The entries are copied out while the dialog exists, since it has been released by
            // the time they are compared.
            for (int i = 0; i < campo->count(); ++i)
                names << campo->itemText(i);
            // Every editor is named by its column title and reached with Tab.
            const TF_FiltroGlobal2::CriterionEditors e = dialog->editors(0);
            const QList<std::pair<QWidget *, QString>> named{{e.conector, "Conector"}, {e.campo, "Campo"},
                                                             {e.operador, "Operador"}, {e.valor1, "Valor"},
                                                             {e.valor2, "Valor final"}};
            for (const auto &[widget, name] : named) {
                QCOMPARE(widget->accessibleName(), name);
                QVERIFY(widget->focusPolicy() & Qt::TabFocus);
            }
            QCOMPARE(dialog->Label1->buddy(), e.campo);
            // Starts from a known box, so the Tab that follows tests the order from the field to
            // the operator and not wherever filling left the focus.
            e.campo->setFocus();
            QTest::keyClick(e.campo, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), e.operador);
            QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
        });
        QVERIFY(opened);
        QCOMPARE(captions, QStringList{QStringLiteral("Filtro")});
        // The list's column titles, as the list shows them, left to right.
        QCOMPARE(names, (QStringList{"Nome", "Chave", "Valor", "Data"}));
        QVERIFY(screen.F_FiltroGlobal2 == nullptr);   // released after the filter
        // The statement is the very one the screen was given, with the still empty WHERE marker in
        // place.
        QCOMPARE(screen.MainTable->sql(), PlainStatement);
        QVERIFY(screen.Q_Criterio_Filtro2->isEmpty());   // cancelled: nothing kept
    }

    // Typed values reach the database as bound values: the statement carries parameter names
    // only, the rows found are exactly those holding the text, and nothing of the table changes.
    void valuesAreBoundNeverSqlText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << QStringLiteral("D'Ávila");
        QTest::newRow("double quotes") << QStringLiteral("o \"grande\"");
        QTest::newRow("percent") << QStringLiteral("50%");
        QTest::newRow("underscore") << QStringLiteral("a_b");
        QTest::newRow("accents") << QStringLiteral("Ação São João");
        QTest::newRow("2000 characters") << QString(2000, QLatin1Char('x'));
        QTest::newRow("statement injection") << QStringLiteral("'; DROP TABLE DURVO_MAT.TESTE_FILTRO; --");
    }
    // The same value is stored in row 2 and typed as the criterion, so it has to survive both ways
    // unchanged. Four other rows show whether something looser than equality was used.
    void valuesAreBoundNeverSqlText()
    {
        QFETCH(QString, value);
        FilterFixture fx;
        fx.add(1, QStringLiteral("outro"), 10);
        fx.add(2, value, 20);
        // Rows a pattern or a cut value would also find.
        fx.add(3, QStringLiteral("50x"), 30);
        fx.add(4, QStringLiteral("axb"), 40);
        fx.add(5, value.left(40), 50);
        ui::ScriptedMessages noMessages;   // any box fails the test
        FilterScreen screen(PlainStatement);
        QVERIFY(showActive(&screen));
        const QStringList before = fx.db.tableRows(Table);
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            // The criterion is added without its value and the value is typed afterwards, so it
            // does not pass through the splitting on bars.
            fill(dialog, {criterion(QStringLiteral("|Nome|IGUAL"))});
            type(dialog->DBEdit1, value);
            pressOk(dialog);
        }));
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
        // The clause follows its marker and only a parameter name stands where the value would be.
        // The column is wrapped in UPPER and the bound value is upper-cased too, so "D'Ávila" is
        // compared as "D'ÁVILA" and the case typed makes no difference.
        QCOMPARE(screen.MainTable->sql(),
                 (QStringList{PlainStatement.at(0), "/* Clausula WHERE */", "WHERE ", "  UPPER(\"NOME\") = :CRITERIO_1_1",
                              "/* Clausula ORDER BY */", "ORDER BY ID"}));
        QCOMPARE(screen.MainTable->paramByName(QStringLiteral("CRITERIO_1_1")).value(), QVariant(value.toUpper()));
        // Row 5 holds the first 40 characters. A value of up to 40 is stored there whole, so rows
        // 2 and 5 both match; the DROP TABLE text has exactly 40. The 2000-character value leaves
        // only 40 letters in row 5, so only row 2 may be found.
        const QList<int> expected = value.size() > 40 ? QList<int>{2} : QList<int>{2, 5};
        QCOMPARE(screen.ids(), expected);
        QCOMPARE(fx.db.tableRows(Table), before);
    }

    // The ids refer to the four rows inserted by the test below: Alfa 10, Beta 20, Gama 30 and
    // Delta 40, where Delta has no date.
    void criteriaFilterTheList_data()
    {
        QTest::addColumn<QStringList>("statement");
        QTest::addColumn<QStringList>("criteria");
        QTest::addColumn<QList<int>>("ids");
        const QStringList plain = PlainStatement;
        const QStringList wrapped = WrappedStatement;
        QTest::newRow("IGUAL number") << plain << QStringList{"|Valor|IGUAL|20"} << QList<int>{2};
        QTest::newRow("IGUAL number, wrapped list") << wrapped << QStringList{"|Valor|IGUAL|20"} << QList<int>{2};
        // The wrapped statement orders by id descending, hence 4 before 3; a filter that lost the
        // ordering could return the right rows and still fail.
        QTest::newRow("MAIOR number, wrapped list") << wrapped << QStringList{"|Valor|MAIOR|20"} << QList<int>{4, 3};
        QTest::newRow("IGUAL number, union list") << UnionStatement << QStringList{"|Valor|IGUAL|20"} << QList<int>{2};
        QTest::newRow("MAIOR number, union list") << UnionStatement << QStringList{"|Valor|MAIOR|25"} << QList<int>{3, 4};
        // In a DENTRO list the comma separates items, so "10,40" is the two numbers 10 and 40.
        // With the single-value operators it is the decimal comma, as in "20,0" below.
        QTest::newRow("DENTRO numbers, union list") << UnionStatement << QStringList{"|Valor|DENTRO|10,40"} << QList<int>{1, 4};
        QTest::newRow("IGUAL number, decimal comma") << plain << QStringList{"|Valor|IGUAL|20,0"} << QList<int>{2};
        // The dot groups thousands, so this is one thousand and no row exceeds it. Read as 1.0 it
        // would return all four rows.
        QTest::newRow("MAIOR number, thousands") << plain << QStringList{"|Valor|MAIOR|1.000"} << QList<int>{};
        QTest::newRow("MENOR number, thousands and decimals") << plain << QStringList{"|Valor|MENOR|1.000,5"}
                                                               << QList<int>{1, 2, 3, 4};
        QTest::newRow("ENTRE numbers, decimal comma") << plain << QStringList{"|Valor|ENTRE|19,5|30,0"} << QList<int>{2, 3};
        // Names and descriptions whatever the case typed or stored.
        QTest::newRow("IGUAL text, other case") << plain << QStringList{"|Nome|IGUAL|bETA"} << QList<int>{2};
        QTest::newRow("CONTENDO text, other case") << plain << QStringList{"|Nome|CONTENDO|AM"} << QList<int>{3};
        QTest::newRow("INICIADO text, other case") << plain << QStringList{"|Nome|INICIADO|aL"} << QList<int>{1};
        // Quotes around an item are optional and so is the blank after the comma: 'beta' and GAMA
        // are both taken as bare texts.
        QTest::newRow("DENTRO texts, other case") << plain << QStringList{"|Nome|DENTRO|'beta', GAMA"} << QList<int>{2, 3};
        QTest::newRow("DIFERENTE text, other case") << plain << QStringList{"|Nome|DIFERENTE|beta"} << QList<int>{1, 3, 4};
        QTest::newRow("DENTRO numbers") << plain << QStringList{"|Valor|DENTRO|10, 30,'40'"} << QList<int>{1, 3, 4};
        QTest::newRow("DENTRO texts") << plain << QStringList{"|Nome|DENTRO|'Beta', Gama"} << QList<int>{2, 3};
        QTest::newRow("ENTRE numbers") << plain << QStringList{"|Valor|ENTRE|20|30"} << QList<int>{2, 3};
        QTest::newRow("CONTENDO") << plain << QStringList{"|Nome|CONTENDO|am"} << QList<int>{3};
        QTest::newRow("INICIADO") << plain << QStringList{"|Nome|INICIADO|Al"} << QList<int>{1};
        QTest::newRow("FINALIZADO") << plain << QStringList{"|Nome|FINALIZADO|ta"} << QList<int>{2, 4};
        QTest::newRow("DIFERENTE") << plain << QStringList{"|Nome|DIFERENTE|Beta"} << QList<int>{1, 3, 4};
        QTest::newRow("MENOR IGUAL") << plain << QStringList{"|Valor|MENOR IGUAL|20"} << QList<int>{1, 2};
        QTest::newRow("NULO") << plain << QStringList{"|Data|NULO"} << QList<int>{4};
        // Read as VALOR > 30 OU (Alfa E 99), the first part finds row 4 and the second finds
        // nothing. Grouped from left to right, the final E would demand 99 of every row and the
        // list would be empty.
        QTest::newRow("E binds before OU")
            << plain << QStringList{"|Valor|MAIOR|30", "OU|Nome|IGUAL|Alfa", "E|Valor|IGUAL|99"} << QList<int>{4};
        QTest::newRow("OU") << plain << QStringList{"|Nome|IGUAL|Alfa", "OU|Nome|IGUAL|Gama"} << QList<int>{1, 3};
        // Row 2 is dated 31 March at 18:30 and has to be included, while row 3, at midnight on 1
        // April, is the first moment outside. A plain comparison with 31/03/2024 at 00:00 would
        // lose row 2.
        QTest::newRow("ENTRE dates, whole last day")
            << plain << QStringList{"|Data|ENTRE|01/03/2024|31/03/2024"} << QList<int>{1, 2};
        QTest::newRow("IGUAL date, whole day") << plain << QStringList{"|Data|IGUAL|31/03/2024"} << QList<int>{2};
        // Row 2 is later than midnight of the 31st but still on that day, so it does not count as
        // greater; row 4 has no date and matches no comparison.
        QTest::newRow("MAIOR date: after the day") << plain << QStringList{"|Data|MAIOR|31/03/2024"} << QList<int>{3};
        // Day and month may be typed with a single digit.
        QTest::newRow("MENOR IGUAL date: the whole day")
            << plain << QStringList{"|Data|MENOR IGUAL|1/3/2024"} << QList<int>{1};
        QTest::newRow("no criteria: every row") << plain << QStringList{} << QList<int>{1, 2, 3, 4};
    }
    // Runs each set of criteria through the dialog and compares the rows, then checks that the
    // statement's ordering, its own parameter and the number of kept criteria are right.
    void criteriaFilterTheList()
    {
        QFETCH(QStringList, statement);
        QFETCH(QStringList, criteria);
        QFETCH(QList<int>, ids);
        FilterFixture fx;
        fx.add(1, QStringLiteral("Alfa"), 10, at(1, 3, 0, 0));
        // The time of day is what separates whole-day comparison from comparison with midnight;
        // rows 1 and 3 sit exactly on the first moment of a day.
        fx.add(2, QStringLiteral("Beta"), 20, at(31, 3, 18, 30));
        fx.add(3, QStringLiteral("Gama"), 30, at(1, 4, 0, 0));
        fx.add(4, QStringLiteral("Delta"), 40);
        ui::ScriptedMessages noMessages;   // any box fails the test
        FilterScreen screen(statement);
        QVERIFY(showActive(&screen));
        QList<Typed> typed;
        for (const QString &c : criteria)
            typed << criterion(c);
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            fill(dialog, typed);
            pressOk(dialog);
        }));
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
        QCOMPARE(screen.ids(), ids);
        // The list keeps its order and its own parameters.
        QCOMPARE(screen.MainTable->sql().mid(screen.MainTable->sql().size() - 2), statement.mid(statement.size() - 2));
        if (dbe::Param *ultimo = screen.MainTable->findParam(QStringLiteral("ultimo")))
            QCOMPARE(ultimo->value().toInt(), 1000);
        // With no criteria this expects zero kept records.
        QCOMPARE(screen.Q_Criterio_Filtro2->recordCount(), criteria.size());
    }

    // A value the date or number check refuses: the message, then the dialog opens again on what
    // was typed with the refused value focused; cancelled there, the list, its statement, its
    // rows and the kept criteria are as they were.
    void refusedValueReopensOnWhatWasTyped_data()
    {
        QTest::addColumn<QStringList>("statement");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("box");   // the value box focused on reopening
        QTest::newRow("text on a number column") << PlainStatement << "|Valor|IGUAL|abc" << InvalidNumber << 1;
        QTest::newRow("text on a number, wrapped") << WrappedStatement << "|Valor|MAIOR|dez" << InvalidNumber << 1;
        QTest::newRow("text in a number list") << PlainStatement << "|Valor|DENTRO|10,x" << InvalidNumber << 1;
        // One rule for dotted numbers: the dot groups thousands, so "20.0" and "1.5" are no numbers.
        QTest::newRow("decimal point") << PlainStatement << "|Valor|IGUAL|20.0" << InvalidNumber << 1;
        QTest::newRow("dotted decimal") << PlainStatement << "|Valor|MAIOR|1.5" << InvalidNumber << 1;
        // The first number is valid and only the second is refused, so the focus has to go to the
        // second box. The same holds for the bad last date.
        QTest::newRow("bad last number") << PlainStatement << "|Valor|ENTRE|10|2.5" << InvalidNumber << 2;
        QTest::newRow("31 February") << PlainStatement << "|Data|IGUAL|31/02/2024" << InvalidDate << 1;
        QTest::newRow("no date") << PlainStatement << "|Data|MAIOR|amanhã" << InvalidDate << 1;
        QTest::newRow("bad last date") << PlainStatement << "|Data|ENTRE|01/03/2024|2024-03-31" << InvalidDate << 2;
    }
    // A good filter is applied first, so that "unchanged" means keeping that filter and not merely
    // falling back to the bare list. Everything shown on reopening is recorded inside the callback
    // and compared after the dialog is gone.
    void refusedValueReopensOnWhatWasTyped()
    {
        QFETCH(QStringList, statement);
        QFETCH(QString, criterion);
        QFETCH(QString, message);
        QFETCH(int, box);
        FilterFixture fx;
        fx.add(1, QStringLiteral("Alfa"), 10, at(1, 3, 0, 0));
        fx.add(2, QStringLiteral("Beta"), 20, at(2, 3, 0, 0));
        FilterScreen screen(statement);
        QVERIFY(showActive(&screen));
        // A first filter that applies, kept by the list.
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            fill(dialog, {::criterion(QStringLiteral("|Nome|IGUAL|Beta"))});
            pressOk(dialog);
        }));
        QCOMPARE(screen.ids(), QList<int>{2});
        // Taken after the first filter: this is the text the list must still have once the second
        // one is refused and cancelled.
        const QStringList applied = screen.MainTable->sql();
        ui::ScriptedMessages messages;
        messages.expect(ui::MessageType::Error, message);
        bool reopened = false;
        QString shown;
        QWidget *focused = nullptr;
        QWidget *refusedBox = nullptr;
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            // The dialog starts with the kept criterion. It is deleted so that the refused one is
            // the only one and is found at index 0 on reopening.
            QCOMPARE(dialog->criterionCount(), 1);
            QTest::mouseClick(dialog->NavExclui, Qt::LeftButton);
            // The fetched string hides the helper of the same name, hence the leading colons.
            fill(dialog, {::criterion(criterion)});
            // Registered before OK is pressed, because the reopening happens within the same
            // Ctrl+F call. It expects the same dialog object to come back, not a new one.
            ui::whenModalOpens([&, dialog](QWidget *window) {
                reopened = window == dialog;
                QVERIFY(showActive(dialog));
                const TF_FiltroGlobal2::CriterionEditors e = dialog->editors(0);
                shown = QStringList{e.conector->currentText(), e.campo->currentText(), e.operador->currentText(),
                                    e.valor1->text(), e.valor2->text()}
                            .join(QLatin1Char('|'));
                focused = QApplication::focusWidget();
                refusedBox = box == 2 ? e.valor2 : e.valor1;
                // Alt+C is the mnemonic of "&Cancela", and it leaves the second opening without
                // applying anything.
                QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
                QTRY_VERIFY(!dialog->isVisible());
            });
            pressOk(dialog);
        }));
        QVERIFY(messages.allConsumed());
        QVERIFY(reopened);
        Typed typed = ::criterion(criterion);
        // The typed text has no connector but the dialog shows the proposed one:
        // "|Valor|IGUAL|abc" is expected back as "E|Valor|IGUAL|abc|".
        typed[0] = QStringLiteral("E");
        QCOMPARE(shown, typed.join(QLatin1Char('|')));
        QCOMPARE(focused, refusedBox);
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
        QCOMPARE(screen.MainTable->sql(), applied);
        QVERIFY(screen.MainTable->isActive());
        QCOMPARE(screen.ids(), QList<int>{2});
        QCOMPARE(screen.Q_Criterio_Filtro2->recordCount(), 1);
        // The kept criterion is the one from the first filter, although it had been deleted in the
        // dialog before the refused OK.
        QCOMPARE(screen.Q_Criterio_Filtro2->fieldByName(QStringLiteral("VALOR1")).asString(), QStringLiteral("Beta"));
    }

    // Two criteria, the second date impossible: after the message the user corrects that one
    // value in the reopened dialog and presses OK; both criteria apply.
    void refusedValueCorrectedAppliesEveryCriterion()
    {
        FilterFixture fx;
        fx.add(1, QStringLiteral("Alfa"), 10, at(1, 3, 0, 0));
        fx.add(2, QStringLiteral("Beta"), 20, at(31, 3, 18, 30));
        fx.add(3, QStringLiteral("Gama"), 30, at(1, 4, 0, 0));
        fx.add(4, QStringLiteral("Ômega"), 40, at(2, 3, 0, 0));
        FilterScreen screen(PlainStatement);
        QVERIFY(showActive(&screen));
        ui::ScriptedMessages messages;
        messages.expect(ui::MessageType::Error, InvalidDate);
        bool corrected = false;
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            fill(dialog, {criterion(QStringLiteral("|Nome|CONTENDO|a")),
                          criterion(QStringLiteral("E|Data|MENOR IGUAL|31/02/2024"))});
            // Runs when the dialog comes back after the message. The second OK has to be pressed
            // in here, while the outer Ctrl+F call is still waiting.
            ui::whenModalOpens([&, dialog](QWidget *) {
                QVERIFY(showActive(dialog));
                QCOMPARE(QApplication::focusWidget(), dialog->editors(1).valor1);
                QCOMPARE(dialog->editors(0).valor1->text(), QStringLiteral("a"));
                // The refused text is selected: typing replaces it.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("31/03/2024"));
                QCOMPARE(dialog->editors(1).valor1->text(), QStringLiteral("31/03/2024"));
                corrected = true;
                pressOk(dialog);
            });
            pressOk(dialog);
        }));
        QVERIFY(messages.allConsumed());
        QVERIFY(corrected);
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
        // Names with an "a" in any case, up to the whole 31 March.
        QCOMPARE(screen.ids(), (QList<int>{1, 2, 4}));
        QCOMPARE(screen.Q_Criterio_Filtro2->recordCount(), 2);
    }

    // A statement with a WHERE of its own and no markers gets a second WHERE: the database
    // cannot prepare it, the test of the new statement says so, and the list stays as it was.
    void statementTheDatabaseCannotPrepareKeepsTheList()
    {
        FilterFixture fx;
        fx.add(1, QStringLiteral("Alfa"), 10);
        fx.add(2, QStringLiteral("Beta"), 20);
        const QStringList own{QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM DURVO_MAT.TESTE_FILTRO WHERE ID > 0")};
        FilterScreen screen(own);
        QVERIFY(showActive(&screen));
        ui::ScriptedMessages messages;
        messages.expect(ui::MessageType::Error, CriteriaRefused);
        bool reopened = false;
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            fill(dialog, {criterion(QStringLiteral("|Nome|IGUAL|Beta"))});
            // Refused, the dialog opens again on the criterion; the user gives up.
            ui::whenModalOpens([&, dialog](QWidget *) {
                // Both the count and the text are checked, so a dialog that reopened empty would
                // not pass. The result is kept in a variable and verified once the dialog has
                // closed.
                reopened = dialog->criterionCount() == 1 && dialog->editors(0).valor1->text() == QStringLiteral("Beta");
                QTest::keyClick(dialog, Qt::Key_Escape);
                QTRY_VERIFY(!dialog->isVisible());
            });
            pressOk(dialog);
        }));
        QVERIFY(messages.allConsumed());
        QVERIFY(reopened);
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
        QCOMPARE(screen.MainTable->sql(), own);
        QCOMPARE(screen.ids(), (QList<int>{1, 2}));
        // The refused criterion is not kept either, so the next filter would start empty.
        QVERIFY(screen.Q_Criterio_Filtro2->isEmpty());
    }

    // Three filters run in turn on one screen: one applied, one changed and cancelled, one
    // emptied. Each depends on what the one before it left behind.
    void criteriaAreKeptBetweenFilters()
    {
        FilterFixture fx;
        fx.add(1, QStringLiteral("Alfa"), 10);
        fx.add(2, QStringLiteral("Beta"), 20);
        ui::ScriptedMessages noMessages;   // any box fails the test
        FilterScreen screen(PlainStatement);
        QVERIFY(showActive(&screen));
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            // ENTRE A and B on names finds Alfa only, because "BETA" sorts after "B". The second
            // criterion matches nothing, as both rows have a VALOR, so the list is row 1.
            fill(dialog, {criterion(QStringLiteral("|Nome|ENTRE|A|B")), criterion(QStringLiteral("OU|Valor|NULO"))});
            // NULO clears and locks both values; ENTRE leaves the second one open.
            QVERIFY(dialog->editors(1).valor1->isReadOnly());
            QVERIFY(dialog->editors(1).valor2->isReadOnly());
            QVERIFY(!dialog->editors(0).valor2->isReadOnly());
            pressOk(dialog);
        }));
        QCOMPARE(screen.ids(), QList<int>{1});
        QStringList shown;
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            for (int i = 0; i < dialog->criterionCount(); ++i) {
                const TF_FiltroGlobal2::CriterionEditors e = dialog->editors(i);
                shown << QStringList{e.conector->currentText(), e.campo->currentText(), e.operador->currentText(),
                                     e.valor1->text(), e.valor2->text()}.join(QLatin1Char('|'));
            }
            // Changed, then cancelled: the kept criteria stay.
            choose(dialog->editors(0).operador, QStringLiteral("NULO"));
            QCOMPARE(dialog->editors(0).valor1->text(), QString());
            QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
            QTRY_VERIFY(!dialog->isVisible());
        }));
        QCOMPARE(shown, (QStringList{"E|Nome|ENTRE|A|B", "OU|Valor|NULO||"}));
        screen.Q_Criterio_Filtro2->first();
        QCOMPARE(screen.Q_Criterio_Filtro2->fieldByName(QStringLiteral("OPERADOR")).asString(), QStringLiteral("ENTRE"));
        QCOMPARE(screen.ids(), QList<int>{1});
        // Deleting every criterion clears the filter.
        QVERIFY(runFilter(screen, [&](TF_FiltroGlobal2 *dialog) {
            // Relies on each click removing one criterion, and ends when none is left.
            while (dialog->criterionCount() > 0)
                QTest::mouseClick(dialog->NavExclui, Qt::LeftButton);
            pressOk(dialog);
        }));
        QCOMPARE(screen.ids(), (QList<int>{1, 2}));
        QVERIFY(screen.Q_Criterio_Filtro2->isEmpty());
        // After clearing, the WHERE marker is gone along with the clause, while the ordering
        // marker and its line remain. This differs from a cancelled first filter, which leaves
        // both markers.
        QCOMPARE(screen.MainTable->sql(), (QStringList{PlainStatement.at(0), "/* Clausula ORDER BY */", "ORDER BY ID"}));
    }

    // Column names go into the statement quoted, and only names of the statement's own columns.
    void columnNamesAreQuotedAndChecked_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("line");   // empty: refused
        QTest::newRow("plain") << "NOME" << "  \"NOME\" IS NULL";
        QTest::newRow("inner quote doubled") << "NO\"ME" << "  \"NO\"\"ME\" IS NULL";
        // The text as a whole has to equal a column name. It does not, so it is refused before any
        // quoting takes place.
        QTest::newRow("not a column") << "NOME\" IS NULL OR 1=1 --" << "";
        // The comparison respects case: "nome" is not accepted for NOME.
        QTest::newRow("case differs") << "nome" << "";
    }
    // Calls the clause builder directly, without a dialog or a database, because the dialog's
    // combo offers only existing columns. NULO is used since it needs no value, which leaves the
    // column name as the only thing that varies.
    void columnNamesAreQuotedAndChecked()
    {
        QFETCH(QString, campo);
        QFETCH(QString, line);
        const QList<framework::FilterColumn> columns{{QStringLiteral("NOME"), dbe::FieldType::String},
                                                     {QStringLiteral("NO\"ME"), dbe::FieldType::String}};
        const framework::CriteriaClause clause =
            framework::criteriaClause({{QString(), campo, QStringLiteral("NULO"), QString(), QString()}}, columns);
        if (line.isEmpty()) {
            QCOMPARE(clause.error, framework::CriteriaError::InvalidCriterion);
            QVERIFY(clause.lines.isEmpty());
        } else {
            QCOMPARE(clause.error, framework::CriteriaError::None);
            // The first condition is the third line, after the marker and "WHERE ". Asking with
            // value() gives an empty text if there are fewer lines, so a short clause fails the
            // comparison instead of asserting.
            QCOMPARE(clause.lines.value(2), line);
        }
    }

    // The request list has no filter button: Ctrl+F (its menu item) still filters its statement,
    // which keeps its own parameters and order.
    void requestListFiltersWithCtrlF()
    {
        testsupport::FixtureDatabase db(testsupport::FixtureDatabase::Demo);
        db.bindAlias();
        testsupport::ReportedErrors errors;
        ui::ScriptedMessages noMessages;
        TF_SolicitacaoCompraLote list;
        QVERIFY(showActive(&list));
        QVERIFY(list.B_Filtro->isHidden());
        dbe::Query &rows = *list.MainTable;
        // Reads the origin of each row in list order and leaves the cursor past the last one.
        const auto origins = [&rows] {
            QStringList values;
            for (rows.first(); !rows.eof(); rows.next())
                values << rows.fieldByName(QStringLiteral("ORIGEM")).asString();
            return values;
        };
        const QStringList before = origins();
        const qsizetype batches = before.count(QStringLiteral("L"));
        // The data must hold both batch rows and others; with only one kind, filtering by "L"
        // could not be told from not filtering.
        QVERIFY2(batches > 0 && batches < before.size(), qPrintable(before.join(',')));
        QList<std::pair<QString, QVariant>> parameters;
        // Names and values are copied out now, because filtering changes the statement these
        // parameters belong to.
        for (const dbe::Param *param : rows.params())
            parameters.append({param->name(), param->value()});
        const QString order = rows.sql().last();

        bool opened = false;
        QHash<QString, QString> titles;   // field name -> the text the column box shows
        ui::whenModalOpens([&](QWidget *window) {
            opened = true;
            auto *dialog = qobject_cast<TF_FiltroGlobal2 *>(window);
            QVERIFY(dialog);
            QVERIFY(showActive(dialog));
            // Typed in small letters: the origin is found whatever the case.
            fill(dialog, {criterion(QStringLiteral("|ORIGEM|IGUAL|l"))});
            for (int i = 0; i < dialog->DBComboBox1->count(); ++i)
                titles.insert(dialog->DBComboBox1->itemData(i).toString(), dialog->DBComboBox1->itemText(i));
            pressOk(dialog);
        });
        QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(opened);
        // The list's titles, each once: the dates of the request, of the closing and of the
        // approval say whose they are (their band's caption).
        QCOMPARE(QSet<QString>(titles.cbegin(), titles.cend()).size(), titles.size());
        QVERIFY(titles.contains(QStringLiteral("MATERIAIS")));
        QVERIFY(titles.value(QStringLiteral("MATERIAIS")) != QStringLiteral("MATERIAIS"));
        // Both fields are expected under the column's title followed by its band's caption in
        // parentheses, built here from the grid's own header data so the test does not repeat the
        // texts.
        for (const char *field : {"DATA_FECHAMENTO", "DATA_APROVACAO"}) {
            const int column = list.cxGridPrincipal->columnOf(QLatin1String(field));
            const QAbstractItemModel *model = list.cxGridPrincipal->model();
            const QString shown = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                + QStringLiteral(" (")
                + model->headerData(column, Qt::Horizontal, ui::DataSetModel::BandRole).toString() + QLatin1Char(')');
            QCOMPARE(titles.value(QLatin1String(field)), shown);
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // As many "L" rows as before and nothing else: no batch was lost and no other origin
        // stayed.
        QCOMPARE(origins(), QStringList(batches, QStringLiteral("L")));
        QCOMPARE(rows.sql().last(), order);
        for (const auto &[name, value] : parameters)
            QCOMPARE(rows.paramByName(name).value(), value);
    }

    void languageSwitchTranslatesTheDialog_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");   // caption, OK, Cancela, title, Campo, Operador, Valor
        QTest::newRow("Portuguese") << 1 << QStringList{"Filtro", "&OK", "&Cancela", "Critério de Seleção", "Campo", "Operador", "Valor"};
        QTest::newRow("Spanish") << 2 << QStringList{"Filtro", "&OK", "&Cancela", "Criterio de Selección", "Campo", "Operador", "Valor"};
        QTest::newRow("English") << 3 << QStringList{"Filter", "&OK", "&Cancel", "Selection Criteria", "Field", "Operator", "Value"};
    }
    // The language is set before the dialog is built, and the dialog is read without being shown.
    void languageSwitchTranslatesTheDialog()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        ui::LanguageDispatcher::instance()->setActiveLanguage(language);
        TF_FiltroGlobal2 dialog;
        const QStringList shown{dialog.windowTitle(), dialog.B_OK->caption(), dialog.B_Cancela->caption(),
                                dialog.Label5->text(), dialog.Label1->text(), dialog.Label2->text(), dialog.Label3->text()};
        // Language 1 is restored before the comparison, because a failed QCOMPARE returns at once
        // and would leave the shared dispatcher in another language for whatever runs next. The
        // texts were already copied, so the switch does not alter them.
        ui::LanguageDispatcher::instance()->setActiveLanguage(1);
        QCOMPARE(shown, texts);
    }
};

// Supplies the main function with the application object that widgets need and runs the slots. The
// generated moc file is included below because the class with Q_OBJECT is declared in this source
// and not in a header.
QTEST_MAIN(TestFilter)
#include "tst_framework_filter.moc"
