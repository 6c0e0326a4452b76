// Starts the terminal display, draws known cells with the console primitives
// and the program's palette, then writes every key byte it reads to the file
// named on its command line until Alt+X (00h 2Dh). With "poll" after the file
// name it waits for each key with WaitKey first, as " Press a key " and the
// help viewer do, so the bytes come through the keyboard-ready poll.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/screen.h"
#include "platform/display.h"
#include "platform/video.h"

namespace {

void Draw() {
  platform::SetVideoMode(3);
  platform::SetPaletteRegister(5, 0x24);
  platform::SetPaletteRegister(3, 0x11);
  platform::SetBorderColour(0x11);
  ClearWindow(0x3F, 0, 0, 79, 24);
  WriteAt(2, 1, "Terminal probe", 0x3F);
  WriteAt(34, 9, "\xC9\xCD\xCD\xBB", 0x2F);
  WriteAt(17, 7, "\x18\x19", 0x2E);
  WriteAt(4, 13, "WARNING", 0xB5);
  WriteAt(79, 24, "#", 0x4E);
  SetCursor(10, 5);
  SetCursorShape(6, 7);
}

}  // namespace

int main(int argc, char** argv) {
  bool poll = argc == 3 && std::string(argv[2]) == "poll";
  if (argc != 2 && !poll) {
    std::fputs("usage: terminal_probe KEY-FILE [poll]\n", stderr);
    return 2;
  }
  int keys = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (keys < 0) {
    std::perror(argv[1]);
    return 2;
  }
  unsetenv("HDRSIFT_KEYS");
  std::string problem;
  if (!platform::DisplayStart(problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  Draw();
  for (;;) {
    if (poll && WaitKey() != 0xFF) continue;
    uint8_t b = ReadKey();
    if (write(keys, &b, 1) != 1) return 3;
    if (b != 0x00) continue;
    b = ReadKey();
    if (write(keys, &b, 1) != 1) return 3;
    if (b == 0x2D) break;
  }
  close(keys);
  platform::DisplayClose();
  return 0;
}
