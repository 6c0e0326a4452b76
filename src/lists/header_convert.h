// The bridge between a captured BBS header line and a list record: reading
// the message number, and building, marking and inserting the record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_error.h"

struct ConvertState {
  std::string CaptureLine;       // the line being handled, at most 80 characters
  int32_t CurrentMsgNumber = 0;  // 0 when invalid
};

extern ConvertState Convert;

inline constexpr size_t kCaptureLineCapacity = 80;

// A field of the capture line by its entry of the field table (1-8).
std::string CutField(std::string_view line, int entry);
// True when the line's message-number field holds a valid number; sets
// Convert.CurrentMsgNumber either way.
bool ParseMsgNumber(std::string_view line);
[[nodiscard]] RunError ConvertHeaderLine();
// The captured line's first 40 characters equal the first-line pattern.
bool MatchesFirstLine(std::string_view line);
bool PrivateMailMode();
