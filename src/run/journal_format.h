// The line format of the run's journal and of the undo record: lines of
// tab-separated fields, each line ended by a line feed. A name may hold any
// byte; a blank, a control byte, a byte above 7Eh and "%" are written as
// %HH, so that no field of a name holds a tab or a line break, and a
// plain DOS name reads as itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The most either file can hold: many times the largest a run writes (a few
// dozen lines of names), and little enough to read whole.
inline constexpr size_t kLineFileLimit = 1024 * 1024;

std::string EscapeName(std::string_view text);
// False for a "%" not followed by two upper-case hex digits.
bool UnescapeName(std::string_view text, std::string& out);

// The fields of a line, split at every tab.
std::vector<std::string> SplitFields(std::string_view line);

// A decimal number of at most 19 digits, nothing else.
bool ParseNumber(std::string_view text, uint64_t& value);

// The whole lines of a text, one at a time: a last line without its line
// feed was being written, and is not one.
class WholeLines {
 public:
  explicit WholeLines(std::string_view text) : text_(text) {}
  bool Next(std::string& line);
  // Where the next line starts.
  size_t Offset() const { return pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};
