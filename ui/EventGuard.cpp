#include "ui/EventGuard.h"

#include <QCoreApplication>
#include <QtGlobal>

#include "ui/MessageService.h"
#include "engine/Errors.h"

namespace ui {

namespace {

ExceptionHandler &installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

// The plain error box used until a handler is installed, and when the handler itself fails.
void showPlainError(const QString &message) noexcept
{
    try {
        ui::error(message);
    } catch (...) {
        qCritical("Error that could not be shown: %s", qPrintable(message));
    }
}

} // namespace

QString errorMessage(const std::exception &error)
{
    if (const auto *engineError = dynamic_cast<const dbe::Error *>(&error))
        return engineError->message();
    return QString::fromUtf8(error.what());
}

void setExceptionHandler(ExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}

ExceptionHandler exceptionHandler()
{
    return installedHandler();
}

void handleException(const std::exception &error)
{
    if (dynamic_cast<const dbe::Abort *>(&error))
        return;
    // A copy: the handler may replace itself (a DBSync run from a handler, LibExit, ...).
    const ExceptionHandler handler = installedHandler();
    if (!handler) {
        showPlainError(errorMessage(error));
        return;
    }
    try {
        handler(error);
    } catch (const dbe::Abort &) {
    } catch (const std::exception &failure) {
        // The handler could not show the error (its own query failed, for instance): the user
        // still learns about the original failure and the one that hid it.
        showPlainError(errorMessage(error) + QLatin1Char('\n') + errorMessage(failure));
    } catch (...) {
        showPlainError(errorMessage(error));
    }
}

void guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const dbe::Abort &) {
    } catch (const std::exception &error) {
        handleException(error);
    } catch (...) {
        handleException(dbe::Error(QCoreApplication::translate("ui::EventGuard", "Erro desconhecido")));
    }
}

} // namespace ui
