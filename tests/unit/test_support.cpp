/*
 * Gives tests a scratch drive C through the process's current directory and environment, so only
 * one TempDrive can sensibly be live at a time, and builds the display settings and header lines
 * they feed in.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/display.h"
#include "support/tpk_writers.h"
#include "support/whole_file.h"

namespace unit {

TempDrive::TempDrive() {
  // Must be read before the move below, or the destructor would return to root itself.
  previous = fs::current_path();
  fs::current_path(root);
  setenv("HDRSIFT_DRIVE_C", root.c_str(), 1);
}

// The directory itself goes with dir_, once the current directory has left it.
TempDrive::~TempDrive() {
  // The error_code overload keeps a failed move from throwing out of the destructor.
  std::error_code ec;
  fs::current_path(previous, ec);
  unsetenv("HDRSIFT_DRIVE_C");
}

void TempDrive::Write(const std::string& relative, const std::string& bytes) const {
  support::WriteWholeFile(root / relative, bytes);
}

std::string TempDrive::Read(const std::string& relative) const {
  return support::ReadWholeFile(root / relative);
}

bool TempDrive::Exists(const std::string& relative) const { return fs::exists(root / relative); }

void StartHeadless(const std::string& keys, const std::string& transcript) {
  setenv("HDRSIFT_KEYS", keys.c_str(), 1);
  // Clears a transcript path that an earlier call in the same process may have set.
  if (transcript.empty()) unsetenv("HDRSIFT_SCREENS");
  else setenv("HDRSIFT_SCREENS", transcript.c_str(), 1);
  std::string problem;
  // Records a non-fatal failure, so the calling test still runs on.
  if (!platform::DisplayStart(problem)) ADD_FAILURE() << problem;
}

std::string CaptureLine(const std::string& num, const std::string& type, const std::string& to,
                        const std::string& at, const std::string& from, const std::string& date,
                        const std::string& title) {
  return support::Header{num, type, "102730", to, at, from, date, title}.Line();
}

}  // namespace unit
