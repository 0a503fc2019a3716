#pragma once

/* The engine's C interface, for hosts in any language. */
#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) int dbe_open(const char *session, const char *params, void **db);
__attribute__((visibility("default"))) int dbe_exec(void *db, const char *sql, int n, const char *const *values);
__attribute__((visibility("default"))) int dbe_query(void *db, const char *sql, int n, const char *const *values, char **text);
__attribute__((visibility("default"))) void dbe_free(void *p);
__attribute__((visibility("default"))) const char *dbe_error(void);
__attribute__((visibility("default"))) void dbe_close(void *db);

#ifdef __cplusplus
}
#endif
