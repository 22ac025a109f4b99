// An environment variable as it was at one moment, set or not, to be put
// back after the launcher or a test has changed it.
#ifndef TW_PLATFORM_SAVED_VARIABLE_H_
#define TW_PLATFORM_SAVED_VARIABLE_H_

#include "base/string.h"
#include "platform/system.h"

namespace tw::sys {

class SavedVariable {
 public:
  explicit SavedVariable(const String& name) : name_(name) {
    wasSet_ = getEnvironment(name_.cStr(), value_);
  }

  // Sets the variable to its saved value again, or removes it when it was
  // not set. A name that could be set before can be set again.
  void restore() const {
    if (wasSet_) {
      (void)setEnvironment(name_.cStr(), value_);
    } else {
      (void)removeEnvironment(name_.cStr());
    }
  }

  // The value it had, empty when it was not set.
  const String& value() const { return value_; }

 private:
  String name_;
  bool wasSet_ = false;
  String value_;
};

// Puts the variable back as it was when made, however the scope is left.
class ScopedVariable {
 public:
  explicit ScopedVariable(const String& name) : saved_(name) {}
  ~ScopedVariable() { saved_.restore(); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  const String& value() const { return saved_.value(); }

 private:
  SavedVariable saved_;
};

}  // namespace tw::sys

#endif  // TW_PLATFORM_SAVED_VARIABLE_H_
