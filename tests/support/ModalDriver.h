#pragma once

// Acting on modal windows from tests: a modal dialog or form runs its own event loop, so the
// code that opened it only gets control back when it closes. whenModalOpens queues a callback
// that runs inside that loop, once the next modal window has been shown:
//
//   ui::whenModalOpens([](QWidget *dialog) {
//       QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
//   });
//   screen->B_NovoClick();          // opens the modal editor; the callback answers it
//
// Callbacks are used in the order they were queued, one per modal window shown.

#include <functional>

class QDialog;
class QWidget;

namespace ui {

void whenModalOpens(std::function<void(QWidget *window)> callback);
int pendingModalCallbacks();     // queued callbacks whose modal window has not opened yet
void clearModalCallbacks();

// Runs `call` (a protocol call that shows `screen` modally) with `actions` inside the screen's
// loop, once it is shown and active. A screen the actions leave open is closed without its
// question afterwards, so a failing check never hangs the test; a screen that never opened or
// never became active fails the test.
void runInModal(QDialog &screen, const std::function<void()> &call, const std::function<void()> &actions);

} // namespace ui
