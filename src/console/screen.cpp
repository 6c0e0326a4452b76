/*
 * Passes cursor, cell and keyboard work to the platform layer and builds the key waits on it.
 * WaitKey only notices a key, so a caller that gets 0xFF must still fetch the byte with ReadKey,
 * as PressAKey does.
 */
#include "console/screen.h"

#include "console/keys.h"
#include "platform/display.h"
#include "platform/video.h"

void SetCursor(uint8_t column, uint8_t row) { platform::SetCursorPosition(column, row); }

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
  platform::SetCursorType(startLine, endLine);
}

void ClearWindow(uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  platform::ClearCells(attr, left, top, right, bottom);
}

// No clipping or wrapping: a text past column 79 runs on into the next row.
void WriteAt(uint8_t column, uint8_t row, std::string_view text, uint8_t attr) {
  // Cells are numbered row by row: with 80 columns, column 17 of row 9 is cell 737.
  int index = row * platform::kScreenColumns + column;
  for (size_t k = 0; k < text.size(); ++k)
    platform::PutCell(index + int(k), uint8_t(text[k]), attr);
  SetCursor(uint8_t(column + text.size()), row);
}

uint8_t ReadKey() {
  platform::DisplayKeyWait(platform::KeyWait::Key);
  return platform::KeyboardReadByte();
}

uint8_t WaitKey() {
  platform::DisplayKeyWait(platform::KeyWait::Wait);
  for (;;) {
    platform::MicroWait(10800);
    uint8_t shift = 0, extended = 0;
    platform::KeyboardShiftStates(shift, extended);
    bool ready = platform::KeyboardReady();
    uint8_t port = platform::KeyboardPort60();
    // A waiting byte wins over a held shift key; 0x00 means that nothing is there to read.
    if (ready) return 0xFF;
    if (extended > 3 || (shift & 0x01) || (port >= 0x59 && port <= 0x64)) return 0x00;
  }
}

void PressAKey(uint8_t attr) {
  uint8_t column = 0, row = 0;
  platform::GetCursorPosition(column, row);
  WriteAt(34, uint8_t(row + 2), " Press a key ", attr);
  if (WaitKey() == 0xFF) {
    // An extended key sends two bytes; the second, left unread, would answer the next prompt.
    if (ReadKey() == keys::kExtended) ReadKey();
  }
}

void Beep() { platform::SpeakerBeep(877, 400); }

