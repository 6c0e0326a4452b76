// The key script language of HDRSIFT_KEYS: a character stands for its own
// byte; braces name keys ({Enter}, {F1}, {AltX}, {xHH}, {{ for a brace ...);
// {RShift} ends a key wait without a key, as holding right Shift does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ScriptToken {
  std::vector<uint8_t> bytes;  // one keystroke: a byte, or 00h and a scan code
  bool rightShift = false;
};

bool ParseKeyScript(const char* script, std::vector<ScriptToken>& tokens, std::string& error);

}  // namespace platform
