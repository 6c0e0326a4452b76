// What the terminal delivers, as the DOS key stream has it: an ordinary key
// is its character code, an extended key 00h and then its PC scan code.
#pragma once
#include <cstdint>
#include <deque>

namespace platform::terminal {

// Alt+letter (and Alt+digit) arrives as ESC and the character; these
// sequences become curses key codes of their own, above KEY_MAX.
void RegisterAltKeys();

// Appends the bytes of one result of wget_wch: `keyCode` when it returned
// KEY_CODE_YES, else `value` is a character. Keys without a DOS meaning,
// and characters that code page 437 lacks, give nothing.
void DecodeInput(bool keyCode, uint32_t value, std::deque<uint8_t>& out);

// Whether the bytes of one keystroke are a key that the user ends the
// program with: Alt+X (00h 2Dh) or Ctrl-C (03h).
bool KeyEndsProgram(const std::deque<uint8_t>& key);

}  // namespace platform::terminal
