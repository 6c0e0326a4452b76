// Letters are cased by ASCII alone, never by the locale: a DOS name, a key
// and a configuration word are upper-cased a-z to A-Z, and every other
// byte (a code page 437 letter among them) stays as it is.
#pragma once
#include <string>
#include <string_view>

namespace platform {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

inline std::string AsciiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

}  // namespace platform
