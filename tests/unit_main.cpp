// Entry point of the unit test program: records the process arguments the
// way the launcher's own entry point does, then runs the tests.
#include <gtest/gtest.h>

#include "platform/system.h"

int main(int argc, char** argv) {
  tw::sys::initProcess(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
