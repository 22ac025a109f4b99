// Real registry values for the tests that read the registry through the
// Win32 backend (under Wine): written by the test program only, never by
// the launcher. On Linux there is no registry and nothing is written.
#ifndef TW_PLATFORM_TESTING_TEST_REGISTRY_H_
#define TW_PLATFORM_TESTING_TEST_REGISTRY_H_

#include "base/string.h"
#include "platform/system.h"

namespace tw::testing_support {

// Registry values of one test, in a key of this process's own below
// HKEY_CURRENT_USER, or below HKEY_LOCAL_MACHINE\SOFTWARE (whose 32-bit and
// 64-bit views differ on 64-bit Windows), deleted with everything below it
// in every view when the object ends. Linux has no registry: setText
// answers false.
class TestRegistry {
 public:
  explicit TestRegistry(sys::RegistryRoot root = sys::RegistryRoot::kCurrentUser);
  ~TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

  // The key below the root that holds this test's keys.
  const String& baseKey() const { return baseKey_; }
  // The hive and the base key as a platform hint writes them
  // ("HKEY_CURRENT_USER\Software\...").
  String hintPrefix() const;

  // Writes the string value name (empty: the default value) of the key
  // baseKey() + "\\" + subKey in the given view, making the keys that are
  // missing.
  bool setText(const String& subKey, const String& name, const String& value,
               sys::RegistryView view = sys::RegistryView::kDefault);

 private:
  sys::RegistryRoot root_;
  String baseKey_;
};

}  // namespace tw::testing_support

#endif  // TW_PLATFORM_TESTING_TEST_REGISTRY_H_
