// The colours of the program's screens, as text attributes: the background
// in bits 4-6, the foreground in bits 0-3, bit 7 blinking.
#pragma once
#include <cstdint>

namespace colours {
inline constexpr uint8_t kScreen = 0x3F;    // white on cyan: every screen's ground and its text
inline constexpr uint8_t kHint = 0x3C;      // light red on cyan: the F1 line, help titles and page numbers
inline constexpr uint8_t kKeyLine = 0x3E;   // yellow on cyan: the help's key line
inline constexpr uint8_t kWarning = 0xB5;   // blinking magenta on cyan: the help's WARNING
inline constexpr uint8_t kError = 0x4F;     // white on red: error lines and refusals
inline constexpr uint8_t kNotice = 0x2E;    // yellow on green: the menu's key line, the capture renamed
inline constexpr uint8_t kBox = 0x2F;       // white on green: the menu's box
inline constexpr uint8_t kSelected = 0x1F;  // white on blue: the chosen item of the box
}  // namespace colours
