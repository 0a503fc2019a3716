// The library's boundary: the three exports, their non-throwing forms for C hosts, and the
// set-up and tear-down run when the library is loaded and unloaded.

#include "module/solicitacao_compra.h"

#include <string>

#include "module/ModuleApplication.h"
#include "ui/EventGuard.h"

namespace {

thread_local std::string t_lastError;

template <typename Call>
int callForC(Call call) noexcept
{
    try {
        call();
        t_lastError.clear();
        return 0;
    } catch (const std::exception &error) {
        t_lastError = ui::errorMessage(error).toStdString();
    } catch (...) {
        t_lastError = "Unknown error";
    }
    return 1;
}

// Runs when the library is attached to the process. The host may have no QApplication yet;
// the set-up then waits for the first export call (module::attach).
__attribute__((constructor)) void attachModule()
{
    try {
        module::attach();
    } catch (...) {
        // Nothing may escape a library constructor; the first export call tries again.
    }
}

__attribute__((destructor)) void detachModule()
{
    try {
        module::detach();
    } catch (...) {
    }
}

} // namespace

extern "C" {

SOLICITACAO_EXPORT void SOLICITACAO_CALL DBSync(int, void *handle, int)
{
    module::dbSync(handle);
}

SOLICITACAO_EXPORT void SOLICITACAO_CALL ex_solicitacao_compra_usuario(int, char modal)
{
    module::openScreen(modal != 0);
}

SOLICITACAO_EXPORT void SOLICITACAO_CALL LibExit(void)
{
    module::libExit();
}

SOLICITACAO_EXPORT int DBSync_c(int, void *handle, int)
{
    return callForC([handle] { module::dbSync(handle); });
}

SOLICITACAO_EXPORT int ex_solicitacao_compra_usuario_c(int, char modal)
{
    return callForC([modal] { module::openScreen(modal != 0); });
}

SOLICITACAO_EXPORT int LibExit_c(void)
{
    return callForC([] { module::libExit(); });
}

SOLICITACAO_EXPORT const char *solicitacao_compra_error(void)
{
    return t_lastError.c_str();
}

} // extern "C"
