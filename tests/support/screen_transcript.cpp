/*
 * Turns the text transcript of a display into screens and events that tests can query.
 * ParseTranscript walks one stream in order: a screen marker is followed by 25 text rows, a
 * separator, 25 rows of hex attributes and a cursor line, so each read relies on the one before.
 * Text becomes CP437 so that one byte is one cell, as Screen's lookups by column need.
 */
#include "support/screen_transcript.h"

#include <sstream>

#include "platform/cp437.h"
#include "support/whole_file.h"

namespace support {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

uint8_t HexByte(const std::string& s, size_t at) {
  return uint8_t(std::stoi(s.substr(at, 2), nullptr, 16));
}

}  // namespace

std::string Utf8ToCp437(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = (unsigned char)utf8[i];
    char32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    // Each further byte adds six bits: E2 96 88 gives 2, then 0x96, then 0x2588. The size check
    // ends a sequence that the text cuts off.
    for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += n;
    int b = platform::UnicodeToCp437(cp);
    out += char(b < 0 ? '?' : b);
  }
  return out;
}

Transcript ParseTranscript(const std::string& text) {
  Transcript result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "=== beep ===") {
      result.events.push_back("beep");
      continue;
    }
    if (line.rfind("=== screen ", 0) != 0) continue;
    Screen s;
    size_t colon = line.find(": ");
    // Six is the ": " before the event plus the " ===" after it: for "=== screen 3: start ===", 23
    // - 12 - 6 keeps the five letters of start.
    s.event = line.substr(colon + 2, line.size() - colon - 6);
    for (int r = 0; r < kRows && std::getline(in, line); ++r) s.rows.push_back(Utf8ToCp437(line));
    std::getline(in, line);  // --- attributes ---
    for (int r = 0; r < kRows && std::getline(in, line); ++r) {
      std::vector<uint8_t> a;
      for (size_t k = 0; k + 1 < line.size(); k += 2) a.push_back(HexByte(line, k));
      s.attributes.push_back(a);
    }
    std::getline(in, line);  // --- cursor C R visible ---
    std::istringstream c(line.substr(11));
    std::string vis;
    c >> s.cursorColumn >> s.cursorRow >> vis;
    s.cursorVisible = vis == "visible";
    result.screens.push_back(std::move(s));
    result.events.push_back("screen");
  }
  return result;
}

Transcript ReadTranscript(const std::filesystem::path& path) { return ParseTranscript(ReadWholeFile(path)); }

int Transcript::Beeps() const {
  int n = 0;
  for (const std::string& e : events) n += e == "beep";
  return n;
}

// Runs on past the end of a row: column 78, row 0, length 4 takes two cells there and two from row
// 1. It stops after the last cell of row 24.
std::string Screen::Text(int column, int row, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) {
    int cell = row * kColumns + column + i;
    if (cell >= kRows * kColumns) break;
    out += rows[cell / kColumns][cell % kColumns];
  }
  return out;
}

std::string Screen::Row(int row) const {
  std::string r = rows[row];
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

uint8_t Screen::Attribute(int column, int row) const { return attributes[row][column]; }

}  // namespace support
