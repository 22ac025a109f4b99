/*
 * Prints the index of one launcher file as a table, then a line for its runtime entry and the
 * lines of its Windows program image. runList reads the index first and keeps a fault found on the
 * way, so that the entries read so far are still printed before the fault ends the run. The
 * helpers for runtimes and resources return a description of the damage, empty for none, and
 * runList turns it into a bad input error. The table, the runtime line and the resource lines come
 * in that order, and damage in one stage stops the later ones.
 */
#include "list_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "command_line.h"
#include "image/byte_io.h"
#include "image/pe_image.h"
#include "payload/file_index.h"
#include "payload/file_layout.h"
#include "platform/system.h"
#include "runtime_archive.h"
#include "stub_choice.h"
#include "stub_resources.h"
#include "zip_directory.h"

namespace twpack {

const char kListHelp[] =
    "usage: twpack list FILE\n"
    "\n"
    "Prints the file index of a launcher file as a table: position, type, id,\n"
    "offset, length, name and the compressed fields of every entry. The\n"
    "embedded tag files are parsed as the launcher parses them. For a Windows\n"
    "program it then shows its subsystem (console or GUI, the windowed\n"
    "launcher), the icon, the version information and the application\n"
    "manifest that the program image carries. A runtime entry is described by\n"
    "its zip directory: files, unpacked size and platform.\n"
    "\n"
    "Exit value 0 for a readable index, 1 for a file without payload (such as\n"
    "a bare stub, whose resources are still shown), a damaged index or resource\n"
    "section or a file that cannot be read, 2 for a usage error.\n";

namespace {

using Row = std::vector<std::string>;

std::string number(int64_t value) { return std::to_string(value); }

// The cells must stand in the order of the header row in runList and of the alignment flags in
// printTable.
Row entryRow(int32_t position, const tw::FileIndexEntry& entry) {
  std::string compressed = "-";
  if (entry.compressed()) {
    compressed = number(entry.decompressedFileCount()) + " files, " +
                 number(entry.decompressedSize()) + " bytes";
  }
  return {number(position),
          tw::fileTypeName(entry.type()),
          number(entry.id()),
          number(entry.offset()),
          number(entry.length()),
          entry.name().str(),
          compressed};
}

// Columns padded to their widest cell; numbers right-aligned.
void printTable(const std::vector<Row>& rows) {
  // One flag for each column. A row with more cells than there are flags would read past the end
  // of this array, so a new column needs a flag too.
  const bool rightAligned[] = {true, false, true, true, true, false, false};
  // The first row sets the number of columns, so rows must not be empty and no row may be longer
  // than the first. runList ensures this by starting with the header row.
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const Row& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  for (const Row& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string padding(widths[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      // With a width of 3, the cell 7 becomes two blanks and 7 when right-aligned, or 7 and two
      // blanks otherwise. A left-aligned last column gets no padding, so lines do not end in
      // blanks.
      line += rightAligned[c] ? padding + row[c] : row[c] + (c + 1 < row.size() ? padding : "");
    }
    std::printf("%s\n", line.c_str());
  }
}

// Returns -1 when the file cannot be opened or its size cannot be read.
int64_t fileSize(const tw::String& path) {
  tw::sys::File in;
  uint64_t size = 0;
  if (!in.openForReading(path).ok() || !in.size(size).ok()) return -1;
  return static_cast<int64_t>(size);
}

// The first entry whose bytes do not lie within the file, or -1.
int32_t entryOutsideFile(const tw::FileIndex& index, int64_t size) {
  for (int32_t i = 0; i < index.entryCount(); ++i) {
    const tw::FileIndexEntry& entry = *index.entryAt(i);
    // The sum is taken in 64 bits, so a large offset and length cannot wrap round to a small
    // value. An entry may end exactly at the end of the file: offset 100 and length 50 fit a file
    // of 150 bytes but not one of 149.
    if (static_cast<int64_t>(entry.offset()) + entry.length() > size) return i;
  }
  return -1;
}

// The program image of a Windows program: the bytes before the first
// embedded file and the index, or the whole file when it carries no
// payload. Empty for other files. (A signed file's certificate table lies
// behind the payload and so is not part of it.)
std::string windowsImage(const tw::String& path, const tw::FileIndex& index) {
  tw::sys::File in;
  uint64_t size = 0;
  if (!in.openForReading(path).ok() || !in.size(size).ok()) return "";
  // end starts at the file size and is only ever lowered, first to the index offset and then to
  // the lowest offset of an entry.
  int64_t end = static_cast<int64_t>(size);
  char magic[2] = {};
  uint32_t got = 0;
  // A DOS or Windows executable starts with the letters MZ; a shorter file or other content has no
  // image to show.
  if (!in.readAt(0, magic, 2, got).ok() || got != 2 || magic[0] != 'M' || magic[1] != 'Z') {
    return "";
  }
  // The trailer ends at payloadEnd and begins with the index offset. The size test keeps the
  // unsigned subtraction below from wrapping round.
  if (index.payloadFound() && index.payloadEnd() >= static_cast<uint64_t>(tw::kTrailerSize)) {
    unsigned char offset[4] = {};  // the index offset, big-endian
    if (in.readAt(index.payloadEnd() - tw::kTrailerSize, offset, 4, got).ok() && got == 4) {
      // The bytes 00 01 20 00 give 73728. The first byte is widened before its shift, so that a
      // value of 128 or more cannot make the offset negative.
      end = std::min<int64_t>(
          end, (int64_t{offset[0]} << 24) | (offset[1] << 16) | (offset[2] << 8) | offset[3]);
    }
    for (int32_t i = 0; i < index.entryCount(); ++i) {
      end = std::min<int64_t>(end, index.entryAt(i)->offset());
    }
  }
  // A damaged index can hold a negative offset; it is raised to 0 and gives an empty image rather
  // than a huge size.
  std::string bytes(static_cast<size_t>(std::max<int64_t>(end, 0)), '\0');
  if (!in.readAt(0, bytes.data(), static_cast<uint32_t>(bytes.size()), got).ok() ||
      got != bytes.size()) {
    return "";
  }
  return bytes;
}

// Prints the icon, version and manifest lines of a PE32 program image;
// returns what is damaged in its resources, or empty. Other files, such as
// the Linux launcher, show nothing.
tw::String printResources(const tw::String& path, const tw::FileIndex& index) {
  // The optional lets the image be built inside the first try block and used after it. A
  // FormatError there means only that there is no image to describe, while one from
  // describeResources is damage to report.
  std::optional<PeImage> image;
  try {
    image.emplace(windowsImage(path, index));
  } catch (const FormatError&) {
    return "";
  }
  std::printf("program: %s\n", subsystemName(image->subsystem()).cStr());
  try {
    // The lines are collected before the first is printed, so damaged resources leave just the
    // program line on the output.
    for (const std::string& line : describeResources(*image)) std::printf("%s\n", line.c_str());
  } catch (const FormatError& fault) {
    return tw::String(fault.reason());
  }
  return "";
}

// A line for each runtime entry: what its zip directory holds, or what
// is damaged in it.
tw::String printRuntimes(const tw::String& path, const tw::FileIndex& index) {
  for (int32_t i = 0; i < index.entryCount(); ++i) {
    const tw::FileIndexEntry& entry = *index.entryAt(i);
    if (entry.type() != tw::kRuntimeArchive) continue;
    try {
      const RuntimeContents contents = runtimeContents(
          readArchiveDirectory(path, entry.offset(), entry.length()));
      std::printf("runtime %s: %llu files, %llu bytes unpacked, for %s\n", entry.name().cStr(),
                  static_cast<unsigned long long>(contents.fileCount),
                  static_cast<unsigned long long>(contents.unpackedSize),
                  runtimePlatform(contents).c_str());
    } catch (const FormatError& fault) {
      return "the runtime entry " + entry.name() + " is damaged: " + tw::String(fault.reason());
    }
  }
  return "";
}

}  // namespace

int runList(const tw::StringList& args) {
  if (args.count() == 1 && (args.at(0) == "-h" || args.at(0) == "--help")) {
    std::fputs(kListHelp, stdout);
    return kExitSuccess;
  }
  if (args.count() != 1) usageError("list takes one launcher file");
  const tw::String path = args.at(0);

  tw::FileIndex index;
  tw::RunContext context;  // the packer keeps no run log
  tw::String damage;
  try {
    index.readIndexOf(context, path, true);
  } catch (const tw::LauncherException& failure) {
    // A failure before a payload was found leaves nothing to list and ends the run here. A later
    // one is kept in damage until the table has been printed.
    if (!index.payloadFound()) inputError(path + ": " + failure.message());
    damage = failure.message();
  }
  // Both paths of this block end in an error, so a bare stub shows its resources but still gives
  // the exit value for bad input.
  if (!index.payloadFound()) {
    std::printf("%s: no payload (the file does not end in a file index)\n", path.cStr());
    const tw::String resourceDamage = printResources(path, index);
    if (!resourceDamage.empty()) inputError(path + ": damaged resources: " + resourceDamage);
    inputError(path + ": no payload, so it is no launcher file");
  }

  std::printf("%s: %d entries, launcher kind %d\n", path.cStr(),
              static_cast<int>(index.entryCount()),
              static_cast<int>(tw::launcherKind(path.cStr())));
  std::vector<Row> rows = {{"pos", "type", "id", "offset", "length", "name", "compressed"}};
  for (int32_t i = 0; i < index.entryCount(); ++i) rows.push_back(entryRow(i, *index.entryAt(i)));
  printTable(rows);

  // The offsets are compared with the file size only when the index was read without a fault, so
  // the reader's own message is never replaced.
  if (damage.empty()) {
    const int32_t outside = entryOutsideFile(index, fileSize(path));
    if (outside >= 0) {
      damage = "entry " + tw::String(number(outside)) + " (" + index.entryAt(outside)->name() +
               ") reaches beyond the end of the file";
    }
  }
  if (!damage.empty()) inputError(path + ": damaged file index: " + damage);
  // Reached only with a sound index, because the entry's offset and length are used to find the
  // zip directory.
  const tw::String runtimeDamage = printRuntimes(path, index);
  if (!runtimeDamage.empty()) inputError(path + ": " + runtimeDamage);
  const tw::String resourceDamage = printResources(path, index);
  if (!resourceDamage.empty()) inputError(path + ": damaged resources: " + resourceDamage);
  return kExitSuccess;
}

}  // namespace twpack
