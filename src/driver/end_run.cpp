#include "driver/end_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "console/screen.h"
#include "driver/fatal_error.h"
#include "base/exit_status.h"
#include "driver/program_state.h"
#include "driver/tree.h"
#include "driver/run_log.h"
#include "platform/display.h"
#include "platform/runtime_error.h"
#include "platform/signals.h"
#include "platform/video.h"
#include "run/undo.h"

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
  Journal& journal = program.run.journal;
  if (!journal.Active()) return {};
  if (program.line.dryRun) {
    if (RunError failure = journal.RollBack()) return failure;
    program.view->DryRunPutBack();
    return {};
  }
  // RXMSG.TPK had no previous version: its kept backup must not pretend one.
  const RunPass& pass = program.run.plan.first;
  if (!journal.ExistedAtStart(pass.files.tagFile))
    if (RunError e = DeleteFile(pass.backups.tagFile)) return e;
  // What --undo needs to take the run back, made final with the run.
  if (RunError e = WriteUndoRecord(program.run.plan, journal)) return e;
  return journal.Finish();
}

void RestoreUserScreen(const UserScreen& user) {
  platform::DisplayFinalScreen();
  if (user.videoStateSaved) {
    platform::RestoreVideoState(user.videoStateBuffer);
    platform::SetVideoMode(user.savedVideoMode);
  }
  std::memcpy(platform::Video.memory.data(), user.savedScreen.data(), user.savedScreen.size());
  SetCursor(user.savedCursor[0], user.savedCursor[1]);
}

// The error line, the rollback, and the end of a run stopped by an error.
void Fail(Program& program, const RunError& error) {
  FatalError(error, *program.view, program.run.journal);
  program.errorExit = true;
  program.batchExit = error.exitStatus;
}

// What the run did, for the run log: the counts of a run whose results
// stand (or would, in a dry run), none for one put back.
RunRecord RecordOf(const Program& program, const RunContext& context, RunOutcome outcome, int exitStatus) {
  RunRecord r;
  r.mainDirectory = context.tree.main;
  r.bbs = !program.run.choice.bbs.empty() ? program.run.choice.bbs
          : program.Batch()               ? program.line.batchBbs
                                          : std::string();
  r.outcome = outcome;
  r.exitStatus = exitStatus;
  if (outcome != RunOutcome::Complete && outcome != RunOutcome::DryRun) return r;
  const RunPass& first = program.run.plan.first;
  const RunPass& second = program.run.plan.second;
  r.added = first.newHeaderCount;
  r.removed = first.removedHeaderCount;
  r.tagged = first.tagEntriesAdded;
  if (first.newPrivateMail) {
    r.privateCarried = second.newHeaderCount;
    r.tagged += second.tagEntriesAdded;
  }
  return r;
}

// A log that cannot be written is a notice, never a failed run; the
// screen run gives it once the user's screen is back.
void LogRun(Program& program, const RunContext& context, RunOutcome outcome, int exitStatus) {
  if (program.run.runLogged) return;  // the end that wrote it may go on through another
  program.run.runLogged = true;
  std::string problem;
  WriteRunLog(program.line.logFile, RecordOf(program, context, outcome, exitStatus), problem);
  if (problem.empty()) return;
  if (program.Batch()) program.view->Notice("hdr-sift: " + problem);
  else program.laterNotices.push_back("hdr-sift: " + problem);
}

RunOutcome FailedOutcome(bool began) { return began ? RunOutcome::RolledBack : RunOutcome::Refused; }

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out;
}

// `--batch all` stopped: the run under way is put back, the runs complete
// before it stand, and the note says which are which. The BBSs not reached
// are as they were.
int AbandonEveryBbs(Program& program, int code, int signal, std::string& note) {
  // A run marked complete stands, even while its copies are being removed.
  const bool committed = program.run.journal.Committed();
  std::vector<std::string>& complete = program.tally.completedRuns;
  if (committed && !program.run.choice.bbs.empty() && (complete.empty() || complete.back() != program.run.choice.bbs))
    complete.push_back(program.run.choice.bbs);
  const bool underWay = !committed && program.run.journal.Active();
  RunError failure = committed ? RunError{} : program.run.journal.RollBack();
  if (underWay) LogRun(program, *program.run.runContext, RunOutcome::Interrupted, code);
  if (committed) {
    LogRun(program, *program.run.runContext, RunOutcome::Complete, 0);  // unless its end logged it already
    program.view->RunEnded();  // its results stand: they are written out
  }
  // Every run had ended: what the runs did stands, and the status is theirs.
  if (signal && (program.tally.everyRunEnded || (committed && program.tally.lastRunUnderWay))) {
    note = "hdr-sift: signal " + std::to_string(signal) + " came after every run had ended; their files stand" +
           (program.tally.completedRuns.empty() ? "" : "; complete: " + Joined(program.tally.completedRuns));
    return program.tally.highestStatus;
  }
  std::string text = signal ? "hdr-sift: stopped by signal " + std::to_string(signal) : "hdr-sift: stopped";
  if (underWay && failure.status)
    text += "; " + program.run.choice.bbs + " not fully put back (" + ErrorMessage(failure.status) + failure.name +
            "): the next start of hdr-sift puts back the rest";
  else if (underWay)
    text += "; " + program.run.choice.bbs + " was put back as it was before its run";
  text += program.tally.completedRuns.empty() ? "; no run was complete"
                                        : "; complete: " + Joined(program.tally.completedRuns);
  note = text;
  return code;
}

}  // namespace

int EndOneRun(Program& program, const RunContext& context, RunError end) {
  Reporter& view = *program.view;
  program.run.runLogged = false;  // each run of --batch all has a line of its own
  if (!end) end = CompleteRun(program);
  const bool began = program.run.journal.Active();
  int status = 0;
  RunOutcome outcome = program.line.dryRun ? RunOutcome::DryRun : RunOutcome::Complete;
  switch (end.kind) {
    case RunError::Kind::None: break;
    case RunError::Kind::File:
      FatalError(end, view, program.run.journal);
      status = end.exitStatus ? end.exitStatus : kBatchStoppedByError;
      outcome = FailedOutcome(began);
      break;
    case RunError::Kind::RunTime:
      if (RunError failure = program.run.journal.RollBack())
        view.NotPutBack("Not put back: " + ErrorMessage(failure.status) + failure.name);
      view.Notice("Runtime error " + std::to_string(end.status) + " at " + end.place);
      status = kBatchRunTimeError;
      outcome = RunOutcome::RunTimeError;
      break;
    case RunError::Kind::Quit:
    case RunError::Kind::Refused:
      if (RunError failure = program.run.journal.RollBack()) FatalError(failure, view, program.run.journal);
      status = end.kind == RunError::Kind::Refused ? end.exitStatus : kBatchStoppedByError;
      if (!end.note.empty()) view.Notice(end.note);
      outcome = FailedOutcome(began);
      break;
  }
  LogRun(program, context, outcome, status);
  if (outcome != RunOutcome::Complete && outcome != RunOutcome::DryRun) view.RunPutBack();
  view.RunEnded();
  return status;
}

int EndRun(Program& program, RunError end) {
  if (!end) end = CompleteRun(program);
  const bool began = program.run.journal.Active();
  // A run that changed or could have changed files: a list was chosen, or a
  // batch run (for the list it names) stopped before it could choose one.
  // --batch all logs each of its runs as it ends; an error that comes back
  // here stopped the command before any run began, and is its own line.
  const bool stoppedEveryBbs = program.line.everyBbs && end && end.kind != RunError::Kind::Quit &&
                               !(end.kind == RunError::Kind::Refused && end.exitStatus == kUsageError);
  if (stoppedEveryBbs) program.run.runLogged = false;
  const bool logged = !program.run.idle &&
                      (program.line.everyBbs
                           ? stoppedEveryBbs
                           : (!program.run.choice.bbs.empty() ||
                              (program.Batch() && end && end.status != kUsageError)) &&
                                 (end.kind != RunError::Kind::Quit || began));
  const RunContext& context = program.context;
  bool quit = false;
  switch (end.kind) {
    case RunError::Kind::None:
      if (logged)
        LogRun(program, context,
               program.run.quitAtQuestion ? RunOutcome::Quit
               : program.line.dryRun      ? RunOutcome::DryRun
                                          : RunOutcome::Complete,
               0);
      break;
    case RunError::Kind::File:
      Fail(program, end);
      if (logged)
        LogRun(program, context, FailedOutcome(began),
               program.Batch() ? (program.batchExit ? program.batchExit : kBatchStoppedByError) : 0);
      break;
    case RunError::Kind::RunTime:
      if (logged)
        LogRun(program, context, RunOutcome::RunTimeError,
               program.Batch() ? kBatchRunTimeError : end.status ? int(end.status) : 1);
      return platform::ReportRunTimeError(end.status, end.place);
    case RunError::Kind::Quit:
      // Ctrl-C or Alt+X: the end Alt+X gives, a run under way put back first.
      if (RunError failure = program.run.journal.RollBack()) {
        Fail(program, failure);
        break;
      }
      if (logged) LogRun(program, context, RunOutcome::RolledBack, 0);
      quit = true;
      break;
    case RunError::Kind::Refused:
      if (logged) LogRun(program, context, RunOutcome::Refused, end.exitStatus);
      std::fprintf(stderr, "hdr-sift: %s\n", Printable(end.note).c_str());  // a refusal may name a file's bytes
      return end.exitStatus;
  }
  // The run's temporary files went with its journal: a start that made no
  // run has none, and removes nothing another run may be using.
  if (!quit) program.view->Pause();
  RestoreUserScreen(program.user);
  platform::DisplayClose();  // the user's own screen is back: what Finish writes stays there
  program.view->Finish();
  for (const std::string& notice : program.laterNotices) std::fprintf(stderr, "%s\n", Printable(notice).c_str());
  // Only a run that reached a choice in the menu can have processed the home
  // BBS; at the early ends both names are still empty.
  const std::string& chosen = program.run.choice.bbs;
  if (!quit && !chosen.empty() && chosen == program.context.terminal.homeBbs && !program.errorExit &&
      !program.line.dryRun)
    for (const Keystroke& k : kKeysForTpk) platform::KeyboardPushKeystroke(k.character, k.scan);
  int batchStatus = program.errorExit ? (program.batchExit ? program.batchExit : kBatchStoppedByError) : 0;
  if (program.line.everyBbs) batchStatus = std::max(batchStatus, program.tally.highestStatus);
  return program.Batch() ? batchStatus : 0;
}

void EndProgram(int status) { platform::ProgramExit(status); }

void EndWithKeyScriptUsedUp() {
  // Held as the platform holds them for an abandoned program: a signal now
  // must not run the rollback a second time.
  platform::HoldStopSignals();
  platform::SetAbandonHandler(nullptr);
  std::string note;
  const int status = AbandonProgram(kKeyScriptRanOut, 0, note);
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  std::fflush(stderr);
  EndProgram(status);
}

void SetProgramForSignals(Program* program) { gSignalledProgram = program; }

int AbandonProgram(int code, int signal, std::string& note) {
  const std::string stopped = "hdr-sift: stopped by signal " + std::to_string(signal);
  if (!gSignalledProgram) return code;
  Program& program = *gSignalledProgram;
  if (program.line.everyBbs) return AbandonEveryBbs(program, code, signal, note);
  if (program.run.journal.Committed()) {
    if (program.line.mode != CommandLine::Mode::Undo) LogRun(program, program.context, RunOutcome::Complete, 0);
    if (program.Batch()) program.view->Finish();
    if (!signal) return code;
    note = "hdr-sift: signal " + std::to_string(signal) + " came after the run was complete; its files stand";
    return 0;
  }
  const bool began = program.run.journal.Active();
  RunError failure = program.run.journal.RollBack();
  if (began) LogRun(program, program.context, signal ? RunOutcome::Interrupted : RunOutcome::RunTimeError, code);
  if (!signal) return code;
  if (failure.status)
    note = stopped + "; not every file could be put back (" + ErrorMessage(failure.status) + failure.name +
           "): the next start of hdr-sift puts back the rest";
  else if (began)
    note = stopped + "; every file was put back as it was before the " +
           (program.line.mode == CommandLine::Mode::Undo ? "undo" : "run");
  else
    note = stopped + "; no file had been changed";
  return code;
}
