/*
 * Tests how owners and access lists are turned into a PathAccess. Most checks build a security
 * descriptor in memory from made-up SIDs and hand it to judgeSecurityDescriptor together with the
 * user to judge for, so the account running the tests and the real Wine state play no part. The
 * last two tests go through pathAccess instead and depend on the machine's temporary folder.
 */
#include "platform/path_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system.h"
#include "platform/win32/security_descriptor.h"

namespace tw::sys {
namespace {

// A SID from CreateWellKnownSid, or the user SIDs of the tests, built from
// their text form.
class TestSid {
 public:
  // CreateWellKnownSid reads size as the room in the buffer, so it has to hold the full capacity
  // before the call.
  explicit TestSid(WELL_KNOWN_SID_TYPE type) : buffer_(SECURITY_MAX_SID_SIZE) {
    DWORD size = SECURITY_MAX_SID_SIZE;
    EXPECT_TRUE(CreateWellKnownSid(type, nullptr, buffer_.data(), &size));
  }
  // S-1-5-21-1-2-3-rid: a user of one made-up domain.
  explicit TestSid(DWORD rid) : buffer_(SECURITY_MAX_SID_SIZE) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    // InitializeSid writes only the header, here for five parts; the loop below has to fill in
    // each part before the SID can be compared.
    EXPECT_TRUE(InitializeSid(sid(), &nt, 5));
    const DWORD parts[] = {SECURITY_NT_NON_UNIQUE, 1, 2, 3, rid};
    for (DWORD i = 0; i < 5; ++i) *GetSidSubAuthority(sid(), i) = parts[i];
  }
  // Points into buffer_, so it is valid only while this TestSid lives.
  PSID sid() { return buffer_.data(); }

 private:
  std::vector<BYTE> buffer_;
};

// Static, so that the pointers taken from it stay valid for the whole run. It is passed as the
// user to judge for and need not exist on the machine.
TestSid& launchingUser() {
  static TestSid user(1001);
  return user;
}

TestSid& otherUser() {
  static TestSid user(1002);
  return user;
}

// One access-allowed (or -denied) entry of a test's DACL.
struct Entry {
  // Borrowed until the entry is added to a list, which copies the SID.
  PSID sid;
  ACCESS_MASK mask;
  DWORD flags = 0;  // inheritance flags
  bool deny = false;
};

// A security descriptor with owner and a DACL of entries, built as the
// system would hold it.
class TestDescriptor {
 public:
  // The descriptor keeps pointers to owner and to acl_, not copies, so owner must outlive this
  // object. Without withDacl the constructor stops before a DACL is set, and the descriptor
  // reports none as present, which differs from a DACL with no entries: that one grants nothing.
  TestDescriptor(PSID owner, const std::vector<Entry>& entries, bool withDacl = true) : acl_(4096) {
    EXPECT_TRUE(InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_TRUE(SetSecurityDescriptorOwner(&descriptor_, owner, FALSE));
    if (!withDacl) return;
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    EXPECT_TRUE(InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION));
    for (const Entry& entry : entries) {
      if (entry.deny) {
        EXPECT_TRUE(AddAccessDeniedAceEx(acl, ACL_REVISION, entry.flags, entry.mask, entry.sid));
      } else {
        // Entries are appended in the order given, which is also the order in which the writers
        // are named later.
        EXPECT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, entry.flags, entry.mask, entry.sid));
      }
    }
    EXPECT_TRUE(SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE));
  }
  PSECURITY_DESCRIPTOR get() { return &descriptor_; }

 private:
  SECURITY_DESCRIPTOR descriptor_;
  std::vector<BYTE> acl_;
};

struct DescriptorCase {
  const char* name;
  PSID owner;
  std::vector<Entry> entries;
  bool isDirectory;
  bool ownerTrusted;
  const char* writers;  // empty: nobody else may change it
};

// Each case is an owner and a list with the writers expected from it. Most add one entry to a
// protected folder's list that yields no writer by itself, so a name in the result comes from the
// added entry.
TEST(PathAccessWin32Test, WriteRightsOfOthersAndForeignOwnersAreFound) {
  TestSid everyone(WinWorldSid);
  TestSid users(WinBuiltinUsersSid);
  TestSid authenticated(WinAuthenticatedUserSid);
  TestSid system(WinLocalSystemSid);
  TestSid administrators(WinBuiltinAdministratorsSid);
  TestSid creatorOwner(WinCreatorOwnerSid);
  PSID user = launchingUser().sid();
  PSID other = otherUser().sid();
  // Shares no bit with the rights that count as a change, so entries with this mask alone name
  // nobody.
  const ACCESS_MASK readRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
  // As Windows protects its program folders: full control for the system
  // and the administrators, reading for the users.
  const std::vector<Entry> protectedFolder = {
      {system.sid(), FILE_ALL_ACCESS},
      {administrators.sid(), FILE_ALL_ACCESS},
      {users.sid(), readRun},
      {creatorOwner.sid(), GENERIC_ALL, INHERIT_ONLY_ACE | OBJECT_INHERIT_ACE}};
  // Takes the list by value, so protectedFolder stays as it is for the other cases, and calls can
  // be nested to add two entries.
  auto with = [&](std::vector<Entry> entries, Entry added) {
    entries.push_back(added);
    return entries;
  };
  // FILE_APPEND_DATA and FILE_ADD_SUBDIRECTORY are the same bit, 4. On a file it lets another user
  // append and is reported; on a folder it only allows new subfolders and is ignored. That is why
  // isDirectory, which selects the mask, matters as much as the entry. GENERIC_ALL has no bit in
  // common with FILE_WRITE_DATA and counts because the masks list the generic rights too.
  const DescriptorCase cases[] = {
      {"program folder", administrators.sid(), protectedFolder, true, true, ""},
      {"user's own file",
       user,
       {{user, FILE_ALL_ACCESS}, {system.sid(), FILE_ALL_ACCESS}},
       false,
       true,
       ""},
      {"file of another user",
       other,
       {{other, FILE_ALL_ACCESS}},
       false,
       false,
       "S-1-5-21-1-2-3-1002"},
      {"Everyone may write the file", user,
       with(protectedFolder, {everyone.sid(), FILE_GENERIC_WRITE}), false, true, "Everyone"},
      {"Everyone holds GENERIC_ALL", user, with(protectedFolder, {everyone.sid(), GENERIC_ALL}),
       false, true, "Everyone"},
      {"Users may add files to the folder", user,
       with(protectedFolder, {users.sid(), FILE_ADD_FILE}), true, true, "Users"},
      {"Authenticated Users may delete entries", user,
       with(protectedFolder, {authenticated.sid(), FILE_DELETE_CHILD}), true, true,
       "Authenticated Users"},
      {"another user may change the access list", user,
       with(protectedFolder, {other, READ_CONTROL | WRITE_DAC}), false, true,
       "S-1-5-21-1-2-3-1002"},
      {"another user may append to the file", user,
       with(protectedFolder, {other, FILE_APPEND_DATA}), false, true, "S-1-5-21-1-2-3-1002"},
      // The root of a system drive lets users make folders, which cannot
      // replace one that is there.
      {"Authenticated Users may only add folders", user,
       with(protectedFolder, {authenticated.sid(), FILE_ADD_SUBDIRECTORY | readRun}), true, true,
       ""},
      {"a right that only children inherit", user,
       with(protectedFolder, {authenticated.sid(), FILE_GENERIC_WRITE | DELETE,
                              INHERIT_ONLY_ACE | OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE}),
       true, true, ""},
      {"a denial is no grant", user,
       with(protectedFolder, {everyone.sid(), FILE_ALL_ACCESS, 0, true}), true, true, ""},
      {"two writers are both named", other,
       with(with(protectedFolder, {everyone.sid(), FILE_ADD_FILE}), {users.sid(), GENERIC_WRITE}),
       true, false, "Everyone, Users"},
  };
  for (const DescriptorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestDescriptor descriptor(c.owner, c.entries);
    // With a DACL present, Wine changes only entriesKeptByOwners, so the values checked here must
    // be equal in both rounds.
    for (bool underWine : {false, true}) {
      PathAccess access;
      judgeSecurityDescriptor(descriptor.get(), user, c.isDirectory, underWine, access);
      EXPECT_TRUE(access.judged);
      EXPECT_EQ(access.isDirectory, c.isDirectory);
      EXPECT_EQ(access.ownerTrusted, c.ownerTrusted) << access.owner.str();
      EXPECT_EQ(access.writers.str(), c.writers);
      // A writer's name and the flag are set together, so an empty list of names has to mean
      // false.
      EXPECT_EQ(access.othersMayWrite, c.writers[0] != '\0');
      EXPECT_FALSE(access.isLink);
    }
  }
}

// The third argument leaves the DACL out altogether. Outside Wine that is judged as full access
// for everyone, even though the owner is the launching user.
TEST(PathAccessWin32Test, ADescriptorWithoutDaclGivesEveryoneEveryRightOutsideWine) {
  TestDescriptor descriptor(launchingUser().sid(), {}, false);
  PathAccess access;
  judgeSecurityDescriptor(descriptor.get(), launchingUser().sid(), false, false, access);
  EXPECT_TRUE(access.judged);
  EXPECT_TRUE(access.othersMayWrite);
  EXPECT_EQ(access.writers.str(), "Everyone");
  // Wine: a file it keeps no access list for is not judged.
  judgeSecurityDescriptor(descriptor.get(), launchingUser().sid(), false, true, access);
  // The same access held a positive judgement from the call before, so this also shows that old
  // results are cleared first.
  EXPECT_FALSE(access.judged);
}

// The flag needs Wine, a folder and a trusted owner at once. The first case has all three, and
// each later one takes away exactly one of them.
TEST(PathAccessWin32Test, UnderWineAWritableFolderOfATrustedOwnerMayBeSticky) {
  TestSid everyone(WinWorldSid);
  PSID user = launchingUser().sid();
  struct StickyCase {
    const char* name;
    PSID owner;
    bool isDirectory;
    bool underWine;
    bool kept;
  };
  const StickyCase cases[] = {
      {"folder of the user under Wine", user, true, true, true},
      {"the same folder on Windows", user, true, false, false},
      {"file of the user under Wine", user, false, true, false},
      {"folder of another user under Wine", otherUser().sid(), true, true, false},
  };
  for (const StickyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The access list Wine makes for a world-writable folder such as /tmp.
    TestDescriptor descriptor(c.owner,
                              {{c.owner, FILE_ALL_ACCESS}, {everyone.sid(), FILE_ALL_ACCESS}});
    PathAccess access;
    judgeSecurityDescriptor(descriptor.get(), user, c.isDirectory, c.underWine, access);
    // Everyone's full access is reported in all four cases: the flag qualifies the finding and
    // does not remove it.
    EXPECT_TRUE(access.othersMayWrite);
    EXPECT_EQ(access.entriesKeptByOwners, c.kept);
  }
}

// Runs against the real system, so it needs a temporary folder on a volume with access lists,
// where only the user and the administration hold rights to change it.
TEST(PathAccessWin32Test, TheUsersTemporaryFolderIsTheirsAlone) {
  String temp;
  ASSERT_TRUE(tempPath(temp).ok());
  PathAccess access;
  ASSERT_EQ(pathAccess(temp, access).code(), 0u);
  // A code of 0 is also returned when nothing could be judged, and the fields would then hold just
  // their defaults; stop here in that case.
  ASSERT_TRUE(access.judged);
  EXPECT_TRUE(access.isDirectory);
  EXPECT_TRUE(access.ownerTrusted) << access.owner.str();
  EXPECT_FALSE(access.othersMayWrite) << access.writers.str();
}

TEST(PathAccessWin32Test, AMissingPathIsAnError) {
  String temp;
  ASSERT_TRUE(tempPath(temp).ok());
  PathAccess access;
  // The parent folder is missing as well as the file, which makes Windows answer path not found;
  // with only the last part missing it would be file not found. The failure comes from reading the
  // attributes, before any descriptor is asked for.
  EXPECT_EQ(pathAccess(temp + "tw-no-such-folder\\java.exe", access).code(), kErrorPathNotFound);
}

}  // namespace
}  // namespace tw::sys
