// The set-up of the run for the chosen list: its file names, the check for
// its capture file, and the journal with the rollback copies of every file
// the run may change. The menu and the batch run both start a run here.
#pragma once
#include <string_view>
#include <vector>

#include "driver/rollback.h"

enum class SetUpResult {
  Accepted,    // the run is set up: nothing has changed yet
  Refused,     // a BBS-specific configuration file does not allow this list
  Registered,  // ADD_EXEC: the registration in EXECAUTO.TPK is done
};

// For Run.SelectedBbs: what came of the set-up, or the error that stops the
// run before anything changed (no capture and no cleaning, a read-only file).
[[nodiscard]] RunError SetUpRun(SetUpResult& result);

// The registration in EXECAUTO.TPK names its run by this subject.
inline constexpr std::string_view kRegistrationSubject = "ADD_EXEC";

// Every file a run on `subject` (a list, or the registration) may change,
// with the kept backup that each change replaces, the temporary names its
// new files are written under, and the files of the private-mail pass. The
// journal of such a run names these files and no others.
std::vector<RunFileSpec> RunFileSpecsFor(std::string_view subject);

// Finds the host names of the run's files, gives them to FileOps, and starts
// the journal.
[[nodiscard]] RunError StartJournal(std::string_view subject);
