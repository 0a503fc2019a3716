#pragma once

#if defined(DBENGINE_LIBRARY)
#  define DBENGINE_EXPORT __attribute__((visibility("default")))
#else
#  define DBENGINE_EXPORT __attribute__((visibility("default")))
#endif
