/*
 * Holds the text screen's state in the one global Video, whose memory alternates character and
 * attribute bytes. Changes to the cursor, mode, palette or border, and ClearCells, end with
 * DisplayChanged; PutCell, SetCellAttribute and ResetVideo change the state without that call.
 * Cell indexes count cells from the top left, row by row, and are checked against the whole
 * memory, not just the rows shown.
 */
#include "platform/video.h"

#include <cstring>

#include "platform/display.h"

namespace platform {

VideoHardware Video;

namespace {

constexpr std::array<uint8_t, 16> kDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

void Blank() {
  for (int i = 0; i < kVideoBytes; i += 2) {
    Video.memory[i] = ' ';
    Video.memory[i + 1] = 0x07;
  }
}

}  // namespace

void ResetVideo() {
  // The struct's own defaults leave cells and palette all zero, so both are filled in afterwards.
  Video = VideoHardware{};
  Blank();
  Video.palette = kDefaultPalette;
}

void SetCursorPosition(uint8_t column, uint8_t row) {
  Video.cursorColumn = column;
  Video.cursorRow = row;
  DisplayChanged();
}

void GetCursorPosition(uint8_t& column, uint8_t& row) {
  column = Video.cursorColumn;
  row = Video.cursorRow;
}

void SetCursorType(uint8_t startLine, uint8_t endLine) {
  Video.cursorStart = startLine;
  Video.cursorEnd = endLine;
  DisplayChanged();
}

bool CursorVisible() { return (Video.cursorStart & 0x20) == 0; }

void ClearCells(uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  // Only the far edges are clamped: a left or top beyond them makes the loops run zero times.
  if (right >= kScreenColumns) right = kScreenColumns - 1;
  if (bottom > Video.rowsMinus1) bottom = Video.rowsMinus1;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      // Row 1, column 2 is cell 82, so its character is at byte 164 and its attribute at 165.
      int i = (r * kScreenColumns + c) * 2;
      Video.memory[i] = ' ';
      Video.memory[i + 1] = attr;
    }
  DisplayChanged();
}

void PutCell(int index, uint8_t character, uint8_t attr) {
  // The last valid index is 3999, at byte 7998; 4000 would start at 8000, past the end.
  if (index < 0 || index * 2 >= kVideoBytes) return;
  Video.memory[index * 2] = character;
  Video.memory[index * 2 + 1] = attr;
}

void SetCellAttribute(int index, uint8_t attr) {
  if (index < 0 || index * 2 >= kVideoBytes) return;
  Video.memory[index * 2 + 1] = attr;
}

uint8_t CellCharacter(int index) {
  if (index < 0 || index * 2 >= kVideoBytes) return ' ';
  return Video.memory[index * 2];
}

uint8_t CellAttribute(int index) {
  // Outside the memory a cell reads as Blank would have left it.
  if (index < 0 || index * 2 >= kVideoBytes) return 0x07;
  return Video.memory[index * 2 + 1];
}

uint8_t ReadCharacterAtCursor() {
  // SetCursorPosition takes any values, so the bounds check in CellCharacter matters here: row 50
  // gives index 4000 and reads as a space.
  return CellCharacter(Video.cursorRow * kScreenColumns + Video.cursorColumn);
}

uint8_t DisplayCombinationCode() { return Video.displayCode; }
uint8_t VideoMode() { return Video.mode; }

void SetVideoMode(uint8_t mode) {
  Video.mode = mode;
  // Every mode gets 25 rows, while Blank clears all 50; palette and border stay as they were.
  Video.rowsMinus1 = kScreenRows - 1;
  Blank();
  Video.cursorColumn = Video.cursorRow = 0;
  Video.cursorStart = 6;
  Video.cursorEnd = 7;
  DisplayChanged();
}

uint8_t ScreenRowsMinus1() { return Video.rowsMinus1; }

// The state save covers the BIOS data area and the colour registers: here
// the mode, rows, cursor shape, palette and border.
void SaveVideoState(std::array<uint8_t, kVideoStateBytes>& buffer) {
  // Only the first 21 bytes carry state, so the rest is zeroed. Cells and cursor position are not
  // saved.
  buffer.fill(0);
  buffer[0] = Video.mode;
  buffer[1] = Video.rowsMinus1;
  buffer[2] = Video.cursorStart;
  buffer[3] = Video.cursorEnd;
  buffer[4] = Video.border;
  std::memcpy(&buffer[5], Video.palette.data(), Video.palette.size());
}

void RestoreVideoState(const std::array<uint8_t, kVideoStateBytes>& buffer) {
  // The offsets must match those in SaveVideoState, and the values are taken unchecked.
  Video.mode = buffer[0];
  Video.rowsMinus1 = buffer[1];
  Video.cursorStart = buffer[2];
  Video.cursorEnd = buffer[3];
  Video.border = buffer[4];
  std::memcpy(Video.palette.data(), &buffer[5], Video.palette.size());
  DisplayChanged();
}

void SetPaletteRegister(uint8_t reg, uint8_t value) {
  // Registers above 15 are ignored, and the mask keeps the six bits that PaletteColour reads.
  if (reg < Video.palette.size()) Video.palette[reg] = value & 0x3F;
  DisplayChanged();
}

void SetBorderColour(uint8_t value) {
  Video.border = value & 0x3F;
  DisplayChanged();
}

uint32_t PaletteColour(uint8_t value) {
  // rgbRGB: bits 2,1,0 primary red, green, blue (2/3); bits 5,4,3 secondary (1/3).
  auto level = [value](int primary, int secondary) {
    // For 14h, bits 4 and 2 are set: red gets AAh, green 55h and blue 0, which makes AA5500h.
    return ((value >> primary) & 1) * 0xAA + ((value >> secondary) & 1) * 0x55;
  };
  uint32_t r = uint32_t(level(2, 5)), g = uint32_t(level(1, 4)), b = uint32_t(level(0, 3));
  return (r << 16) | (g << 8) | b;
}

}  // namespace platform
