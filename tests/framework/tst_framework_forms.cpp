// Single and consultation screens: Esc, Enter between fields, the consultation's toolbar and its
// ordering by a clicked column.

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "framework/C_Consult_Form5.h"
#include "tests/framework/ScreenFixture.h"
#include "engine/Query.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"

// A consultation as a derived screen builds one: an edit, a memo and a grid over its query.
class Consulta : public TF_Consult_Form5
{
public:
    // Members are initialised in declaration order, so Q_Consulta has to stay above DS_Consulta,
    // which takes the pointer in its own initialiser. Both are children of the form and are
    // deleted with it.
    dbe::Query *Q_Consulta = new dbe::Query(this);
    ui::DataSource *DS_Consulta = new ui::DataSource(this, Q_Consulta);
    ui::DBEdit *edtCodigo = new ui::DBEdit;
    ui::DBMemo *memObservacao = new ui::DBMemo;
    ui::DateEdit *edtData = new ui::DateEdit;
    ui::DataGrid *grade = new ui::DataGrid;
    int searches = 0;

    explicit Consulta(const QStringList &sql = {QStringLiteral("SELECT ID, NOME FROM DURVO_MAT.TESTE_LISTA")})
    {
        // The fields are added in the order enterMovesBetweenFieldsButNotInMemos expects the focus
        // to travel: code, memo, date, grid.
        ClientLayout->addWidget(ui::captionLabel(QStringLiteral("&Código"), edtCodigo, ClientArea));
        ClientLayout->addWidget(edtCodigo);
        ClientLayout->addWidget(ui::captionLabel(QStringLiteral("&Observação"), memObservacao, ClientArea));
        ClientLayout->addWidget(memObservacao);
        ClientLayout->addWidget(ui::captionLabel(QStringLiteral("&Data"), edtData, ClientArea));
        ClientLayout->addWidget(edtData);
        ClientLayout->addWidget(grade);
        grade->setDataSource(DS_Consulta);
        // Setting the text does not run the query. A test opens it itself or lets B_LocalizaClick
        // do so.
        Q_Consulta->setSql(sql);
    }

    void B_LocalizaClick() override
    {
        // The base handler goes first and the counter rises only after it returns, so a field's
        // onExit run from the base still sees searches at its old value. consultationToolbar
        // relies on this.
        TF_Consult_Form5::B_LocalizaClick();
        ++searches;
        // Closed first so that a repeated search runs the statement again instead of meeting a
        // query that is already open.
        Q_Consulta->close();
        Q_Consulta->open();
    }
};

class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void escClosesTheScreen_data()
    {
        QTest::addColumn<bool>("consultation");
        QTest::newRow("single") << false;
        QTest::newRow("consultation") << true;
    }
    void escClosesTheScreen()
    {
        QFETCH(bool, consultation);
        // Declared before the form, so the form is destroyed first and the fixture outlives it.
        ScreenFixture fx;
        std::unique_ptr<TF_Single_Form5> form;
        if (consultation)
            form = std::make_unique<Consulta>();
        else
            form = std::make_unique<TF_Single_Form5>();
        auto *edit = new ui::DBEdit;
        form->ClientLayout->addWidget(edit);
        QVERIFY(showActive(form.get()));
        edit->setFocus();
        // The spy shows that Esc goes through the B_Sair button exactly once; checking visibility
        // alone would also pass if the form were closed by some other path.
        QSignalSpy sair(form->B_Sair, &QAbstractButton::clicked);
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(sair.size(), 1);
        QVERIFY(!form->isVisible());
    }

    void enterMovesBetweenFieldsButNotInMemos()
    {
        ScreenFixture fx;
        Consulta form;
        QVERIFY(showActive(&form));
        form.edtCodigo->setFocus();
        QTest::keyClick(form.edtCodigo, Qt::Key_Return);
        QVERIFY(form.memObservacao->hasFocus());
        // A letter on each side of Return shows that the memo took the key as a line break: "a",
        // Return, "b" must read "a\nb" with the focus unmoved.
        QTest::keyClicks(form.memObservacao, QStringLiteral("a"));
        QTest::keyClick(form.memObservacao, Qt::Key_Return);
        QTest::keyClicks(form.memObservacao, QStringLiteral("b"));
        QCOMPARE(form.memObservacao->toPlainText(), QStringLiteral("a\nb"));
        QVERIFY(form.memObservacao->hasFocus());
        // Since Return stays in the memo, Tab is the key that leaves it.
        QTest::keyClick(form.memObservacao, Qt::Key_Tab);
        QVERIFY(form.edtData->hasFocus());
        // Key_Enter is the keypad key, while the code field was left with Key_Return, so both are
        // covered.
        QTest::keyClick(form.edtData, Qt::Key_Enter);
        QVERIFY(form.grade->hasFocus());
    }

    void enterInGrids_data()
    {
        QTest::addColumn<bool>("classic");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("columnAfter");
        // Columns are 0-based over the two selected fields, ID (0) and NOME (1). From 0 a classic
        // grid goes to 1; from 1, the last, it goes back to 0.
        QTest::newRow("classic grid, next column") << true << 0 << 1;
        QTest::newRow("classic grid, last column wraps") << true << 1 << 0;
        QTest::newRow("other grids keep Enter") << false << 0 << 0;
    }
    void enterInGrids()
    {
        QFETCH(bool, classic);
        QFETCH(int, column);
        QFETCH(int, columnAfter);
        ScreenFixture fx;
        fx.addRows({QStringLiteral("A"), QStringLiteral("B")});
        Consulta form;
        form.grade->setClassic(classic);
        form.Q_Consulta->open();
        QVERIFY(showActive(&form));
        form.grade->setFocus();
        form.grade->setFocusedColumn(column);
        // Tells a grid that used Enter for moving from one that let it through: the focused column
        // alone could not show that the key was also passed on as an activation.
        QSignalSpy activated(form.grade, &QAbstractItemView::activated);
        QTest::keyClick(form.grade, Qt::Key_Return);
        QCOMPARE(form.grade->focusedColumn(), columnAfter);
        QVERIFY(form.grade->hasFocus());
        // Enter keeps its ordinary meaning in a grid that is not a classic one.
        QCOMPARE(activated.size(), classic ? 0 : 1);
    }

    void consultationToolbar()
    {
        ScreenFixture fx;
        fx.addRows({QStringLiteral("A")});
        Consulta form;
        QVERIFY(showActive(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
        QCOMPARE(form.B_Localiza->caption(), QStringLiteral("&Localizar"));
        QCOMPARE(form.b_detalhe->hint(), QStringLiteral("Exibir detalhes do item selecionado"));
        QCOMPARE(form.B_Sair->hint(), QStringLiteral("Fechar a janela"));
        // isHidden reads the button's own hidden state, so the result does not depend on whether
        // its parents are on screen.
        QVERIFY(form.b_grafico->isHidden());
        QVERIFY(!form.b_imprime->isHidden());
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        TF_Single_Form5 single;
        QCOMPARE(single.B_Sair->hint(), QStringLiteral("Fechar a tela"));
        QVERIFY(!(single.windowFlags() & Qt::WindowMaximizeButtonHint));

        // The search runs the focused field's exit first.
        int exits = 0;
        // A QCOMPARE that fails in here returns from the lambda only; the test function goes on
        // but is still marked as failed.
        form.edtData->onExit = [&] {
            ++exits;
            QCOMPARE(form.searches, 0);
        };
        // The focus has to be in this field when the shortcut arrives, or there would be no exit
        // to count.
        form.edtData->setFocus();
        QTest::keyClick(&form, Qt::Key_L, Qt::AltModifier);   // "&Localizar", an animated click
        // The animated click fires after keyClick has returned, so the count is polled instead of
        // being compared at once.
        QTRY_COMPARE(form.searches, 1);
        QCOMPARE(exits, 1);
        // Nothing in this test opens the query directly, so an active query proves that the
        // overridden search ran to its end.
        QVERIFY(form.Q_Consulta->isActive());
    }

    void consultationOrdering_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        const QString select = QStringLiteral("SELECT ID, NOME FROM DURVO_MAT.TESTE_LISTA");
        const QString where = QStringLiteral("/* Clausula WHERE */");
        const QString orderBy = QStringLiteral("/* Clausula ORDER BY */");
        const QString byNome = QStringLiteral("ORDER BY \"NOME\"");
        const QString byId = QStringLiteral("ORDER BY \"ID\"");
        // The first click adds three lines to the one given: both markers and the ordering. The
        // second click replaces only the last line, so the statement stays at four lines instead
        // of growing with each click.
        QTest::newRow("WHERE marker appended once")
            << QStringList{select}
            << QStringList{select, where, orderBy, byNome}
            << QStringList{select, where, orderBy, byId};
        // A WHERE marker already present does not stop another being added when the ORDER BY
        // marker is absent: two lines become five, with the marker twice. This row pins that
        // result.
        QTest::newRow("WHERE marker without ORDER BY gets a second one")
            << QStringList{select, where}
            << QStringList{select, where, where, orderBy, byNome}
            << QStringList{select, where, where, orderBy, byId};
        // A marker inside the first line does not count as the place for the ordering. That line
        // stays untouched and a separate pair of markers follows it.
        QTest::newRow("ORDER BY marker on the first line")
            << QStringList{select + QLatin1Char(' ') + orderBy}
            << QStringList{select + QLatin1Char(' ') + orderBy, where, orderBy, byNome}
            << QStringList{select + QLatin1Char(' ') + orderBy, where, orderBy, byId};
    }
    void consultationOrdering()
    {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        ScreenFixture fx;
        // Added out of alphabetical order so that the first row alone tells which ordering ran:
        // "A" leads by NOME, while "C", added first, leads by ID.
        fx.addRows({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
        Consulta form(sql);
        form.Q_Consulta->open();
        QVERIFY(showActive(&form));
        // Column 1 is NOME and column 0, clicked next, is ID. The second click works on the text
        // the first one left, which is why both run on the same form.
        form.CliqueTitulo(form.grade, 1);
        QCOMPARE(form.Q_Consulta->sql(), first);
        QCOMPARE(form.Q_Consulta->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("A"));
        form.CliqueTitulo(form.grade, 0);
        QCOMPARE(form.Q_Consulta->sql(), second);
        QCOMPARE(form.Q_Consulta->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("C"));
        // An error handed to the fixture instead of thrown would not stop the test, so the list is
        // checked and its text becomes the failure message.
        QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join('\n')));
    }
};

// Supplies main with a QApplication and runs the private slots; one with a matching _data slot
// runs once per row.
QTEST_MAIN(TestForms)
#include "tst_framework_forms.moc"
