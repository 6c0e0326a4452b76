/*
 * Ends the program after a run-time error, a normal exit or an abandoned run. The first and last
 * call the registered handler and hold its note until the display is closed, then write it to
 * stderr. EndProcess comes last: it reports the file steps, releases the directory locks and
 * exits.
 */
#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/file_steps.h"
#include "platform/signals.h"
#include "platform/tree_lock.h"

namespace platform {
namespace {

AbandonHandler gAbandon = nullptr;
int gRunTimeErrorCode = 0;
ExitFunction gExit = nullptr;

// The handler runs once, whichever way out calls it first.
int RunAbandonHandler(int code, int signal, std::string& note) {
  HoldStopSignals();
  // Cleared before the call, so a handler that itself ends in RunTimeError is not started again.
  AbandonHandler handler = gAbandon;
  gAbandon = nullptr;
  return handler ? handler(code, signal, note) : code;
}

void WriteNote(const std::string& note) {
  if (note.empty()) return;
  std::fputs((note + "\n").c_str(), stderr);
  std::fflush(stderr);
}

[[noreturn]] void EndProcess(int code) {
  ReportFileSteps();
  ReleaseDirectoryLocks();
  // Should the exit function return, std::exit still ends the process.
  if (gExit) gExit(code);
  std::exit(code);
}

}  // namespace

void SetAbandonHandler(AbandonHandler handler) { gAbandon = handler; }

void SetRunTimeErrorExitCode(int code) { gRunTimeErrorCode = code; }

void SetExitFunction(ExitFunction exitFunction) { gExit = exitFunction; }

int ReportRunTimeError(Status status, std::string_view place) {
  std::string note;
  (void)RunAbandonHandler(0, 0, note);
  DisplayClose();
  WriteNote(note);
  std::string line = "Runtime error " + std::to_string(status) + " at " + std::string(place) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // A set code wins; otherwise status 5 gives 5 and status 0 gives 1, so the result is not 0.
  return gRunTimeErrorCode ? gRunTimeErrorCode : status != 0 ? int(status) : 1;
}

void RunTimeError(Status status, std::string_view place) { EndProcess(ReportRunTimeError(status, place)); }

void ProgramExit(int code) {
  HoldStopSignals();
  // A normal end drops the handler uncalled.
  gAbandon = nullptr;
  DisplayClose();
  std::fflush(stdout);
  EndProcess(code);
}

void Abandon(int code, int signal) {
  std::string note;
  // What the handler returns replaces the caller's exit code.
  code = RunAbandonHandler(code, signal, note);
  DisplayClose();
  std::fflush(stdout);
  WriteNote(note);
  std::fflush(stderr);
  EndProcess(code);
}

}  // namespace platform
