#include "driver/end_run.h"

#include <cstdio>
#include <cstring>

#include "console/screen.h"
#include "driver/fatal_error.h"
#include "driver/program.h"
#include "platform/display.h"
#include "platform/runtime_error.h"
#include "platform/video.h"

namespace {

struct Keystroke {
  uint8_t character;
  uint8_t scan;
};

// Alt+L, Enter, Down, Enter: TPK then shows the updated list.
constexpr Keystroke kKeysForTpk[] = {{0x00, 0x26}, {0x0D, 0x00}, {0x00, 0x50}, {0x0D, 0x00}};

Program* gSignalledProgram = nullptr;

// A run that reaches its end is complete: before the user reads its
// results it is made final, so that nothing after this (a closed terminal,
// a power cut at the pause) can undo it.
RunError CompleteRun(Program& program) {
  Journal& journal = program.journal;
  if (!journal.Active()) return {};
  if (program.dryRun) {
    if (RunError failure = journal.RollBack()) return failure;
    program.view->DryRunPutBack();
    return {};
  }
  // RXMSG.TPK had no previous version: its kept backup must not pretend one.
  const RunPass& pass = program.plan.first;
  if (!journal.ExistedAtStart(pass.files.tagFile))
    if (RunError e = DeleteFile(pass.backups.tagFile)) return e;
  return journal.Finish();
}

void RestoreUserScreen(const UserScreen& user) {
  platform::DisplayFinalScreen();
  if (user.videoStateSaved) {
    platform::RestoreVideoState(user.videoStateBuffer);
    platform::SelectDisplayPage0();
    platform::SetVideoMode(user.savedVideoMode);
    platform::LoadRomFont(user.endFont);
  }
  std::memcpy(platform::Video.memory.data(), user.savedScreen.data(), user.savedScreen.size());
  SetCursor(user.savedCursor[0], user.savedCursor[1]);
}

// The error line, the rollback, and the end of a run stopped by an error.
void Fail(Program& program, const RunError& error) {
  FatalError(error, *program.view, program.journal);
  program.errorExit = true;
  program.batchExit = error.batchExit;
}

}  // namespace

void EndProgram(Program& program, RunError end) {
  if (!end) end = CompleteRun(program);
  bool quit = false;
  switch (end.kind) {
    case RunError::Kind::None: break;
    case RunError::Kind::File: Fail(program, end); break;
    case RunError::Kind::RunTime: platform::RunTimeError(end.status, end.place);
    case RunError::Kind::Quit:
      // Ctrl-C or Alt+X: the end Alt+X gives, a run under way put back first.
      if (RunError failure = program.journal.RollBack()) {
        Fail(program, failure);
        break;
      }
      quit = true;
      break;
    case RunError::Kind::Refused:
      std::fprintf(stderr, "hdr-sift: %s\n", end.note.c_str());
      platform::ProgramExit(end.status);
  }
  // The run's temporary files went with its journal: a start that made no
  // run has none, and removes nothing another run may be using.
  if (!quit) program.view->Pause();
  RestoreUserScreen(program.user);
  platform::DisplayClose();  // the user's own screen is back: what Finish writes stays there
  program.view->Finish();
  // Only a run that reached a choice in the menu can have processed the home
  // BBS; at the early ends both names are still empty.
  const std::string& chosen = program.choice.bbs;
  if (!quit && !chosen.empty() && chosen == program.context.terminal.homeBbs && !program.errorExit && !program.dryRun)
    for (const Keystroke& k : kKeysForTpk) platform::KeyboardPushKeystroke(k.character, k.scan);
  const int batchStatus = program.batchExit ? program.batchExit : kBatchStoppedByError;
  platform::ProgramExit(program.batch && program.errorExit ? batchStatus : 0);
}

void SetProgramForSignals(Program* program) { gSignalledProgram = program; }

int AbandonProgram(int code, int signal, std::string& note) {
  const std::string stopped = "hdr-sift: stopped by signal " + std::to_string(signal);
  if (!gSignalledProgram) return code;
  Program& program = *gSignalledProgram;
  if (program.journal.Committed()) {
    if (program.batch) program.view->Finish();
    if (!signal) return code;
    note = "hdr-sift: signal " + std::to_string(signal) + " came after the run was complete; its files stand";
    return 0;
  }
  const bool began = program.journal.Active();
  RunError failure = program.journal.RollBack();
  if (!signal) return code;
  if (failure.status)
    note = stopped + "; not every file could be put back (" + ErrorMessage(failure.status) + failure.name +
           "): the next start of hdr-sift puts back the rest";
  else if (began)
    note = stopped + "; every file was put back as it was before the run";
  else
    note = stopped + "; no file had been changed";
  return code;
}
