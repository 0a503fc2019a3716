/* The purchase-request module's boundary, for hosts written in C or C++.
 *
 * Order of calls: load the library; write the session parameters into durvo.durvo_session
 * ("*BDE*" + name, value, position) on the connection whose handle you pass; DBSync; then
 * ex_solicitacao_compra_usuario each time the user opens the workbench; LibExit once after the
 * last screen was closed; unload the library. No export may be called after LibExit.
 *
 * The database handle is the one dbe_open (engine/dbengine_c.h) gives; it must belong to the
 * engine session "Default".
 *
 * A process without a QApplication is fine: the module creates one on the first call and
 * deletes it, with all its windows, in LibExit.
 *
 * Errors: DBSync and ex_solicitacao_compra_usuario throw C++ exceptions (derived from
 * std::exception; dbe::Error carries the message), which a C++ host catches. A C host cannot
 * catch them: it calls the *_c forms instead, which return 0 on success and non-zero on failure,
 * with the message (UTF-8) available from solicitacao_compra_error() until the next failing
 * call on the same thread. */
#pragma once

#if defined(__i386__)
/* The host's register convention: up to three arguments in EAX, EDX, ECX. */
#  define SOLICITACAO_CALL __attribute__((regparm(3)))
#else
#  define SOLICITACAO_CALL
#endif
#define SOLICITACAO_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* reserved1 and reserved2 are not read. */
SOLICITACAO_EXPORT void SOLICITACAO_CALL DBSync(int reserved1, void *handle, int reserved2);
/* modal: zero opens the screen and returns at once; any other value checks the clocks and shows
 * the screen modally, returning when it is closed. reserved is not read. */
SOLICITACAO_EXPORT void SOLICITACAO_CALL ex_solicitacao_compra_usuario(int reserved, char modal);
SOLICITACAO_EXPORT void SOLICITACAO_CALL LibExit(void);

/* Non-throwing forms (plain C calling convention): 0 on success. */
SOLICITACAO_EXPORT int DBSync_c(int reserved1, void *handle, int reserved2);
SOLICITACAO_EXPORT int ex_solicitacao_compra_usuario_c(int reserved, char modal);
SOLICITACAO_EXPORT int LibExit_c(void);
SOLICITACAO_EXPORT const char *solicitacao_compra_error(void);

/* Pointer types for hosts that resolve the exports at run time (dlsym). */
typedef void (*DBSyncFunction)(int, void *, int) SOLICITACAO_CALL;
typedef void (*ExSolicitacaoCompraUsuarioFunction)(int, char) SOLICITACAO_CALL;
typedef void (*LibExitFunction)(void) SOLICITACAO_CALL;
typedef int (*DBSyncCFunction)(int, void *, int);
typedef int (*ExSolicitacaoCompraUsuarioCFunction)(int, char);
typedef int (*LibExitCFunction)(void);
typedef const char *(*SolicitacaoCompraErrorFunction)(void);

#ifdef __cplusplus
}
#endif
