// The screen transcript that a headless run writes (HDRSIFT_SCREENS): a dump
// of the whole screen at every key wait and at the end, and a line for each
// beep.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct Screen {
  std::string event;                   // key, wait or end
  std::vector<std::string> rows;       // 25 rows of 80 code page 437 bytes
  std::vector<std::vector<uint8_t>> attributes;
  int cursorColumn = 0;
  int cursorRow = 0;
  bool cursorVisible = false;

  // The `length` characters from (column, row).
  std::string Text(int column, int row, int length) const;
  // The row without its trailing blanks.
  std::string Row(int row) const;
  uint8_t Attribute(int column, int row) const;
};

struct Transcript {
  std::vector<Screen> screens;
  std::vector<std::string> events;  // "screen" or "beep", in order

  const Screen& Last() const { return screens.back(); }
  int Beeps() const;
};

Transcript ParseTranscript(const std::string& text);
// No file reads as a run that showed nothing.
Transcript ReadTranscript(const std::filesystem::path& path);

// UTF-8 back to code page 437 bytes, one a character; '?' for a character
// that code page 437 cannot show.
std::string Utf8ToCp437(const std::string& utf8);

}  // namespace support
