/*
 * Takes back the last run from its undo record, or with a dry run only prints the steps.
 * UndoLastRun loads the tree's context, locks its directories, refuses while an interrupted run's
 * journal waits, and has PlanUndo list the steps. TakeUndo then carries them out under
 * `program.run.journal`, which puts the files back if a step fails. Failed turns each error into
 * its message and exit status, and Log records how a real undo ended.
 */
#include "driver/undo_last_run.h"

#include <cstdio>
#include <memory>

#include "base/exit_status.h"
#include "base/text.h"
#include "driver/fatal_error.h"
#include "driver/program_state.h"
#include "driver/run_log.h"
#include "driver/tree.h"
#include "run/undo.h"

namespace {

// A note may name a file as the undo record has it: escaped on its way out.
void Say(const std::string& text) { std::fprintf(stderr, "hdr-sift: %s\n", Printable(text).c_str()); }

// An error that brings its own exit status keeps it, as kBatchBusy from LockRunDirectories does; a
// plain error with status 0 ends as kUndoRefused.
int Failed(const RunError& e) {
  if (e.kind == RunError::Kind::Refused) {
    Say(e.note);
    return e.exitStatus;
  }
  if (e.kind == RunError::Kind::RunTime) {
    Say("Runtime error " + std::to_string(e.status) + " at " + e.place);
    return kBatchRunTimeError;
  }
  std::fprintf(stderr, "%s\n", ErrorText(e.status, e.name + e.note).c_str());
  return e.exitStatus ? e.exitStatus : kUndoRefused;
}

// A step with no backup name stands for a file that the run created, so undoing it means removal.
std::string StepLine(const UndoStep& step, bool dryRun) {
  if (step.backup.dos.empty())
    return std::string(dryRun ? "Would remove " : "Removed ") + step.file.dos + " (the run made it)";
  return std::string(dryRun ? "Would put back " : "Put back ") + step.file.dos + " from " + step.backup.dos;
}

// A run log that cannot be written is only reported; the exit status of the undo stays as it was.
void Log(Program& program, RunOutcome outcome, int status) {
  RunRecord record;
  record.mainDirectory = program.context.tree.main;
  record.bbs = program.run.choice.bbs;
  record.outcome = outcome;
  record.exitStatus = status;
  std::string problem;
  WriteRunLog(program.line.logFile, record, problem);
  if (!problem.empty()) Say(problem);
}

}  // namespace

int UndoLastRun(Program& program) {
  RunContext& context = program.context;
  program.view = std::make_unique<SilentReporter>();
  if (RunError e = ChooseConfigFile(program.line, true, context.configFile)) {
    Say(e.note);
    return kUsageError;
  }
  if (RunError e = LoadContext(context, *program.view)) return Failed(e);
  if (RunError e = LockRunDirectories({&context}, program.line.waitSeconds)) return Failed(e);
  if (const std::string journal = WaitingJournal(context.config); !journal.empty()) {
    Say("cannot undo: an interrupted run's journal waits (" + journal +
        "): start hdr-sift once to put that run back, then undo");
    return kUndoRefused;
  }
  std::string subject;
  std::vector<UndoStep> steps;
  if (RunError e = PlanUndo(context, subject, steps)) return Failed(e);
  // The dry run comes after the lock, the journal check and the plan, so it meets the same
  // refusals up to here as a real undo. It returns before the journal is started and leaves no
  // line in the run log.
  const bool dryRun = program.line.dryRun;
  if (dryRun) {
    for (const UndoStep& step : steps) std::printf("%s\n", StepLine(step, true).c_str());
    std::printf("Would remove %s%s\nDry run: nothing was changed\n", context.config.mainDir.c_str(), kUndoRecordName);
    return 0;
  }
  program.run.choice.bbs = subject;  // what an interruption's line in the run log names
  if (RunError e = TakeUndo(context, subject, steps, program.run.journal)) {
    // Read before RollBack: an active journal means TakeUndo had got as far as starting it, which
    // decides both the message and the logged outcome.
    const bool began = program.run.journal.Active();
    const int status = Failed(e);
    if (RunError failure = program.run.journal.RollBack())
      Say("not every file could be put back (" + ErrorMessage(failure.status) + failure.name +
          "): the next start of hdr-sift puts back the rest");
    else if (began)
      Say("every file is as it was before the undo");
    Log(program, began ? RunOutcome::RolledBack : RunOutcome::Refused, status);
    return status;
  }
  for (const UndoStep& step : steps) std::printf("%s\n", StepLine(step, false).c_str());
  std::printf("Undone: the run on %s\n", subject.c_str());
  Log(program, RunOutcome::Undone, 0);
  return 0;
}
