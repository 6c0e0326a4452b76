// Helpers for unit tests that touch files: a temporary directory mapped as
// drive C and made the current directory, and the headless display.
#pragma once
#include <filesystem>
#include <string>

namespace unit {

namespace fs = std::filesystem;

struct TempDrive {
  fs::path root;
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

std::string ReadFile(const fs::path& p);

}  // namespace unit
