// The rules for text that every layer above the platform shares: how a
// number is read from text, how a count is written, how names are cased,
// cut and marked, and how a text from outside is shown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct NumberReading {
  int32_t value = 0;  // 0 when the text is invalid
  bool valid = false;
};

// Leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, making up the whole text, within signed 32 bits: the
// one rule by which every number is read from text.
NumberReading TextToNumber(std::string_view text);

// Decimal text without leading blanks or zeros, as every count is shown.
std::string DecimalText(int64_t value);

// The text made six characters long with blanks (a longer one stays as it
// is): call signs, exclusion and tagging values are compared so.
std::string PadTo6(std::string_view text);

inline constexpr size_t kFileNameCapacity = 80;

// A copy of the first 80 characters with a-z turned into A-Z.
std::string UpperCase(std::string_view text);
// A full file name cut to its 80 characters.
std::string CutName(std::string name);
// The name with its last character overwritten by `mark` ('_', '#', ...).
std::string MarkedName(std::string_view name, char mark);

// A text from outside (a file, a journal) with its control characters shown
// as \xHH, so that nothing it holds reaches a terminal raw.
std::string Printable(std::string_view text);

// The text broken into lines of at most `width` characters, at a blank
// where one is, the blank dropped.
std::vector<std::string> WrapWords(std::string_view text, size_t width);
