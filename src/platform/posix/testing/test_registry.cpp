// Linux has no registry: the test registry names keys but writes none.
#include "platform/testing/test_registry.h"

namespace tw::testing_support {

// The same names as on Windows, so that hints built from them read alike.
TestRegistry::TestRegistry(sys::RegistryRoot root)
    : root_(root), baseKey_("Software\\Tarrowind unit tests\\0") {}

TestRegistry::~TestRegistry() = default;

String TestRegistry::hintPrefix() const {
  return String(root_ == sys::RegistryRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE\\"
                                                          : "HKEY_CURRENT_USER\\") +
         baseKey_;
}

bool TestRegistry::setText(const String&, const String&, const String&, sys::RegistryView) {
  return false;
}

}  // namespace tw::testing_support
