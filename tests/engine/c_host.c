/* A host written in C: links dbengine and uses nothing but dbengine_c.h (no Qt, no
 * QCoreApplication). Exit code 0 when every step gives what it should. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/dbengine_c.h"

static int failures = 0;

static void check(int ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "FAIL: %s (last error: %s)\n", what, dbe_error());
        ++failures;
    } else {
        printf("ok: %s\n", what);
    }
}

static int queryEquals(void *db, const char *sql, int n, const char *const *values, const char *expected)
{
    char *text = NULL;
    int rc = dbe_query(db, sql, n, values, &text);
    int ok;
    if (rc != 0)
        return 0;
    if (expected == NULL)
        ok = text == NULL;
    else
        ok = text != NULL && strcmp(text, expected) == 0;
    if (!ok)
        fprintf(stderr, "  got \"%s\", expected \"%s\"\n", text ? text : "(null)", expected ? expected : "(null)");
    dbe_free(text);
    return ok;
}

int main(int argc, char **argv)
{
    const char *file = argc > 1 ? argv[1] : "c_host.db";
    char params[1024];
    void *db = NULL;
    const char *row1[] = {"1", "Parafuso", "2.5", NULL};
    const char *row2[] = {"2", "Porca", NULL, "45292.5"};
    const char *key[] = {"2"};

    remove(file);
    snprintf(params, sizeof params, "DRIVER=SQLITE\nDATABASE=%s\nUSER NAME=host_c\n", file);
    check(dbe_open(NULL, params, &db) == 0 && db != NULL, "dbe_open");
    if (!db)
        return 1;
    check(dbe_exec(db, "CREATE TABLE MATERIAL (CODIGO NUMBER, NOME VARCHAR2(40), PRECO NUMBER, DATA DATE)", 0, NULL) == 0,
          "create table");
    check(dbe_exec(db, "INSERT INTO MATERIAL (CODIGO, NOME, PRECO, DATA) VALUES (:1, :2, :3, :4)", 4, row1) == 0,
          "insert with a NULL value");
    check(dbe_exec(db, "INSERT INTO MATERIAL (CODIGO, NOME, PRECO, DATA) VALUES (:1, :2, :3, :4)", 4, row2) == 0,
          "insert a second row");
    check(queryEquals(db, "SELECT NOME FROM MATERIAL WHERE CODIGO = :1", 1, key, "Porca"), "query text");
    check(queryEquals(db, "SELECT PRECO FROM MATERIAL WHERE CODIGO = 1", 0, NULL, "2.5"), "query number");
    check(queryEquals(db, "SELECT COUNT(*) FROM MATERIAL", 0, NULL, "2"), "query integral number");
    check(queryEquals(db, "SELECT DATA FROM MATERIAL WHERE CODIGO = :1", 1, key, "2024-01-01 12:00:00"), "query date");
    check(queryEquals(db, "SELECT PRECO FROM MATERIAL WHERE CODIGO = :1", 1, key, NULL), "query NULL");
    check(queryEquals(db, "SELECT NOME FROM MATERIAL WHERE CODIGO = 99", 0, NULL, NULL), "query no row");
    check(dbe_exec(db, "INSERT INTO NO_SUCH_TABLE VALUES (1)", 0, NULL) != 0, "error returned");
    check(strstr(dbe_error(), "NO_SUCH_TABLE") != NULL, "error text names the statement");
    dbe_close(db);
    remove(file);
    if (failures)
        fprintf(stderr, "%d failure(s)\n", failures);
    return failures ? 1 : 0;
}
