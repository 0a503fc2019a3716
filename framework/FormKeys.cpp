#include "framework/FormKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "ui/EventGuard.h"

namespace framework {

bool handleFormKey(QWidget *form, QKeyEvent *event, const std::function<void(QKeyEvent *event)> &formKeyPress)
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused != form && form->isAncestorOf(focused))
        return true;
    event->ignore();
    ui::guard([&] { formKeyPress(event); });
    return !event->isAccepted();
}

} // namespace framework
