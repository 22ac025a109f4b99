/*
 * Checks the choice of the windowed stub on plain path texts, and the check of a stub on files
 * written to a scratch directory. The programs for the second test come from imageOfSubsystem,
 * which builds a small image and changes only its subsystem, so that field alone decides between
 * acceptance and refusal.
 */
#include "stub_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "command_line.h"
#include "core/testing/scratch_directory.h"
#include "image/byte_io.h"
#include "image/pe_test_image.h"

namespace twpack {
namespace {

using tw::testing_support::ScratchDirectory;

TEST(WindowedStubTest, IsFoundBesideTheNamedStubOrElseBesideThePacker) {
  struct Case {
    const char* named;
    const char* packer;
    const char* chosen;
  } cases[] = {
      {"build/win32/twlaunch.exe", "/usr/bin/twpack", "build/win32/twlaunchw.exe"},
      {"C:\\tw\\twlaunch.exe", "D:\\tools\\twpack.exe", "C:\\tw\\twlaunchw.exe"},
      {"C:\\tw\\twlaunchw.exe", "", "C:\\tw\\twlaunchw.exe"},
      {"", "D:\\tools\\twpack.exe", "D:\\tools\\twlaunchw.exe"},
      {"", "/opt/tw/twpack", "/opt/tw/twlaunchw.exe"},
      {"twlaunch.exe", "/opt/tw/twpack", "twlaunchw.exe"},
  };
  // The paths need not exist, so Windows and Unix forms are both tested on either system.
  for (const Case& c : cases) {
    EXPECT_EQ(windowedStubFor(c.named, c.packer), tw::String(c.chosen))
        << c.named << " " << c.packer;
  }
}

std::string imageOfSubsystem(uint16_t subsystem) {
  testing_support::TestImage image;
  image.sections.push_back({".text", std::string(64, '\xCC')});
  std::string bytes = image.bytes();
  // The subsystem field lies 68 bytes into the optional header, in 32-bit and 64-bit programs
  // alike.
  put16(bytes, testing_support::kOptionalHeader + 68, subsystem);
  return bytes;
}

// Only a program of the GUI subsystem passes; the message names the file
// and what it is instead.
TEST(WindowedStubTest, OnlyAGuiProgramIsAWindowedLauncher) {
  ScratchDirectory scratch;
  struct Case {
    std::string content;
    const char* fault;  // null: accepted
  } cases[] = {
      {imageOfSubsystem(kSubsystemWindowsGui), nullptr},
      {imageOfSubsystem(kSubsystemWindowsConsole), "(Windows console subsystem)"},
      {imageOfSubsystem(9), "(subsystem 9)"},
      {"#!/bin/sh\n", "(not a Windows program)"},
  };
  for (const Case& c : cases) {
    const tw::String stub = scratch.makeFile("stub.exe", c.content);
    if (!c.fault) {
      EXPECT_NO_THROW(checkWindowedStub(stub));
      continue;
    }
    try {
      checkWindowedStub(stub);
      ADD_FAILURE() << "accepted a stub of " << c.fault;
    } catch (const CommandError& error) {
      EXPECT_EQ(error.exitValue(), kExitBadInput);
      // The whole message is compared, so the path at its start and the closing bracketed reason
      // are both fixed by this test.
      EXPECT_EQ(error.message(), stub + ": not a windowed launcher " + c.fault);
    }
  }
  // A file that cannot be opened fails while being read, before its format matters, and must raise
  // the same error type.
  EXPECT_THROW(checkWindowedStub(scratch.at("missing.exe")), CommandError);
}

}  // namespace
}  // namespace twpack
