// The ways the process ends: the ordinary exit, the run-time error report of
// an unguarded step, and abandoning the program on a signal. The layers above register what must happen before any of the
// unordinary ends (the rollback of an unfinished run).
#pragma once
#include <string>
#include <string_view>

#include "platform/dos_status.h"

namespace platform {

// Runs before the program is abandoned or stops with the run-time error
// report; it must not end the process itself. `signal` is the signal that
// ends the program, or 0. It returns the exit status to end with (for the
// run-time error report the status stays the report's), and may leave a
// line in `note` for standard error, written once the display is closed.
using AbandonHandler = int (*)(int code, int signal, std::string& note);
void SetAbandonHandler(AbandonHandler handler);

// The end of the process itself, std::exit by default. A harness may replace
// it (a fuzz target throws to get back to its loop); it must not return.
using ExitFunction = void (*)(int code);
void SetExitFunction(ExitFunction exitFunction);

// The exit status of the run-time error report; 0 (the default) exits with
// the DOS status itself.
void SetRunTimeErrorExitCode(int code);

// The run-time error report: the abandon handler runs, the terminal is given
// back, and one line names the status and the place. Returns the exit
// status, for the program's one exit.
[[nodiscard]] int ReportRunTimeError(Status status, std::string_view place);
// The same report, then the end of the process: for a step below the driver
// that cannot return (a batch run asked for a key).
[[noreturn]] void RunTimeError(Status status, std::string_view place);

// Ends the program with `code` after the display has been closed.
[[noreturn]] void ProgramExit(int code);

// Ends the program without finishing it (a signal, or a key script used up
// with no end given for it): the abandon handler runs first and decides the
// exit status, then as ProgramExit.
[[noreturn]] void Abandon(int code, int signal = 0);

}  // namespace platform
