// What the program takes from TPK's own configuration file: the call sign,
// the home BBS, the exclusion values and the tagging values.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/run_error.h"

inline constexpr int kMaxExclusionValues = 19;
inline constexpr int kMaxTagValues = 50;

struct TerminalConfigRecord {
  std::string MyCall;   // empty or exactly 6 characters
  std::string HomeBbs;  // 0-6 characters
  std::array<std::string, kMaxExclusionValues + 1> ExclusionValues;  // 1-based, 6 characters each
  uint8_t ExclusionCount = 0;
  std::array<std::string, kMaxTagValues + 1> TagValues;  // 1-based, 6 characters each
  uint8_t TagValueCount = 0;
};

struct ProgramConfigRecord;
class Reporter;

// Reads CONFIG.TPK into `terminal`; without a call sign and a home BBS the
// program cannot run, and the installation page of the help is shown before
// the error.
[[nodiscard]] RunError ReadTerminalConfig(const ProgramConfigRecord& config, TerminalConfigRecord& terminal,
                                          Reporter& report);
