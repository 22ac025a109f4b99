// The verification with remembered answers: the stand-in JVM really runs,
// the machine that tells the executable's identity is a fake, so that a
// test can change what identifies it.
#include <gtest/gtest.h>

#include <string>

#include "cache/remembered_verifications.h"
#include "discovery/testing/search_support.h"
#include "discovery/verification.h"
#include "discovery/verification_question.h"
#include "launch/testing/standin_report.h"
#include "payload/file_layout.h"
#include "platform/test_hooks.h"

namespace tw {
namespace {

using testing_support::FakeMachine;
using testing_support::kStandinExe;
using testing_support::readStandInReports;

class VerificationMemoryTest : public testing_support::SearchTest {
 protected:
  // The executable must be known to the fake together with an identity. Without either,
  // verificationQuestionForHash returns false, nothing is remembered, and the tests that expect a
  // single run would count two.
  void SetUp() override {
    SearchTest::SetUp();
    home_ = standinHome("jre");
    executable_ = joinPath(home_, kStandinExe);
    fake_.addFile(executable_);
    fake_.setFileIdentity(executable_, identity_);
    // Points the memory at the scratch directory, so that a test starts without answers and leaves
    // none outside it.
    fake_.setVariable("TW_CACHE_DIR", scratch_.at("cache"));
    (void)sys::setEnvironment("TW_STANDIN_REPORT", report());
  }
  void TearDown() override {
    for (const char* name : {"TW_STANDIN_REPORT", "TW_STANDIN_EXIT"})
      (void)sys::removeEnvironment(name);
    SearchTest::TearDown();
  }

  String report() const { return scratch_.at("report.txt"); }
  // Counted from the report file, so the number covers the whole test and includes runs whose
  // verification was rejected.
  size_t verifierRuns() const { return readStandInReports(report()).size(); }

  // One run's verification of the stand-in.
  bool verify(TagFile& tags, const char* className = "\"Verify\"") {
    // A new object for each call, as a new launcher run would have. The second call can then know
    // an answer only through what the first one stored in the cache directory.
    RememberedVerifications remembered(context_, fake_);
    JvmFile jvm(tags);
    return verifyJvm(context_, jvm, home_, search_->verifierSettings().classPath, className,
                     &remembered);
  }

  FakeMachine fake_;
  // Plain distinct values. The tests change one field at a time to stand for a changed executable.
  sys::FileIdentity identity_{1000, 2000, 3000, 4, 5};
  String home_;
  String executable_;
};

TEST_F(VerificationMemoryTest, ARepeatVerificationUsesTheRememberedAnswer) {
  TagFile& tags = descriptor("JVM_PROPERTIES:\njava.vendor=Acme\njava.version=1.8...\n/:\n");
  EXPECT_TRUE(verify(tags)) << log_.text();
  EXPECT_EQ(verifierRuns(), 1u);
  EXPECT_FALSE(logHas("Using the remembered verification"));
  // Reset so that the check below counts the steps of the second verification alone. They are the
  // six that verifyJvm reports at its end; a JVM that really ran would add one for its output.
  status_.steps = 0;
  EXPECT_TRUE(verify(tags)) << log_.text();
  EXPECT_EQ(verifierRuns(), 1u);
  EXPECT_TRUE(logHas("Using the remembered verification of " + executable_.str())) << log_.text();
  EXPECT_EQ(status_.steps, 6);
  // verifyJvm sets the home before it asks the memory, so the tag is there for the launch even
  // though no verifier ran.
  EXPECT_EQ(tags.value("JVM_HOME"), home_);
}

TEST_F(VerificationMemoryTest, TheVerifierFromThePayloadIsRememberedToo) {
  useLauncher({{"PK verifier", kVerifierArchive, 5, "Verify.jar"}}, 0);
  JvmSearch search(context_, payload_.get());
  const VerifierSettings& verifier = search.verifierSettings();
  TagFile& tags = descriptor("JVM_PROPERTIES:\njava.vendor=Acme\n/:\n");
  // Both passes share the archive that this search wrote out, but each has its own memory object,
  // so the second answer comes from the stored file.
  for (int i = 0; i < 2; ++i) {
    RememberedVerifications remembered(context_, fake_);
    JvmFile jvm(tags);
    EXPECT_TRUE(
        verifyJvm(context_, jvm, home_, verifier.classPath, verifier.className, &remembered));
  }
  EXPECT_EQ(verifierRuns(), 1u) << log_.text();
}

// A run whose answer is remembered writes no verifier archive out: the
// payload's archive is known by the hash of its bytes in the launcher
// file, the same as that of the extracted file.
TEST_F(VerificationMemoryTest, ARememberedAnswerLeavesThePayloadsVerifierUnwritten) {
  useLauncher({{"PK verifier", kVerifierArchive, 5, "Verify.jar"}}, 0);
  TagFile& tags = descriptor("JVM_PROPERTIES:\njava.vendor=Acme\n/:\n");
  // In the first case, run 0 hashes the extracted file by its path and run 1 hashes the same bytes
  // inside the launcher. Run 1 finds the answer only if both ways give the same hash. In the
  // second case both runs hash the bytes in the launcher.
  const struct {
    const char* what;
    bool firstExtracted;  // the first run's settings hold the written path
  } cases[] = {{"remembered with the archive written out", true},
               {"remembered with the archive kept in the launcher", false}};
  for (const auto& c : cases) {
    (void)sys::deleteFile(scratch_.at("cache/verified-jvms"));
    // The report file keeps growing over the cases, so each case is measured against the count at
    // its start.
    const size_t before = verifierRuns();
    for (int run = 0; run < 2; ++run) {
      // Forgets the folders noted by the previous run, so that tempDirs() below counts those of
      // this run only.
      context_.removals.directories.clear();
      JvmSearch search(context_, payload_.get());
      RememberedVerifications remembered(context_, fake_);
      VerifierSettings verifier = run == 0 && c.firstExtracted ? search.verifierSettings()
                                                               : search.verifierForChecks();
      verifier.remembered = &remembered;
      JvmFile jvm(tags);
      EXPECT_TRUE(verifyJvm(context_, jvm, home_, verifier)) << c.what << "\n" << log_.text();
      // Run 0 has no answer yet and needs the archive on the disk, which makes one folder. Run 1
      // is answered from memory, so classPath() is not called and no folder appears.
      EXPECT_EQ(tempDirs().size(), run == 0 ? 1u : 0u) << c.what << ", run " << run;
    }
    EXPECT_EQ(verifierRuns(), before + 1) << c.what;
  }
  // Without remembered answers the archive is written for the run that
  // needs it, once however many candidates are verified.
  context_.removals.directories.clear();
  // One search serves both candidates on purpose: the archive is written on the first classPath()
  // call and the second verification uses the same path, which leaves one folder for two runs.
  JvmSearch search(context_, payload_.get());
  for (int i = 0; i < 2; ++i) {
    JvmFile jvm(tags);
    EXPECT_TRUE(verifyJvm(context_, jvm, home_, search.verifierForChecks()));
  }
  EXPECT_EQ(tempDirs().size(), 1u);
}

TEST_F(VerificationMemoryTest, AHomeTheCommandCannotHoldIsRefusedThoughRemembered) {
  if (testing_support::kWindows) GTEST_SKIP() << "no Windows path holds a double quote";
  TagFile& tags = descriptor("JVM_PROPERTIES:\njava.vendor=Acme\n/:\n");
  EXPECT_TRUE(verify(tags));
  // The same executable through a link whose name would end the quoted
  // argument it is written in.
  const String quoted = scratch_.at("x\" -Dinjected=yes \"y");
  ASSERT_TRUE(sys::test_hooks::makeDirectoryLink(quoted, home_));
  // The fake must resolve the link as well, so that the question names the same executable as the
  // remembered one. The refusal then comes from building the command, which verifyJvm does before
  // it recalls an answer.
  fake_.addLink(quoted, home_);
  RememberedVerifications remembered(context_, fake_);
  JvmFile jvm(tags);
  EXPECT_FALSE(verifyJvm(context_, jvm, quoted, search_->verifierSettings().classPath, "\"Verify\"",
                         &remembered));
  EXPECT_TRUE(logHas("ERROR: Unable to verify the JVM at " + quoted.str())) << log_.text();
  // Still the one run from the start of the test: the refused home started nothing.
  EXPECT_EQ(verifierRuns(), 1u);
}

TEST_F(VerificationMemoryTest, TheRememberedValuesAreComparedWithEachDescriptor) {
  EXPECT_TRUE(verify(descriptor("JVM_PROPERTIES:\njava.vendor=Acme\njava.version=1.8...\n/:\n")));
  // These ask for the same property names in the same order as the accepted descriptor, so they
  // form the same question. Only the expected values differ, and those are compared after the
  // recall, which is why no further run is needed to reject them.
  const char* rejected[] = {
      "JVM_PROPERTIES:\njava.vendor=Other\njava.version=1.8...\n/:\n",
      "JVM_PROPERTIES:\njava.vendor=Acme\njava.version=11...\n/:\n",
      "JVM_PROPERTIES:\njava.vendor=Acme\njava.version=>=9\n/:\n",
  };
  for (const char* text : rejected) EXPECT_FALSE(verify(descriptor(text))) << text;
  EXPECT_EQ(verifierRuns(), 1u);
}

TEST_F(VerificationMemoryTest, WhatTheAnswerDependsOnMakesItVerifyAgain) {
  const std::string properties = "JVM_PROPERTIES:\njava.vendor=Acme\n/:\n";
  TagFile& tags = descriptor(properties);
  EXPECT_TRUE(verify(tags));
  const struct {
    const char* what;
    std::function<void()> change;
    const char* descriptorText;
  } cases[] = {
      {"a new modification time", [&] { identity_.modified += 1; }, ""},
      {"a new change time", [&] { identity_.changed += 1; }, ""},
      {"another file of the same size", [&] { identity_.index += 1; }, ""},
      {"another size", [&] { identity_.size += 1; }, ""},
      {"another volume", [&] { identity_.volume += 1; }, ""},
      {"other properties asked", [] {},
       "JVM_PROPERTIES:\njava.vendor=Acme\njava.version=1...\n/:\n"},
      {"other Java arguments", [] {},
       "REQ_JAVA_ARGS: -Dx=1\nJVM_PROPERTIES:\njava.vendor=Acme\n/:\n"},
      {"options from the environment",
       [&] { fake_.setVariable("JAVA_TOOL_OPTIONS", "-Djava.vendor=Acme"); }, ""},
  };
  // Starts at 1 for the verification above. Each case raises it once, for the first of its two
  // verifications, so the eighth case ends at 9.
  size_t runs = verifierRuns();
  for (const auto& c : cases) {
    c.change();
    // Hands the changed identity to the fake. For the cases that leave the identity alone, this
    // repeats the value it has.
    fake_.setFileIdentity(executable_, identity_);
    TagFile& asked = *c.descriptorText ? descriptor(c.descriptorText) : tags;
    EXPECT_TRUE(verify(asked)) << c.what;
    EXPECT_EQ(verifierRuns(), ++runs) << c.what;
    EXPECT_TRUE(verify(asked)) << c.what;
    EXPECT_EQ(verifierRuns(), runs) << c.what << " is remembered in its turn";
  }
}

// With VERIFY_CACHE: 0 no question is formed and verifyJvm drops the memory for that call. It
// neither recalls nor stores, so the cache file is not even created.
TEST_F(VerificationMemoryTest, ADescriptorCanAskToVerifyEveryTime) {
  TagFile& tags = descriptor("VERIFY_CACHE: 0\nJVM_PROPERTIES:\njava.vendor=Acme\n/:\n");
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(verify(tags));
  EXPECT_EQ(verifierRuns(), 2u);
  EXPECT_FALSE(testing_support::exists(scratch_.at("cache/verified-jvms")));
}

// The two cases fail different conditions for storing. The first ends with exit code 0 but prints
// no marker, so no values can be read from it; the second gives a whole answer but exits with 3.
TEST_F(VerificationMemoryTest, OnlyAWholeAnswerOfAVerifierThatEndedWellIsRemembered) {
  const struct {
    const char* what;
    const char* exitCode;
    const char* className;
  } cases[] = {
      {"no marker", "0", "Other"},
      {"a failing exit", "3", "\"Verify\""},
  };
  for (const auto& c : cases) {
    (void)sys::setEnvironment("TW_STANDIN_EXIT", c.exitCode);
    TagFile& tags = descriptor("JVM_PROPERTIES:\njava.vendor=Acme\n/:\n");
    // The results of the two calls are ignored because only the memory matters here: had the first
    // been stored, the second would add no run and the count would be before + 1.
    const size_t before = verifierRuns();
    (void)verify(tags, c.className);
    (void)verify(tags, c.className);
    EXPECT_EQ(verifierRuns(), before + 2) << c.what;
  }
}

// An executable without an identity costs only the memory. The verification itself still succeeds,
// by running the JVM both times.
TEST_F(VerificationMemoryTest, AnExecutableThatCannotBeExaminedIsVerifiedEveryTime) {
  FakeMachine empty;  // knows no identity of any file
  empty.setVariable("TW_CACHE_DIR", scratch_.at("cache"));
  RememberedVerifications remembered(context_, empty);
  TagFile& tags = descriptor("JVM_PROPERTIES:\njava.vendor=Acme\n/:\n");
  for (int i = 0; i < 2; ++i) {
    JvmFile jvm(tags);
    EXPECT_TRUE(verifyJvm(context_, jvm, home_, search_->verifierSettings().classPath, "\"Verify\"",
                          &remembered));
  }
  EXPECT_EQ(verifierRuns(), 2u);
}

TEST(VerificationQuestionTest, TheVerifierArchiveIsKnownByItsContent) {
  testing_support::ScratchDirectory scratch;
  // The files a and b differ in name only, so equal hashes show that the path plays no part. The
  // contents of a and c are both six bytes long, so their hashes must differ by the bytes and not
  // by the size.
  const String a = scratch.makeFile("a.jar", "PK one");
  const String b = scratch.makeFile("b.jar", "PK one");
  const String c = scratch.makeFile("c.jar", "PK two");
  String hashA, hashB, hashC, missing;
  ASSERT_TRUE(fileContentHash(a, hashA));
  ASSERT_TRUE(fileContentHash(b, hashB));
  ASSERT_TRUE(fileContentHash(c, hashC));
  EXPECT_EQ(hashA, hashB);
  EXPECT_NE(hashA, hashC);
  EXPECT_FALSE(fileContentHash(scratch.at("none.jar"), missing));
}

TEST(VerificationQuestionTest, ARangeOfAFileHashesAsAFileOfThoseBytes) {
  testing_support::ScratchDirectory scratch;
  // With a buffer of 8192 bytes, the 20000 bytes take at least three reads, for instance 8192,
  // 8192 and 3616.
  const std::string inner(20000, 'v');  // more than one read's buffer
  const String whole = scratch.makeFile("launcher", "head" + inner + "tail");
  const String alone = scratch.makeFile("Verify.jar", inner);
  String expected, hash;
  ASSERT_TRUE(fileContentHash(alone, expected));
  // Offset 4 skips "head", so the range holds just the inner bytes.
  ASSERT_TRUE(fileRangeHash(whole, 4, inner.size(), hash));
  EXPECT_EQ(hash, expected);
  // One byte further on, the range loses a 'v' and takes in the 't' of "tail". The length is
  // unchanged, so only the bytes can make the hash differ.
  ASSERT_TRUE(fileRangeHash(whole, 5, inner.size(), hash));
  EXPECT_NE(hash, expected);
  // A range that runs past the end of the file is not the archive.
  EXPECT_FALSE(fileRangeHash(whole, 4, inner.size() + 9, hash));
  // The range before this ends at 20013 in a file of 20008 bytes, so reading stops short and
  // fails. Here the file cannot be opened at all.
  EXPECT_FALSE(fileRangeHash(scratch.at("none"), 0, 1, hash));
}

}  // namespace
}  // namespace tw
