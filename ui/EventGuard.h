#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace ui {

// The application exception handler: receives every failure that escapes an event handler.
// Until one is installed, failures are shown in a plain error box. The silent abort never
// reaches it.
using ExceptionHandler = std::function<void(const std::exception &error)>;
void setExceptionHandler(ExceptionHandler handler);
ExceptionHandler exceptionHandler();

// Runs an event handler so that no exception passes into Qt's event loop.
void guard(const std::function<void()> &handler);

// Hands a failure to the application exception handler (ignores the silent abort).
void handleException(const std::exception &error);

// The message of a failure (dbe::Error's own text, else what()).
QString errorMessage(const std::exception &error);

} // namespace ui
