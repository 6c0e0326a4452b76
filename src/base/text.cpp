/*
 * Reads numbers strictly out of text and shapes text for names, comparison and display. No
 * function keeps state between calls; each returns a new value. Text for display takes one path:
 * ErrorLineAsText drops a surplus blank and hands the line to Printable, which on a terminal asks
 * PrintableUtf8Length about a sequence starting at 80h or above and has AppendEscaped write out a
 * byte that is refused.
 */
#include "base/text.h"

#include <cstdio>

#include "platform/ascii.h"

NumberReading TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Empty text, blanks alone, or a sign or "$" with no digit after it is invalid, not zero.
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
    // Counting before the multiplication keeps `value` far inside 64 bits however long the text
    // is, while "000000000012" still reads as 12.
    if (significant > (hex ? 8u : 10u)) return {};
    value = value * (hex ? 16 : 10) + digit;
  }
  // The negative side reaches one further: "-2147483648" is valid, "2147483648" is not.
  // "$FFFFFFFF" is refused too, as hexadecimal is not wrapped to -1.
  if (value > (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX))) return {};
  return {negative ? int32_t(-int64_t(value)) : int32_t(value), true};
}

std::string DecimalText(int64_t value) { return std::to_string(value); }

std::string PadTo6(std::string_view text) {
  std::string out(text);
  while (out.size() < 6) out += ' ';
  return out;
}

std::string UpperCase(std::string_view text) { return platform::AsciiUpperCase(text); }

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string CutName(std::string name) {
  if (name.size() > kFileNameCapacity) name.resize(kFileNameCapacity);
  return name;
}

std::string MarkedName(std::string_view name, char mark) {
  std::string out(name);
  // "A.LST" with '_' becomes "A.LS_"; an empty name has no last character and stays empty.
  if (!out.empty()) out.back() = mark;
  return out;
}

namespace {

void AppendEscaped(std::string& out, unsigned char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  out += hex;
}

// The length of the UTF-8 character at the start of `text` when it is a
// valid one (the shortest form, no surrogate, at most 10FFFFh) and no C1
// control; 0 otherwise.
size_t PrintableUtf8Length(std::string_view text) {
  // `text` must not be empty; Printable calls this only with a byte left.
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  size_t length;
  char32_t c;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07u;
  else return 0;
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3Fu);
  }
  // Indexed by length: E0 80 80 decodes to 0, below 800h, so this overlong form is refused.
  const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < shortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  if (c <= 0x9F) return 0;  // a C1 control
  return length;
}

}  // namespace

std::string Printable(std::string_view text, ShownOn where) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      AppendEscaped(out, c);
      ++i;
    } else if (c < 0x80 || where == ShownOn::Cells) {
      out += char(c);
      ++i;
    } else if (const size_t length = PrintableUtf8Length(text.substr(i))) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Only the lead byte is passed over, so the next is judged afresh: E2 41 gives "\xE2A".
      AppendEscaped(out, c);
      ++i;
    }
  }
  return out;
}

std::string ErrorLineAsText(std::string_view line) {
  std::string text(line);
  constexpr std::string_view kBlankForStatus0 = "Error!  ";
  if (text.starts_with(kBlankForStatus0)) text.erase(kBlankForStatus0.size() - 1, 1);
  return Printable(text);
}

std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string rest(text);
  while (!rest.empty()) {
    // The search includes index `width`, so a line may fill it exactly: "ab cd" at width 2 gives
    // "ab", then "cd".
    size_t cut = rest.size() <= width ? rest.size() : rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut < rest.size() ? cut + 1 : cut);
  }
  return lines;
}
