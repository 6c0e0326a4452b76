/*
 * Parses numbers and reshapes names and outside text through free functions that share no state,
 * so they work in any order, each handing back a new value.
 */
#include "base/text.h"

#include <cstdio>

NumberReading TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i >= text.size()) return {};
  // A 32-bit value has at most ten decimal or eight hexadecimal digits once
  // leading zeros are passed over; more cannot fit.
  uint64_t value = 0;
  size_t significant = 0;
  for (; i < text.size(); ++i) {
    unsigned digit;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (unsigned(c - '0') < 10u) digit = unsigned(c - '0');
    else if (hex && unsigned((c | 0x20) - 'a') < 6u) digit = unsigned((c | 0x20) - 'a') + 10;
    else return {};
    if (value != 0 || digit != 0) ++significant;
    // Stopping here also keeps the 64-bit sum from overflowing on a long run of digits.
    if (significant > (hex ? 8u : 10u)) return {};
    value = value * (hex ? 16 : 10) + digit;
  }
  // The negative side reaches one further, so "-2147483648" is valid; "$FFFFFFFF" has only eight
  // digits but is too large, and is not read as -1.
  if (value > (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX))) return {};
  // Negated in 64 bits, because 2147483648 does not fit int32_t.
  return {negative ? int32_t(-int64_t(value)) : int32_t(value), true};
}

std::string DecimalText(int64_t value) { return std::to_string(value); }

std::string PadTo6(std::string_view text) {
  std::string out(text);
  while (out.size() < 6) out += ' ';
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text.substr(0, kFileNameCapacity));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

std::string CutName(std::string name) {
  if (name.size() > kFileNameCapacity) name.resize(kFileNameCapacity);
  return name;
}

std::string MarkedName(std::string_view name, char mark) {
  std::string out(name);
  if (!out.empty()) out.back() = mark;
  return out;
}

std::string Printable(std::string_view text) {
  std::string out;
  // Unsigned, so bytes from 0x80 up pass unchanged; as negative chars they would count as below
  // 0x20.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string rest(text);
  while (!rest.empty()) {
    // The search includes the position just past a full line: "ab cd" at width 2 cuts at 2, giving
    // "ab", then "cd".
    size_t cut = rest.size() <= width ? rest.size() : rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut < rest.size() ? cut + 1 : cut);
  }
  return lines;
}
