#include "run/journal.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/text.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "run/journal_text.h"
#include "run/restore.h"
#include "run/tree_paths.h"

namespace {

using platform::FileIdentity;
using platform::Status;
using restore::DirectoriesOf;
using restore::RemoveCopiesAndJournal;
using restore::Restore;
using restore::UndoPreparation;

using Stage = Journal::Stage;

// The preparation flushes the journal's directory before it makes the
// copies, and makes no other name after that: only the directories that
// got a copy have anything left to flush, together with the journal's
// "ready". The two need no order between them: until both are on the disc
// no file of the run has changed, and a start that finds "ready" with a
// copy lost finds its file as it was, and one that finds no "ready"
// removes the copies.
Status AppendReady(const std::vector<JournalEntry>& entries, const std::string& journalPath) {
  std::set<std::string> dirs;
  for (const JournalEntry& e : entries)
    if (!e.copyPath.empty()) dirs.insert(platform::HostDirectoryOf(e.copyPath));
  return platform::HostAppendDurably(journalPath, "ready\n", std::vector<std::string>(dirs.begin(), dirs.end()));
}

constexpr const char* kInTheWay = " is in the way: the run needs that name";

// A name that must be free: any type of file there is in the way.
RunError RefuseIfTaken(const std::string& hostPath, const std::string& dosName) {
  FileIdentity id;
  if (Status s = platform::HostIdentity(hostPath, id)) return FileError(s, dosName);
  if (id.exists) return FileError(platform::kOk, dosName, kInTheWay);
  return {};
}

// The journal's entries for the resolved files, or the error of the first
// file a run may not take: one that is not a regular file, one that is
// read-only, a temporary file's name that is taken already, or a rollback
// copy's name that is taken in any spelling. Nothing is changed.
// `freed`: host paths that an interrupted run's recovery frees before the
// run begins, which are not in its way.
RunError EntriesFor(const std::vector<RunFileSpec>& files, std::vector<JournalEntry>& entries,
                    const std::set<std::string>& freed = {}) {
  std::set<std::string> paths;
  for (const RunFileSpec& f : files) {
    if (f.file.host.empty() || !paths.insert(f.file.host).second) continue;
    JournalEntry e;
    e.role = f.role;
    e.dir = f.file.dir;
    e.dos = f.file.dos;
    e.hostPath = f.file.host;
    e.name = LastComponent(e.hostPath);
    if (Status s = platform::HostIdentity(e.hostPath, e.before)) return FileError(s, e.dos);
    if (freed.count(e.hostPath)) e.before = FileIdentity{};
    // Only regular files are the run's: a directory, FIFO, socket, device or
    // link at one of its names is an error of that file.
    if (e.before.exists && !e.before.regular) return FileError(platform::kAccessDenied, e.dos);
    if (e.role == RunFileRole::Temporary) {
      if (e.before.exists) return FileError(platform::kOk, e.dos, kInTheWay);
    } else if (e.before.exists) {
      if (!e.before.writable) return FileError(platform::kAccessDenied, e.dos);
      e.copyName = MarkedName(e.name, CopyMark(e.role));
      e.copyPath = JoinPath(platform::HostDirectoryOf(e.hostPath), e.copyName);
    }
    entries.push_back(std::move(e));
  }
  // A copy's name must be free in any spelling: a file there is the user's,
  // never replaced; and a copy that would be another file of the run cannot
  // protect it.
  std::map<std::string, std::vector<std::string>> namesIn;
  for (const JournalEntry& e : entries) {
    if (e.copyPath.empty()) continue;
    const std::string copyDos = MarkedName(e.dos, CopyMark(e.role));
    if (paths.count(e.copyPath)) return FileError(platform::kAccessDenied, copyDos);
    const std::string dir = platform::HostDirectoryOf(e.copyPath);
    if (!namesIn.count(dir))
      if (Status s = platform::HostDirectoryNames(dir, namesIn[dir])) return FileError(s, copyDos);
    for (const std::string& n : namesIn[dir])
      if (platform::SameIgnoringCase(n, e.copyName) && !freed.count(JoinPath(dir, n)))
        return FileError(platform::kOk, copyDos, kInTheWay);
  }
  return {};
}

}  // namespace

char CopyMark(RunFileRole role) { return role == RunFileRole::Backup ? '~' : '#'; }

RunError CheckJournalCouldBegin(const std::vector<RunFileSpec>& files, const std::vector<std::string>& freed) {
  std::vector<JournalEntry> entries;
  return EntriesFor(files, entries, std::set<std::string>(freed.begin(), freed.end()));
}

RunError Journal::Failed(platform::Status status, std::string name) {
  UndoPreparation(entries_, path_);
  *this = Journal{};
  return FileError(status, std::move(name));
}

RunError Journal::Begin(const ProgramConfigRecord& config, std::string_view subject,
                        const std::vector<RunFileSpec>& files, const TreeDirectories& tree) {
  const bool committedBefore = committed_;
  *this = Journal{};
  committed_ = committedBefore;
  if (tree.main.empty()) return FileError(platform::kPathNotFound, config.mainDir);
  std::vector<JournalEntry> entries;
  if (RunError e = EntriesFor(files, entries)) return e;

  const std::string journalDos = config.mainDir + kJournalName;
  const std::string journalPath = JoinPath(tree.main, kJournalName);
  if (RunError e = RefuseIfTaken(journalPath, journalDos)) return e;
  dosName_ = journalDos;
  path_ = journalPath;
  entries_ = std::move(entries);
  stage_ = Stage::Preparing;

  // The first wait on the disc: the journal and its name, both there
  // before any copy, which without them no start would account for.
  if (Status s = platform::HostWriteNewDurably(path_, JournalText(subject, entries_), {tree.main}))
    return Failed(s, dosName_);
  for (const JournalEntry& e : entries_)
    if (!e.copyPath.empty())
      if (Status s = platform::HostKeepCopy(e.hostPath, e.copyPath)) return Failed(s, e.dos);
  // The second: the copies' names and "ready", before the first change.
  if (Status s = AppendReady(entries_, path_)) return Failed(s, dosName_);
  stage_ = Stage::Ready;
  return {};
}

bool Journal::Active() const { return stage_ == Stage::Ready; }

bool Journal::Committed() const { return committed_; }

bool Journal::ExistedAtStart(const RunFile& file) const {
  for (const JournalEntry& e : entries_)
    if (e.hostPath == file.host) return e.before.exists;
  return false;
}

platform::FileIdentity Journal::IdentityAtStart(const RunFile& file) const {
  for (const JournalEntry& e : entries_)
    if (e.hostPath == file.host) return e.before;
  return {};
}

RunFile Journal::CopyOf(const RunFile& file) const {
  for (const JournalEntry& e : entries_)
    if (e.hostPath == file.host && !e.copyPath.empty()) return {MarkedName(e.dos, CopyMark(e.role)), e.copyPath, e.dir};
  return MarkedFile(file, '#');
}

RunError Journal::RollBack() {
  Journal journal = std::move(*this);
  *this = Journal{};
  committed_ = journal.committed_;
  switch (journal.stage_) {
    case Stage::None: return {};
    case Stage::Preparing: UndoPreparation(journal.entries_, journal.path_); return {};
    case Stage::Committing: (void)RemoveCopiesAndJournal(journal.entries_, journal.path_); return {};
    case Stage::Ready: break;
  }
  return Restore(journal.entries_, journal.path_, journal.dosName_, false, nullptr);
}

RunError Journal::Finish() {
  if (stage_ != Stage::Ready) return {};
  // Only files the run wrote need their data flushed: a file that is, under
  // its own name or another, one of those the run began with, unchanged, has
  // been on the disc all along.
  std::vector<FileIdentity> started;
  for (const JournalEntry& e : entries_)
    if (e.before.exists) started.push_back(e.before);
  std::vector<std::string> written;
  std::vector<std::string> writtenDos;
  for (const JournalEntry& e : entries_) {
    if (e.role == RunFileRole::Temporary) continue;
    FileIdentity now;
    if (Status s = platform::HostIdentity(e.hostPath, now)) return FileError(s, e.dos);
    bool untouched = std::any_of(started.begin(), started.end(), [&](const FileIdentity& b) { return b.SameAs(now); });
    if (!now.exists || untouched) continue;
    written.push_back(e.hostPath);
    writtenDos.push_back(e.dos);
  }
  // The third wait: the files the run wrote and every name it changed, in
  // any order among them, all before "commit". The fourth: "commit" itself,
  // which alone decides that the run stands. The fifth comes with the
  // removal of the copies and temporary files.
  const std::set<std::string> dirs = DirectoriesOf(entries_);
  size_t failed = 0;
  if (Status s = platform::HostSyncTogether(written, std::vector<std::string>(dirs.begin(), dirs.end()), &failed))
    return FileError(s, failed < written.size() ? writtenDos[failed] : dosName_);
  if (Status s = platform::HostAppendDurably(path_, "commit\n")) return FileError(s, dosName_);
  stage_ = Stage::Committing;
  committed_ = true;
  (void)RemoveCopiesAndJournal(entries_, path_);  // leftovers go at the next start
  entries_.clear();
  stage_ = Stage::None;
  return {};
}
