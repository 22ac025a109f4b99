/*
 * Puts small program images together in memory, writes them and their icon and manifest inputs to
 * temporary files, and runs stubWithResources on those paths. The resulting image is parsed afresh
 * into a resource tree, and the tests compare that tree, the decoded icon groups and the decoded
 * version information with what went in. The string table of the stub is the control: it has to
 * come through unchanged. Refusals are compared by exit value and full message, and the last test
 * checks single values and name lookups without touching a file.
 */
#include "stub_resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "command_line.h"
#include "core/testing/test_files.h"
#include "image/byte_io.h"
#include "image/icon_file.h"
#include "image/icon_test_file.h"
#include "image/pe_image.h"
#include "image/pe_test_image.h"
#include "image/resource_tree.h"
#include "image/version_info.h"
#include "platform/system.h"

namespace twpack {
namespace {

using testing_support::bitmapPicture;
using testing_support::iconFile;
using testing_support::pngPicture;
using testing_support::relocationBlock;
using testing_support::sectionAddress;
using testing_support::TestImage;
using tw::testing_support::readFile;
using tw::testing_support::tempPath;
using tw::testing_support::writeFile;

// Has to stay well-formed XML, since a manifest that is not is refused. The tests compare the
// stored resource with this text byte for byte.
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
    "  <assemblyIdentity type=\"win32\" name=\"Example.App\" version=\"1.2.3.4\"/>\n"
    "</assembly>\n";

const ResourceId kStrings = ResourceId::of(kStringResource);
const ResourceId kGroups = ResourceId::of(kIconGroupResource);
const ResourceId kPictures = ResourceId::of(kIconResource);

// A stub like the launcher's: code, a string table in English and German,
// and the relocations behind it.
ResourceTree stubTree() {
  // One id in two languages, so a rewrite that kept a single language per name would be noticed.
  // The data is plain text, not real string table blocks, because it is only compared as bytes.
  ResourceTree tree;
  tree.put(kStrings, ResourceId::of(1), 0x409, "English texts");
  tree.put(kStrings, ResourceId::of(1), 0x407, "German texts");
  return tree;
}

// The resource tree is written for the address of the section it will sit in, because resource
// data entries hold addresses relative to the image, not to the section. The index given to
// sectionAddress must therefore match the position in this list.
std::string stubImage(const ResourceTree& tree) {
  TestImage image;
  image.sections = {{".text", std::string(500, '\x90')},
                    {".rsrc", writeResourceTree(tree, sectionAddress(1))},
                    {".reloc", relocationBlock(sectionAddress(0), 4)}};
  // These two are indexes into the list above, so reordering the sections means changing them and
  // the sectionAddress calls together.
  image.resourceSection = 1;
  image.relocationSection = 2;
  image.checksum = 1;
  return image.bytes();
}

// Keeps track of the files a test writes. GoogleTest makes a new fixture object for each test, so
// paths_ starts empty every time.
class StubResourcesTest : public testing::Test {
 protected:
  // Runs after a failed assertion too. The result of remove is ignored, so a path that is listed
  // twice or already gone does not fail the test.
  void TearDown() override {
    for (const std::string& path : paths_) std::remove(path.c_str());
  }

  // Returns the path in the string type ResourceRequest takes, so a call can stand directly as a
  // field's value or as the stub argument.
  tw::String file(const std::string& name, const std::string& bytes) {
    const std::string path = tempPath(name);
    writeFile(path, bytes);
    paths_.push_back(path);
    return tw::String(path.c_str());
  }

  // Goes through the program image headers as well as the resource section, so a result whose
  // headers no longer lead to its resources fails here.
  ResourceTree treeOf(const std::string& image) { return readResourceTree(PeImage(image)); }

  std::vector<std::string> paths_;
};

// Sets all nine fields in one request, on a stub that has neither an icon, a version nor a
// manifest.
TEST_F(StubResourcesTest, AddsIconVersionAndManifestAndKeepsTheStubsOwnResources) {
  const tw::String stub = file("stub.exe", stubImage(stubTree()));
  const std::string small = bitmapPicture(100);
  const std::string large = pngPicture(3000);
  ResourceRequest request;
  // The number before each picture is its size in the icon directory, where 0 stands for 256. That
  // is why the listing further down shows 16x16 and 256x256.
  request.values[kIconField] = file("app.ico", iconFile({{16, small}, {0, large}}));
  request.values[kAppManifestField] = file("app.manifest", kManifest);
  request.values[kFileVersionField] = "1.2.3";
  request.values[kProductVersionField] = "4.5.6.7";
  request.values[kProductNameField] = "Hello";
  // Requests carry text in the system's code page, whereas version resources hold UTF-16. The name
  // is converted here, expected as UTF-16 in the parsed resource, and expected in the code page
  // again in the listing.
  const tw::String company = tw::sys::toAnsiCodePage(u"M\u00fcller GmbH");
  request.values[kCompanyField] = company;
  // An empty text is still a set value, unlike an absent optional: the FileDescription key must
  // appear with nothing in it.
  request.values[kDescriptionField] = "";
  request.values[kCopyrightField] = "(c) 2024";
  request.values[kOriginalFilenameField] = "hello.exe";

  const std::string image = stubWithResources(stub, request);
  const ResourceTree tree = treeOf(image);
  EXPECT_EQ(*tree.findType(kStrings), *stubTree().findType(kStrings));

  // With no icon group in the stub to replace, the new one gets id 1 and the neutral language 0.
  const ResourceName* group = tree.findName(kGroups, ResourceId::of(1));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->languages.size(), 1u);
  EXPECT_EQ(group->languages[0].language, 0);
  const std::vector<IconGroupEntry> entries = parseIconGroup(group->languages[0].data);
  ASSERT_EQ(entries.size(), 2u);
  // The group entries refer to pictures by id, so the ids are followed instead of assumed. This
  // proves both the link and the picture's bytes.
  EXPECT_EQ(tree.findName(kPictures, ResourceId::of(entries[0].id))->languages[0].data, small);
  EXPECT_EQ(tree.findName(kPictures, ResourceId::of(entries[1].id))->languages[0].data, large);

  const ResourceName* version = tree.findName(ResourceId::of(kVersionResource), ResourceId::of(1));
  ASSERT_NE(version, nullptr);
  VersionInfo expected;
  expected.fileVersion = {{1, 2, 3, 0}};
  expected.productVersion = {{4, 5, 6, 7}};
  expected.strings = {{u"CompanyName", u"M\u00fcller GmbH"},
                      {u"FileDescription", u""},
                      {u"FileVersion", u"1.2.3"},
                      {u"LegalCopyright", u"(c) 2024"},
                      {u"OriginalFilename", u"hello.exe"},
                      {u"ProductName", u"Hello"},
                      {u"ProductVersion", u"4.5.6.7"}};
  EXPECT_EQ(parseVersionResource(version->languages[0].data), expected);

  const ResourceName* manifest =
      tree.findName(ResourceId::of(kManifestResource), ResourceId::of(1));
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(manifest->languages[0].data, kManifest);

  // The listing gives the numeric versions in full on one line and the texts below it as they were
  // given, and shows the manifest only by its size.
  EXPECT_EQ(describeResources(PeImage(image)),
            (std::vector<std::string>{
                "icon: group 1, 2 pictures: 16x16 32-bit, 256x256 32-bit",
                "version: file 1.2.3.0, product 4.5.6.7",
                "  CompanyName: " + company.str(),
                "  FileDescription: ",
                "  FileVersion: 1.2.3",
                "  LegalCopyright: (c) 2024",
                "  OriginalFilename: hello.exe",
                "  ProductName: Hello",
                "  ProductVersion: 4.5.6.7",
                "manifest: " + std::to_string(std::string(kManifest).size()) + " bytes",
            }));
  // Each of the three kinds is reported even when absent, and the string table is not mentioned.
  EXPECT_EQ(describeResources(PeImage(stubImage(stubTree()))),
            (std::vector<std::string>{"icon: none", "version: none", "manifest: none"}));
}

// Goes from three pictures to one, so pictures left over from the first run would show up in the
// counts.
TEST_F(StubResourcesTest, SettingThemAgainLeavesOneOfEach) {
  ResourceRequest first;
  // The letter makes pictures of equal length differ, so a comparison tells which one survived.
  first.values[kIconField] = file(
      "first.ico",
      iconFile({{16, pngPicture(10, 'a')}, {32, pngPicture(10, 'b')}, {48, pngPicture(10, 'c')}}));
  first.values[kFileVersionField] = "1.0";
  first.values[kAppManifestField] = file("app.manifest", kManifest);
  // The output of the first run becomes the stub of the second.
  const tw::String branded =
      file("branded.exe", stubWithResources(file("stub.exe", stubImage(stubTree())), first));

  ResourceRequest second;
  const std::string picture = pngPicture(10, 'z');
  second.values[kIconField] = file("second.ico", iconFile({{64, picture}}));
  second.values[kFileVersionField] = "2.0";
  second.values[kAppManifestField] = first.values[kAppManifestField];
  const ResourceTree tree = treeOf(stubWithResources(branded, second));

  ASSERT_EQ(tree.findType(kGroups)->names.size(), 1u);
  ASSERT_EQ(tree.findType(kPictures)->names.size(), 1u);
  EXPECT_EQ(tree.findType(kPictures)->names[0].languages[0].data, picture);
  // The one group left must point at the one picture left, whatever id that picture was given.
  EXPECT_EQ(parseIconGroup(tree.findType(kGroups)->names[0].languages[0].data)[0].id,
            tree.findType(kPictures)->names[0].id.number);
  ASSERT_EQ(tree.findType(ResourceId::of(kVersionResource))->names.size(), 1u);
  EXPECT_EQ(parseVersionResource(
                tree.findType(ResourceId::of(kVersionResource))->names[0].languages[0].data)
                .fileVersion,
            (VersionNumber{{2, 0, 0, 0}}));
  EXPECT_EQ(tree.findType(ResourceId::of(kManifestResource))->names.size(), 1u);
  EXPECT_EQ(*tree.findType(kStrings), *stubTree().findType(kStrings));
}

// A stub built with version information of its own (a resource compiler
// writes it in a language of its choosing, under any id): the new version
// replaces it rather than standing beside it.
TEST_F(StubResourcesTest, TheStubsOwnVersionGoesWhateverItsIdAndLanguage) {
  // A number the request does not use, so a surviving old version cannot be mistaken for the new
  // one.
  VersionInfo old;
  old.fileVersion = {{9, 9, 9, 9}};
  // The new version is expected under id 1. Putting it there would not by itself remove an old one
  // under id 7, nor one under id 1 in a different language.
  const struct {
    uint16_t id;
    uint16_t language;
  } cases[] = {{1, 0}, {1, 0x409}, {7, 0x407}};
  for (const auto& c : cases) {
    // Names the failing case in decimal: the last one reads "7 1031", as 0x407 is 1031.
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.language));
    ResourceTree stub = stubTree();
    stub.put(ResourceId::of(kVersionResource), ResourceId::of(c.id), c.language,
             versionResource(old));
    ResourceRequest request;
    request.values[kFileVersionField] = "1.2";
    const ResourceTree tree =
        treeOf(stubWithResources(file("versioned.exe", stubImage(stub)), request));
    const ResourceType* versions = tree.findType(ResourceId::of(kVersionResource));
    // The ASSERT forms end the test at once, which keeps the lines below from following a null
    // pointer or indexing an empty list.
    ASSERT_NE(versions, nullptr);
    ASSERT_EQ(versions->names.size(), 1u);
    ASSERT_EQ(versions->names[0].languages.size(), 1u);
    EXPECT_EQ(versions->names[0].id.number, 1u);
    EXPECT_EQ(parseVersionResource(versions->names[0].languages[0].data).fileVersion,
              (VersionNumber{{1, 2, 0, 0}}));
    EXPECT_EQ(*tree.findType(kStrings), *stubTree().findType(kStrings));
  }
}

TEST_F(StubResourcesTest, TheIconReplacesTheFirstGroupAndKeepsPicturesOthersUse) {
  // Group 1 shows pictures 1 and 2 in German; group 2 shows 2 and 3.
  ResourceTree tree = stubTree();
  std::vector<IconImage> pictures;
  // The directory entry of each image stays at its defaults; only the picture data and the ids
  // passed to iconGroup matter here.
  for (char c : std::string("xyz")) pictures.push_back({{}, pngPicture(5, c)});
  tree.put(kPictures, ResourceId::of(1), 0x407, pictures[0].data);
  tree.put(kPictures, ResourceId::of(2), 0x407, pictures[1].data);
  tree.put(kPictures, ResourceId::of(3), 0x407, pictures[2].data);
  // Ids pair with pictures by position. Picture 1 belongs to this group alone, while picture 2 is
  // shared with group 2 and must outlive it.
  tree.put(kGroups, ResourceId::of(1), 0x407, iconGroup({pictures[0], pictures[1]}, {1, 2}));
  tree.put(kGroups, ResourceId::of(2), 0x407, iconGroup({pictures[1], pictures[2]}, {2, 3}));

  ResourceRequest request;
  request.values[kIconField] =
      file("app.ico", iconFile({{16, pngPicture(7, 'n')}, {32, pngPicture(7, 'm')}}));
  const ResourceTree result = treeOf(stubWithResources(file("stub.exe", stubImage(tree)), request));

  const ResourceName* group = result.findName(kGroups, ResourceId::of(1));
  ASSERT_NE(group, nullptr);
  // A replaced group hands its language on, here German, instead of falling back to 0 as in a stub
  // without icons.
  EXPECT_EQ(group->languages[0].language, 0x407);
  const std::vector<IconGroupEntry> entries = parseIconGroup(group->languages[0].data);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, 1);  // freed by the old group 1
  // Ids 2 and 3 are still used by group 2, so the second new picture takes the next free one, 4.
  EXPECT_EQ(entries[1].id, 4);
  EXPECT_EQ(result.findName(kPictures, ResourceId::of(1))->languages[0].data, pngPicture(7, 'n'));
  // Group 1 no longer shows picture 2, but group 2 does, so its bytes must be the old ones and not
  // those of a new picture.
  EXPECT_EQ(result.findName(kPictures, ResourceId::of(2))->languages[0].data, pictures[1].data);
  EXPECT_EQ(result.findName(kPictures, ResourceId::of(3))->languages[0].data, pictures[2].data);
  EXPECT_EQ(result.findName(kPictures, ResourceId::of(4))->languages[0].data, pngPicture(7, 'm'));
  EXPECT_EQ(*result.findName(kGroups, ResourceId::of(2)),
            *tree.findName(kGroups, ResourceId::of(2)));
}

TEST_F(StubResourcesTest, RefusalsNameTheFileAndTheProblem) {
  const tw::String stub = file("stub.exe", stubImage(stubTree()));
  std::string damaged = stubImage(stubTree());
  // A resource directory has a 16-byte header followed by 8-byte entries of id and offset, so 20
  // bytes in lies the offset of the first entry, the string table (type 6). The high bit marks the
  // target as another directory, and 9999 puts it past the end of this small section.
  put32(damaged, PeImage(damaged).sections()[1].rawOffset + 20, 0x80000000u | 9999);
  const tw::String damagedStub = file("damaged.exe", damaged);
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the E would become part of the escape.
  const tw::String elf = file("twlaunch",
                              "\x7f"
                              "ELF" +
                                  std::string(100, '\0'));
  const tw::String icon = file("app.ico", iconFile({{16, pngPicture(10)}}));
  const tw::String notIcon = file("not.ico", "GIF89a");
  // One byte over the limit: 16 * 1024 * 1024 + 1 is the 16777217 in the expected message.
  const tw::String huge = file("huge.ico", std::string(16 * 1024 * 1024 + 1, '\0'));
  const tw::String notXml = file("bad.manifest", "<assembly>");
  // Only the path is made, not the file, so this one does not go through file().
  const tw::String missing(tempPath("missing.ico").c_str());
  const struct {
    tw::String stub;
    int field;
    tw::String value;
    std::string message;
  } cases[] = {
      {elf, kIconField, icon,
       elf.str() + ": not a Windows program image (it does not begin with MZ); an icon, version "
                   "information or an application manifest needs the Windows launcher stub"},
      {elf, kFileVersionField, "1.0",
       elf.str() + ": not a Windows program image (it does not begin with MZ); an icon, version "
                   "information or an application manifest needs the Windows launcher stub"},
      {damagedStub, kIconField, icon,
       damagedStub.str() + ": the resource section is damaged: the directory table of type 6 "
                           "lies outside the section"},
      {stub, kIconField, notIcon,
       notIcon.str() + ": not an icon file (its directory header is of another kind)"},
      {stub, kIconField, missing, missing.str() + ": cannot open the file for reading"},
      {stub, kIconField, huge,
       huge.str() + ": the file has 16777217 bytes, more than the 16 MiB twpack takes for an icon"},
      {stub, kAppManifestField, notXml,
       notXml.str() + ": not well-formed XML: line 1, column 1: the element <assembly> is not "
                      "closed before the end of the document"},
  };
  // A new request for each case, so exactly one field is set and the message can only come from
  // that field or the stub.
  for (const auto& c : cases) {
    ResourceRequest request;
    request.values[c.field] = c.value;
    try {
      stubWithResources(c.stub, request);
      // Records the failure without leaving the loop, so the remaining cases still run. An
      // exception of another type is not caught here and fails the test through GoogleTest.
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const CommandError& error) {
      EXPECT_EQ(error.exitValue(), kExitBadInput);
      EXPECT_EQ(error.message().str(), c.message);
    }
  }
}

// Needs no fixture, as nothing is read or written.
TEST(ResourceValues, VersionNumbersAndTextsAreCheckedAsTheyAreGiven) {
  EXPECT_EQ(resourceValueFault(kFileVersionField, "1.2.3.4"), "");
  EXPECT_EQ(resourceValueFault(kProductVersionField, "1.x"),
            "\"1.x\" is not a version number: give one to four numbers from 0 to 65535, "
            "separated by dots");
  EXPECT_EQ(resourceValueFault(kCompanyField, "Example"), "");
  // A path is not judged at this point; a file that cannot be opened is reported when
  // stubWithResources reads it.
  EXPECT_EQ(resourceValueFault(kIconField, "any path"), "");
  // The first text is built with an explicit length of 15, because a plain literal would end at
  // its zero character and hide the fault. In the second, the carriage return is reported and not
  // the line feed after it: the first bad character counts.
  const struct {
    int field;
    tw::String value;
    const char* fault;
  } texts[] = {
      {kCompanyField, tw::String(std::string("Acme\0 Evil Corp", 15)),
       "the text holds the control character U+0000; tab is the only control character allowed"},
      {kCopyrightField, "(c) 2026\r\n",
       "the text holds the control character U+000D; tab is the only control character allowed"},
      {kOriginalFilenameField, "app\x7f.exe",
       "the text holds the control character U+007F; tab is the only control character allowed"},
      {kDescriptionField, "name\tvalue", ""},
  };
  for (const auto& c : texts) EXPECT_EQ(resourceValueFault(c.field, c.value), c.fault);
  EXPECT_EQ(resourceFieldOfOption("--copyright"), kCopyrightField);
  EXPECT_EQ(resourceFieldOfTag("ORIGINAL_FILENAME"), kOriginalFilenameField);
  // Options and tags are separate spellings, so an option's name is unknown to the tag lookup.
  EXPECT_EQ(resourceFieldOfTag("--icon"), -1);
}

}  // namespace
}  // namespace twpack
