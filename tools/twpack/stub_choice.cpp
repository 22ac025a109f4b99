/*
 * Picks the path of the windowed launcher stub and, as a separate step, checks that a stub file
 * really is one. windowedStubFor works on the text of the paths alone, so a stub that does not
 * exist is noticed only when checkWindowedStub reads it. Failures to read, to parse and to match
 * the subsystem are all reported through inputError.
 */
#include "stub_choice.h"

#include <string>

#include "command_line.h"
#include "image/byte_io.h"
#include "image/pe_image.h"
#include "platform/system.h"

namespace twpack {

const char kWindowedStubName[] = "twlaunchw.exe";

tw::String windowedStubFor(const tw::String& namedStub, const tw::String& packerPath) {
  const tw::String& beside = namedStub.empty() ? packerPath : namedStub;
  const uint32_t separator = beside.findLastOf("/\\");
  if (separator == tw::String::npos) return tw::String(kWindowedStubName);
  return beside.substr(0, separator + 1) + kWindowedStubName;
}

namespace {

std::string readWhole(const tw::String& path) {
  tw::sys::File in;
  uint64_t size = 0;
  if (!in.openForReading(path).ok() || !in.size(size).ok()) {
    inputError(path + ": cannot read the launcher stub");
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  uint32_t done = 0;
  // A file that yields fewer bytes than its size is refused too.
  if (!in.readAt(0, bytes.data(), static_cast<uint32_t>(size), done).ok() || done != size) {
    inputError(path + ": cannot read the launcher stub");
  }
  return bytes;
}

}  // namespace

void checkWindowedStub(const tw::String& stub) {
  uint16_t subsystem = 0;
  try {
    subsystem = PeImage(readWhole(stub)).subsystem();
  } catch (const FormatError&) {
    inputError(stub + ": not a windowed launcher (not a Windows program)");
  }
  if (subsystem != kSubsystemWindowsGui) {
    inputError(stub + ": not a windowed launcher (" + subsystemName(subsystem) + ")");
  }
}

tw::String subsystemName(uint16_t subsystem) {
  if (subsystem == kSubsystemWindowsGui) return "Windows GUI subsystem";
  if (subsystem == kSubsystemWindowsConsole) return "Windows console subsystem";
  return "subsystem " + tw::String(std::to_string(subsystem));
}

}  // namespace twpack
