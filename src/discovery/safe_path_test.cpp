/*
 * Runs findUnsafePlace on an in-memory file system and checks which place it reports and why. A
 * test puts into a FakeFileSystem only the places that differ from the trusted default, hands its
 * facts() to the function and compares the resulting UnsafePlace. Both the stored keys and the
 * expected paths go through platformPath, so that they match the strings the function asks for on
 * either platform. The callbacks of facts() keep a pointer to the FakeFileSystem, which therefore
 * has to outlive them.
 */
#include "discovery/safe_path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/paths.h"

namespace tw {
namespace {

// Paths written with '/' in the tests, in the platform's form: "/a/b" is
// "/a/b" natively and "C:\a\b" on Windows; "/" is the root.
String platformPath(const std::string& path) {
  std::string converted = path;
  for (char& c : converted) {
    if (c == '/') c = kPathSeparator;
  }
  // Only a path that began with '/' gets the drive: "/opt/jdk" becomes "C:\opt\jdk" and "/"
  // becomes "C:\", while "jdk/bin/java" becomes "jdk\bin\java" and stays relative, which the test
  // of relative paths depends on.
  if (kPathSeparator == '\\' && !converted.empty() && converted[0] == '\\') {
    converted = "C:" + converted;
  }
  return String(converted);
}

// The baseline of the other builders, which change only the fields their case is about; fields not
// set here keep the defaults of PathAccess.
sys::PathAccess trusted(bool isDirectory = true) {
  sys::PathAccess access;
  access.judged = true;
  access.isDirectory = isDirectory;
  access.ownerTrusted = true;
  access.owner = "uid 0";
  return access;
}

sys::PathAccess ownedBy(const char* owner, bool isDirectory = true) {
  sys::PathAccess access = trusted(isDirectory);
  access.ownerTrusted = false;
  access.owner = owner;
  return access;
}

// The owner stays trusted, so that write access alone decides the case; sticky fills
// entriesKeptByOwners, which excuses open write access on a folder but not on a file.
sys::PathAccess writableBy(const char* writers, bool isDirectory = true, bool sticky = false) {
  sys::PathAccess access = trusted(isDirectory);
  access.othersMayWrite = true;
  access.writers = writers;
  access.entriesKeptByOwners = sticky;
  return access;
}

sys::PathAccess link() {
  sys::PathAccess access = trusted(false);
  access.isLink = true;
  // A link's own bits are always open; they must not count.
  access.othersMayWrite = true;
  access.writers = "others";
  return access;
}

// An untrusted owner and open write access are both set, so the place can pass only if judged
// being false outweighs them.
sys::PathAccess unjudged() {
  sys::PathAccess access = writableBy("Everyone");
  access.judged = false;
  access.ownerTrusted = false;
  return access;
}

// A file system of one test: every place of the JVM's path is trusted
// unless the case says otherwise; links resolve through a table.
class FakeFileSystem {
 public:
  void set(const std::string& path, const sys::PathAccess& access) {
    places_[platformPath(path).str()] = access;
  }
  void setError(const std::string& path, uint32_t error) {
    errors_[platformPath(path).str()] = error;
  }
  void setLink(const std::string& path, const std::string& resolved) {
    links_[platformPath(path).str()] = platformPath(resolved).str();
  }

  PathFacts facts() {
    return PathFacts{[this](const String& path, sys::PathAccess& access) -> uint32_t {
                       // Recorded before the lookups, so a place that answers with an error is
                       // listed in asked_ too.
                       asked_.push_back(path.str());
                       auto error = errors_.find(path.str());
                       // An error wins over an access set for the same path, and access is then
                       // left as the caller passed it.
                       if (error != errors_.end()) return error->second;
                       auto place = places_.find(path.str());
                       // A path without an entry counts as a trusted directory, even the java file
                       // itself; a case that needs a file passes isDirectory as false.
                       access = place == places_.end() ? trusted() : place->second;
                       return 0;
                     },
                     [this](const String& path, String& resolved) {
                       auto found = links_.find(path.str());
                       if (found == links_.end()) {
                         // A path without an entry in links_ does not resolve to itself: the
                         // lookup fails and resolved stays unchanged.
                         return sys::Result::failure(sys::kErrorFileNotFound, path);
                       }
                       resolved = String(found->second);
                       return sys::Result();
                     }};
  }
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  std::map<std::string, sys::PathAccess> places_;
  std::map<std::string, uint32_t> errors_;
  std::map<std::string, std::string> links_;
  // The paths in the order they were asked for, repeats included, over the whole life of the
  // object.
  std::vector<std::string> asked_;
};

constexpr char kJava[] = "/opt/shared/jdk/bin/java";

struct Place {
  const char* path;
  sys::PathAccess access;
};

struct SafePathCase {
  const char* name;
  std::vector<Place> places;
  const char* failingPlace;  // null: safe to run
  const char* reason;
};

TEST(SafePathTest, EachPlaceOnThePathDecides) {
  const SafePathCase cases[] = {
      {"every place trusted", {}, nullptr, nullptr},
      {"file of another user",
       {{kJava, ownedBy("uid 54321", false)}},
       kJava,
       "belongs to uid 54321"},
      {"file writable by others",
       {{kJava, writableBy("others", false)}},
       kJava,
       "is writable by others"},
      {"a sticky mark on a file does not excuse it",
       {{kJava, writableBy("others", false, true)}},
       kJava,
       "is writable by others"},
      {"home of another user",
       {{"/opt/shared/jdk", ownedBy("uid 54321")}},
       "/opt/shared/jdk",
       "belongs to uid 54321"},
      {"bin writable by its group",
       {{"/opt/shared/jdk/bin", writableBy("its group")}},
       "/opt/shared/jdk/bin",
       "is writable by its group"},
      {"world-writable folder without the sticky bit",
       {{"/opt/shared", writableBy("others")}},
       "/opt/shared",
       "is writable by others"},
      {"sticky world-writable folder of a trusted owner",
       {{"/opt/shared", writableBy("others", true, true)}},
       nullptr,
       nullptr},
      {"sticky folder of another user",
       {{"/opt/shared",
         [] {
           // Two conditions at once, which no single builder makes: the sticky mark excuses the
           // open write access, but the foreign owner still fails the folder, so the reason names
           // the owner.
           sys::PathAccess access = writableBy("others", true, true);
           access.ownerTrusted = false;
           access.owner = "uid 54321";
           return access;
         }()}},
       "/opt/shared",
       "belongs to uid 54321"},
      {"the root counts too", {{"/", writableBy("Everyone")}}, "/", "is writable by Everyone"},
      {"the place nearest the file is reported first",
       {{"/opt", ownedBy("uid 54321")}, {"/opt/shared/jdk", writableBy("others")}},
       "/opt/shared/jdk",
       "is writable by others"},
      {"a place the system cannot judge passes", {{"/opt/shared", unjudged()}}, nullptr, nullptr},
  };
  for (const SafePathCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    for (const Place& place : c.places) files.set(place.path, place.access);
    UnsafePlace unsafe;
    const bool fails = findUnsafePlace(platformPath(kJava), files.facts(), unsafe);
    ASSERT_EQ(fails, c.failingPlace != nullptr) << unsafe.path.str();
    // A passing case has a null reason and a null failingPlace, which the string comparisons below
    // must not receive.
    if (!fails) continue;
    EXPECT_EQ(unsafe.path.str(), platformPath(c.failingPlace).str());
    EXPECT_EQ(unsafe.reason.str(), c.reason);
  }
}

TEST(SafePathTest, TheFileAndEveryFolderUpToTheRootAreJudged) {
  FakeFileSystem files;
  UnsafePlace unsafe;
  EXPECT_FALSE(findUnsafePlace(platformPath(kJava), files.facts(), unsafe));
  // The order matters as well as the set: the file comes first, then each parent, and the root
  // last and once. This order is why the place nearest the file is the one reported.
  const std::vector<std::string> expected{platformPath(kJava).str(),
                                          platformPath("/opt/shared/jdk/bin").str(),
                                          platformPath("/opt/shared/jdk").str(),
                                          platformPath("/opt/shared").str(),
                                          platformPath("/opt").str(),
                                          platformPath("/").str()};
  EXPECT_EQ(files.asked(), expected);
}

TEST(SafePathTest, APlaceThatCannotBeExaminedFails) {
  FakeFileSystem files;
  files.setError("/opt/shared", 5);
  UnsafePlace unsafe;
  ASSERT_TRUE(findUnsafePlace(platformPath(kJava), files.facts(), unsafe));
  EXPECT_EQ(unsafe.path.str(), platformPath("/opt/shared").str());
  // rfind with position 0 matches only at the start of the text, so what follows the fixed prefix
  // is free to differ between systems.
  EXPECT_EQ(unsafe.reason.str().rfind("cannot be examined: ", 0), 0u) << unsafe.reason.str();
}

TEST(SafePathTest, ALinkIsJudgedWhereItLeads) {
  struct LinkCase {
    const char* name;
    std::vector<Place> targetPlaces;
    const char* failingPlace;
  };
  const LinkCase cases[] = {
      {"target in trusted folders", {}, nullptr},
      {"target in a world-writable folder",
       {{"/home/x/drop", writableBy("others")}},
       "/home/x/drop"},
      {"target owned by another user",
       {{"/home/x/drop/java", ownedBy("uid 54321", false)}},
       "/home/x/drop/java"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    // The link's own entry has open write access in every case, so the first case passes only if
    // those bits are ignored; the other two fail because of places on the target's path.
    files.set(kJava, link());
    files.setLink(kJava, "/home/x/drop/java");
    for (const Place& place : c.targetPlaces) files.set(place.path, place.access);
    UnsafePlace unsafe;
    const bool fails = findUnsafePlace(platformPath(kJava), files.facts(), unsafe);
    ASSERT_EQ(fails, c.failingPlace != nullptr) << unsafe.path.str() << " " << unsafe.reason.str();
    if (fails) {
      EXPECT_EQ(unsafe.path.str(), platformPath(c.failingPlace).str());
    }
  }
}

TEST(SafePathTest, ARelativePathIsJudgedInItsResolvedForm) {
  FakeFileSystem files;
  files.setLink("jdk/bin/java", "/home/x/jdk/bin/java");
  // This folder occurs only in the resolved path, so it can be reported only if the relative path
  // was resolved before its parents were judged.
  files.set("/home/x", writableBy("others"));
  UnsafePlace unsafe;
  const String relative = platformPath("jdk/bin/java");
  ASSERT_TRUE(findUnsafePlace(relative, files.facts(), unsafe));
  EXPECT_EQ(unsafe.path.str(), platformPath("/home/x").str());

  // With no link table the path cannot be resolved, which counts as unsafe. The path is then
  // reported as it was given, replacing the "/home/x" that unsafe still holds from the first half.
  FakeFileSystem unresolvable;
  ASSERT_TRUE(findUnsafePlace(relative, unresolvable.facts(), unsafe));
  EXPECT_EQ(unsafe.path.str(), relative.str());
}

}  // namespace
}  // namespace tw
