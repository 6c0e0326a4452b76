// The header record of a TPK list file and the rule by which every number is
// read from text.
#pragma once
#include <cstdint>
#include <string_view>

struct NumberReading {
  int32_t value = 0;  // 0 when the text is invalid
  bool valid = false;
};

// Leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, making up the whole text, within signed 32 bits.
NumberReading TextToNumber(std::string_view text);

inline constexpr int64_t kHeaderNodeBytes = 88;
inline constexpr int64_t kMemoryReserve = 1024;

// The menu's "Enough memory for" figure.
int64_t HeaderCapacity();
