// What the program takes from TPK's own configuration file: the call sign,
// the home BBS, the exclusion values and the tagging values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"

inline constexpr int kMaxExclusionValues = 19;
inline constexpr int kMaxTagValues = 50;

struct TerminalConfigRecord {
  std::string myCall;   // empty or exactly 6 characters
  std::string homeBbs;  // 0-6 characters
  std::vector<std::string> exclusionValues;  // at most kMaxExclusionValues, 6 characters each
  std::vector<std::string> tagValues;        // at most kMaxTagValues, 6 characters each
};

// The "# NOMSG" rule: a header is left out of every list when one of the
// values is its To, its From or its BBS, each compared as six characters.
bool ExclusionNames(const TerminalConfigRecord& terminal, std::string_view to6, std::string_view from6,
                    std::string_view bbs6);

struct ProgramConfigRecord;
class Reporter;

// Reads CONFIG.TPK into `terminal`; without a call sign and a home BBS the
// program cannot run, and the installation page of the help is shown before
// the error.
[[nodiscard]] RunError ReadTerminalConfig(const ProgramConfigRecord& config, TerminalConfigRecord& terminal,
                                          Reporter& report);
