#include "driver/end_run.h"

#include <cstdio>
#include <cstring>

#include "config/terminal_config.h"
#include "console/screen.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/program.h"
#include "driver/rollback.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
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

// A run that reaches its end is complete: before the user reads its
// results it is made final, so that nothing after this (a closed terminal,
// a power cut at the pause) can undo it.
RunError CompleteRun() {
  if (!RunActive()) return {};
  if (Driver.DryRun) {
    if (RunError failure = RollBack()) return failure;
    View().Result(24, {{0, "Dry run: every file is as it was before the run."}});
    return {};
  }
  // RXMSG.TPK had no previous version: its kept backup must not pretend one.
  if (Run.BackupsMade && !ExistedAtStart(FileOps.RunFiles.TagFile))
    if (RunError e = DeleteFile(FileOps.KeptBackups.TagFile)) return e;
  return FinishRun();
}

void RestoreUserScreen() {
  platform::DisplayFinalScreen();
  if (Driver.VideoStateSaved) {
    platform::RestoreVideoState(Driver.VideoStateBuffer);
    platform::SelectDisplayPage0();
    platform::SetVideoMode(Driver.SavedVideoMode);
    platform::LoadRomFont(Driver.EndFont);
  }
  std::memcpy(platform::Video.memory.data(), Driver.SavedScreen.data(), Driver.SavedScreen.size());
  SetCursor(Driver.SavedCursor[0], Driver.SavedCursor[1]);
}

}  // namespace

void EndProgram(RunError end) {
  if (!end) end = CompleteRun();
  switch (end.kind) {
    case RunError::Kind::None: break;
    case RunError::Kind::File: FatalError(end); break;
    case RunError::Kind::RunTime: platform::RunTimeError(end.status, end.place);
    case RunError::Kind::Quit:
      // Ctrl-C or Alt+X: the end Alt+X gives, a run under way put back first.
      if (RunError failure = RollBack()) {
        FatalError(failure);
        break;
      }
      Run.SelectedBbs = "###";
      break;
    case RunError::Kind::Refused:
      std::fprintf(stderr, "hdr-sift: %s\n", end.note.c_str());
      platform::ProgramExit(end.status);
  }
  // The run's temporary files went with its journal: a start that made no
  // run has none, and removes nothing another run may be using.
  if (Run.SelectedBbs != "###") View().Pause();
  RestoreUserScreen();
  platform::DisplayClose();  // the user's own screen is back: what Finish writes stays there
  View().Finish();
  // Only a run that reached a choice in the menu can have processed the home
  // BBS; at the early ends both names are still empty.
  if (!Run.SelectedBbs.empty() && Run.SelectedBbs == TerminalConfig.HomeBbs && !Run.ErrorExit && !Driver.DryRun)
    for (const Keystroke& k : kKeysForTpk) platform::KeyboardPushKeystroke(k.character, k.scan);
  platform::ProgramExit(Driver.Batch && Run.ErrorExit ? kBatchStoppedByError : 0);
}

int AbandonProgram(int code, int signal, std::string& note) {
  const std::string stopped = "hdr-sift: stopped by signal " + std::to_string(signal);
  if (RunCommitted()) {
    if (Driver.Batch) View().Finish();
    if (!signal) return code;
    note = "hdr-sift: signal " + std::to_string(signal) + " came after the run was complete; its files stand";
    return 0;
  }
  const bool began = RunActive();
  RunError failure = RollBack();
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

