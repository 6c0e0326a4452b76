// Undoing the last complete run of a tree. At its commit a run leaves, in
// HDR-SIFT.UND, what it replaced and what each of those files is like after
// it; --undo gives every such file its kept backup back (and the capture its
// own name), as one all-or-nothing step through the journal, when nothing
// has changed since. The record goes with the undo, so a tree's first run
// undone leaves the tree as it was before that run.
#pragma once
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "base/run_error.h"
#include "config/run_context.h"
#include "run/journal.h"
#include "run/run_setup.h"

// A file an undo may give back, with the kept backup that holds what it was.
struct ReplacedFile {
  RunFile file;
  RunFile backup;
};

// The files a run replaces, each with its kept backup, in the order of their
// rows' undo places: the list, its .NUM, RXMSG.TPK and the capture, and the
// private-mail list and its .NUM (the same files when the run was on the
// private-mail list itself).
std::vector<ReplacedFile> ReplacedFiles(const RunPlan& plan);

// Writes the record of the run about to be committed: for each file the run
// replaced (its kept backup now holds what it was) or made (nothing was there
// before), the file's and the backup's identity now. Part of the run: its
// journal covers the record too.
[[nodiscard]] RunError WriteUndoRecord(const RunPlan& plan, const Journal& journal);

// One step of an undo, for --undo --dry-run to list and --undo to take.
struct UndoStep {
  RunFile file;    // back to what its backup holds, or removed
  RunFile backup;  // empty dos when the file is removed
};

// The steps that undo the recorded run of the list `subject`; a refusal
// (nothing to undo, a file changed since, a record that is not of this
// tree) as a Refused error with its text.
[[nodiscard]] RunError PlanUndo(const RunContext& context, std::string& subject, std::vector<UndoStep>& steps);

// Takes the steps under a journal of their own, and removes the record;
// the caller rolls the journal back on an error.
[[nodiscard]] RunError TakeUndo(const RunContext& context, const std::string& subject,
                                const std::vector<UndoStep>& steps, Journal& journal);
