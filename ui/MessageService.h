#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ui {

enum class MessageType { Information, Warning, Error, Confirmation };

enum class MessageButton { Ok = 1, Cancel = 2, Yes = 4, No = 8, Abort = 16, Retry = 32, Ignore = 64, All = 128, YesToAll = 256, NoToAll = 512, Help = 1024 };
using MessageButtons = int;

// Every message box of the module goes through here, so tests can script the answers.
class MessageService
{
public:
    virtual ~MessageService() = default;
    // Shows the message and returns the button pressed.
    virtual MessageButton show(MessageType type, const QString &text, MessageButtons buttons,
                               MessageButton defaultButton, QWidget *parent) = 0;

    static MessageService &instance();
    // Installs another service (tests); null restores the real one. Returns the previous one.
    static MessageService *install(MessageService *service);
};

// Shortcuts used by the screens.
MessageButton showMessage(MessageType type, const QString &text,
                          MessageButtons buttons = int(MessageButton::Ok),
                          MessageButton defaultButton = MessageButton::Ok, QWidget *parent = nullptr);
void warning(const QString &text, QWidget *parent = nullptr);
void error(const QString &text, QWidget *parent = nullptr);
void information(const QString &text, QWidget *parent = nullptr);
bool confirm(const QString &text, QWidget *parent = nullptr);   // Yes/No, true for Yes

// The captions of the message-box parts in the active language ("&Sim", "Cancela", ...) and the
// box titles by type ("Advertência", "Erro", ...).
QString buttonCaption(MessageButton button);
QString typeCaption(MessageType type);

} // namespace ui
