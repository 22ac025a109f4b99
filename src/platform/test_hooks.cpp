// The table of armed hooks, shared by both backends, and the scope objects
// of test_hooks.h that fill it. While anything is armed the table is the
// installed hooks of faults.h. Tests arm and run on one thread.
#include "platform/test_hooks.h"

namespace tw::sys::test_hooks {

class ArmedHooks : public faults::Hooks {
 public:
  struct ArmedFailure {
    InjectedFailure* owner = nullptr;
    uint32_t error = 0;
    uint32_t failuresLeft = 0;
    uint32_t callsBeforeFailing = 0;
  };

  ArmedFailure& slotOf(Operation operation) { return failures_[static_cast<uint32_t>(operation)]; }

  // Counts what is armed; the table answers only while something is.
  void arm() {
    if (armed_++ == 0) faults::installedHooks = this;
  }
  void disarm() {
    if (--armed_ == 0) faults::installedHooks = nullptr;
  }

  bool takeFailure(Operation operation, uint32_t& error) override {
    ArmedFailure& armed = slotOf(operation);
    if (!armed.owner) return false;
    ++armed.owner->calls_;
    if (armed.callsBeforeFailing > 0) {
      --armed.callsBeforeFailing;
      return false;
    }
    if (armed.failuresLeft == 0) return false;
    if (armed.failuresLeft != InjectedFailure::kEveryCall) --armed.failuresLeft;
    ++armed.owner->failures_;
    error = armed.error;
    return true;
  }

  bool takeDiskSpace(DiskSpace& space) override {
    if (!fixedSpace) return false;
    ++fixedSpace->calls_;
    space = fixedSpace->space_;
    return true;
  }

  bool takeSleep(uint32_t milliseconds) override {
    if (!skippedSleeps) return false;
    ++skippedSleeps->count_;
    skippedSleeps->totalMilliseconds_ += milliseconds;
    return true;
  }

  FixedDiskSpace* fixedSpace = nullptr;
  SkippedSleeps* skippedSleeps = nullptr;

 private:
  ArmedFailure failures_[faults::kOperationCount];
  int armed_ = 0;
};

namespace {

ArmedHooks& table() {
  static ArmedHooks hooks;
  return hooks;
}

}  // namespace

InjectedFailure::InjectedFailure(Operation operation, uint32_t error, uint32_t times,
                                 uint32_t after)
    : operation_(operation) {
  table().slotOf(operation) = {this, error, times, after};
  table().arm();
}

InjectedFailure::~InjectedFailure() {
  ArmedHooks::ArmedFailure& armed = table().slotOf(operation_);
  if (armed.owner == this) armed = {};
  table().disarm();
}

FixedDiskSpace::FixedDiskSpace(const DiskSpace& space) : space_(space) {
  table().fixedSpace = this;
  table().arm();
}

FixedDiskSpace::~FixedDiskSpace() {
  if (table().fixedSpace == this) table().fixedSpace = nullptr;
  table().disarm();
}

SkippedSleeps::SkippedSleeps() {
  table().skippedSleeps = this;
  table().arm();
}

SkippedSleeps::~SkippedSleeps() {
  if (table().skippedSleeps == this) table().skippedSleeps = nullptr;
  table().disarm();
}

}  // namespace tw::sys::test_hooks
