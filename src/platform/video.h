// The text video hardware as the BIOS presents it: 80 x 50 cells of
// character (code page 437) and attribute, a cursor with its shape, the
// video mode, palette registers and border colour. The display backend
// shows the top-left 80 x 25 cells; nothing here draws anything itself.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kCellRows = 50;
inline constexpr int kVideoBytes = kScreenColumns * kCellRows * 2;  // 8000
inline constexpr int kVideoStateBytes = 1026;

struct VideoHardware {
  std::array<uint8_t, kVideoBytes> memory{};  // character, attribute, ...
  uint8_t cursorColumn = 0;
  uint8_t cursorRow = 0;
  uint8_t cursorStart = 6;  // start line bit 5 set: cursor hidden
  uint8_t cursorEnd = 7;
  uint8_t mode = 3;
  uint8_t rowsMinus1 = 24;
  uint8_t displayCode = 0x08;  // VGA with analogue colour display
  std::array<uint8_t, 16> palette{};  // 6-bit rgbRGB values
  uint8_t border = 0;
};

extern VideoHardware Video;

// Blank cells in attribute 07h, the default EGA/VGA palette, cursor at 0,0.
void ResetVideo();

void SetCursorPosition(uint8_t column, uint8_t row);
void GetCursorPosition(uint8_t& column, uint8_t& row);
void SetCursorType(uint8_t startLine, uint8_t endLine);
bool CursorVisible();
// BIOS function 06h with a line count of 0: blank the window in `attr`.
void ClearCells(uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void PutCell(int index, uint8_t character, uint8_t attr);
void SetCellAttribute(int index, uint8_t attr);
uint8_t CellCharacter(int index);
uint8_t CellAttribute(int index);
// BIOS function 08h: the character at the cursor.
uint8_t ReadCharacterAtCursor();

uint8_t DisplayCombinationCode();
uint8_t VideoMode();
void SetVideoMode(uint8_t mode);  // clears the cells, as the BIOS does
uint8_t ScreenRowsMinus1();
void SaveVideoState(std::array<uint8_t, kVideoStateBytes>& buffer);
void RestoreVideoState(const std::array<uint8_t, kVideoStateBytes>& buffer);
void SetPaletteRegister(uint8_t reg, uint8_t value);
void SetBorderColour(uint8_t value);

// The 24-bit colour of a 6-bit rgbRGB palette value.
uint32_t PaletteColour(uint8_t value);

}  // namespace platform
