/* A host written in C that has no QApplication: it opens a database through the engine's C
 * interface, loads the module at run time and calls its non-throwing exports in the order the
 * module expects, checking what it can see from outside.
 *
 * Usage: module_c_host LIBRARY DATABASE (a development database with the demo data). */

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/dbengine_c.h"
#include "module/solicitacao_compra.h"

static int failures = 0;

#define CHECK(condition, ...)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            fprintf(stderr, "module_c_host: %s:%d: check failed: %s: ", __FILE__, __LINE__, #condition); \
            fprintf(stderr, __VA_ARGS__);                                                      \
            fputc('\n', stderr);                                                               \
            ++failures;                                                                        \
        }                                                                                      \
    } while (0)

static const char *const CountSessionRows =
    "SELECT COUNT(*) FROM durvo.durvo_session WHERE name LIKE '*BDE*%'";

/* The first column of the first row as text ("" for none), or NULL when the query failed. */
static char *queryText(void *db, const char *sql)
{
    char *text = NULL;
    if (dbe_query(db, sql, 0, NULL, &text) != 0) {
        fprintf(stderr, "module_c_host: query failed: %s\n", dbe_error());
        return NULL;
    }
    if (!text) {
        text = malloc(1);
        if (text)
            text[0] = '\0';
    }
    return text;
}

static int sessionRows(void *db)
{
    char *text = queryText(db, CountSessionRows);
    int rows = text ? atoi(text) : -1;
    free(text);
    return rows;
}

static void *resolve(void *library, const char *name)
{
    void *symbol = dlsym(library, name);
    CHECK(symbol != NULL, "export %s missing", name);
    return symbol;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: module_c_host LIBRARY DATABASE\n");
        return 2;
    }

    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "module_c_host: cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    /* The plain exports must be there too, even though a C host does not call them. */
    resolve(library, "DBSync");
    resolve(library, "ex_solicitacao_compra_usuario");
    resolve(library, "LibExit");
    DBSyncCFunction dbSync = (DBSyncCFunction)resolve(library, "DBSync_c");
    ExSolicitacaoCompraUsuarioCFunction openScreen =
        (ExSolicitacaoCompraUsuarioCFunction)resolve(library, "ex_solicitacao_compra_usuario_c");
    LibExitCFunction libExit = (LibExitCFunction)resolve(library, "LibExit_c");
    SolicitacaoCompraErrorFunction lastError = (SolicitacaoCompraErrorFunction)resolve(library, "solicitacao_compra_error");
    if (failures)
        return 1;

    char params[4096];
    snprintf(params, sizeof params, "DRIVER=SQLITE\nDATABASE=%s\nUSER NAME=COMPRADOR", argv[2]);
    void *db = NULL;
    void *foreign = NULL;
    if (dbe_open("Default", params, &db) != 0) {
        fprintf(stderr, "module_c_host: cannot open %s: %s\n", argv[2], dbe_error());
        return 1;
    }
    CHECK(dbe_open("Outra", params, &foreign) == 0, "%s", dbe_error());

    /* The session parameters, as the ERP writes them. */
    const char *const insert = "INSERT INTO durvo.durvo_session (name, c_value, n_value) VALUES (:1, :2, :3)";
    const char *const language[] = {"*BDE*LANGUAGE", "3", "1"};
    const char *const company[] = {"*BDE*DEFAULT COMPANY", "2", "2"};
    CHECK(dbe_exec(db, insert, 3, language) == 0, "%s", dbe_error());
    CHECK(dbe_exec(db, insert, 3, company) == 0, "%s", dbe_error());
    CHECK(sessionRows(db) == 2, "session rows before DBSync: %d", sessionRows(db));

    /* A handle of another engine session is refused, with the engine's message, and the rows stay. */
    if (foreign) {
        CHECK(dbSync(0, foreign, 0) != 0, "DBSync accepted a handle of the session \"Outra\"");
        CHECK(strstr(lastError(), "Database handle owned by a different session") != NULL, "message: %s", lastError());
        CHECK(sessionRows(db) == 2, "session rows after the refused DBSync: %d", sessionRows(db));
    }

    /* A closed handle and one the engine never gave out are refused, not read. */
    void *closed = NULL;
    CHECK(dbe_open("Default", params, &closed) == 0, "%s", dbe_error());
    dbe_close(closed);
    if (closed) {
        CHECK(dbSync(0, closed, 0) != 0, "DBSync accepted a closed handle");
        CHECK(strcmp(lastError(), "Handle de banco de dados inválido.") == 0, "message: %s", lastError());
    }
    char notAConnection[256];
    memset(notAConnection, 0xff, sizeof notAConnection);
    CHECK(dbSync(0, notAConnection, 0) != 0, "DBSync accepted a handle the engine never gave out");
    CHECK(strcmp(lastError(), "Handle de banco de dados inválido.") == 0, "message: %s", lastError());
    CHECK(sessionRows(db) == 2, "session rows after the refused handles: %d", sessionRows(db));

    CHECK(dbSync(0, db, 0) == 0, "DBSync: %s", lastError());
    CHECK(sessionRows(db) == 0, "session rows after DBSync: %d", sessionRows(db));

    CHECK(openScreen(0, 0) == 0, "first non-modal open: %s", lastError());
    CHECK(openScreen(0, 0) == 0, "second non-modal open: %s", lastError());

    CHECK(libExit() == 0, "LibExit: %s", lastError());
    /* No export may be called after LibExit: refused, not a crash. */
    CHECK(openScreen(0, 0) != 0, "ex_solicitacao_compra_usuario accepted after LibExit");

    CHECK(dlclose(library) == 0, "dlclose: %s", dlerror());
    if (foreign)
        dbe_close(foreign);
    dbe_close(db);

    if (failures) {
        fprintf(stderr, "module_c_host: %d check(s) failed\n", failures);
        return 1;
    }
    printf("module_c_host: all checks passed\n");
    return 0;
}
