// The subsystem the running program was built for, read from its own image
// headers: a file of its own, so that the console launcher, which asks it
// too, links none of the window code of desktop.cpp.
#include "platform/desktop.h"
#include "platform/win32/windows_api.h"

namespace tw::sys {

bool isWindowedProgram() {
  const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  return headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

}  // namespace tw::sys
