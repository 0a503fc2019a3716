#include "tests/support/ModalDriver.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QQueue>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "ui/EventGuard.h"

namespace ui {

namespace {

// Watches every Show event of the application for modal windows.
class ModalWatcher : public QObject
{
public:
    QQueue<std::function<void(QWidget *)>> m_callbacks;

    static ModalWatcher &instance()
    {
        static QPointer<ModalWatcher> watcher;
        if (!watcher) {
            watcher = new ModalWatcher;
            if (QCoreApplication *app = QCoreApplication::instance()) {
                watcher->setParent(app);
                app->installEventFilter(watcher);
            }
        }
        return *watcher;
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show || m_callbacks.isEmpty() || !object->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(object);
        if (!widget->isWindow() || !widget->isModal())
            return false;
        // Run once the window's own event loop is running, not inside show().
        QTimer::singleShot(0, widget, [callback = m_callbacks.dequeue(), window = QPointer<QWidget>(widget)] {
            if (window)
                guard([&] { callback(window); });
        });
        return false;
    }
};

} // namespace

void whenModalOpens(std::function<void(QWidget *window)> callback)
{
    ModalWatcher::instance().m_callbacks.enqueue(std::move(callback));
}

int pendingModalCallbacks()
{
    return int(ModalWatcher::instance().m_callbacks.size());
}

void clearModalCallbacks()
{
    ModalWatcher::instance().m_callbacks.clear();
}

void runInModal(QDialog &screen, const std::function<void()> &call, const std::function<void()> &actions)
{
    bool opened = false;
    whenModalOpens([&](QWidget *) {
        opened = true;
        const auto close = qScopeGuard([&] {
            if (screen.isVisible())
                screen.done(QDialog::Rejected);
        });
        if (!QTest::qWaitForWindowActive(&screen))
            QTest::qFail("the screen did not become active", __FILE__, __LINE__);
        actions();
    });
    call();
    if (!opened) {
        clearModalCallbacks();
        QTest::qFail("the screen was not shown", __FILE__, __LINE__);
    }
}

} // namespace ui
