// The keys the menu, the help and the questions know: the bytes a key gives,
// and for an extended key (first byte 0) the scan code that follows.
#pragma once
#include <cstdint>

namespace keys {
inline constexpr uint8_t kExtended = 0x00;
inline constexpr uint8_t kCtrlC = 0x03;  // ends the program wherever Alt+X does: the Linux habit
inline constexpr uint8_t kEnter = 0x0D;

inline constexpr uint8_t kScanAltX = 0x2D;
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgDn = 0x51;
}  // namespace keys
