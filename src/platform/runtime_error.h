// The run-time error report of an unguarded step: the terminal is given back,
// one line names the status and the place, and the status is the exit code.
#pragma once
#include <string_view>

#include "platform/dos_status.h"

namespace platform {

[[noreturn]] void RunTimeError(Status status, std::string_view place);

// An unguarded step: any status but 0 ends the program with the report.
inline void StopOnError(Status status, std::string_view place) {
  if (status) RunTimeError(status, place);
}

// Ends the program with `code` after the display has been closed.
[[noreturn]] void ProgramExit(int code);

}  // namespace platform
