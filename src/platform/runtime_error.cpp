#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"

namespace platform {

void RunTimeError(Status status, std::string_view place) {
  DisplayClose();
  std::string line = "Runtime error " + std::to_string(status) + " at " + std::string(place) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  std::exit(status ? status : 1);
}

void ProgramExit(int code) {
  DisplayClose();
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace platform
