/*
 * Encodes names so that a line can be cut into fields without looking inside them. EscapeName
 * leaves no tab or line feed in a name, so WholeLines and SplitFields may cut at those bytes, and
 * UnescapeName runs on a single field after the split.
 */
#include "run/journal_format.h"

namespace {

int HexValue(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

}  // namespace

std::string EscapeName(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7F || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

bool UnescapeName(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" at the end is refused, "%41" gives "A". On false,
    // `out` holds what was decoded so far.
    if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) return false;
    out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
    i += 2;
  }
  return true;
}

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool ParseNumber(std::string_view text, uint64_t& value) {
  // Nineteen nines are still below 2^64, so the sum in the loop cannot wrap. A refused text leaves
  // `value` untouched.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  value = 0;
  for (char c : text) value = value * 10 + uint64_t(c - '0');
  return true;
}

bool WholeLines::Next(std::string& line) {
  size_t nl = text_.find('\n', pos_);
  if (nl == std::string_view::npos) return false;
  line.assign(text_.substr(pos_, nl - pos_));
  pos_ = nl + 1;
  return true;
}
