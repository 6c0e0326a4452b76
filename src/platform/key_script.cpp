/*
 * Turns a script into keystroke tokens in one pass from left to right. A plain character becomes
 * one byte, while a braced name is tried as RShift, then as a hex byte, then in the key table. The
 * first bad brace or name stops the parse with a reason, and the tokens read so far stay in the
 * list.
 */
#include "platform/key_script.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

struct NamedKey {
  const char* name;
  uint8_t first;
  uint8_t second;  // scan code of an extended key; unused when first != 0
};

// A first byte of 0 marks an extended key: {F1} yields 00h 3Bh, {Enter} the single byte 0Dh.
constexpr NamedKey kKeys[] = {
    {"Enter", 0x0D, 0}, {"Esc", 0x1B, 0},     {"Space", 0x20, 0},  {"Tab", 0x09, 0},
    {"Backspace", 0x08, 0},
    {"F1", 0, 0x3B},    {"F2", 0, 0x3C},      {"F3", 0, 0x3D},     {"F4", 0, 0x3E},
    {"F5", 0, 0x3F},    {"F6", 0, 0x40},      {"F7", 0, 0x41},     {"F8", 0, 0x42},
    {"F9", 0, 0x43},    {"F10", 0, 0x44},     {"AltX", 0, 0x2D},   {"AltL", 0, 0x26},
    {"Up", 0, 0x48},    {"Down", 0, 0x50},    {"Left", 0, 0x4B},   {"Right", 0, 0x4D},
    {"PgUp", 0, 0x49},  {"PgDn", 0, 0x51},    {"Home", 0, 0x47},   {"End", 0, 0x4F},
};

// Compares without regard to case, so {enter} and {ENTER} both match.
bool SameName(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseKeyScript(const char* script, std::vector<ScriptToken>& tokens, std::string& error) {
  tokens.clear();
  if (!script) return true;
  std::string_view s = script;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '{') {
      tokens.push_back({{uint8_t(s[i])}, false});
      continue;
    }
    // Must come before the search for a closing brace, which would take "{{" for the start of a
    // name.
    if (i + 1 < s.size() && s[i + 1] == '{') {
      tokens.push_back({{uint8_t('{')}, false});
      ++i;
      continue;
    }
    size_t close = s.find('}', i);
    if (close == std::string_view::npos) {
      error = "unclosed brace at position " + std::to_string(i + 1);
      return false;
    }
    std::string_view name = s.substr(i + 1, close - i - 1);
    // The loop's ++i then steps past the closing brace.
    i = close;
    if (SameName(name, "RShift")) {
      tokens.push_back({{}, true});
      continue;
    }
    if (name.size() == 3 && (name[0] == 'x' || name[0] == 'X') && HexValue(name[1]) >= 0 &&
        HexValue(name[2]) >= 0) {
      // {x1B} gives 1 * 16 + 11 = 27.
      tokens.push_back({{uint8_t(HexValue(name[1]) * 16 + HexValue(name[2]))}, false});
      continue;
    }
    bool known = false;
    for (const NamedKey& k : kKeys) {
      if (!SameName(name, k.name)) continue;
      if (k.first) tokens.push_back({{k.first}, false});
      else tokens.push_back({{0, k.second}, false});
      known = true;
      break;
    }
    if (!known) {
      error = "unknown key name {" + std::string(name) + "}";
      return false;
    }
  }
  return true;
}

}  // namespace platform
