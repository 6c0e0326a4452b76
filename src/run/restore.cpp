/*
 * Looks at each journal entry's file and copy on the disc, decides what putting the file back
 * takes, does it, and then takes the journal away. PlanEntry makes the decision as a Plan, Perform
 * turns that into at most one remove or replace, and Restore runs the two over the entries.
 * RemoveCopiesAndJournal serves a committed run instead, and UndoPreparation one that has changed
 * no file yet. In each path the journal goes last, so a failure before that leaves the next start
 * a record to work from.
 */
#include "run/restore.h"

#include "base/text.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "run/tree_paths.h"

namespace restore {

namespace {

using platform::FileIdentity;
using platform::Status;

// The directories need no order among them: one wait for all.
Status SyncEach(const std::set<std::string>& dirs) {
  return platform::HostSyncTogether({}, std::vector<std::string>(dirs.begin(), dirs.end()));
}

Status Perform(const JournalEntry& e, const Plan& plan) {
  switch (plan.action) {
    case Action::Nothing: return platform::kOk;
    case Action::Remove: return platform::HostRemove(e.hostPath);
    case Action::DropCopy: return platform::HostRemove(e.copyPath);
    case Action::PutCopyBack: return platform::HostReplace(e.copyPath, e.hostPath);
  }
  return platform::kOk;
}

}  // namespace

std::set<std::string> DirectoriesOf(const std::vector<JournalEntry>& entries) {
  std::set<std::string> dirs;
  // A copy lies beside its file, so the directory of hostPath covers both names, and the set keeps
  // a shared directory from being flushed twice.
  for (const JournalEntry& e : entries) dirs.insert(platform::HostDirectoryOf(e.hostPath));
  return dirs;
}

Status SyncDirectories(const std::vector<JournalEntry>& entries) { return SyncEach(DirectoriesOf(entries)); }

Status RemoveJournal(const std::string& journalPath) {
  if (Status s = platform::HostRemove(journalPath)) return s;
  return platform::HostSyncDirectory(platform::HostDirectoryOf(journalPath));
}

bool RemoveCopiesAndJournal(const std::vector<JournalEntry>& entries, const std::string& journalPath) {
  bool done = true;
  std::set<std::string> removedIn;
  auto removeFile = [&](const std::string& path) {
    FileIdentity now;
    // A status other than zero is a failure. A name that is missing or not a regular file is
    // passed over without one, and the last branch is reached only once the removal has succeeded.
    if (platform::HostIdentity(path, now)) done = false;
    else if (now.exists && now.regular && platform::HostRemove(path)) done = false;
    else if (now.exists && now.regular) removedIn.insert(platform::HostDirectoryOf(path));
  };
  for (const JournalEntry& e : entries) {
    if (!e.copyPath.empty()) removeFile(e.copyPath);
    if (e.role == RunFileRole::Temporary) removeFile(e.hostPath);
  }
  if (!done) return false;
  if (!removedIn.empty() && SyncEach(removedIn)) return false;
  return !platform::HostRemove(journalPath);
}

RunError PlanEntry(const JournalEntry& e, Plan& plan) {
  plan = Plan{};
  FileIdentity now, copy;
  if (Status s = platform::HostIdentity(e.hostPath, now)) return FileError(s, e.dos);
  if (now.exists && !now.regular) return FileError(platform::kAccessDenied, e.dos);
  // What was not there at the start has no copy: removing it is the whole way back. Only a
  // temporary file's removal does not count as a change.
  if (e.role == RunFileRole::Temporary || !e.before.exists) {
    plan.action = now.exists ? Action::Remove : Action::Nothing;
    plan.changed = now.exists && e.role != RunFileRole::Temporary;
    return {};
  }
  if (e.copyPath.empty()) return FileError(platform::kGeneralFailure, e.dos);
  if (Status s = platform::HostIdentity(e.copyPath, copy)) return FileError(s, e.dos);
  if (copy.exists && !copy.regular) return FileError(platform::kAccessDenied, e.dos);
  if (!copy.exists) {
    // Put back by an earlier attempt, or never touched: then it is as it was.
    if (now.SameStamp(e.before)) return {};
    return FileError(platform::kFileNotFound, MarkedName(e.dos, CopyMark(e.role)));
  }
  // The copy comes back whenever it is another file: a time kept to two
  // seconds (FAT) cannot tell a rewritten file of the same size from the
  // old one. A file that is its hard-linked copy was never touched: it keeps
  // its place, and only the copy's name goes.
  bool sameFile = now.exists && now.device == copy.device && now.inode == copy.inode;
  // This decides only whether the file is reported: one rewritten with its old size and time still
  // gets its copy back, but counts as unchanged.
  plan.changed = !sameFile && !now.SameStamp(e.before);
  plan.action = sameFile ? Action::DropCopy : Action::PutCopyBack;
  return {};
}

RunError Restore(const std::vector<JournalEntry>& entries, const std::string& journalPath,
                 const std::string& journalDos, bool verifyFirst, std::vector<std::string>* restored) {
  std::vector<Plan> plans(entries.size());
  if (verifyFirst)
    for (size_t i = 0; i < entries.size(); ++i)
      if (RunError r = PlanEntry(entries[i], plans[i])) return r;
  RunError failure;
  for (size_t i = 0; i < entries.size(); ++i) {
    const JournalEntry& e = entries[i];
    Plan& plan = plans[i];
    Status s = platform::kOk;
    if (!verifyFirst) {
      RunError planned = PlanEntry(e, plan);
      s = planned.status;
      if (planned && !failure) failure = planned;
    }
    // Every failure of PlanEntry carries a nonzero status, so a file without a valid plan is never
    // touched.
    if (!s) s = Perform(e, plan);
    if (s && !failure) failure = FileError(s, e.dos);
    if (s && verifyFirst) return failure;
    // Backups are put back unnamed, while a File the run created and that is now removed is named
    // too.
    if (!s && plan.changed && e.role == RunFileRole::File && restored) restored->push_back(LastComponent(e.dos));
  }
  if (failure) return failure;
  // A retry after a failure here finds the copies gone and the stamps matching, and so plans
  // nothing for those files.
  if (Status s = SyncDirectories(entries)) return FileError(s, entries.front().dos);
  if (Status s = RemoveJournal(journalPath)) return FileError(s, journalDos);
  return {};
}

void UndoPreparation(const std::vector<JournalEntry>& entries, const std::string& journalPath) {
  bool removed = true;
  for (const JournalEntry& e : entries)
    if (!e.copyPath.empty() && platform::HostRemove(e.copyPath)) removed = false;
  if (removed && !SyncDirectories(entries)) (void)RemoveJournal(journalPath);
}

}  // namespace restore
