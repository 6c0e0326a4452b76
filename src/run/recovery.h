// The next start after a run that did not finish: the journal it left in
// the main TPK directory is read, verified against the files a run of this
// tree makes, and its run put back (or its commit completed, or a run that
// never began cleared away). What cannot be verified is refused, with
// nothing changed.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "config/run_files.h"
#include "run/journal.h"

// The journal of an interrupted run, by its DOS name, when one waits in the
// main directory; empty when none does.
std::string WaitingJournal(const ProgramConfigRecord& config);

struct RecoveryResult {
  bool journalFound = false;
  std::vector<std::string> restored;  // the names of the files put back
  RunError failure;                   // status 0 and no note when everything was done
};
// The files a run on a subject makes, for checking a journal's names.
using ExpectedRunFiles = std::function<std::vector<RunFileSpec>(std::string_view subject)>;
// Finds the journal of a run that did not finish, in the main TPK
// directory, and puts its files back (or completes a finished run, or
// removes the journal of a run that never began). A journal that names
// anything but this tree's run files, or whose outcome cannot be proven
// from the files, is refused: nothing is changed, and `failure` names the
// journal with the reason.
RecoveryResult RecoverInterruptedRun(const ProgramConfigRecord& config, const TreeDirectories& tree,
                                     const ExpectedRunFiles& expected);

// What RecoverInterruptedRun would refuse, found with nothing changed: the
// journal's failure when it cannot be verified, or the first file of a run
// to be put back that cannot be proven to come back. No error when no
// journal waits or the next start can take it; then `freed` gets the host
// paths of the copies and temporary files it would take away.
[[nodiscard]] RunError VerifyInterruptedRun(const ProgramConfigRecord& config, const TreeDirectories& tree,
                                            const ExpectedRunFiles& expected, std::vector<std::string>& freed);

// "Restored A, B and C from an interrupted run."
std::string RestoredMessage(const std::vector<std::string>& names);
