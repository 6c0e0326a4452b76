// Helpers for unit tests that touch files: a temporary directory mapped as
// drive C and made the current directory, and the headless display.
#pragma once
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace unit {

namespace fs = std::filesystem;

struct TempDrive {
 private:
  support::TempDir dir_{"unit"};

 public:
  fs::path root = dir_.Path();
  fs::path previous;

  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
};

// Starts the headless display with this key script and transcript.
void StartHeadless(const std::string& keys, const std::string& transcript = "");

// A captured header line in the built-in layout (support/tpk_writers.h), of
// size 102730.
std::string CaptureLine(const std::string& num, const std::string& type, const std::string& to,
                        const std::string& at, const std::string& from, const std::string& date,
                        const std::string& title = "A title");

}  // namespace unit
