// The end of the program: the one place that ends it, and the ends that
// cannot finish it.
#pragma once
#include <string>

#include "base/run_error.h"

struct Program;
struct RunContext;

// Ends the run as `end` says: no error, and the run under way is made
// complete; an error line, and the run is put back; a run-time error report
// (which ends the program there); the user's Alt+X or Ctrl-C; a refusal of
// the command line. Then, but for the last two, " Press a key ", the user's
// screen back, and the keystrokes for TPK after a run of the home BBS.
// Returns the program's exit status.
[[nodiscard]] int EndRun(Program& program, RunError end);

// Ends the program with `status`: the one place that does. Every mode
// returns its status to the top of the driver, which comes here; only a
// signal, an exhausted key script and the run-time error report end the
// program from the platform, through AbandonProgram.
[[noreturn]] void EndProgram(int status);

// A key script used up in the middle of a key wait, where nothing can be
// returned to: the run under way is put back as a signal would put it back
// (AbandonProgram), and EndProgram ends with its status.
[[noreturn]] void EndWithKeyScriptUsedUp();

// The end of one run of `--batch all`: made complete, or put back with its
// error line (a run-time error too, which here does not end the program).
// Returns the run's exit status.
int EndOneRun(Program& program, const RunContext& context, RunError end);

// The program a signal, a run-time error report or an exhausted key script
// ends: such an end comes from the platform layer, in the middle of a step,
// where no parameter can bring the program along.
void SetProgramForSignals(Program* program);

// The ends that cannot finish the program (a signal, a run-time error, an
// exhausted key script): a run under way is put back, and the exit status
// says which it was. A run already marked complete stands: its results are
// written, and a signal then ends the program with status 0.
int AbandonProgram(int code, int signal, std::string& note);
