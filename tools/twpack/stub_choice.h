// Which launcher stub a launcher file is built from: the console launcher
// or, with --gui, the windowed one, and the check that a stub chosen as
// the windowed launcher is one.
#ifndef TW_TOOLS_TWPACK_STUB_CHOICE_H_
#define TW_TOOLS_TWPACK_STUB_CHOICE_H_

#include "base/string.h"

namespace twpack {

// The file name of the windowed launcher stub.
extern const char kWindowedStubName[];

// The windowed stub that --gui chooses: twlaunchw.exe in the directory of
// the stub otherwise named (so that "-s DIR/twlaunch.exe --gui" takes
// DIR/twlaunchw.exe), or beside the packer itself when no stub is named.
tw::String windowedStubFor(const tw::String& namedStub, const tw::String& packerPath);

// Throws CommandError (bad input) unless stub is a Windows program built
// for the GUI subsystem.
void checkWindowedStub(const tw::String& stub);

// How twpack list names the subsystem of a Windows program.
tw::String subsystemName(uint16_t subsystem);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_STUB_CHOICE_H_
