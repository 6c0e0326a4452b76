// The two display backends behind display.h. Only display.cpp calls these.
#pragma once
#include <cstdint>

#include "platform/display.h"

namespace platform::headless {
void Start();
void Changed();
void KeyWait(KeyWait kind);
void FinalScreen();
void Close();
uint8_t ReadByte();
bool Ready();
void ShiftStates(uint8_t& shift, uint8_t& extended);
void Beep();
}  // namespace platform::headless

namespace platform::terminal {
void Start();
void Changed();
void KeyWait(KeyWait kind);
void FinalScreen();
void Close();
uint8_t ReadByte();
bool Ready();
void Beep();
}  // namespace platform::terminal
