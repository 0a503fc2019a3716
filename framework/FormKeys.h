#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

namespace framework {

// The key presses that reach a base screen's own keyPressEvent. A key a control of the screen
// left unhandled is no key of the form (the form sees its controls' keys only through its key
// preview); the form's own keys go to formKeyPress, inside ui::guard. Returns whether the key is
// still unhandled; the screen then hands it to QWidget::keyPressEvent, never to QDialog's, whose
// Esc and Enter would close the screen past its close handling.
bool handleFormKey(QWidget *form, QKeyEvent *event, const std::function<void(QKeyEvent *event)> &formKeyPress);

} // namespace framework
