// Code page 437: the glyph of every byte as Unicode, and the way back.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

char32_t Cp437ToUnicode(uint8_t byte);
// The byte whose glyph is `c`, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t c);
// Appends the UTF-8 form of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
