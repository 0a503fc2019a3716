#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

bool isEnterKey(const QKeyEvent *event);
// Controls in which Enter has a meaning of its own (memos, multi-line text boxes).
bool isMultiLineEditor(const QWidget *widget);

// Moves the focus from the focused control of the window to the next control in tab order
// that accepts focus by Tab (visible, enabled), wrapping at the end.
void focusNextField(QWidget *window);

// The key preview of a form: hands every key press inside the form to the handler before the
// focused control sees it. A handler that accepts the event keeps it from the control. While
// switched off, the form only sees what its controls leave unhandled.
class KeyPreview : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(QKeyEvent *event)>;
    KeyPreview(QWidget *form, Handler handler);
    ~KeyPreview() override;

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_form;
    Handler m_handler;
    bool m_enabled = false;
    bool m_running = false;
    const QEvent *m_lastEvent = nullptr;     // a key press propagating to the parents is seen once
    QPointer<QWidget> m_lastReceiver;
};

} // namespace ui
