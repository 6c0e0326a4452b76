// Putting a run's files back from the journal's entries, and taking away
// what a run leaves behind it (its rollback copies, its temporary files and
// the journal itself), with the flushes that order those changes on the
// disc. Both the rollback of a run of this process and the next start's
// recovery of an interrupted one go through these steps.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/dos_status.h"
#include "run/journal.h"

namespace restore {

// The directories whose names a run changes: those of its files and their
// copies, and those of its temporary files, whose removal must reach the
// disc before the journal's does: a disc may keep the later change of one
// directory and lose the earlier one of another, and a temporary file that
// outlives the journal stands in the way of every later run.
std::set<std::string> DirectoriesOf(const std::vector<JournalEntry>& entries);

// Flushes the directories of the entries, all with one wait.
platform::Status SyncDirectories(const std::vector<JournalEntry>& entries);

// Removes the journal and flushes its directory.
platform::Status RemoveJournal(const std::string& journalPath);

// Removes the copies and the temporary files that are there as regular
// files, then the journal. A failure leaves the journal, so that the next
// start removes what is left.
//
// The directories in which something was removed are flushed together (the
// run's fifth and last wait for the disc) before the journal goes, so that
// a power cut leaves no copy or temporary file behind that no journal
// claims; a directory where nothing was there to remove has nothing to
// flush. The journal's own removal is not flushed: the journal is committed,
// and should a power cut bring it back, the next start finds its copies
// gone and removes it again, with the run's files as the run left them.
bool RemoveCopiesAndJournal(const std::vector<JournalEntry>& entries, const std::string& journalPath);

// What putting one file back does, decided before anything is touched.
enum class Action { Nothing, Remove, PutCopyBack, DropCopy };

struct Plan {
  Action action = Action::Nothing;
  bool changed = false;  // the file differed from its start
};

// Decides how the file comes back, or why it cannot: a file that cannot be
// proven to come back as it was is a failure of that file.
RunError PlanEntry(const JournalEntry& e, Plan& plan);

// Puts every entry's file back and removes the journal; the first failure is
// returned, and the journal then stays.
// `verifyFirst`: the start-up recovery checks every file before it changes
// any, and touches nothing more after a file that cannot be put back; the
// rollback of a run of this process puts back all it can.
RunError Restore(const std::vector<JournalEntry>& entries, const std::string& journalPath,
                 const std::string& journalDos, bool verifyFirst, std::vector<std::string>* restored);

// Only copies exist besides the untouched files: remove them. A copy that
// cannot be removed keeps the journal, which then lets the next start
// remove it; without the journal it would stand in every later run's way.
void UndoPreparation(const std::vector<JournalEntry>& entries, const std::string& journalPath);

}  // namespace restore
