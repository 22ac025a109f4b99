/*
 * Tests the remembered verifications in two groups. The first works on text alone: what is
 * formatted must parse back equal, and text that is cut, altered or too large must be refused with
 * a problem and no entries. The second uses a fixture in which several RememberedVerifications
 * objects stand for successive runs over one cache folder, so that what one run stores the next
 * can recall. Failures are injected into file operations or set up as files and folders, and the
 * run log is read to see what was reported.
 */
#include "cache/remembered_verifications.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/testing/scratch_directory.h"
#include "core/testing/test_files.h"
#include "platform/test_hooks.h"
#include "platform/testing/fake_machine.h"

namespace tw {
namespace {

using sys::faults::Operation;
using sys::test_hooks::InjectedFailure;
using testing_support::FakeMachine;
using testing_support::RunLogCapture;
using testing_support::ScratchDirectory;

// Two names are asked, so the default two values make a complete answer; passing one makes an
// incomplete one, and passing none serves as a question.
RememberedVerification entry(const char* executable, const char* identity = "size 1",
                             std::vector<String> values = {"Test VM", "17.0.2"}) {
  RememberedVerification made;
  made.executable = executable;
  made.identity = identity;
  made.verifier = "0123456789abcdef class \"Verify\" args ";
  made.names = {"java.vm.name", "java.version"};
  made.values = std::move(values);
  return made;
}

bool sameEntries(const std::vector<RememberedVerification>& a,
                 const std::vector<RememberedVerification>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].asks(b[i]) || a[i].values != b[i].values) return false;
  }
  return true;
}

TEST(RememberedVerificationsFileTest, KeepsEveryByteOfItsFields) {
  std::vector<RememberedVerification> entries = {
      entry("/opt/jdk/bin/java", "size 1", {"tab\there", "100% \r\nline"}),
      entry("C:\\Program Files\\Java\\bin\\java.exe", "size 2", {"", "caf\xc3\xa9\x7f\x01"}),
  };
  // a%41 looks like an escape already: it is written as a%2541 and must come back as a%41, not as
  // aA. The name that is a single tab would split the line if it were written raw.
  entries[1].names = {"a%41", "\t"};
  std::vector<RememberedVerification> parsed;
  String problem;
  ASSERT_TRUE(parseRememberedVerifications(formatRememberedVerifications(entries), parsed, problem))
      << problem.str();
  EXPECT_TRUE(sameEntries(parsed, entries));

  // No entries still give a whole file, the header and an end line with 0; parsed also has to lose
  // what the first call put there.
  ASSERT_TRUE(parseRememberedVerifications(formatRememberedVerifications({}), parsed, problem));
  EXPECT_TRUE(parsed.empty());
}

TEST(RememberedVerificationsFileTest, RejectsTheFileCutAtEveryLength) {
  const String whole =
      formatRememberedVerifications({entry("/a/bin/java"), entry("/b/bin/java", "size 2")});
  std::vector<RememberedVerification> parsed;
  String problem;
  // The whole length is left out, as it alone is valid. Among the cuts are one right after an
  // entry, which lacks the end line, and one that misses just the final line feed.
  for (uint32_t length = 0; length < whole.length(); ++length) {
    EXPECT_FALSE(parseRememberedVerifications(whole.substr(0, length), parsed, problem))
        << "cut at " << length;
    EXPECT_TRUE(parsed.empty());
  }
}

TEST(RememberedVerificationsFileTest, RejectsWhatIsNotAWholeFileOfThisVersion) {
  const std::string header = "tarrowind verified JVMs 1\n";
  const std::string good = "jvm\t/j\tid\tv\t1\tjava.version\t17\n";
  std::string tooMany = header;
  // Writes 33 entries, one over the limit, and the end line states 33 correctly, so the number
  // itself is what must be refused.
  for (uint32_t i = 0; i <= kMaxRememberedVerifications; ++i) tooMany += good;
  tooMany += "end\t" + std::to_string(kMaxRememberedVerifications + 1) + "\n";
  // 65 names with 65 values, a consistent line: its 135 fields exceed the 133 that splitFields
  // takes.
  std::string manyNames = header + "jvm\t/j\tid\tv\t" + std::to_string(kMaxRememberedNames + 1);
  for (uint32_t i = 0; i < 2 * (kMaxRememberedNames + 1); ++i) manyNames += "\tx";
  manyNames += "\nend\t1\n";
  std::string random(4096, '\0');
  std::mt19937 bytes(28);
  for (char& c : random) c = static_cast<char>(bytes());
  const std::string oversized =
      header + std::string(kMaxRememberedFileBytes, 'x') + "\n" + "end\t0\n";

  // In "fewer values than names" the count of 2 asks for 9 fields and the line has 8. The escape
  // rows break the rule of two upper-case hex digits after '%'.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another version", "tarrowind verified JVMs 2\nend\t0\n"},
      {"no header", good + "end\t1\n"},
      {"random bytes", random},
      {"random bytes after the header", header + random},
      {"a wrong entry count", header + good + "end\t2\n"},
      {"bytes after the end", header + good + "end\t1\nx"},
      {"fewer values than names", header + "jvm\t/j\tid\tv\t2\ta\tb\tvalue\nend\t1\n"},
      {"a count that is not a number", header + "jvm\t/j\tid\tv\t-1\nend\t1\n"},
      {"a broken escape", header + "jvm\t/j%4\tid\tv\t0\nend\t1\n"},
      {"a lower-case escape", header + "jvm\t/j%0a\tid\tv\t0\nend\t1\n"},
      {"a raw control byte", header + "jvm\t/j\x01\tid\tv\t0\nend\t1\n"},
      {"an empty executable", header + "jvm\t\tid\tv\t0\nend\t1\n"},
      {"an unknown line", header + "java\t/j\tid\tv\t0\nend\t1\n"},
      {"too many entries", tooMany},
      {"too many names", manyNames},
      {"too large", oversized},
  };
  for (const auto& c : cases) {
    std::vector<RememberedVerification> parsed;
    String problem;
    // The length is passed along because the random bytes can contain zeros, at which a plain C
    // string would end.
    EXPECT_FALSE(
        parseRememberedVerifications(String(c.text.c_str(), c.text.size()), parsed, problem))
        << c.what;
    EXPECT_TRUE(parsed.empty()) << c.what;
    EXPECT_FALSE(problem.empty()) << c.what;
  }
}

// The remembered verifications of runs that share one cache folder.
class RememberedVerificationsTest : public ::testing::Test {
 protected:
  // Names the folder without making it; the first call that finds the cache on creates it.
  RememberedVerificationsTest() { machine_.setVariable("TW_CACHE_DIR", scratch_.at("cache")); }

  // A new run's view of the cache.
  std::unique_ptr<RememberedVerifications> run() {
    // A new object has to find the folder again and holds no entries itself, so what it recalls
    // comes from the file. The shared context_ gathers the log lines of all runs in log_.
    return std::make_unique<RememberedVerifications>(context_, machine_);
  }

  String cacheFile() const { return scratch_.at("cache/verified-jvms"); }

  // The entries of the file as it is now; false when it does not parse.
  bool fileEntries(std::vector<RememberedVerification>& entries) {
    String problem;
    const std::string text = testing_support::readFile(cacheFile());
    return parseRememberedVerifications(String(text.c_str(), text.size()), entries, problem);
  }

  // The names in the cache folder besides the cache file.
  std::vector<std::string> otherFiles() {
    std::vector<std::string> names;
    sys::DirectoryListing listing;
    sys::DirectoryEntry found;
    // open already gives the first entry, hence the do loop. A folder that cannot be opened counts
    // as having no other files.
    if (!listing.open(joinPath(scratch_.at("cache"), "*"), found).ok()) return names;
    do {
      const std::string name = found.name.str();
      if (name != "." && name != ".." && name != kRememberedVerificationsFile)
        names.push_back(name);
    } while (listing.next(found).ok());
    return names;
  }

  ScratchDirectory scratch_;
  FakeMachine machine_;
  RunContext context_;
  // Members are built in the order declared, so context_ must stand above log_, which takes it.
  RunLogCapture log_{context_};
};

TEST_F(RememberedVerificationsTest, ALaterRunRecallsOnlyTheSameQuestion) {
  run()->remember(entry("/jdk/bin/java"));
  std::vector<String> values;
  ASSERT_TRUE(run()->recall(entry("/jdk/bin/java", "size 1", {}), values));
  EXPECT_EQ(values, (std::vector<String>{"Test VM", "17.0.2"}));
  EXPECT_TRUE(otherFiles().empty());

  RememberedVerification otherVerifier = entry("/jdk/bin/java");
  otherVerifier.verifier = "fedcba9876543210 class \"Verify\" args ";
  RememberedVerification otherNames = entry("/jdk/bin/java");
  otherNames.names = {"java.vm.name"};
  RememberedVerification otherClass = entry("/jdk/bin/java");
  // The same verifier text with something added, so a comparison of the beginning alone would not
  // do.
  otherClass.verifier = entry("").verifier + "-Dx=1";
  for (const RememberedVerification& question :
       {entry("/other/bin/java"), otherVerifier, otherNames, otherClass}) {
    EXPECT_FALSE(run()->recall(question, values)) << question.verifier.str();
  }
  // The questions for the same executable keep its identity, so nothing counts as changed and
  // nothing is logged as dropped.
  EXPECT_EQ(log_.text().find("Dropping"), std::string::npos) << log_.text();
}

TEST_F(RememberedVerificationsTest, AChangedExecutableIsDroppedWithALogLine) {
  run()->remember(entry("/jdk/bin/java", "size 1"));
  std::vector<String> values;
  EXPECT_FALSE(run()->recall(entry("/jdk/bin/java", "size 2"), values));
  EXPECT_NE(log_.text().find("Dropping the remembered verification of /jdk/bin/java: the file "
                             "has changed"),
            std::string::npos)
      << log_.text();

  run()->remember(entry("/jdk/bin/java", "size 2", {"New VM", "21"}));
  std::vector<RememberedVerification> entries;
  ASSERT_TRUE(fileEntries(entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].identity, "size 2");
  EXPECT_EQ(entries[0].values[0], "New VM");
}

TEST_F(RememberedVerificationsTest, KeepsTheMostRecentlyUsedWithinTheBound) {
  auto remembered = run();
  remembered->remember(entry("/jvm0"));
  // After the loop the list is full with 32 entries, /jvm31 first and /jvm0 last. Recalling /jvm0
  // moves it to the front, which leaves /jvm1 last and makes it the one that /new pushes out.
  for (uint32_t i = 1; i < kMaxRememberedVerifications; ++i) {
    remembered->remember(entry(("/jvm" + std::to_string(i)).c_str()));
  }
  std::vector<String> values;
  ASSERT_TRUE(remembered->recall(entry("/jvm0"), values));  // now the most recent
  remembered->remember(entry("/new"));

  std::vector<RememberedVerification> entries;
  ASSERT_TRUE(fileEntries(entries));
  ASSERT_EQ(entries.size(), kMaxRememberedVerifications);
  EXPECT_EQ(entries[0].executable, "/new");
  EXPECT_EQ(entries[1].executable, "/jvm0");
  EXPECT_FALSE(remembered->recall(entry("/jvm1"), values));
  EXPECT_TRUE(remembered->recall(entry("/jvm2"), values));
  EXPECT_NE(log_.text().find("Dropping the remembered verification of /jvm1: the cache keeps"),
            std::string::npos)
      << log_.text();
}

TEST_F(RememberedVerificationsTest, ADamagedFileIsIgnoredAndReplaced) {
  const String folder = scratch_.makeDir("cache");
  // The header and its line feed take 26 bytes, so the cut at 40 falls inside the first entry's
  // executable. The random text needs its length of 15 given, because it contains a zero byte.
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"cut", formatRememberedVerifications({entry("/jdk/bin/java")}).str().substr(0, 40)},
      {"random", std::string("\x93\x00\xff garbage\n\t%%", 15)},
      {"oversized", std::string(kMaxRememberedFileBytes + 1, '\n')},
  };
  for (const auto& c : cases) {
    testing_support::writeFile(cacheFile(), c.content);
    std::vector<String> values;
    EXPECT_FALSE(run()->recall(entry("/jdk/bin/java"), values)) << c.what;
    EXPECT_NE(log_.text().find("Ignoring the remembered verifications in " + cacheFile().str()),
              std::string::npos)
        << c.what;
    run()->remember(entry("/jdk/bin/java"));
    EXPECT_TRUE(run()->recall(entry("/jdk/bin/java"), values)) << c.what;
  }
}

TEST_F(RememberedVerificationsTest, AFolderInPlaceOfTheFileTurnsTheCacheOffOnce) {
  scratch_.makeDir("cache");
  scratch_.makeDir("cache/verified-jvms");
  auto remembered = run();
  std::vector<String> values;
  EXPECT_FALSE(remembered->recall(entry("/jdk/bin/java"), values));
  // recall only logs and leaves the cache on; this call fails to replace the folder and turns it
  // off, and the next returns at once without a second line.
  remembered->remember(entry("/jdk/bin/java"));
  remembered->remember(entry("/jdk/bin/java"));
  const std::string text = log_.text();
  EXPECT_NE(text.find("it is a folder"), std::string::npos) << text;
  const size_t off = text.find("for the rest of this run");
  ASSERT_NE(off, std::string::npos) << text;
  EXPECT_EQ(text.find("for the rest of this run", off + 1), std::string::npos) << text;
  EXPECT_FALSE(remembered->available());
  EXPECT_TRUE(otherFiles().empty());
}

TEST_F(RememberedVerificationsTest, AFailingWriteTurnsTheCacheOffWithOneLogLine) {
  const struct {
    const char* what;
    Operation operation;
    uint32_t error;
  } cases[] = {
      {"full disk", Operation::kFileWrite, sys::kErrorDiskFull},
      {"read-only folder", Operation::kFileCreate, sys::kErrorAccessDenied},
      {"close reports the full disk", Operation::kFileClose, sys::kErrorDiskFull},
  };
  for (const auto& c : cases) {
    RunContext context;
    RunLogCapture log(context);
    RememberedVerifications remembered(context, machine_);
    {
      InjectedFailure failure(c.operation, c.error, 1);
      remembered.remember(entry("/jdk/bin/java"));
    }
    // The injected failure has gone out of scope here, so only the cache being off keeps this call
    // from writing the file.
    remembered.remember(entry("/jdk/bin/java"));
    const std::string text = log.text();
    const size_t off = text.find("Not using the cache at");
    EXPECT_NE(off, std::string::npos) << c.what << text;
    EXPECT_EQ(text.find("Not using the cache at", off + 1), std::string::npos) << c.what << text;
    EXPECT_FALSE(testing_support::exists(cacheFile())) << c.what;
    EXPECT_TRUE(otherFiles().empty()) << c.what;
  }
}

TEST_F(RememberedVerificationsTest, AnUnreadableFileIsIgnored) {
  run()->remember(entry("/jdk/bin/java"));
  std::vector<String> values;
  {
    // Asking for the attributes still works and only opening fails, which gives "cannot be read".
    // The file is left as it was, so a later run recalls the entry.
    InjectedFailure failure(Operation::kFileOpen, sys::kErrorAccessDenied, 1);
    EXPECT_FALSE(run()->recall(entry("/jdk/bin/java"), values));
  }
  EXPECT_NE(log_.text().find("cannot be read"), std::string::npos) << log_.text();
  EXPECT_TRUE(run()->recall(entry("/jdk/bin/java"), values));
}

TEST_F(RememberedVerificationsTest, NoCacheVariableTurnsItOff) {
  machine_.setVariable("TW_NO_CACHE", "1");
  auto remembered = run();
  remembered->remember(entry("/jdk/bin/java"));
  std::vector<String> values;
  EXPECT_FALSE(remembered->recall(entry("/jdk/bin/java"), values));
  // The variable is looked at before the folder is made, so not even the folder exists.
  EXPECT_FALSE(testing_support::exists(scratch_.at("cache")));
  EXPECT_NE(log_.text().find("TW_NO_CACHE"), std::string::npos);
}

TEST_F(RememberedVerificationsTest, AnIncompleteAnswerIsNotRemembered) {
  // One value for two names: remember() returns before it loads or stores anything.
  run()->remember(entry("/jdk/bin/java", "size 1", {"Test VM"}));
  std::vector<String> values;
  EXPECT_FALSE(run()->recall(entry("/jdk/bin/java"), values));
}

}  // namespace
}  // namespace tw
