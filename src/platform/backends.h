// The display backends behind display.h: one is chosen at the start and
// every display call goes through it. Only display.cpp calls these.
#pragma once
#include <cstdint>
#include <string>

#include "platform/display.h"

namespace platform {

struct Backend {
  bool (*start)(std::string& problem);  // false: no display, and why
  void (*changed)();
  void (*keyWait)(KeyWait);
  void (*finalScreen)();
  void (*close)();
  uint8_t (*readByte)();
  bool (*ready)();
  void (*shiftStates)(uint8_t& shift, uint8_t& extended);
  void (*beep)();
};

extern const Backend kHeadlessBackend;  // a key script and screen transcripts
extern const Backend kTerminalBackend;  // the user's terminal, through curses
extern const Backend kBridgeBackend;    // TPK's DOS screen, through HDR-SIFT.COM in DOSBox

}  // namespace platform
