// Data-aware controls bound to a query: what they show, what they write, and their exits.

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "tests/ui/KitFixture.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataSource.h"

// A window holding the controls under test, so the focus can move between them.
struct Form
{
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    QLineEdit *other = new QLineEdit(&window);

    template<typename T>
    T *add(T *control)
    {
        layout->insertWidget(layout->count() - 1, control);
        return control;
    }
    Form() { layout->addWidget(other); }
    bool show() { return testsupport::showActive(&window); }
};

// Types text as a keyboard would, accented letters included.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void editShowsTheFieldAndWritesItWhenLeft()
    {
        KitFixture db;
        db.createItems(3);
        auto q = db.query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->setCachedUpdates(true);
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *edit = form.add(new ui::DBEdit);
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("NOME"));
        QString seenOnExit;
        edit->onExit = [&] { seenOnExit = q->fieldByName(QStringLiteral("NOME")).asString(); };
        q->open();
        QVERIFY(form.show());
        QCOMPARE(edit->text(), QStringLiteral("Item 1"));
        q->next();
        QCOMPARE(edit->text(), QStringLiteral("Item 2"));

        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Novo nome"));
        QCOMPARE(q->state(), dbe::DataSetState::Edit);   // typing starts the edit
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(form.other->hasFocus());
        // The exit handler runs after the text reached the field.
        QCOMPARE(seenOnExit, QStringLiteral("Novo nome"));
        q->post();
        QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Novo nome"));
        q->cancelUpdates();
        QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Item 2"));
        QCOMPARE(edit->text(), QStringLiteral("Item 2"));
    }

    void captionLabelNamesTheControl()
    {
        Form form;
        auto *edit = form.add(new ui::DBEdit);
        form.add(ui::captionLabel(QStringLiteral("&Descrição"), edit, &form.window));
        QVERIFY(form.show());
        QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name), QStringLiteral("Descrição"));
        QTest::keyClick(&form.window, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(edit->hasFocus());
    }

    void editConvertsByFieldType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("error");
        QTest::newRow("number") << "VALOR" << "12.5" << QVariant(12.5) << "";
        QTest::newRow("number with comma") << "VALOR" << "12,5" << QVariant(12.5) << "";
        QTest::newRow("empty number is null") << "VALOR" << "" << QVariant() << "";
        QTest::newRow("not a number") << "VALOR" << "doze" << QVariant(1.5)
                                      << "'doze' não é um valor numérico válido";
        QTest::newRow("date") << "DATA" << "15/03/2024" << QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))) << "";
        QTest::newRow("not a date") << "DATA" << "31/02/2024" << QVariant(QDateTime(QDate(2023, 3, 16), QTime(0, 0)))
                                    << "'31/02/2024' não é uma data válida";
    }
    void editConvertsByFieldType()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, error);
        KitFixture db;
        db.createItems(1);
        auto q = db.query(QStringLiteral("SELECT * FROM ITENS"));
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *edit = form.add(new ui::DBEdit);
        edit->setDataSource(&source);
        edit->setDataField(field);
        q->open();
        QVERIFY(form.show());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        form.other->setFocus();
        QCOMPARE(q->fieldByName(field).value(), stored);
        QCOMPARE(db.reportedErrors.join(QLatin1Char('\n')), error);
        if (!error.isEmpty()) {
            // A refused exit gives the focus back.
            QTRY_VERIFY(edit->hasFocus());
            QCOMPARE(edit->text(), typed);
        }
    }

    void failingExitKeepsTheFocusAndReportsTheError()
    {
        KitFixture db;
        db.createItems(1);
        auto q = db.query(QStringLiteral("SELECT * FROM ITENS"));
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *edit = form.add(new ui::DBEdit);
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("ID"));
        int exits = 0;
        edit->onExit = [&] {
            ++exits;
            if (q->fieldByName(QStringLiteral("ID")).asInteger() > 10)
                throw dbe::Error(QStringLiteral("Código inválido"));
        };
        q->open();
        QVERIFY(form.show());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("99"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(exits, 1);
        QCOMPARE(QStringList(db.reportedErrors), QStringList{QStringLiteral("Código inválido")});
        QTRY_VERIFY(edit->hasFocus());

        // The silent abort also keeps the focus, without a message.
        edit->onExit = [] { dbe::abortSilently(); };
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(db.reportedErrors.size(), 1);
    }

    // Two fields that both refuse their text, each giving the focus back to itself at once (as
    // the screens' checks do): leaving one for the other runs the one's check once and keeps the
    // focus there, instead of handing the focus back and forth until the stack runs out.
    void twoRefusingFieldsDoNotTakeTheFocusFromEachOther()
    {
        KitFixture db;
        db.createItems(1);
        auto q = db.query(QStringLiteral("SELECT * FROM ITENS"));
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *first = form.add(new ui::DBEdit);
        auto *second = form.add(new ui::DBEdit);
        first->setDataSource(&source);
        first->setDataField(QStringLiteral("ID"));
        second->setDataSource(&source);
        second->setDataField(QStringLiteral("VALOR"));
        constexpr int Enough = 50;   // beyond this the checks would run without end
        int firstExits = 0;
        int secondExits = 0;
        const auto refuse = [](ui::DBEdit *edit, int &exits) {
            return [edit, &exits] {
                if (++exits > Enough)
                    return;
                edit->setFocus(Qt::OtherFocusReason);
                dbe::abortSilently();
            };
        };
        first->onExit = refuse(first, firstExits);
        second->onExit = refuse(second, secondExits);
        q->open();
        QVERIFY(form.show());
        second->setFocus();
        QTest::keyClicks(second, QStringLiteral("7"));
        first->setFocus(Qt::MouseFocusReason);
        QCOMPARE(secondExits, 1);
        QCOMPARE(firstExits, 0);
        QTRY_VERIFY(second->hasFocus());
        secondExits = 0;

        QTest::keyClick(second, Qt::Key_Tab);
        QCOMPARE(secondExits, 1);
        QCOMPARE(firstExits, 0);
        QTRY_VERIFY(second->hasFocus());

        first->setFocus(Qt::MouseFocusReason);
        QCOMPARE(secondExits, 2);
        QCOMPARE(firstExits, 0);
        QTRY_VERIFY(second->hasFocus());
    }

    void upperCaseEditAndLookupKey()
    {
        KitFixture db;
        db.createItems(1);
        auto q = db.query(QStringLiteral("SELECT * FROM ITENS"));
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *edit = form.add(new ui::DBEdit);
        auto *button = form.add(new ui::SpeedButton);
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("NOME"));
        edit->setCharCase(ui::CharCase::Upper);
        edit->setLookupButton(button);
        int lookups = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&] { ++lookups; });
        q->open();
        QVERIFY(form.show());
        edit->setFocus();
        edit->selectAll();
        typeText(edit, QStringLiteral("Descrição"));
        QCOMPARE(edit->text(), QStringLiteral("DESCRIÇÃO"));
        QTest::keyClick(edit, Qt::Key_F3);
        QCOMPARE(lookups, 1);
        button->setEnabled(false);
        QTest::keyClick(edit, Qt::Key_F3);
        QCOMPARE(lookups, 1);
        form.other->setFocus();
        QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("DESCRIÇÃO"));
    }

    void memoTakesEnterAndItsLimit()
    {
        KitFixture db;
        db.createItems(2);
        auto q = db.query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *memo = form.add(new ui::DBMemo);
        memo->setDataSource(&source);
        memo->setDataField(QStringLiteral("OBS"));
        memo->setMaxLength(12);
        q->open();
        QVERIFY(form.show());
        q->next();
        QCOMPARE(memo->toPlainText(), QStringLiteral("linha 1\r\nlinha 2").remove(QLatin1Char('\r')));
        memo->setFocus();
        memo->selectAll();
        QTest::keyClicks(memo, QStringLiteral("abc"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("defghijklmnop"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("abc\ndefghijk"));
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(q->fieldByName(QStringLiteral("OBS")).asString(), QStringLiteral("abc\ndefghijk"));
    }

    void checkBoxStoresItsValues_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("checkedValue");
        QTest::addColumn<QString>("uncheckedValue");
        QTest::addColumn<bool>("shownChecked");
        QTest::addColumn<QString>("storedAfterClick");
        QTest::newRow("number 1 ticked") << "SELECT PRIORIDADE F FROM ITENS WHERE ID = 1" << "1" << "0" << true << "0";
        QTest::newRow("number 0 unticked") << "SELECT PRIORIDADE F FROM ITENS WHERE ID = 2" << "1" << "0" << false << "1";
        QTest::newRow("null unticked") << "SELECT CAST(NULL AS NUMBER) F FROM ITENS WHERE ID = 1" << "1" << "0" << false << "1";
        QTest::newRow("text values") << "SELECT SITUACAO F FROM ITENS WHERE ID = 1" << "S" << "N" << true << "N";
        QTest::newRow("neither value") << "SELECT SITUACAO F FROM ITENS WHERE ID = 1" << "X" << "Y" << false << "X";
    }
    void checkBoxStoresItsValues()
    {
        QFETCH(QString, sql);
        QFETCH(QString, checkedValue);
        QFETCH(QString, uncheckedValue);
        QFETCH(bool, shownChecked);
        QFETCH(QString, storedAfterClick);
        KitFixture db;
        db.createItems(2);
        auto q = db.query(sql);
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *box = form.add(new ui::DBCheckBox);
        box->setDataSource(&source);
        box->setDataField(QStringLiteral("F"));
        box->setValues(checkedValue, uncheckedValue);
        int clicks = 0;
        box->onClick = [&] { ++clicks; };
        q->open();
        QVERIFY(form.show());
        QCOMPARE(box->isChecked(), shownChecked);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(box->isChecked(), !shownChecked);
        QCOMPARE(clicks, 1);
        QCOMPARE(q->state(), dbe::DataSetState::Edit);
        QCOMPARE(q->fieldByName(QStringLiteral("F")).asString(), storedAfterClick);
        q->cancel();
        QCOMPARE(box->isChecked(), shownChecked);
    }

    void radioGroupSelectsByValue()
    {
        KitFixture db;
        db.createItems(3);
        db.exec("UPDATE ITENS SET TIPO = 3 WHERE ID = 3");
        auto q = db.query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *group = form.add(new ui::DBRadioGroup);
        group->setTitle(QStringLiteral("Tipo Solicitação"));
        group->setItems({{QStringLiteral("Estoque"), 1}, {QStringLiteral("Aplicação Direta"), 2}}, 2);
        group->setDataSource(&source);
        group->setDataField(QStringLiteral("TIPO"));
        int clicks = 0;
        group->onClick = [&] { ++clicks; };
        q->open();
        QVERIFY(form.show());
        QCOMPARE(group->itemIndex(), 1);        // TIPO 2
        q->next();
        QCOMPARE(group->itemIndex(), 0);        // TIPO 1
        q->next();
        QCOMPARE(group->itemIndex(), -1);       // TIPO 3 is no item
        QVERIFY(group->value().isNull());

        QTest::mouseClick(group->button(1), Qt::LeftButton, {}, QPoint(5, group->button(1)->height() / 2));
        QCOMPARE(clicks, 1);
        QCOMPARE(q->fieldByName(QStringLiteral("TIPO")).asInteger(), 2);
        QCOMPARE(group->value().toInt(), 2);

        // Read-only: a click changes nothing.
        q->cancel();
        group->setReadOnly(true);
        QTest::mouseClick(group->button(0), Qt::LeftButton, {}, QPoint(5, group->button(0)->height() / 2));
        QCOMPARE(group->itemIndex(), -1);
        QCOMPARE(q->fieldByName(QStringLiteral("TIPO")).asInteger(), 3);
        QCOMPARE(clicks, 1);
    }

    void dateEditorHasAnEmptyState()
    {
        KitFixture db;
        db.createItems(2);
        db.exec("UPDATE ITENS SET DATA = NULL WHERE ID = 2");
        auto q = db.query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        ui::DataSource source(nullptr, q.get());
        Form form;
        auto *date = form.add(new ui::DBDateEdit);
        date->setDataSource(&source);
        date->setDataField(QStringLiteral("DATA"));
        q->open();
        QVERIFY(form.show());
        QCOMPARE(date->date(), QDate(2023, 3, 16));
        QVERIFY(!date->isEmpty());
        q->next();
        QVERIFY(date->isEmpty());
        QVERIFY(date->date().isNull());

        // Typed through the mask; stored at midnight.
        date->setFocus();
        date->setCursorPosition(0);
        QTest::keyClicks(date, QStringLiteral("01022024"));
        QCOMPARE(date->date(), QDate(2024, 2, 1));
        form.other->setFocus();
        QCOMPARE(q->fieldByName(QStringLiteral("DATA")).value(), QVariant(QDateTime(QDate(2024, 2, 1), QTime(0, 0))));

        // Emptied and left: the field becomes null.
        date->setFocus();
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        QVERIFY(date->isEmpty());
        form.other->setFocus();
        QVERIFY(q->fieldByName(QStringLiteral("DATA")).isNull());
    }

    void unboundDateEditorRunsItsExit()
    {
        Form form;
        auto *date = form.add(new ui::DateEdit);
        QVERIFY(form.show());
        QVERIFY(date->isEmpty());
        date->onExit = [date] {
            if (date->isEmpty())
                date->setDate(QDate(2024, 5, 6));
        };
        date->setFocus();
        form.other->setFocus();
        QCOMPARE(date->date(), QDate(2024, 5, 6));
        QCOMPARE(date->text(), QStringLiteral("06/05/2024"));
        date->setFocus();
        date->setCursorPosition(0);
        QTest::keyClicks(date, QStringLiteral("3"));   // "36/05/2024" is no date
        QVERIFY(date->date().isNull());
        QVERIFY(!date->isEmpty());
    }

    void lookupComboChoosesTheListRecord()
    {
        KitFixture db;
        db.createItems(3);
        db.exec("CREATE TABLE EMPRESA (CODIGO_EMPRESA NUMBER(3), RAZAO_SOCIAL VARCHAR2(40))");
        db.exec("INSERT INTO EMPRESA VALUES (1, 'Alfa'), (2, 'Beta'), (7, 'Gama')");
        auto companies = db.query(QStringLiteral("SELECT * FROM EMPRESA ORDER BY CODIGO_EMPRESA"));
        auto items = db.query(QStringLiteral("SELECT ID, VALOR FROM ITENS ORDER BY ID"));
        ui::DataSource companySource(nullptr, companies.get());
        ui::DataSource itemSource(nullptr, items.get());
        Form form;
        auto *combo = form.add(new ui::DBLookupComboBox);
        combo->setListSource(&companySource);
        combo->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
        combo->setListField(QStringLiteral("RAZAO_SOCIAL"));
        int closeUps = 0;
        combo->onCloseUp = [&] { ++closeUps; };
        companies->open();
        QVERIFY(form.show());
        QCOMPARE(combo->count(), 3);
        QVERIFY(combo->keyValue().isNull());

        QVERIFY(combo->setKeyValue(7.0));
        QCOMPARE(combo->currentText(), QStringLiteral("Gama"));
        QCOMPARE(companies->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 7);
        QVERIFY(!combo->setKeyValue(5));
        QVERIFY(combo->keyValue().isNull());
        QCOMPARE(closeUps, 0);

        // The user's choice moves the list record, then the close-up handler runs.
        combo->setFocus();
        QVERIFY(combo->setKeyValue(1));
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(closeUps, 1);
        QCOMPARE(combo->keyValue().toInt(), 2);
        QCOMPARE(companies->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);

        // Bound to a field, the chosen key is written into it.
        combo->setDataSource(&itemSource);
        combo->setDataField(QStringLiteral("VALOR"));
        items->open();                          // VALOR 1.5 is no company
        QVERIFY(combo->keyValue().isNull());
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(items->fieldByName(QStringLiteral("VALOR")).asInteger(), 1);

        // Reopened lists keep the choice when it is still offered.
        companies->close();
        QCOMPARE(combo->count(), 0);
        companies->open();
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->keyValue().toInt(), 1);
    }

    void menuItemsClickTheirButtonEvenWhenItIsOff()
    {
        QWidget window;
        auto *button = new ui::SpeedButton(&window);
        button->setCaption(QStringLiteral("&Filtro"));
        QMenu menu;
        QAction *item = ui::addMenuItem(&menu, &window, button, {QKeySequence(Qt::CTRL | Qt::Key_F)});
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
        QVERIFY(testsupport::showActive(&window));
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(clicks, 1);
        button->setEnabled(false);
        button->hide();
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(clicks, 2);
        item->setEnabled(false);
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(clicks, 2);
        QCOMPARE(button->accessibleName(), QStringLiteral("Filtro"));
    }
};

QTEST_MAIN(TestControls)
#include "tst_ui_controls.moc"
