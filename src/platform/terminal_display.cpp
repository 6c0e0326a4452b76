// Placeholder until the ncurses backend lands: refuses to run without a script.
#include <cstdio>
#include <cstdlib>

#include "platform/backends.h"

namespace platform::terminal {
void Start() {
  std::fputs("hdr-sift: the terminal display is not built yet; set HDRSIFT_KEYS\n", stderr);
  std::exit(2);
}
void Changed() {}
void KeyWait(platform::KeyWait) {}
void FinalScreen() {}
void Close() {}
uint8_t ReadByte() { return 0x1B; }
bool Ready() { return false; }
void Beep() {}
}  // namespace platform::terminal
