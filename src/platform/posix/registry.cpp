// Linux has no registry: every key is missing.
#include "platform/system.h"

namespace tw::sys {

RegistryKey::~RegistryKey() { close(); }

bool runsUnderWow64() { return false; }

Result RegistryKey::open(RegistryRoot, const String&, RegistryView) {
  return Result::failure(kErrorFileNotFound);
}

Result RegistryKey::readText(const String&, String&) {
  return Result::failure(kErrorInvalidHandle);
}

Result RegistryKey::subkeyName(uint32_t, String&) { return Result::failure(kErrorInvalidHandle); }

void RegistryKey::close() {}

}  // namespace tw::sys
