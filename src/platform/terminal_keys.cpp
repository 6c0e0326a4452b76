#include "platform/terminal_keys.h"

#include <curses.h>

#include "platform/cp437.h"

namespace platform::terminal {
namespace {

// Codes of the ESC-prefixed keys: kAltBase plus the character's code.
constexpr int kAltBase = KEY_MAX + 1;

// The PC scan codes of the characters that Alt combines with.
uint8_t AltScanCode(int c) {
  static const char kRows[] = "qwertyuiop";         // 10h-19h
  static const char kHome[] = "asdfghjkl";          // 1Eh-26h
  static const char kBottom[] = "zxcvbnm";          // 2Ch-32h
  static const char kDigits[] = "1234567890-=";     // 78h-83h
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  for (int i = 0; kRows[i]; ++i)
    if (kRows[i] == c) return uint8_t(0x10 + i);
  for (int i = 0; kHome[i]; ++i)
    if (kHome[i] == c) return uint8_t(0x1E + i);
  for (int i = 0; kBottom[i]; ++i)
    if (kBottom[i] == c) return uint8_t(0x2C + i);
  for (int i = 0; kDigits[i]; ++i)
    if (kDigits[i] == c) return uint8_t(0x78 + i);
  return 0;
}

struct ExtendedKey {
  int code;
  uint8_t scan;
};

constexpr ExtendedKey kExtended[] = {
    {KEY_UP, 0x48},    {KEY_DOWN, 0x50},  {KEY_LEFT, 0x4B}, {KEY_RIGHT, 0x4D},
    {KEY_PPAGE, 0x49}, {KEY_NPAGE, 0x51}, {KEY_HOME, 0x47}, {KEY_END, 0x4F},
    {KEY_IC, 0x52},    {KEY_DC, 0x53},    {KEY_A1, 0x47},   {KEY_A3, 0x49},
    {KEY_B2, 0x4C},    {KEY_C1, 0x4F},    {KEY_C3, 0x51},   {KEY_BTAB, 0x0F},
};

// F1-F12 and their Shift, Ctrl and Alt forms, in the xterm numbering of
// curses (F13 is Shift+F1, F25 Ctrl+F1, F49 Alt+F1).
uint8_t FunctionScanCode(int n) {
  auto pick = [](int k, uint8_t first10, uint8_t f11) -> uint8_t {
    return k <= 10 ? uint8_t(first10 + k - 1) : uint8_t(f11 + k - 11);
  };
  if (n >= 1 && n <= 12) return pick(n, 0x3B, 0x85);
  if (n >= 13 && n <= 24) return pick(n - 12, 0x54, 0x87);
  if (n >= 25 && n <= 36) return pick(n - 24, 0x5E, 0x89);
  if (n >= 49 && n <= 60) return pick(n - 48, 0x68, 0x8B);
  return 0;
}

void Extended(uint8_t scan, std::deque<uint8_t>& out) {
  out.push_back(0x00);
  out.push_back(scan);
}

}  // namespace

void RegisterAltKeys() {
  char sequence[3] = {'\x1B', 0, 0};
  for (int c = '0'; c <= 'z'; ++c) {
    // ESC O is also how the terminal starts F1-F4 and the keypad keys.
    if (!AltScanCode(c) || c == 'O') continue;
    sequence[1] = char(c);
    define_key(sequence, kAltBase + c);
  }
}

void DecodeInput(bool keyCode, uint32_t value, std::deque<uint8_t>& out) {
  if (!keyCode) {
    if (value == 0x00) Extended(0x03, out);  // Ctrl+@, as the PC keyboard gives it
    else if (value == 0x7F) out.push_back(0x08);
    else if (value < 0x80) out.push_back(uint8_t(value));
    else if (int b = UnicodeToCp437(char32_t(value)); b >= 0) out.push_back(uint8_t(b));
    return;
  }
  int code = int(value);
  if (code == KEY_BACKSPACE) {
    out.push_back(0x08);
    return;
  }
  if (code == KEY_ENTER) {
    out.push_back(0x0D);
    return;
  }
  if (code >= KEY_F(1) && code <= KEY_F(60)) {
    if (uint8_t scan = FunctionScanCode(code - KEY_F0)) Extended(scan, out);
    return;
  }
  if (code >= kAltBase && code < kAltBase + 128) {
    if (uint8_t scan = AltScanCode(code - kAltBase)) Extended(scan, out);
    return;
  }
  for (const ExtendedKey& k : kExtended)
    if (k.code == code) {
      Extended(k.scan, out);
      return;
    }
}

bool KeyEndsProgram(const std::deque<uint8_t>& key) {
  return (key.size() == 1 && key[0] == 0x03) ||
         (key.size() == 2 && key[0] == 0x00 && key[1] == 0x2D);
}

}  // namespace platform::terminal
