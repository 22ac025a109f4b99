/*
 * Checks how launch texts are expanded from a JVM descriptor: which values are inserted, how the
 * home loses one trailing separator, and what happens when tags refer to themselves. The
 * expansions of JVM_HOME go through revealPaths before the comparison, because that value is
 * inserted in wrapped form.
 */
#include "jvm/jvm_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"
#include "jvm/testing/descriptor_text.h"

namespace tw {
namespace {

using testing_support::parseDescriptor;

TEST(JvmFileTest, VariablesComeFromTheDescriptor) {
  struct {
    const char* home;
    const char* text;
    const char* expected;
  } cases[] = {
      {"C:\\JRE", "\"@JVM_HOME@\\@JVM_EXE@\"", "\"C:\\JRE\\bin\\java.exe\""},
      {"C:\\", "@JVM_HOME@\\@JVM_EXE@", "C:\\bin\\java.exe"},  // one backslash dropped
      {"C:\\\\", "@JVM_HOME@|", "C:\\|"},                      // only one
      {"C:\\JRE\\", "@JVM_HOME@/bin", "C:\\JRE/bin"},
      {"C:\\JRE", "@MISSING@|@EMPTY@|@TRAILING@", "||D:\\x\\"},  // other tags keep theirs
      {"C:\\JRE", "a@@b", "a@b"},
      {"C:\\x@JVM_EXE@y", "@JVM_HOME@|", "C:\\x@JVM_EXE@y|"},  // the home is data
  };
  for (const auto& c : cases) {
    TagFile tags;
    parseDescriptor(tags, "JVM_EXE: bin\\java.exe\nEMPTY: \"\"\nTRAILING: D:\\x\\\n");
    tags.setValue("JVM_HOME", c.home);
    JvmFile jvm(tags);
    // The home comes wrapped, for the passes after this one; buildCommand
    // turns it back.
    EXPECT_EQ(revealPaths(jvm.expandVariables(c.text)), c.expected) << c.home << " " << c.text;
  }
  // The platform's own separator counts too.
  TagFile root;
  // The home is the separator alone, so dropping it leaves an empty value and only the text's own
  // /bin remains.
  root.setValue("JVM_HOME", String(1, kPathSeparator));
  EXPECT_EQ(revealPaths(JvmFile(root).expandVariables("@JVM_HOME@/bin")), "/bin");
}

// The tag is set after the JvmFile is built and is still found, and a change made through
// descriptor() shows in tags: both are one object.
TEST(JvmFileTest, TheDescriptorIsSharedNotCopied) {
  TagFile tags;
  JvmFile jvm(tags);
  tags.setValue("JVM_EXE", "bin\\java");
  EXPECT_EQ(jvm.expandVariables("@JVM_EXE@"), "bin\\java");
  jvm.descriptor().setValue("JVM_EXE", "other");
  EXPECT_EQ(tags.value("JVM_EXE"), "other");
}

// A contains its own reference, while B and C form a cycle of two; both must end in an exception,
// not in an endless expansion.
TEST(JvmFileTest, ATagThatHoldsItsOwnVariableFails) {
  TagFile tags;
  parseDescriptor(tags, "A: x@A@y\nB: @C@\nC: [@B@]\n");
  JvmFile jvm(tags);
  for (const char* text : {"@A@", "@B@"}) {
    try {
      jvm.expandVariables(text);
      ADD_FAILURE() << text << ": no failure";
    } catch (const LauncherException& failure) {
      // The expected prefix stops at the @, so the check does not depend on which token of the
      // cycle is reported.
      EXPECT_EQ(failure.message().str().rfind("Launch script error: The token @", 0), 0u);
      EXPECT_NE(failure.message().str().find("refers to itself"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tw
