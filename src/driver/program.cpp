#include "driver/program.h"

#include "console/screen.h"
#include "platform/display.h"
#include "platform/environment.h"
#include "platform/runtime_error.h"

int RunProgram(int, char**) {
  platform::CheckEnvironment();
  platform::DisplayStart();
  ClearWindow(0x3F, 0, 0, 79, 24);
  WriteAt(10, 10, "hello");
  PressAKey();
  platform::DisplayFinalScreen();
  platform::ProgramExit(0);
}
