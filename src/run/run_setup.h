// The set-up of the run for the chosen list: its file names, the check for
// its capture file, and the journal with the rollback copies of every file
// the run may change. The menu's choice and the batch run's both start a
// run here; the registration in EXECAUTO.TPK is a run of its own.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "config/run_context.h"
#include "lists/dates.h"
#include "lists/run_pass.h"
#include "run/journal.h"
#include "run/run_names.h"

class Reporter;

// What the user chose: a list of the menu (or ADD_EXEC) and the cleaning.
struct RunChoice {
  std::string bbs;  // at most 10 characters
  Cleaning cleaning;
  bool verbose = false;  // keep the message numbers behind the counts
};

// The passes of a run: the chosen list's, and the private-mail list's for
// when new private mail turns up, its names resolved with the first's.
struct RunPlan {
  RunPass first;
  RunPass second;
};

enum class SetUpResult {
  Accepted,    // the run is set up: nothing has changed yet
  Refused,     // a BBS-specific configuration file does not allow this list
  Registered,  // ADD_EXEC: the registration in EXECAUTO.TPK is done
};

// The registration in EXECAUTO.TPK names its run by this subject.
inline constexpr std::string_view kRegistrationSubject = "ADD_EXEC";

// For the choice: what came of the set-up in `result`, or the error that
// stops the run before anything changed (no capture and no cleaning, a
// read-only file, a name in the way).
[[nodiscard]] RunError SetUpRun(const RunContext& context, const RunChoice& choice, Journal& journal, Reporter& report,
                                RunPlan& plan, SetUpResult& result);

// The files of a run on the list `bbs`, both passes', resolved in the tree
// and given to `plan`; nothing is changed. `specs`: the resolved files as
// the journal would begin over them.
[[nodiscard]] RunError ResolveRunPlan(const RunContext& context, const std::string& bbs, RunPlan& plan);
[[nodiscard]] RunError ResolveRunPlan(const RunContext& context, const std::string& bbs, RunPlan& plan,
                                      std::vector<RunFileSpec>& specs);

// The same, and the journal begun over them: the start of a run without its
// checks, for the undo of a run. A file of `spelled` is taken at the host
// path it has there (a file the undo gives back in its recorded spelling).
[[nodiscard]] RunError StartJournalFor(const RunContext& context, const std::string& bbs, Journal& journal,
                                       RunPlan& plan, const std::vector<RunFile>& spelled = {});

// Every file a run on `subject` (a list, or the registration) may change,
// with the kept backup that each change replaces, the temporary names its
// new files are written under, and the files of the private-mail pass. The
// journal of such a run names these files and no others.
std::vector<RunFileSpec> RunFileSpecsFor(const ProgramConfigRecord& config, std::string_view subject);
