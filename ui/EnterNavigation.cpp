/*
 * Moves the focus along a window's tab order and lets a form see key presses before its controls
 * do. KeyPreview filters the events of the whole application: eventFilter picks out presses aimed
 * at controls inside the form, runs the handler and swallows the event if the handler accepted it.
 * The other functions keep no state.
 */
#include "ui/EnterNavigation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ui {

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isMultiLineEditor(const QWidget *widget)
{
    return qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

void focusNextField(QWidget *window)
{
    if (!window)
        return;
    QWidget *start = QApplication::focusWidget();
    if (!start || !window->isAncestorOf(start))
        start = window;
    QWidget *candidate = start->nextInFocusChain();
    // The focus chain is a ring: coming back to the start means no other control qualified, and
    // the focus stays where it is.
    while (candidate && candidate != start) {
        const bool takesTab = (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (takesTab && candidate->isVisibleTo(window) && candidate->isEnabled()
            && window->isAncestorOf(candidate) && !candidate->focusProxy()) {
            candidate->setFocus(Qt::TabFocusReason);
            return;
        }
        candidate = candidate->nextInFocusChain();
    }
}

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form)
    , m_form(form)
    , m_handler(std::move(handler))
{
}

KeyPreview::~KeyPreview()
{
    if (m_enabled && qApp)
        qApp->removeEventFilter(this);
}

void KeyPreview::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        // Presses are recognised by address, which a later event may reuse, so a release forgets
        // the last one.
        m_lastEvent = nullptr;
        return false;
    }
    // m_running lets keys pressed while the handler runs, in a dialog it opened for instance, pass
    // without a nested preview.
    if (event->type() != QEvent::KeyPress || m_running || !m_form || watched == m_form)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_form->isAncestorOf(widget) || widget->window() != m_form->window())
        return false;
    // Qt offers an unhandled key to the parents one by one; the form previews it once.
    if (event == m_lastEvent && m_lastReceiver && widget->isAncestorOf(m_lastReceiver))
        return false;
    m_lastEvent = event;
    m_lastReceiver = widget;
    auto *key = static_cast<QKeyEvent *>(event);
    // Key events start out accepted; clearing the flag makes isAccepted show what the handler
    // decided.
    key->ignore();
    m_running = true;
    m_handler(key);
    m_running = false;
    const bool swallowed = key->isAccepted();
    key->accept();   // the control decides for itself whether it takes the key
    return swallowed;
}

} // namespace ui
