/*
 * Tells or asks the user something through one replaceable service and returns the button chosen.
 * The helpers warning, error, information and confirm fill in type and buttons and call
 * showMessage, which forwards to MessageService::instance: the service last installed, or else a
 * built-in one that opens a QMessageBox. The ButtonParts table gives that box the role and caption
 * of its buttons. Captions are translated at each call, so a new box follows a change of language.
 */
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <utility>

namespace ui {

namespace {

// The translation context of the message-box parts; the dispatcher's translations carry them.
constexpr char Context[] = "ui::MessageService";

struct ButtonPart
{
    MessageButton button;
    // Tells Qt how to place and treat the button. Several entries share a role, so the answer is
    // not read back from it.
    QMessageBox::ButtonRole role;
    const char *caption;
};

// In the order the buttons appear in the box.
constexpr std::array<ButtonPart, 11> ButtonParts{{
    {MessageButton::Yes, QMessageBox::YesRole, QT_TRANSLATE_NOOP("ui::MessageService", "&Sim")},
    {MessageButton::No, QMessageBox::NoRole, QT_TRANSLATE_NOOP("ui::MessageService", "&Não")},
    {MessageButton::Ok, QMessageBox::AcceptRole, QT_TRANSLATE_NOOP("ui::MessageService", "OK")},
    {MessageButton::Cancel, QMessageBox::RejectRole, QT_TRANSLATE_NOOP("ui::MessageService", "Cancela")},
    {MessageButton::Abort, QMessageBox::RejectRole, QT_TRANSLATE_NOOP("ui::MessageService", "&Aborta")},
    {MessageButton::Retry, QMessageBox::AcceptRole, QT_TRANSLATE_NOOP("ui::MessageService", "&Retry")},
    {MessageButton::Ignore, QMessageBox::AcceptRole, QT_TRANSLATE_NOOP("ui::MessageService", "&Ignore")},
    {MessageButton::All, QMessageBox::YesRole, QT_TRANSLATE_NOOP("ui::MessageService", "&All")},
    {MessageButton::NoToAll, QMessageBox::NoRole, QT_TRANSLATE_NOOP("ui::MessageService", "N&o to All")},
    {MessageButton::YesToAll, QMessageBox::YesRole, QT_TRANSLATE_NOOP("ui::MessageService", "Yes to &All")},
    {MessageButton::Help, QMessageBox::HelpRole, QT_TRANSLATE_NOOP("ui::MessageService", "&Help")},
}};

// The button Escape presses: the first of these that the box has.
constexpr std::array<MessageButton, 4> EscapeOrder{MessageButton::Cancel, MessageButton::No,
                                                   MessageButton::Abort, MessageButton::Ok};

class BoxService final : public MessageService
{
public:
    // Blocks until the box is closed. The pairs in shown tie each button made here to its
    // MessageButton, for the Escape choice and for the answer.
    MessageButton show(MessageType type, const QString &text, MessageButtons buttons,
                       MessageButton defaultButton, QWidget *parent) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(typeCaption(type));
        box.setText(text);
        box.setIcon(iconOf(type));

        QList<std::pair<QAbstractButton *, MessageButton>> shown;
        for (const ButtonPart &part : ButtonParts) {
            // Each button is a bit of the mask: Yes | No from confirm passes the first two entries
            // and skips the other nine.
            if (!(buttons & int(part.button)))
                continue;
            QPushButton *button = box.addButton(buttonCaption(part.button), part.role);
            // The & only marks the shortcut letter: "&Sim" is named "Sim".
            button->setAccessibleName(QString(buttonCaption(part.button)).remove(QLatin1Char('&')));
            shown.append({button, part.button});
            if (part.button == defaultButton)
                box.setDefaultButton(button);
        }
        // An empty mask still gets an OK button, so the box can be answered.
        if (shown.isEmpty()) {
            QPushButton *ok = box.addButton(buttonCaption(MessageButton::Ok), QMessageBox::AcceptRole);
            shown.append({ok, MessageButton::Ok});
        }
        // confirm offers no Cancel, so Escape answers No; a box with OK alone answers Ok. With
        // none of the four present, Qt's own choice of escape button applies.
        for (MessageButton candidate : EscapeOrder) {
            auto found = std::find_if(shown.cbegin(), shown.cend(),
                                      [candidate](const auto &entry) { return entry.second == candidate; });
            if (found != shown.cend()) {
                box.setEscapeButton(found->first);
                break;
            }
        }

        box.exec();
        // For buttons added by role, the result of exec does not name the MessageButton, so the
        // clicked pointer is looked up.
        for (const auto &[button, answer] : std::as_const(shown))
            if (box.clickedButton() == button)
                return answer;
        // No listed button was clicked. Callers can get Cancel without having offered it.
        return MessageButton::Cancel;
    }

private:
    static QMessageBox::Icon iconOf(MessageType type)
    {
        switch (type) {
        case MessageType::Information: return QMessageBox::Information;
        case MessageType::Warning: return QMessageBox::Warning;
        case MessageType::Error: return QMessageBox::Critical;
        case MessageType::Confirmation: return QMessageBox::Question;
        }
        return QMessageBox::NoIcon;
    }
};

BoxService &boxService()
{
    static BoxService service;
    return service;
}

// Not owned: whoever installs a service keeps it alive until another one or null replaces it.
MessageService *s_installed = nullptr;

} // namespace

MessageService &MessageService::instance()
{
    return s_installed ? *s_installed : boxService();
}

// Returns the service replaced, so the caller can put it back later. That is null when the
// built-in box was in use, and installing null brings the box back.
MessageService *MessageService::install(MessageService *service)
{
    MessageService *previous = s_installed;
    s_installed = service;
    return previous;
}

MessageButton showMessage(MessageType type, const QString &text, MessageButtons buttons,
                          MessageButton defaultButton, QWidget *parent)
{
    return MessageService::instance().show(type, text, buttons, defaultButton, parent);
}

void warning(const QString &text, QWidget *parent)
{
    showMessage(MessageType::Warning, text, int(MessageButton::Ok), MessageButton::Ok, parent);
}

void error(const QString &text, QWidget *parent)
{
    showMessage(MessageType::Error, text, int(MessageButton::Ok), MessageButton::Ok, parent);
}

void information(const QString &text, QWidget *parent)
{
    showMessage(MessageType::Information, text, int(MessageButton::Ok), MessageButton::Ok, parent);
}

// Only Yes gives true. It is also the default button, so Enter confirms, while Escape in the
// built-in box counts as No.
bool confirm(const QString &text, QWidget *parent)
{
    return showMessage(MessageType::Confirmation, text, int(MessageButton::Yes) | int(MessageButton::No),
                       MessageButton::Yes, parent)
        == MessageButton::Yes;
}

// Takes a single button; a value that matches no entry gives an empty text.
QString buttonCaption(MessageButton button)
{
    for (const ButtonPart &part : ButtonParts)
        if (part.button == button)
            return QCoreApplication::translate(Context, part.caption);
    return {};
}

QString typeCaption(MessageType type)
{
    // The literals are also the lookup keys of the translations: a reworded one shows untranslated
    // until the catalogues follow.
    switch (type) {
    case MessageType::Information: return QCoreApplication::translate(Context, "Informação");
    case MessageType::Warning: return QCoreApplication::translate(Context, "Advertência");
    case MessageType::Error: return QCoreApplication::translate(Context, "Erro");
    case MessageType::Confirmation: return QCoreApplication::translate(Context, "Confirmação");
    }
    return {};
}

} // namespace ui
