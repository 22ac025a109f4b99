// The one place that includes <windows.h>, with the macros that would
// collide with the launcher's names kept out.
#ifndef TW_PLATFORM_WIN32_WINDOWS_API_H_
#define TW_PLATFORM_WIN32_WINDOWS_API_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif  // TW_PLATFORM_WIN32_WINDOWS_API_H_
