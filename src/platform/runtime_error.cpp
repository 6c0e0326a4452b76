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
void RunAbandonHandler() {
  HoldStopSignals();
  AbandonHandler handler = gAbandon;
  gAbandon = nullptr;
  if (handler) handler();
}

[[noreturn]] void EndProcess(int code) {
  ReportFileSteps();
  ReleaseTreeLock();
  if (gExit) gExit(code);
  std::exit(code);
}

}  // namespace

void SetAbandonHandler(AbandonHandler handler) { gAbandon = handler; }

void SetRunTimeErrorExitCode(int code) { gRunTimeErrorCode = code; }

void SetExitFunction(ExitFunction exitFunction) { gExit = exitFunction; }

void RunTimeError(Status status, std::string_view place) {
  RunAbandonHandler();
  DisplayClose();
  std::string line = "Runtime error " + std::to_string(status) + " at " + std::string(place) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  EndProcess(gRunTimeErrorCode ? gRunTimeErrorCode : status != 0 ? int(status) : 1);
}

void ProgramExit(int code) {
  HoldStopSignals();
  gAbandon = nullptr;
  DisplayClose();
  std::fflush(stdout);
  EndProcess(code);
}

void Abandon(int code) {
  RunAbandonHandler();
  DisplayClose();
  std::fflush(stdout);
  std::fflush(stderr);
  EndProcess(code);
}

}  // namespace platform
