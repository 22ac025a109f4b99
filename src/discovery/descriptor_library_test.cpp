// The descriptor library of examples/descriptors (copied beside the tests
// by the build): each descriptor parses, says where its layout comes from,
// accepts a JVM of its family above its minimum version and no other, and
// on its own platform finds such a JVM where the family's installer puts
// it: in its default folder, and (on Windows) through its registry key.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "discovery/testing/search_support.h"
#include "discovery/verifier_protocol.h"
#include "discovery/version_order.h"
#include "platform/test_hooks.h"
#include "platform/testing/test_registry.h"

namespace tw {
namespace {

using testing_support::besideTests;
using testing_support::kWindows;

using Properties = std::map<std::string, std::string>;

// One row ties a descriptor file to a JVM that it must accept and to the place where that JVM is
// installed. The flag for Windows also decides which executable name and which hints the
// descriptor must have, and which search tests use the row.
struct Family {
  const char* file;
  Properties reported;  // what a JVM of the family says of itself
  bool windows;         // a descriptor for Windows JVMs
  const char* folder;   // where its installer puts it, below a drive root
  // Null, like the value below, in the row that is not for Windows. The registry test skips such a
  // row before it reads either of them.
  const char* key;      // its registry key below SOFTWARE, and the value
  const char* value;
};

// A descriptor added to the library needs a row here, or the first test fails on the unknown file.
// The versions must lie above the descriptor's minimum, and the folders are written with forward
// slashes that the search test converts.
const Family kFamilies[] = {
    {"adoptium.jvm",
     {{"java.vendor", "Eclipse Adoptium"}, {"java.version", "17"}},
     true,
     "Program Files/Eclipse Adoptium/jdk-17.0.9.9-hotspot",
     "Eclipse Adoptium\\JDK\\17.0.9.9\\hotspot\\MSI",
     "Path"},
    {"microsoft.jvm",
     {{"java.vendor", "Microsoft"}, {"java.version", "21"}},
     true,
     "Program Files/Microsoft/jdk-21.0.1.12-hotspot",
     "Microsoft\\JDK\\21.0.1.12\\hotspot\\MSI",
     "Path"},
    {"zulu.jvm",
     {{"java.vendor", "Azul Systems, Inc."}, {"java.version", "17"}},
     true,
     "Program Files/Zulu/zulu-17",
     "Azul Systems\\Zulu\\zulu-17",
     "InstallationPath"},
    {"corretto.jvm",
     {{"java.vendor", "Amazon.com Inc."}, {"java.version", "11"}},
     true,
     "Program Files/Amazon Corretto/jdk11.0.21_9",
     "JavaSoft\\JDK\\11.0.21_9",
     "JavaHome"},
    {"liberica.jvm",
     {{"java.vendor", "BellSoft"}, {"java.version", "1.8"}},
     true,
     "Program Files/BellSoft/LibericaJDK-8",
     "BellSoft\\Liberica\\jdk-8",
     "InstallationPath"},
    {"oracle.jvm",
     {{"java.vendor", "Oracle Corporation"}, {"java.version", "21"}},
     true,
     "Program Files/Java/jdk-21",
     "JavaSoft\\JDK\\21",
     "JavaHome"},
    {"oracle-legacy.jvm",
     {{"java.vendor", "Oracle Corporation"}, {"java.version", "1.8"}},
     true,
     "Program Files (x86)/Java/jre1.8.0_391",
     "JavaSoft\\Java Runtime Environment\\1.8",
     "JavaHome"},
    {"linux.jvm",
     {{"java.vm.name", "OpenJDK 64-Bit Server VM"},
      {"java.vendor", "Debian"},
      {"java.version", "17"}},
     false,
     "usr/lib/jvm/java-17-openjdk-amd64",
     nullptr,
     nullptr},
};

// The separator is made as a one-character string, because the name is joined on as text.
String libraryFile(const char* name) {
  return besideTests("descriptors") + String(1, sys::kPathSeparator) + name;
}

// What the verifier prints for a JVM reporting properties.
String verifierAnswer(const ExpectedProperties& expected, const Properties& reported) {
  // The marker line comes first, then one line for each expected property in the order of that
  // list, without names. With java.version and java.vendor expected and only version 17 reported,
  // the lines after the marker are 17 and null.
  String answer = String(kVerifierMarker) + "\n";
  for (const ExpectedProperty& property : expected) {
    auto found = reported.find(property.name.str());
    answer.append(found == reported.end() ? String("null") : String(found->second)).append('\n');
  }
  return answer;
}

// Compares without starting a JVM. The answer is built from the same expected list that it is then
// compared with, so lines and properties stay in step. The last line is an output that the
// comparison demands and that is not looked at here.
bool accepts(RunContext& context, const TagFile& descriptor, const Properties& reported) {
  const ExpectedProperties expected = expectedProperties(context, descriptor);
  String lastLine;
  return compareVerifierOutput(verifierAnswer(expected, reported), expected, lastLine) ==
         VerifierAnswer::kMatches;
}

// The standin.properties text of a JVM reporting properties.
std::string propertiesFile(const Properties& reported) {
  // Each property becomes one name=value line, in the sorted order of the map.
  std::string text;
  for (const auto& [name, value] : reported) text += name + "=" + value + "\n";
  return text;
}

// Checks the folder and the table against each other in both directions: a file without a row
// fails in the first loop, a row without a usable file in the second.
TEST(DescriptorLibraryTest, EveryDescriptorParsesAndNamesItsSource) {
  RunContext context;
  std::vector<std::string> listed;
  sys::DirectoryListing listing;
  sys::DirectoryEntry entry;
  ASSERT_TRUE(
      listing.open(besideTests("descriptors") + String(1, sys::kPathSeparator) + "*", entry).ok());
  // Opening the listing already delivers the first entry, so the body has to run once before next
  // is called.
  do {
    if (!isDotEntry(entry.name)) listed.push_back(entry.name.str());
  } while (listing.next(entry).ok());
  for (const std::string& name : listed) {
    const bool known = std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                   [&](const Family& family) { return name == family.file; });
    EXPECT_TRUE(known) << name << " has no family in this test";
  }
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.file);
    // A capture for each family lets the check at the end of the loop blame the right descriptor.
    testing_support::RunLogCapture log{context};
    TagFile descriptor(libraryFile(family.file));
    EXPECT_FALSE(descriptor.value("DESC", 0).empty());
    EXPECT_EQ(descriptor.value("JVM_EXE", 0).str(), family.windows ? "bin\\java.exe" : "bin/java");
    EXPECT_GT(descriptor.valueCount("PATH_HINT"), 0);
    // Holds in both directions: a Windows descriptor must have a registry hint, and the other one
    // must have none.
    EXPECT_EQ(descriptor.valueCount("PLATFORM_HINT") > 0, family.windows);
    std::string comment;
    // The count is signed and the index is unsigned, hence the cast. All the comments are joined,
    // so the source may stand in whichever of them.
    for (int32_t i = 0; i < descriptor.valueCount("COMMENT"); ++i) {
      comment += descriptor.value("COMMENT", static_cast<uint32_t>(i)).str() + "\n";
    }
    EXPECT_NE(comment.find("https://"), std::string::npos) << "no source named";
    bool hasMinimum = false;
    for (const ExpectedProperty& property : expectedProperties(context, descriptor)) {
      std::vector<String> minimum;
      if (property.name == "java.version") {
        // The parsed parts are not used, only whether the value reads as a minimum. A plain
        // version without a minimum would leave the flag false.
        hasMinimum = readMinimumVersion(property.value, minimum);
      }
    }
    EXPECT_TRUE(hasMinimum) << "no minimum java.version";
    // Reading the descriptor and its expected properties must not have logged anything, a warning
    // included.
    EXPECT_FALSE(log.exists()) << log.text();
  }
}

TEST(DescriptorLibraryTest, EachAcceptsItsFamilyAboveItsMinimumAndNoOther) {
  RunContext context;
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.file);
    TagFile descriptor(libraryFile(family.file));
    EXPECT_TRUE(accepts(context, descriptor, family.reported));

    // Each variant below is a copy of the accepted properties with a single one changed, so a
    // rejection can only come from that one.
    Properties tooOld = family.reported;
    tooOld["java.version"] = "1.7";
    EXPECT_FALSE(accepts(context, descriptor, tooOld));

    // The text null is also what the answer holds for a property that the JVM does not report, so
    // this covers a missing version too.
    Properties notAVersion = family.reported;
    notAVersion["java.version"] = "null";
    EXPECT_FALSE(accepts(context, descriptor, notAVersion));

    // Another family's JVM: every other Windows family reports another
    // vendor; a JVM that is no OpenJDK is not the Linux family's.
    Properties other = family.reported;
    // The Linux descriptor is tested by the name of the virtual machine instead of the vendor.
    if (family.windows) {
      other["java.vendor"] = "Someone Else";
    } else {
      other["java.vm.name"] = "Java HotSpot(TM) 64-Bit Server VM";
    }
    EXPECT_FALSE(accepts(context, descriptor, other));
  }
}

class DescriptorLibrarySearchTest : public testing_support::SearchTest {
 protected:
  // The library descriptor, loaded for this test.
  TagFile& load(const char* file) {
    // Held by pointer, so that the references already handed out stay valid when the vector grows.
    loaded_.push_back(std::make_unique<TagFile>(libraryFile(file)));
    return *loaded_.back();
  }

  std::vector<std::string> find(TagFile& descriptor) { return find(descriptor, machine_); }
  std::vector<std::string> find(TagFile& descriptor, Machine& machine) {
    // Takes the place of the fixture's search. The verifier and the descriptor have to be set
    // before findJvm runs.
    search_ = std::make_unique<JvmSearch>(context_, payload_.get(), machine);
    search_->setVerifier("\"" + besideTests("Verify.jar") + "\"", "\"Verify\"");
    search_->addDescriptor(descriptor);
    OwningList<MatchedJvm> results;
    search_->findJvm(results);
    // The homes are copied out as strings before the list, which owns the matches, is destroyed.
    return homesOf(results);
  }

  std::vector<std::unique_ptr<TagFile>> loaded_;
};

TEST_F(DescriptorLibrarySearchTest, EachFindsItsFamilyInTheDefaultFolder) {
  for (const Family& family : kFamilies) {
    // Only the rows for the platform that the tests run on can be searched for.
    if (family.windows != kWindows) continue;
    SCOPED_TRACE(family.file);
    testing_support::MachineWithTestDrives drives;
    const std::string drive = std::string("drive-") + family.file;
    const String root = drives.addDrive(makeDirs(drive));
    standinHome(drive + "/" + family.folder, propertiesFile(family.reported));
    // A neighbour whose folder name begins like the right one but which reports another vendor.
    // The result must hold the first folder alone.
    standinHome(drive + "/" + family.folder + "-older",
                propertiesFile({{"java.vendor", "Someone Else"}}));
    TagFile& descriptor = load(family.file);
    descriptor.removeTag("PLATFORM_HINT");  // the registry is the next test's
    std::string expected = root.str() + testing_support::kSeparator + family.folder;
    // The table's forward slashes become the platform's separator, because the homes are compared
    // as exact text.
    std::replace(expected.begin(), expected.end(), '/', sys::kPathSeparator);
    EXPECT_EQ(find(descriptor, drives), std::vector<std::string>{expected}) << log_.text();
  }
}

// The registry hints of each Windows descriptor, moved below the test's
// own key: the family's installer layout there leads to its JVM.
TEST_F(DescriptorLibrarySearchTest, EachFindsItsFamilyThroughItsRegistryKey) {
  if (!kWindows) GTEST_SKIP() << "no registry here";
  // Only hints that begin with this text are moved. The part after it corresponds to the key
  // column of the table.
  const std::string machine = "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\";
  for (const Family& family : kFamilies) {
    if (!family.windows) continue;
    SCOPED_TRACE(family.file);
    testing_support::TestRegistry registry;
    const String home =
        standinHome(std::string("registered/") + family.file, propertiesFile(family.reported));
    // The closing backslash matters below: a match keeps its home as given, so the expected home
    // ends in one as well.
    ASSERT_TRUE(registry.setText(family.key, family.value, home + "\\"));  // as MSI writes it
    TagFile& descriptor = load(family.file);
    std::vector<String> hints;
    for (int32_t i = 0; i < descriptor.valueCount("PLATFORM_HINT"); ++i) {
      std::string hint = descriptor.value("PLATFORM_HINT", static_cast<uint32_t>(i)).str();
      // A hint for another part of the registry is dropped, since the test's own key does not
      // stand in for it.
      if (hint.rfind(machine, 0) != 0) continue;
      // The prefix is exchanged and the rest kept: \HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft\JDK
      // becomes a backslash, the test key's prefix and \JavaSoft\JDK.
      hints.push_back(
          String("\\" + registry.hintPrefix().str() + "\\" + hint.substr(machine.size())));
    }
    // Without a hint that was moved, the search below would have nothing of the test's registry to
    // look at.
    ASSERT_FALSE(hints.empty());
    // Removed only now, after the loop has read the values, and then filled again with the moved
    // hints.
    descriptor.removeTag("PLATFORM_HINT");
    // With the folder hints gone, the JVM has to be found through the registry hints.
    descriptor.removeTag("PATH_HINT");
    for (const String& hint : hints) descriptor.appendValue("PLATFORM_HINT", hint);
    EXPECT_EQ(find(descriptor), std::vector<std::string>{home.str() + "\\"}) << log_.text();
  }
}

}  // namespace
}  // namespace tw
