// The record list base: rights and button states, menu shortcuts, Enter, ordering by a clicked
// column, the criteria set and its copy, the filter and listing seams, and translations.

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "framework/C_EntryGrid5.h"
#include "framework/DetailSave.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "tests/framework/ScreenFixture.h"
#include "tests/support/ModalDriver.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/UpdateSql.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/EventGuard.h"
#include "ui/LanguageDispatcher.h"

// A list screen as a derived screen builds one: two filter edits over the grid of MainTable.
class ListScreen : public TF_EntryGrid5
{
public:
    // The three controls start without a parent and are placed by the constructor. Enter is
    // expected to walk them in this order: edtPrimeiro, edtSegundo, grade.
    ui::DBEdit *edtPrimeiro = new ui::DBEdit;
    ui::DBEdit *edtSegundo = new ui::DBEdit;
    ui::DataGrid *grade = new ui::DataGrid;

    // The statement is a list with one entry per SQL line. Tests of the ordering pass their own
    // list, so that the screen can start with marker comments already in it.
    explicit ListScreen(const QStringList &sql = {QStringLiteral("SELECT ID, NOME, VALOR FROM DURVO_MAT.TESTE_LISTA")})
    {
        setWindowTitle(QStringLiteral("Lista de Teste"));
        ClientLayout->addWidget(ui::captionLabel(QStringLiteral("&Primeiro"), edtPrimeiro, ClientArea));
        ClientLayout->addWidget(edtPrimeiro);
        ClientLayout->addWidget(ui::captionLabel(QStringLiteral("&Segundo"), edtSegundo, ClientArea));
        ClientLayout->addWidget(edtSegundo);
        ClientLayout->addWidget(grade);
        // The positions matter: the tests address columns by number, so 0 is ID, 1 is NOME and 2
        // is VALOR. Adding or moving a column here changes what those numbers select.
        grade->setColumns({{QStringLiteral("ID"), QStringLiteral("Chave")},
                           {QStringLiteral("NOME"), QStringLiteral("Nome")},
                           {QStringLiteral("VALOR"), QStringLiteral("Valor")}});
        grade->setDataSource(DS_MainTable);
        MainTable->setSql(sql);
        // The click runs inside ui::guard, so an exception from CliqueTitulo does not escape
        // through the signal. failedReorderingLeavesTheQueryClosed counts on finding it among the
        // reported errors of the fixture.
        connect(grade, &ui::DataGrid::headerClicked, this,
                [this](int column) { ui::guard([this, column] { CliqueTitulo(grade, column); }); });
    }

    // Reads one field of each row in the order the query delivers them, which is how the ordering
    // tests see the sort. It moves the cursor of MainTable and leaves it on the first row; with no
    // rows the list is empty.
    QStringList firstColumn(const QString &field)
    {
        QStringList values;
        for (MainTable->first(); !MainTable->eof(); MainTable->next())
            values << MainTable->fieldByName(field).asString();
        MainTable->first();
        return values;
    }
};

// QTest runs each private slot as a test, once per row where a function of the same name ending in
// _data supplies rows. Each test declares its ScreenFixture before the screen, so the screen is
// destroyed first, while the fixture still exists. Two things outlive a test, the listing seam and
// the active language, and cleanup puts both back.
class TestEntryGrid : public QObject
{
    Q_OBJECT

private slots:
    // The save of a detail row: a check that refuses the post leaves the row in insert with what
    // was typed and writes nothing; inside a caller's transaction the save leaves the commit to
    // the caller, whose rollback undoes it.
    void gravaRegistroRefusedAndInsideACallersTransaction()
    {
        ScreenFixture fx;
        ListScreen screen;
        // The parameters carry the names of the fields, so the values typed into the row reach the
        // statement by name. The screen is never shown here; the test opens the query itself.
        screen.UPD_MainTable->insertSql = {QStringLiteral("INSERT INTO DURVO_MAT.TESTE_LISTA (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)")};
        dbe::Query &q = *screen.MainTable;
        q.open();
        bool recusa = true;
        // The hook holds recusa by reference, so the same hook refuses the first save and lets the
        // later ones through once the flag is cleared.
        q.beforePost = [&recusa](dbe::Query &) {
            if (recusa)
                dbe::abortSilently();
        };
        // Counts in the table itself, not in the dataset. The fixture knows the table with two
        // underscores where the SQL of the screen has a dot. The count includes a row that is not
        // committed yet: it gives 1 inside chamador and 0 after the rollback.
        const auto linhas = [&fx] { return fx.db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__TESTE_LISTA")).toInt(); };

        q.insert();
        q.fieldByName(QStringLiteral("ID")).setAsFloat(7);
        q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Sete"));
        // The abort has to reach the caller. The checks after it show that the row is still being
        // inserted, that no transaction stays open and that the table is still empty.
        QVERIFY_THROWS_EXCEPTION(dbe::Abort, framework::gravaRegistro(q));
        QCOMPARE(q.state(), dbe::DataSetState::Insert);
        QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Sete"));
        QVERIFY(!q.database()->inTransaction());
        QCOMPARE(linhas(), 0);

        recusa = false;
        {
            dbe::Transaction chamador(*q.database());
            // Saves the very row that was refused before, with ID 7, without typing it again: the
            // dataset is still in insert state.
            framework::gravaRegistro(q);
            QVERIFY(q.database()->inTransaction());
            QCOMPARE(linhas(), 1);
        }
        // chamador was never committed, so its destructor at the end of the block rolled back. The
        // row that was counted as 1 inside the block is gone, although gravaRegistro had
        // succeeded.
        QCOMPARE(linhas(), 0);
        q.insert();
        q.fieldByName(QStringLiteral("ID")).setAsFloat(8);
        // With no transaction around it, the save has to open and finish its own. The count of 1
        // afterwards is the row with ID 8 alone, since ID 7 was rolled back.
        framework::gravaRegistro(q);
        QVERIFY(!q.database()->inTransaction());
        QCOMPARE(linhas(), 1);
    }

    // QTest calls this after each test function and each data row, also when one failed. The seam
    // is static and may hold a lambda that refers to locals of listingUsesItsSeam, so it must not
    // survive that test. Language 1 is the Portuguese one that the other tests expect.
    void cleanup()
    {
        TF_EntryGrid5::listingReport = nullptr;
        ui::LanguageDispatcher::instance()->setActiveLanguage(1);
    }

    // The list holds the values for NO_Insert, NO_Update and NO_Delete in that order. They are
    // prohibitions: exactly 1 takes the right away, while null, 0 and 2 leave it. The number of
    // rows then matters too, because change, delete and print need a record to work on and new
    // does not.
    void buttonStatesFollowRightsAndRows_data()
    {
        QTest::addColumn<QVariantList>("rights");   // empty: the user has no rights row
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("novo");
        QTest::addColumn<bool>("altera");
        QTest::addColumn<bool>("exclui");
        QTest::addColumn<bool>("imprime");
        const QVariant null;
        QTest::newRow("no rights row") << QVariantList() << 3 << true << true << true << true;
        QTest::newRow("null rights count as 0") << QVariantList{null, null, null} << 3 << true << true << true << true;
        QTest::newRow("NO_Insert") << QVariantList{1, 0, 0} << 3 << false << true << true << true;
        QTest::newRow("NO_Delete") << QVariantList{0, 0, 1} << 3 << true << true << false << true;
        QTest::newRow("NO_Update leaves change on") << QVariantList{0, 1, 0} << 3 << true << true << true << true;
        QTest::newRow("a right other than 1") << QVariantList{2, 0, 2} << 3 << true << true << true << true;
        QTest::newRow("empty list") << QVariantList{0, 0, 0} << 0 << true << false << false << false;
        // Both causes together: the prohibition switches off new, and the empty list switches off
        // the other three.
        QTest::newRow("empty list, NO_Insert") << QVariantList{1, 1, 1} << 0 << false << false << false << false;
    }
    void buttonStatesFollowRightsAndRows()
    {
        QFETCH(QVariantList, rights);
        QFETCH(int, rows);
        QFETCH(bool, novo);
        QFETCH(bool, altera);
        QFETCH(bool, exclui);
        QFETCH(bool, imprime);
        ScreenFixture fx;
        // An empty list means that no rights row is written at all, which is a different case from
        // a row full of nulls.
        if (!rights.isEmpty())
            fx.setRights(rights.at(0), rights.at(1), rights.at(2));
        // mid(0, rows) takes the first names: 3 gives A, B and C, and 0 gives an empty list, so no
        // record is added.
        fx.addRows(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}.mid(0, rows));
        ListScreen screen;
        QVERIFY(showActive(&screen));
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
        QVERIFY(screen.MainTable->isActive());
        // The emptiness test comes first because at(1) on an empty list is out of range. A null
        // right converts to 0 and so counts as not forbidden.
        QCOMPARE(screen.NO_Update, !rights.isEmpty() && rights.at(1).toInt() == 1);

        // Each menu item must agree with its button. A failing QCOMPARE returns only from this
        // lambda, not from the test, which is why the caller asks currentTestFailed before it goes
        // on.
        const auto check = [&] {
            QCOMPARE(screen.B_Novo->isEnabled(), novo);
            QCOMPARE(screen.B_Altera->isEnabled(), altera);
            QCOMPARE(screen.B_Exclui->isEnabled(), exclui);
            QCOMPARE(screen.B_Print->isEnabled(), imprime);
            QCOMPARE(screen.Novo1->isEnabled(), novo);
            QCOMPARE(screen.Altera1->isEnabled(), altera);
            QCOMPARE(screen.Exclui1->isEnabled(), exclui);
            QCOMPARE(screen.Imprime1->isEnabled(), imprime);
        };
        check();
        if (QTest::currentTestFailed())
            return;
        // Every open of MainTable recomputes them the same way.
        screen.MainTable->close();
        screen.MainTable->open();
        check();
    }

    // A hidden button is left out when the states are computed. The list is empty, so a visible
    // B_Print would be switched off; B_Altera going off shows that the computation did run. The
    // menu item Imprime1 stays enabled along with the hidden button.
    void hiddenButtonKeepsItsState()
    {
        ScreenFixture fx;
        ListScreen screen;
        screen.B_Print->hide();
        screen.B_Print->setEnabled(true);
        QVERIFY(showActive(&screen));
        QCOMPARE(screen.MainTable->isEmpty(), true);
        QVERIFY(!screen.B_Altera->isEnabled());
        QVERIFY(screen.B_Print->isEnabled());
        QVERIFY(screen.Imprime1->isEnabled());
    }

    void failingPermissionQueryLeavesTheScreenAsItWas()
    {
        ScreenFixture fx;
        fx.addRows({QStringLiteral("A")});
        // Removing the rights table before the screen is shown makes the permission query fail
        // while the main table is still intact. MainTable must then stay closed, which shows that
        // the rights are read before it is opened.
        fx.db.exec(QStringLiteral("DROP TABLE DURVO__DIREITO_USUARIO"));
        ListScreen screen;
        // Switched off by hand, because a successful opening without a rights row would switch it
        // on. Finding it still off proves that the states were not computed.
        screen.B_Novo->setEnabled(false);
        QVERIFY(showActive(&screen));
        QCOMPARE(fx.reportedErrors.size(), 1);
        QVERIFY(!screen.MainTable->isActive());
        QVERIFY(!screen.B_Novo->isEnabled());
        QVERIFY(screen.isVisible());
    }

    void menuShortcutsClickTheButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ins") << "B_Novo" << int(Qt::Key_Insert) << int(Qt::NoModifier);
        QTest::newRow("Alt+Enter") << "B_Altera" << int(Qt::Key_Return) << int(Qt::AltModifier);
        QTest::newRow("Ctrl+Del") << "B_Exclui" << int(Qt::Key_Delete) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+F") << "B_Filtro" << int(Qt::Key_F) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+P") << "B_Print" << int(Qt::Key_P) << int(Qt::ControlModifier);
        QTest::newRow("Alt+F4") << "B_Sair" << int(Qt::Key_F4) << int(Qt::AltModifier);
    }
    // The grid has the focus and receives the key, so the test also shows that the grid does not
    // swallow the shortcuts. Two records are added because change, delete and print are disabled
    // on an empty list, and a disabled item would not click.
    void menuShortcutsClickTheButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ScreenFixture fx;
        fx.addRows({QStringLiteral("A"), QStringLiteral("B")});
        ListScreen screen;
        QVERIFY(showActive(&screen));
        screen.grade->setFocus();
        QList<ui::SpeedButton *> buttons{screen.B_Novo, screen.B_Altera, screen.B_Exclui, screen.B_Filtro,
                                         screen.B_Print, screen.B_Sair};
        // QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers to the
        // spies.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (ui::SpeedButton *b : buttons)
            spies << std::make_shared<QSignalSpy>(b, &QAbstractButton::clicked);
        // The filter opens its modal dialog: cancel it.
        if (button == QLatin1String("B_Filtro"))
            ui::whenModalOpens([](QWidget *dialog) { dialog->close(); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Zero means that the callback registered for the filter was used up, so the dialog really
        // opened. For the other buttons none was registered.
        QCOMPARE(ui::pendingModalCallbacks(), 0);
        // Exactly one click on the expected button and none on the rest, so a key bound to two
        // buttons fails as well. The comparison relies on each button having its member name as
        // object name.
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(spies.at(i)->size(), buttons.at(i)->objectName() == button ? 1 : 0);
        QCOMPARE(screen.isVisible(), button != QLatin1String("B_Sair"));
    }

    void switchedOffItemsIgnoreTheirShortcuts()
    {
        ScreenFixture fx;
        // The first value forbids inserting, which switches off new. No records are added, so
        // delete is off as well, although it is not forbidden.
        fx.setRights(1, 0, 0);
        ListScreen screen;
        QVERIFY(showActive(&screen));
        QSignalSpy novo(screen.B_Novo, &QAbstractButton::clicked);
        QSignalSpy exclui(screen.B_Exclui, &QAbstractButton::clicked);
        QTest::keyClick(&screen, Qt::Key_Insert);
        QTest::keyClick(&screen, Qt::Key_Delete, Qt::ControlModifier);   // empty list
        QCOMPARE(novo.size(), 0);
        QCOMPARE(exclui.size(), 0);
    }

    // Without the key preview the form handles Enter only while no control has the focus: a
    // control keeps the focus (a grid above all); with it, Enter moves from field to field.
    void enterAsFieldToFieldKey()
    {
        ScreenFixture fx;
        fx.addRows({QStringLiteral("A")});
        ListScreen screen;
        QVERIFY(showActive(&screen));
        screen.edtPrimeiro->setFocus();
        QTest::keyClick(screen.edtPrimeiro, Qt::Key_Return);
        QVERIFY(screen.edtPrimeiro->hasFocus());
        screen.grade->setFocus();
        QTest::keyClick(screen.grade, Qt::Key_Return);
        QVERIFY(screen.grade->hasFocus());
        // Qt has two codes for this key, Key_Return for the main one and Key_Enter for the one on
        // the keypad. Both must behave alike.
        QTest::keyClick(screen.grade, Qt::Key_Enter);
        QVERIFY(screen.grade->hasFocus());
        // No control focused: the form moves to the first field.
        screen.grade->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr);
        // With no focused widget the key is sent to the form itself, which is the one case it
        // handles without the key preview.
        QTest::keyClick(&screen, Qt::Key_Return);
        QVERIFY(screen.edtPrimeiro->hasFocus());

        screen.setKeyPreview(true);
        QTest::keyClick(screen.edtPrimeiro, Qt::Key_Return);
        QVERIFY(screen.edtSegundo->hasFocus());
        QTest::keyClick(screen.edtSegundo, Qt::Key_Enter);
        QVERIFY(screen.grade->hasFocus());
        // A grid that is not a classic one is left like any other control.
        QTest::keyClick(screen.grade, Qt::Key_Return);
        QVERIFY(!screen.grade->hasFocus());
    }

    // The test starts in column 1 of the columns 0 to 2. With the key preview the first Enter goes
    // to 2 and the second wraps round to 0; without it the column stays 1 both times.
    void enterInAClassicGridMovesItsColumn_data()
    {
        QTest::addColumn<bool>("keyPreview");
        QTest::addColumn<int>("afterFirst");
        QTest::addColumn<int>("afterSecond");
        QTest::newRow("form without key preview: the grid keeps its column") << false << 1 << 1;
        QTest::newRow("form with key preview") << true << 2 << 0;
    }
    void enterInAClassicGridMovesItsColumn()
    {
        QFETCH(bool, keyPreview);
        QFETCH(int, afterFirst);
        QFETCH(int, afterSecond);
        ScreenFixture fx;
        fx.addRows({QStringLiteral("A"), QStringLiteral("B")});
        ListScreen screen;
        screen.grade->setClassic(true);
        screen.setKeyPreview(keyPreview);
        QVERIFY(showActive(&screen));
        screen.grade->setFocus();
        screen.grade->setFocusedColumn(1);
        QTest::keyClick(screen.grade, Qt::Key_Return);
        QCOMPARE(screen.grade->focusedColumn(), afterFirst);
        QTest::keyClick(screen.grade, Qt::Key_Return);   // from the last column to the first
        QCOMPARE(screen.grade->focusedColumn(), afterSecond);
        QVERIFY(screen.grade->hasFocus());
        // Wrapping from the last column to the first stays on the same record: Enter does not step
        // to the next row.
        QCOMPARE(screen.grade->currentRow(), 0);
    }

    void keyPreviewSeesEnterBeforeTheMemo()
    {
        ScreenFixture fx;
        ListScreen screen;
        auto *memo = new ui::DBMemo;
        screen.ClientLayout->insertWidget(2, memo);
        QVERIFY(showActive(&screen));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);         // the memo takes Enter itself
        QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
        QVERIFY(memo->hasFocus());
        screen.setKeyPreview(true);
        QTest::keyClick(memo, Qt::Key_Return);         // now the form moves on first
        // The text still holds the single line break of the first Enter. A second one would mean
        // that the memo had handled the key before the form did.
        QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
        QVERIFY(!memo->hasFocus());
    }

    // Each row gives the statement at the start, the clicked column and the statement expected
    // afterwards. The clause always follows its marker line, and everything behind that marker is
    // replaced.
    void cliqueTituloRewritesTheMarkers_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("expected");
        const QString select = QStringLiteral("SELECT ID, NOME, VALOR FROM DURVO_MAT.TESTE_LISTA");
        const QString where = QStringLiteral("/* Clausula WHERE */");
        const QString orderBy = QStringLiteral("/* Clausula ORDER BY */");
        // Both markers are missing, so both are appended before the clause: one line becomes four.
        QTest::newRow("no markers") << QStringList{select} << 1
                                    << QStringList{select, where, orderBy, QStringLiteral("ORDER BY \"NOME\"")};
        QTest::newRow("WHERE marker kept")
            << QStringList{select, where, QStringLiteral("WHERE ID > 0")} << 2
            << QStringList{select, where, QStringLiteral("WHERE ID > 0"), orderBy, QStringLiteral("ORDER BY \"VALOR\"")};
        // The cut runs from the marker to the end of the list, so the trailing comment line
        // disappears together with the old clause. Text that must survive has to stand before the
        // marker.
        QTest::newRow("ORDER BY replaced")
            << QStringList{select, where, orderBy, QStringLiteral("ORDER BY \"ID\""), QStringLiteral("-- fim")} << 1
            << QStringList{select, where, orderBy, QStringLiteral("ORDER BY \"NOME\"")};
        // The search takes the last marker. The earlier one on the second line stays where it is,
        // and only the clause after the last one changes from ID to NOME.
        QTest::newRow("last ORDER BY marker counts")
            << QStringList{select, orderBy, where, orderBy, QStringLiteral("ORDER BY \"ID\"")} << 1
            << QStringList{select, orderBy, where, orderBy, QStringLiteral("ORDER BY \"NOME\"")};
        // A marker that shares the first line with the SELECT does not count as found. Cutting
        // there would remove the SELECT, so the line is kept and a new pair of markers is
        // appended.
        QTest::newRow("ORDER BY marker on the first line stays")
            << QStringList{select + QLatin1Char(' ') + orderBy} << 1
            << QStringList{select + QLatin1Char(' ') + orderBy, where, orderBy, QStringLiteral("ORDER BY \"NOME\"")};
    }
    void cliqueTituloRewritesTheMarkers()
    {
        QFETCH(QStringList, sql);
        QFETCH(int, column);
        QFETCH(QStringList, expected);
        ScreenFixture fx;
        fx.addRows({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
        ListScreen screen(sql);
        QVERIFY(showActive(&screen));
        // A point 5 pixels inside the section of the column. The position is taken relative to the
        // viewport, since the click is sent to the viewport of the header.
        const QPoint header(screen.grade->bandedHeader()->sectionViewportPosition(column) + 5, 5);
        QTest::mouseClick(screen.grade->bandedHeader()->viewport(), Qt::LeftButton, {}, header);
        QCOMPARE(screen.MainTable->sql(), expected);
        QVERIFY(screen.MainTable->isActive());
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
        // Ordering again by the same column gives the same statement (no direction toggle).
        screen.CliqueTitulo(screen.grade, column);
        QCOMPARE(screen.MainTable->sql(), expected);
        // No override cursor may remain after the reordering; the failure test checks the same on
        // the error path.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void cliqueTituloOrdersTheRows()
    {
        ScreenFixture fx;
        fx.addRows({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
        ListScreen screen;
        QVERIFY(showActive(&screen));
        screen.CliqueTitulo(screen.grade, 1);
        // The rows were added as C, A, B, so the sorted result cannot come from the order of
        // insertion. The model of the grid is checked separately, as it must show the new order
        // too.
        QCOMPARE(screen.firstColumn(QStringLiteral("NOME")), (QStringList{"A", "B", "C"}));
        QCOMPARE(screen.grade->dataModel()->data(screen.grade->dataModel()->index(0, 1)).toString(), QStringLiteral("A"));
    }

    void failedReorderingLeavesTheQueryClosed()
    {
        ScreenFixture fx;
        fx.addRows({QStringLiteral("A")});
        ListScreen screen;
        QVERIFY(showActive(&screen));
        // The table goes away only after the screen has opened, so the first opening succeeds and
        // the one after the header click fails. The point (5, 5) lies in the leftmost header.
        fx.db.exec(QStringLiteral("DROP TABLE DURVO_MAT__TESTE_LISTA"));
        screen.grade->setFocus();
        QTest::mouseClick(screen.grade->bandedHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(fx.reportedErrors.size(), 1);
        QVERIFY(!screen.MainTable->isActive());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The direction comes from the sort state the grid keeps for the focused column: unsorted
    // gives ascending, ascending gives descending, and descending gives ascending again. The focus
    // is put on column 1 while 2 is passed, so that the two cannot be confused.
    void cliqueTituloCxGridTogglesTheDirection()
    {
        ScreenFixture fx;
        fx.addRows({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
        ListScreen screen;
        QVERIFY(showActive(&screen));
        screen.grade->setFocusedColumn(1);
        const QStringList base = screen.MainTable->sql();
        const QStringList asc = base + QStringList{QStringLiteral("/* Clausula WHERE */"),
                                                   QStringLiteral("/* Clausula ORDER BY */"),
                                                   QStringLiteral("ORDER BY \"NOME\" ASC")};
        // The focused column decides, not the clicked one.
        screen.CliqueTituloCxGrid(screen.grade, 2);
        QCOMPARE(screen.MainTable->sql(), asc);
        QCOMPARE(screen.grade->sortState(1), ui::SortState::Ascending);
        QCOMPARE(screen.firstColumn(QStringLiteral("NOME")), (QStringList{"A", "B", "C"}));

        screen.CliqueTituloCxGrid(screen.grade, 2);
        QCOMPARE(screen.MainTable->sql().last(), QStringLiteral("ORDER BY \"NOME\" DESC"));
        // The same number of lines shows that the old clause was replaced and not followed by a
        // second one.
        QCOMPARE(screen.MainTable->sql().size(), asc.size());
        QCOMPARE(screen.grade->sortState(1), ui::SortState::Descending);
        QCOMPARE(screen.firstColumn(QStringLiteral("NOME")), (QStringList{"C", "B", "A"}));

        screen.CliqueTituloCxGrid(screen.grade, 2);
        QCOMPARE(screen.MainTable->sql(), asc);
        // A column the grid reports unsorted starts ascending.
        screen.grade->setFocusedColumn(0);
        screen.CliqueTituloCxGrid(screen.grade, 1);
        // The last order on NOME was ascending, so a direction shared between columns would give
        // DESC here. Each column starts afresh, and the mark on column 1 is cleared.
        QCOMPARE(screen.MainTable->sql().last(), QStringLiteral("ORDER BY \"ID\" ASC"));
        QCOMPARE(screen.grade->sortState(1), ui::SortState::None);
    }

    void criteriaSetIsAnInMemoryTable()
    {
        ScreenFixture fx;
        ListScreen screen;
        // Building the screen does not open the criteria set; showing it does, and it starts with
        // no rows.
        QVERIFY(!screen.Q_Criterio_Filtro2->isActive());
        QVERIFY(showActive(&screen));
        dbe::Query &criteria = *screen.Q_Criterio_Filtro2;
        QVERIFY(criteria.isActive());
        QVERIFY(criteria.isEmpty());
        QCOMPARE(criteria.fieldNames(), (QStringList{"CONECTOR", "CAMPO", "OPERADOR", "VALOR1", "VALOR2"}));
        criteria.append();
        // The names are given in lower case while the fields are in upper case, so the lookup has
        // to ignore case.
        criteria.fieldByName(QStringLiteral("campo")).setAsString(QStringLiteral("NOME"));
        criteria.fieldByName(QStringLiteral("valor1")).setAsString(QStringLiteral("12"));
        criteria.post();
        criteria.applyUpdates();   // its statements are comments: nothing reaches the database
        criteria.commitUpdates();
        QCOMPARE(criteria.fieldByName(QStringLiteral("VALOR1")).value(), QVariant(QStringLiteral("12")));
        // Closing the screen forgets the criteria.
        screen.close();
        QVERIFY(!criteria.isActive());
    }

    // The copy pairs fields by index, first with first and so on, and replaces what the target
    // held. The source therefore uses the names A to E, so a copy by name would find nothing to
    // match.
    void criteriaAreCopiedByPosition()
    {
        ScreenFixture fx;
        ListScreen screen;
        QVERIFY(showActive(&screen));
        // Statements that are only comments let the source apply its rows without writing to the
        // database. The object is declared before the query that points to it, so it is destroyed
        // after that query.
        dbe::UpdateSql inMemory;
        inMemory.insertSql = {QStringLiteral("/* x */")};
        inMemory.modifySql = {QStringLiteral("/* x */")};
        inMemory.deleteSql = {QStringLiteral("/* x */")};
        // Other names and widths: only the positions match.
        dbe::Query source;
        // The condition 1 = 0 returns no rows, so the query only provides five typed, empty
        // columns to append to.
        source.setSql(QStringLiteral("SELECT CAST(NULL AS VARCHAR2(3)) A, CAST(NULL AS VARCHAR2(50)) B, "
                                     "CAST(NULL AS VARCHAR2(20)) C, CAST(NULL AS VARCHAR2(60)) D, "
                                     "CAST(NULL AS VARCHAR2(60)) E FROM DUAL WHERE 1 = 0"));
        source.setCachedUpdates(true);
        source.setUpdateObject(&inMemory);
        source.open();
        const QList<QStringList> rows{{"", "NOME", "Contendo", "A", ""}, {"E", "VALOR", "Entre", "10", "20"}};
        for (const QStringList &row : rows) {
            source.append();
            for (int i = 0; i < row.size(); ++i)
                source.field(i).setAsString(row.at(i));
            source.post();
        }
        // Put a row in the target first, so that a copy that merely appends would give three rows
        // instead of two.
        dbe::Query &target = *screen.Q_Criterio_Filtro2;
        target.append();
        target.fieldByName(QStringLiteral("CAMPO")).setAsString(QStringLiteral("ANTIGO"));
        target.post();

        TF_EntryGrid5::CopiaCriterios(target, source);
        QList<QStringList> copied;
        for (target.first(); !target.eof(); target.next()) {
            QStringList row;
            for (const char *name : {"CONECTOR", "CAMPO", "OPERADOR", "VALOR1", "VALOR2"})
                row << target.fieldByName(QLatin1String(name)).asString();
            copied << row;
        }
        QCOMPARE(copied, rows);   // the old row is gone
        // And back: a second copy gives the same rows again, not twice as many.
        TF_EntryGrid5::CopiaCriterios(source, target);
        // The source already held these two rows. A copy that did not clear its target would leave
        // 4.
        QCOMPARE(source.recordCount(), 2);
    }

    // The filter dialog has tests of its own (tst_framework_filter).
    void listingUsesItsSeam()
    {
        ScreenFixture fx;
        fx.addRows({QStringLiteral("A")});
        ListScreen screen;
        QVERIFY(showActive(&screen));
        QList<std::pair<ui::DataGrid *, QString>> listings;
        // Without the unit that brings it, the button does nothing.
        ui::clickButton(screen.B_Print);
        TF_EntryGrid5::listingReport = [&](TF_EntryGrid5 &, ui::DataGrid &grid, const QString &title) {
            listings.append({&grid, title});
        };
        // The seam is set now, but none of Grid, cxGridTV and cxGridBandTV is, so it must not be
        // called.
        ui::clickButton(screen.B_Print);
        QVERIFY(listings.isEmpty());   // no grid set
        auto *other = new ui::DataGrid(&screen);
        // With both cx grids set, cxGridTV is listed and the band grid is not. Once Grid is set as
        // well, it goes before both. Four clicks therefore give two listings: other, then grade.
        screen.cxGridBandTV = screen.grade;
        screen.cxGridTV = other;
        ui::clickButton(screen.B_Print);
        screen.Grid = screen.grade;
        ui::clickButton(screen.B_Print);
        QCOMPARE(listings.size(), 2);
        QCOMPARE(listings.at(0).first, other);
        QCOMPARE(listings.at(1).first, screen.grade);
        QCOMPARE(listings.at(0).second, QStringLiteral("Listagem Lista de Teste"));
    }

    void localizaMakesTheFocusedFieldExit()
    {
        ScreenFixture fx;
        ListScreen screen;
        QVERIFY(showActive(&screen));
        int exits = 0;
        // Counts the exits, so that the handler running twice for one click would fail as well as
        // not running at all.
        screen.edtSegundo->onExit = [&] { ++exits; };
        screen.edtSegundo->setFocus();
        QTest::mouseClick(screen.B_Localiza, Qt::LeftButton);
        QCOMPARE(exits, 1);
        QVERIFY(!screen.edtSegundo->hasFocus());
    }

    void languageSwitchRetranslates_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("captions");   // Novo, Altera, Exclui, Localiza, Filtro, Imprime, Sair
        QTest::addColumn<QString>("ids0");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("warning");
        QTest::newRow("Portuguese") << 1
                                    << QStringList{"&Novo", "&Altera", "&Exclui", "&Localiza", "&Filtro", "&Imprime", "&Sair"}
                                    << "Listagem " << "&Sim" << "Advertência";
        QTest::newRow("Spanish") << 2
                                 << QStringList{"&Nuevo", "&Edita", "&Borra", "En&contra", "&Filtro", "&Imprime", "&Salir"}
                                 << "Listado" << "&Si" << "Advertência";
        QTest::newRow("English") << 3
                                 << QStringList{"&New", "&Edit", "&Delete", "&Find", "&Filter", "&Print", "E&xit"}
                                 << "Report" << "&Yes" << "Warning";
    }
    void languageSwitchRetranslates()
    {
        QFETCH(int, language);
        QFETCH(QStringList, captions);
        QFETCH(QString, ids0);
        QFETCH(QString, yes);
        QFETCH(QString, warning);
        ScreenFixture fx;
        ListScreen screen;
        QVERIFY(showActive(&screen));
        // From another language first, so the switch really changes the texts.
        ui::LanguageDispatcher::instance()->setActiveLanguage(language == 3 ? 2 : 3);
        // For English the detour goes through Spanish, and for the other two through English.
        // Without it the Portuguese row would set the language that is already active and prove
        // nothing.
        ui::LanguageDispatcher::instance()->setActiveLanguage(language);
        // Polls until the first caption has changed. The comparisons after it do not wait, so they
        // rely on the form changing its texts in one go.
        QTRY_COMPARE(screen.B_Novo->caption(), captions.at(0));   // forms hear of it through the event loop
        const QList<ui::SpeedButton *> buttons{screen.B_Novo, screen.B_Altera, screen.B_Exclui, screen.B_Localiza,
                                               screen.B_Filtro, screen.B_Print, screen.B_Sair};
        QStringList shown;
        for (ui::SpeedButton *b : buttons)
            shown << b->caption();
        QCOMPARE(shown, captions);
        QCOMPARE(screen.Novo1->text(), captions.at(0));
        QCOMPARE(screen.Sair1->text(), captions.at(6));
        QCOMPARE(screen.IDS_0(), ids0);
        QCOMPARE(TF_EntryGrid5::DialogPartCaption(QStringLiteral("Yes")), yes);
        QCOMPARE(TF_EntryGrid5::DialogPartCaption(QStringLiteral("Warning")), warning);
        // The hint is expected to be the same Portuguese text in all three languages, unlike the
        // caption.
        QCOMPARE(screen.B_Novo->hint(), QStringLiteral("Cria um novo registro"));
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestEntryGrid)
#include "tst_framework_entrygrid.moc"
