#include "tests/support/ScriptedMessages.h"

#include <QTest>

namespace ui {

namespace {

QString typeName(MessageType type)
{
    switch (type) {
    case MessageType::Information: return QStringLiteral("information");
    case MessageType::Warning: return QStringLiteral("warning");
    case MessageType::Error: return QStringLiteral("error");
    case MessageType::Confirmation: return QStringLiteral("confirmation");
    }
    return {};
}

// Fails the QtTest function that is running; outside a test function only a warning is left.
void failTest(const QString &description)
{
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(description), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(description));
}

} // namespace

ScriptedMessages::ScriptedMessages()
    : m_previous(MessageService::install(this))
{
}

ScriptedMessages::~ScriptedMessages()
{
    MessageService::install(m_previous);
    if (!m_expected.isEmpty())
        failTest(QStringLiteral("Expected message boxes never shown:\n  ") + pending().join(QStringLiteral("\n  ")));
}

ScriptedMessages &ScriptedMessages::expect(const QString &text, MessageButton answer)
{
    m_expected.append({std::nullopt, text, answer});
    return *this;
}

ScriptedMessages &ScriptedMessages::expect(MessageType type, const QString &text, MessageButton answer)
{
    m_expected.append({type, text, answer});
    return *this;
}

QStringList ScriptedMessages::pending() const
{
    QStringList texts;
    for (const Expected &expected : m_expected)
        texts.append(expected.text);
    return texts;
}

MessageButton ScriptedMessages::show(MessageType type, const QString &text, MessageButtons buttons,
                                     MessageButton defaultButton, QWidget *)
{
    m_shown.append({type, text, buttons});
    if (!m_expected.isEmpty()) {
        const Expected next = m_expected.first();
        if (next.text == text && (!next.type || *next.type == type)) {
            m_expected.removeFirst();
            return next.answer;
        }
        m_unexpected.append(text);
        failTest(QStringLiteral("Unexpected %1 message box:\n  \"%2\"\nexpected%3:\n  \"%4\"")
                     .arg(typeName(type), text, next.type ? QLatin1Char(' ') + typeName(*next.type) : QString(),
                          next.text));
        return defaultButton;
    }
    m_unexpected.append(text);
    failTest(QStringLiteral("Unexpected %1 message box (none expected):\n  \"%2\"").arg(typeName(type), text));
    return defaultButton;
}

DecliningMessages::DecliningMessages()
    : m_previous(MessageService::install(this))
{
}

DecliningMessages::~DecliningMessages()
{
    MessageService::install(m_previous);
}

MessageButton DecliningMessages::show(MessageType, const QString &text, MessageButtons buttons, MessageButton, QWidget *)
{
    texts << text;
    return (buttons & int(MessageButton::No)) ? MessageButton::No : MessageButton::Ok;
}

} // namespace ui
