/*
 * Turns the display's current cells and cursor into a text record and appends it to the file the
 * environment names. Each record is built whole in memory and handed over in one call; a file that
 * cannot be opened is passed over silently.
 */
#include "platform/screen_transcript.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/video.h"

namespace platform {

void AppendTranscriptText(const std::string& text) {
  const char* path = std::getenv("HDRSIFT_SCREENS");
  if (!path || !*path) return;
  // Opened and closed for each piece, so finished records are in the file however the program ends
  // later.
  if (FILE* f = std::fopen(path, "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

void AppendScreenToTranscript(int number, const char* event) {
  static const char kHex[] = "0123456789ABCDEF";
  const char* path = std::getenv("HDRSIFT_SCREENS");
  if (!path || !*path) return;  // no transcript: nothing to build
  std::string out = "=== screen " + std::to_string(number) + ": " + event + " ===\n";
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c)
      AppendUtf8(out, Cp437ToUnicode(CellCharacter(r * kScreenColumns + c)));
    out += '\n';
  }
  out += "--- attributes ---\n";
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      uint8_t a = CellAttribute(r * kScreenColumns + c);
      // High digit first: attribute 1Fh becomes "1F", two digits a cell with no separator.
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  out += "--- cursor " + std::to_string(Video.cursorColumn) + " " + std::to_string(Video.cursorRow) +
         (CursorVisible() ? " visible" : " hidden") + " ---\n";
  AppendTranscriptText(out);
}

}  // namespace platform
