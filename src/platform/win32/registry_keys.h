// The Win32 handle of a registry root and the access flag of a registry
// view, shared by the registry reads and the tests' registry writer.
#ifndef TW_PLATFORM_WIN32_REGISTRY_KEYS_H_
#define TW_PLATFORM_WIN32_REGISTRY_KEYS_H_

#include "platform/system.h"
#include "platform/win32/windows_api.h"

namespace tw::sys::internal {

HKEY registryRootKey(RegistryRoot root);

// KEY_WOW64_64KEY, KEY_WOW64_32KEY, or 0 for the default view.
REGSAM registryViewFlag(RegistryView view);

}  // namespace tw::sys::internal

#endif  // TW_PLATFORM_WIN32_REGISTRY_KEYS_H_
