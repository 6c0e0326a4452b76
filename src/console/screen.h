// Text screen and keyboard primitives: every message of the program is
// written at a fixed column and row of the 80 x 25 cell screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

void SetCursor(uint8_t column, uint8_t row);
void SetCursorShape(uint8_t startLine, uint8_t endLine);
void ClearWindow(uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void WriteAt(uint8_t column, uint8_t row, std::string_view text, uint8_t attr);
uint8_t ReadKey();
uint8_t WaitKey();
// " Press a key " two rows below the cursor, then the key.
void PressAKey(uint8_t attr);
void Beep();
