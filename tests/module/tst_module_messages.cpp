// The message service: the real boxes with the captions of the active language, the scripted
// service the tests use, and the guard's plain error box before any handler is installed.

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "engine/Errors.h"
#include "ui/EventGuard.h"
#include "ui/LanguageDispatcher.h"
#include "ui/MessageService.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedMessages.h"

namespace {

struct SeenBox
{
    QString title;
    QString text;
    QStringList captions;
};

// Records the next box and presses the button with the given caption (Escape when empty).
void answerNextBox(SeenBox &seen, const QString &press)
{
    ui::whenModalOpens([&seen, press](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QVERIFY(box);
        seen.title = box->windowTitle();
        seen.text = box->text();
        QAbstractButton *target = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            seen.captions << button->text();
            if (button->text() == press)
                target = button;
        }
        // The box lays its buttons out by role and platform; what counts is which ones it has.
        seen.captions.sort();
        if (press.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else if (target)
            target->click();
        else
            box->reject();
    });
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private:
    ui::LanguageDispatcher *m_dispatcher = nullptr;

private Q_SLOTS:
    void initTestCase() { m_dispatcher = new ui::LanguageDispatcher(this); }
    void cleanup()
    {
        m_dispatcher->setActiveLanguage(ui::LanguageDispatcher::Portuguese);
        ui::clearModalCallbacks();
    }

    void realBoxSpeaksTheActiveLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Portuguese, yes") << 1 << "Confirmação" << QStringList{"&Sim", "&Não"} << "&Sim" << true;
        QTest::newRow("Portuguese, no") << 1 << "Confirmação" << QStringList{"&Sim", "&Não"} << "&Não" << false;
        // Spanish has no text of its own for the title: it stays Portuguese.
        QTest::newRow("Spanish") << 2 << "Confirmação" << QStringList{"&Si", "&No"} << "&Si" << true;
        QTest::newRow("English") << 3 << "Confirm" << QStringList{"&Yes", "&No"} << "&Yes" << true;
        QTest::newRow("Escape answers no") << 1 << "Confirmação" << QStringList{"&Sim", "&Não"} << "" << false;
    }

    void realBoxSpeaksTheActiveLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(QString, press);
        QFETCH(bool, confirmed);
        m_dispatcher->setActiveLanguage(language);
        SeenBox seen;
        answerNextBox(seen, press);
        QCOMPARE(ui::confirm(QStringLiteral("Confirma a exclusão do registro?")), confirmed);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, QStringLiteral("Confirma a exclusão do registro?"));
        captions.sort();
        QCOMPARE(seen.captions, captions);
    }

    void realBoxButtons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        const int yesNoCancel = int(ui::MessageButton::Yes) | int(ui::MessageButton::No) | int(ui::MessageButton::Cancel);
        QTest::newRow("yes, no, cancel: escape cancels") << yesNoCancel << QStringList{"&Sim", "&Não", "Cancela"} << ""
                                                         << int(ui::MessageButton::Cancel);
        QTest::newRow("abort, retry, ignore") << (int(ui::MessageButton::Abort) | int(ui::MessageButton::Retry) | int(ui::MessageButton::Ignore))
                                              << QStringList{"&Aborta", "&Retry", "&Ignore"} << "&Retry"
                                              << int(ui::MessageButton::Retry);
        QTest::newRow("ok alone: escape is ok") << int(ui::MessageButton::Ok) << QStringList{"OK"} << ""
                                                << int(ui::MessageButton::Ok);
    }

    void realBoxButtons()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, captions);
        QFETCH(QString, press);
        QFETCH(int, answer);
        SeenBox seen;
        answerNextBox(seen, press);
        const ui::MessageButton pressed = ui::showMessage(ui::MessageType::Warning, QStringLiteral("Atenção"), buttons);
        QCOMPARE(int(pressed), answer);
        captions.sort();
        QCOMPARE(seen.captions, captions);
        QCOMPARE(seen.title, QStringLiteral("Advertência"));
    }

    void scriptedAnswersInOrder()
    {
        ui::ScriptedMessages messages;
        messages.expect(QStringLiteral("Primeira?"), ui::MessageButton::No)
            .expect(ui::MessageType::Error, QStringLiteral("Segunda."));
        QCOMPARE(ui::confirm(QStringLiteral("Primeira?")), false);
        ui::error(QStringLiteral("Segunda."));
        QVERIFY(messages.allConsumed());
        QCOMPARE(messages.shown().size(), 2);
        QCOMPARE(messages.shown().at(1).type, ui::MessageType::Error);
    }

    void scriptedFailsOnAnUnexpectedText()
    {
        ui::ScriptedMessages messages;
        messages.expect(QStringLiteral("Informe a quantidade."));
        QEXPECT_FAIL("", "a box whose text differs from the expectation fails the test", Continue);
        ui::warning(QStringLiteral("Informe a quantidade"));     // without the full stop
        QCOMPARE(messages.unexpected(), QStringList{QStringLiteral("Informe a quantidade")});
        QCOMPARE(messages.pending(), QStringList{QStringLiteral("Informe a quantidade.")});
        messages.discardPending();
    }

    void scriptedFailsOnTheWrongType()
    {
        ui::ScriptedMessages messages;
        messages.expect(ui::MessageType::Warning, QStringLiteral("Texto"));
        QEXPECT_FAIL("", "a box of another type fails the test", Continue);
        ui::information(QStringLiteral("Texto"));
        QCOMPARE(messages.unexpected().size(), 1);
        messages.discardPending();
    }

    void guardBeforeAnyHandler()
    {
        ui::setExceptionHandler({});
        ui::ScriptedMessages messages;
        messages.expect(ui::MessageType::Error, QStringLiteral("Falha antes do DBSync"))
            .expect(ui::MessageType::Error, QStringLiteral("falha da biblioteca"));
        ui::guard([] { throw dbe::Error(QStringLiteral("Falha antes do DBSync")); });
        ui::guard([] { dbe::abortSilently(); });               // shows nothing
        ui::guard([] { throw std::runtime_error("falha da biblioteca"); });
        QCOMPARE(messages.shown().size(), 2);
        QVERIFY(messages.allConsumed());
    }
};

QTEST_MAIN(TestMessages)
#include "tst_module_messages.moc"
