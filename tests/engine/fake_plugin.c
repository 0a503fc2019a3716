/* A stand-in for the development database's plugin: records that the engine loaded it and
 * called its registration function (once). */
#include <stdio.h>
#include <stdlib.h>

__attribute__((visibility("default"))) void dbe_plugin_register(void)
{
    const char *old = getenv("DBE_FAKE_PLUGIN_CALLS");
    char buf[16];
    snprintf(buf, sizeof buf, "%d", (old ? atoi(old) : 0) + 1);
    setenv("DBE_FAKE_PLUGIN_CALLS", buf, 1);
}
