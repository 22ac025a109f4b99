/*
 * The tests fix the exact text the clean-up produces: the lines of the batch file and the content
 * of an ini file once lines have joined its [Rename] section. The batch tests and the table of ini
 * contents work on strings alone, while the last two tests take WinInitRenamer from addFile to
 * write in a scratch directory. They pass write a path of their own, so the WinInit.Ini of the
 * Windows directory is not touched.
 */
#include "files/self_deletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/scratch_directory.h"

namespace tw {
namespace {

using testing_support::ScratchDirectory;

std::vector<std::string> toVector(const StringList& list) {
  std::vector<std::string> result;
  for (int32_t i = 0; i < list.count(); ++i) result.push_back(list.at(i).str());
  return result;
}

// The order of the lines is part of the contract. The del and the jump back repeat until the file
// is gone, which Windows prevents while the program runs, and rmdir follows because it removes
// only an empty directory.
TEST(CleanupBatchTest, LinesDeleteTheLauncherItsDirectoryAndThemselves) {
  const String file = "C:\\T\\LRE5.TMP\\setup.exe";
  const String dir = "C:\\T\\LRE5.TMP";
  const String bat = "C:\\T\\LRE6.bat";
  EXPECT_EQ(toVector(cleanupBatchLines(file, dir, bat, String())),
            (std::vector<std::string>{
                ":Repeat",
                "del \"C:\\T\\LRE5.TMP\\setup.exe\"",
                "if exist \"C:\\T\\LRE5.TMP\\setup.exe\" goto Repeat",
                "rmdir /q \"C:\\T\\LRE5.TMP\"",
                "del \"C:\\T\\LRE6.bat\"",
            }));
  // A log path raises the count from five lines to seven. The first echo stands below the label,
  // so each pass of the loop writes it again.
  EXPECT_EQ(toVector(cleanupBatchLines(file, dir, bat, "C:\\dbg.txt")),
            (std::vector<std::string>{
                ":Repeat",
                "@echo Deleting C:\\T\\LRE5.TMP\\setup.exe from within batch file. >> C:\\dbg.txt",
                "del \"C:\\T\\LRE5.TMP\\setup.exe\"",
                "if exist \"C:\\T\\LRE5.TMP\\setup.exe\" goto Repeat",
                "rmdir /q \"C:\\T\\LRE5.TMP\"",
                "del \"C:\\T\\LRE6.bat\"",
                "@echo Deleted batch file C:\\T\\LRE6.bat from within batch file. >> C:\\dbg.txt",
            }));
  // A launcher without a directory part has no rmdir line.
  EXPECT_EQ(toVector(cleanupBatchLines("setup.exe", String(), "LRE6.bat", String())),
            (std::vector<std::string>{":Repeat", "del \"setup.exe\"",
                                      "if exist \"setup.exe\" goto Repeat", "del \"LRE6.bat\""}));
}

TEST(CleanupBatchTest, PathsAreEscapedForCmd) {
  // cmd expands %NAME% also between double quotes; outside them (the echo
  // lines) & | < > ^ are syntax as well.
  EXPECT_EQ(toVector(cleanupBatchLines("C:\\p%WINEDEBUG%q\\setup.exe", "C:\\p%WINEDEBUG%q",
                                       "C:\\T\\100%.bat", String())),
            (std::vector<std::string>{
                ":Repeat",
                "del \"C:\\p%%WINEDEBUG%%q\\setup.exe\"",
                "if exist \"C:\\p%%WINEDEBUG%%q\\setup.exe\" goto Repeat",
                "rmdir /q \"C:\\p%%WINEDEBUG%%q\"",
                "del \"C:\\T\\100%%.bat\"",
            }));
  // The two forms of escaping meet here: a&b becomes a^&b on the echo line but stays as it is
  // between quotes, where cmd would take the caret as part of the name.
  EXPECT_EQ(toVector(cleanupBatchLines("C:\\a&b|c\\x^y<z>.exe", "C:\\a&b|c", "C:\\T\\L.bat",
                                       "C:\\log&%TEMP%.txt")),
            (std::vector<std::string>{
                ":Repeat",
                "@echo Deleting C:\\a^&b^|c\\x^^y^<z^>.exe from within batch file. >> "
                "C:\\log^&%%TEMP%%.txt",
                "del \"C:\\a&b|c\\x^y<z>.exe\"",
                "if exist \"C:\\a&b|c\\x^y<z>.exe\" goto Repeat",
                "rmdir /q \"C:\\a&b|c\"",
                "del \"C:\\T\\L.bat\"",
                "@echo Deleted batch file C:\\T\\L.bat from within batch file. >> "
                "C:\\log^&%%TEMP%%.txt",
            }));
}

TEST(WinInitTest, RenameLinesGoIntoTheRenameSection) {
  StringList lines;
  lines.append(String("NUL=C:\\T\\LRE5.TMP\\SETUP.EXE"));
  lines.append(String("NUL=C:\\T\\LRE5.TMP"));
  const std::string added = "NUL=C:\\T\\LRE5.TMP\\SETUP.EXE\nNUL=C:\\T\\LRE5.TMP\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // Only a line feed ends a line. After "a=1\r" one is added before the header; in "[Rename]x"
  // none is found, so the block goes right behind the header and x moves below it. In a section
  // with entries the new lines come first.
  const Case cases[] = {
      {"missing file", "", "[Rename]\n" + added},
      {"no section", "[boot]\r\nx=1\r\n", "[boot]\r\nx=1\r\n[Rename]\n" + added},
      {"last line without line break", "[boot]\r\na=1", "[boot]\r\na=1\n[Rename]\n" + added},
      {"last line ends in a carriage return", "a=1\r", "a=1\r\n[Rename]\n" + added},
      {"section", "[a]\n[Rename]\r\nNUL=old\r\n[z]\n",
       "[a]\n[Rename]\r\n" + added + "NUL=old\r\n[z]\n"},
      {"header without line feed", "[a]\n[Rename]", "[a]\n[Rename]\n" + added},
      {"text right after the header", "[Rename]x", "[Rename]\n" + added + "x"},
      {"other letter case", "[RENAME]\nNUL=old\n", "[RENAME]\nNUL=old\n[Rename]\n" + added},
      {"first section only", "[Rename]\n[Rename]\n", "[Rename]\n" + added + "[Rename]\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withRenameLines(String(c.before), lines).str(), c.after) << c.name;
  }
}

TEST(WinInitTest, WriteAddsTheLinesToTheFileOnce) {
  ScratchDirectory scratch;
  String ini = scratch.at("WinInit.Ini");
  String launcher = scratch.makeFile("launcher.exe");
  WinInitRenamer renamer;
  renamer.addFile(launcher);
  renamer.addFile(scratch.at("gone"));
  ASSERT_EQ(renamer.lines().count(), 2);
  EXPECT_EQ(renamer.lines().at(0), "NUL=" + sys::shortPathName(launcher));
  // Both sides of the comparison above come from shortPathName, so an empty result would pass
  // there; this rules it out.
  EXPECT_NE(renamer.lines().at(0), "NUL=");
  EXPECT_EQ(renamer.lines().at(1), "NUL=");  // no short form for a missing path

  testing_support::writeFile(ini, "[386Enh]\n");
  EXPECT_EQ(renamer.write(ini), 0u);
  // A successful write empties the list, so the second write below returns 0 before it opens the
  // file and adds nothing twice.
  EXPECT_EQ(renamer.lines().count(), 0);
  EXPECT_EQ(testing_support::readFile(ini),
            "[386Enh]\n[Rename]\nNUL=" + sys::shortPathName(launcher).str() + "\nNUL=\n");
  EXPECT_EQ(renamer.write(ini), 0u);  // nothing left to add
  // The 28 is the fixed text, line feeds included: 9 for [386Enh], 9 for [Rename] and 5 for each
  // of the two NUL= lines.
  EXPECT_EQ(testing_support::readFile(ini).size(), 28 + sys::shortPathName(launcher).length());
}

TEST(WinInitTest, UnwritableFileKeepsTheLines) {
  ScratchDirectory scratch;
  WinInitRenamer renamer;
  renamer.addFile(scratch.path());
  // The directories on this path do not exist, so the rewrite fails. The lines are cleared only on
  // code 0, which leaves them for another attempt.
  EXPECT_NE(renamer.write(scratch.at("no/such/dir/WinInit.Ini")), 0u);
  EXPECT_EQ(renamer.lines().count(), 1);
}

}  // namespace
}  // namespace tw
