#pragma once

// Scripted message boxes for tests.
//
//   ui::ScriptedMessages messages;                       // installs itself for its lifetime
//   messages.expect("Informe a quantidade.");             // answered with OK
//   messages.expect("Confirma a exclusão?", ui::MessageButton::Yes);
//   ... drive the screen ...
//   QVERIFY2(messages.allConsumed(), qPrintable(messages.pending().join('\n')));
//
// Every message box the code shows is compared, in order, with the next expectation: the text
// must be equal (exactly, accents and blanks included) and, when the expectation names a type,
// the type too. A match returns the planned answer. A box that matches nothing, or arrives when
// no expectation is left, fails the running QtTest function (QTest::qFail) and is answered with
// its default button, so the code under test goes on and the test can still report more.
// When the object goes out of scope it restores the previous service and fails the running test
// for any expectation that was never consumed (call discardPending() when that is intended).
// shown() lists every box seen, matched or not, for tests that inspect what was shown.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "ui/MessageService.h"

namespace ui {

class ScriptedMessages final : public MessageService
{
public:
    struct Shown
    {
        MessageType type;
        QString text;
        MessageButtons buttons;
    };

    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    // Plans the answer to the next box; returns *this so expectations can be chained.
    ScriptedMessages &expect(const QString &text, MessageButton answer = MessageButton::Ok);
    ScriptedMessages &expect(MessageType type, const QString &text, MessageButton answer = MessageButton::Ok);

    QStringList pending() const;        // texts of the expectations not yet consumed
    bool allConsumed() const { return m_expected.isEmpty(); }
    void discardPending() { m_expected.clear(); }
    QStringList unexpected() const { return m_unexpected; }   // boxes that matched nothing
    const QList<Shown> &shown() const { return m_shown; }

    MessageButton show(MessageType type, const QString &text, MessageButtons buttons,
                       MessageButton defaultButton, QWidget *parent) override;

private:
    struct Expected
    {
        std::optional<MessageType> type;
        QString text;
        MessageButton answer;
    };
    QList<Expected> m_expected;
    QStringList m_unexpected;
    QList<Shown> m_shown;
    MessageService *m_previous = nullptr;
};

// Answers every box as a user who wants nothing changed: No to a question, OK otherwise; keeps
// the texts shown. For tests that walk screens and must never wait on a box.
class DecliningMessages final : public MessageService
{
public:
    DecliningMessages();
    ~DecliningMessages() override;
    DecliningMessages(const DecliningMessages &) = delete;
    DecliningMessages &operator=(const DecliningMessages &) = delete;

    QStringList texts;

    MessageButton show(MessageType type, const QString &text, MessageButtons buttons,
                       MessageButton defaultButton, QWidget *parent) override;

private:
    MessageService *m_previous = nullptr;
};

} // namespace ui
