#include "run/rollback.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "base/text.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/seal_sum.h"
#include "run/journal_format.h"

namespace {

using platform::FileIdentity;
using platform::Status;

constexpr const char* kJournalHeading = "HDR-SIFT journal 2";

using Stage = Journal::Stage;

std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string LastComponent(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// ---- the journal's text ----

std::string Hash(const std::string& text) {
  platform::SealSum sum;
  platform::AddToSeal(sum, text.data(), text.size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)sum.value);
  return hex;
}

std::string EntryLine(const JournalEntry& e) {
  const FileIdentity& b = e.before;
  return "file\t" + std::string(1, char(e.role)) + "\t" + std::string(1, char(e.dir)) + "\t" +
         (b.exists ? "1" : "0") + "\t" + std::to_string(b.size) + "\t" + std::to_string(b.mtimeSeconds) + "\t" +
         std::to_string(b.mtimeNanoseconds) + "\t" + EscapeName(e.name) + "\t" +
         (e.copyName.empty() ? "-" : EscapeName(e.copyName)) + "\n";
}

std::string JournalText(std::string_view subject, const std::vector<JournalEntry>& entries) {
  std::string text = std::string(kJournalHeading) + "\n" + "run\t" + EscapeName(subject) + "\n";
  for (const JournalEntry& e : entries) text += EntryLine(e);
  return text + "end\t" + std::to_string(entries.size()) + "\t" + Hash(text) + "\n";
}

bool ParseEntry(const std::string& line, JournalEntry& e) {
  std::vector<std::string> f = SplitFields(line);
  if (f.size() != 9 || f[0] != "file" || f[1].size() != 1 || f[2].size() != 1) return false;
  char role = f[1][0], dir = f[2][0];
  if (role != 'f' && role != 'b' && role != 't') return false;
  if (dir != 'm' && dir != 'l' && dir != 'c' && dir != 'w') return false;
  e.role = RunFileRole(role);
  e.dir = RunDir(dir);
  uint64_t size = 0, seconds = 0, nanoseconds = 0;
  if ((f[3] != "0" && f[3] != "1") || !ParseNumber(f[4], size) || !ParseNumber(f[5], seconds) || !ParseNumber(f[6], nanoseconds))
    return false;
  e.before.exists = f[3] == "1";
  e.before.regular = e.before.exists;
  e.before.size = size;
  e.before.mtimeSeconds = int64_t(seconds);
  e.before.mtimeNanoseconds = int64_t(nanoseconds);
  if (!UnescapeName(f[7], e.name)) return false;
  if (f[8] == "-") e.copyName.clear();
  else if (!UnescapeName(f[8], e.copyName)) return false;
  return true;
}

// Cut: the journal ends before its end line, as a journal being written
// does. Broken: its lines do not make a journal of this program.
enum class JournalState { Broken, Cut, Prepared, Ready, Committed };

struct ParsedJournal {
  JournalState state = JournalState::Broken;
  bool subjectKnown = false;
  std::string subject;
  std::vector<JournalEntry> entries;  // every whole entry line, even when cut
};

// Only whole lines count: a line without its newline was being written.
ParsedJournal ParseJournal(const std::string& text) {
  ParsedJournal p;
  WholeLines lines(text);
  std::string line;
  if (!lines.Next(line)) {
    // Nothing whole yet; what there is must be the start of a journal.
    p.state = std::string_view(kJournalHeading).substr(0, text.size()) == text ? JournalState::Cut
                                                                                : JournalState::Broken;
    return p;
  }
  if (line != kJournalHeading) return p;
  if (!lines.Next(line)) {
    p.state = JournalState::Cut;
    return p;
  }
  std::vector<std::string> run = SplitFields(line);
  if (run.size() != 2 || run[0] != "run" || !UnescapeName(run[1], p.subject)) return p;
  p.subjectKnown = true;
  for (;;) {
    size_t lineStart = lines.Offset();
    if (!lines.Next(line)) {
      p.state = JournalState::Cut;
      return p;
    }
    if (line.rfind("end\t", 0) == 0) {
      std::vector<std::string> f = SplitFields(line);
      if (f.size() != 3 || f[1] != std::to_string(p.entries.size()) || f[2] != Hash(text.substr(0, lineStart)))
        return p;
      break;
    }
    JournalEntry e;
    if (!ParseEntry(line, e)) return p;
    p.entries.push_back(std::move(e));
  }
  p.state = JournalState::Prepared;
  while (lines.Next(line)) {
    if (line == "ready" && p.state == JournalState::Prepared) p.state = JournalState::Ready;
    else if (line == "commit" && p.state == JournalState::Ready) p.state = JournalState::Committed;
    else {
      p.state = JournalState::Broken;
      return p;
    }
  }
  return p;
}

// ---- names ----

std::string DirectoryDos(const ProgramConfigRecord& config, RunDir dir) {
  switch (dir) {
    case RunDir::Main: return config.mainDir;
    case RunDir::Lists: return config.listsDir;
    case RunDir::Capture: return config.captureDir;
    case RunDir::Work: return "";
  }
  return "";
}

// The directories whose names a run changes: those of its files and their
// copies, and those of its temporary files, whose removal must reach the
// disc before the journal's does: a disc may keep the later change of one
// directory and lose the earlier one of another, and a temporary file that
// outlives the journal stands in the way of every later run.
std::set<std::string> DirectoriesOf(const std::vector<JournalEntry>& entries) {
  std::set<std::string> dirs;
  for (const JournalEntry& e : entries) dirs.insert(platform::HostDirectoryOf(e.hostPath));
  return dirs;
}

// ---- the steps ----

// The directories need no order among them: one wait for all.
Status SyncEach(const std::set<std::string>& dirs) {
  return platform::HostSyncTogether({}, std::vector<std::string>(dirs.begin(), dirs.end()));
}

Status SyncDirectories(const std::vector<JournalEntry>& entries) { return SyncEach(DirectoriesOf(entries)); }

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

Status RemoveJournal(const std::string& journalPath) {
  if (Status s = platform::HostRemove(journalPath)) return s;
  return platform::HostSyncDirectory(platform::HostDirectoryOf(journalPath));
}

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
bool RemoveCopiesAndJournal(const std::vector<JournalEntry>& entries, const std::string& journalPath) {
  bool done = true;
  std::set<std::string> removedIn;
  auto removeFile = [&](const std::string& path) {
    FileIdentity now;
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

// What putting one file back does, decided before anything is touched.
enum class Action { Nothing, Remove, PutCopyBack, DropCopy };

struct Plan {
  Action action = Action::Nothing;
  bool changed = false;  // the file differed from its start
};

// Decides how the file comes back, or why it cannot: a file that cannot be
// proven to come back as it was is a failure of that file.
RunError PlanEntry(const JournalEntry& e, Plan& plan) {
  plan = Plan{};
  FileIdentity now, copy;
  if (Status s = platform::HostIdentity(e.hostPath, now)) return FileError(s, e.dos);
  if (now.exists && !now.regular) return FileError(platform::kAccessDenied, e.dos);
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
  plan.changed = !sameFile && !now.SameStamp(e.before);
  plan.action = sameFile ? Action::DropCopy : Action::PutCopyBack;
  return {};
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

// `verifyFirst`: the start-up recovery checks every file before it changes
// any, and touches nothing more after a file that cannot be put back; the
// rollback of a run of this process puts back all it can.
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
    if (!s) s = Perform(e, plan);
    if (s && !failure) failure = FileError(s, e.dos);
    if (s && verifyFirst) return failure;
    if (!s && plan.changed && e.role == RunFileRole::File && restored) restored->push_back(LastComponent(e.dos));
  }
  if (failure) return failure;
  if (Status s = SyncDirectories(entries)) return FileError(s, entries.front().dos);
  if (Status s = RemoveJournal(journalPath)) return FileError(s, journalDos);
  return {};
}

// Only copies exist besides the untouched files: remove them. A copy that
// cannot be removed keeps the journal, which then lets the next start
// remove it; without the journal it would stand in every later run's way.
void UndoPreparation(const std::vector<JournalEntry>& entries, const std::string& journalPath) {
  bool removed = true;
  for (const JournalEntry& e : entries)
    if (!e.copyPath.empty() && platform::HostRemove(e.copyPath)) removed = false;
  if (removed && !SyncDirectories(entries)) (void)RemoveJournal(journalPath);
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

// ---- resolving the run's names ----

namespace {

// The names of one directory by their upper-case form.
using DirectoryIndex = std::map<std::string, std::vector<std::string>>;

struct Resolver {
  const ProgramConfigRecord& config;
  std::vector<RunFileSpec>& files;
  const TreeDirectories& tree;
  std::map<RunDir, DirectoryIndex> indexes;
  std::vector<int> state;  // 0 not yet, 1 under way, 2 done
  RunError error;          // the first one met

  void Fail(RunError e) {
    if (!error) error = std::move(e);
  }

  const DirectoryIndex& IndexOf(RunDir dir) {
    auto it = indexes.find(dir);
    if (it != indexes.end()) return it->second;
    DirectoryIndex& index = indexes[dir];
    std::vector<std::string> names;
    if (Status s = platform::HostDirectoryNames(tree.Of(dir), names)) Fail(FileError(s, DirectoryDos(config, dir)));
    for (std::string& n : names) index[UpperCase(n)].push_back(std::move(n));
    for (auto& [upper, spellings] : index) std::sort(spellings.begin(), spellings.end());
    return index;
  }

  // The spelling the directory has for the name, or empty; two spellings
  // are an error.
  std::string Existing(RunDir dir, const std::string& dos, const std::string& base) {
    const DirectoryIndex& index = IndexOf(dir);
    auto it = index.find(UpperCase(base));
    if (it == index.end()) return {};
    if (it->second.size() > 1) Fail(FileError(platform::kOk, dos, " is there as " + it->second[0] + " and as " + it->second[1]));
    return it->second.front();
  }

  // The case the directory's names are in: lower case when every name with
  // letters has only small ones, as in a tree that a DOS emulator's host
  // directory keeps in lower case; else upper case, as DOS writes names; a
  // directory without such names goes by its own name.
  std::string DirectoryStyle(RunDir dir) {
    bool lower = false, upper = false;
    for (const auto& [key, spellings] : IndexOf(dir))
      for (const std::string& n : spellings) {
        bool hasLower = std::any_of(n.begin(), n.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        bool hasUpper = std::any_of(n.begin(), n.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        lower = lower || (hasLower && !hasUpper);
        upper = upper || (hasUpper && !hasLower);
      }
    if (upper) return "A";
    if (lower) return "a";
    return LastComponent(tree.Of(dir));
  }

  std::string Spelling(size_t i) {
    RunFileSpec& f = files[i];
    if (state[i] == 2) return LastComponent(f.file.host);
    std::string base = f.file.Base();
    std::string spelled = Existing(f.file.dir, f.file.dos, base);
    if (spelled.empty()) {
      std::string reference;
      if (f.like >= 0 && size_t(f.like) < files.size() && state[size_t(f.like)] != 1 &&
          !tree.Of(files[size_t(f.like)].file.dir).empty()) {
        state[i] = 1;
        reference = Spelling(size_t(f.like));
      } else {
        reference = DirectoryStyle(f.file.dir);
        if (!f.style.empty()) {
          platform::HostName styled = platform::ResolveDosName(f.style);
          if (!styled.status && platform::HostIsDirectory(styled.path)) reference = LastComponent(styled.path);
        }
      }
      spelled = platform::SpellLike(base, reference);
    }
    f.file.host = JoinPath(tree.Of(f.file.dir), spelled);
    state[i] = 2;
    return spelled;
  }
};

}  // namespace

RunError ResolveRunFiles(const ProgramConfigRecord& config, std::vector<RunFileSpec>& files,
                         const TreeDirectories& tree) {
  Resolver r{config, files, tree, {}, std::vector<int>(files.size(), 0), {}};
  for (RunFileSpec& f : files) f.file.host.clear();
  for (size_t i = 0; i < files.size(); ++i) {
    // In a directory that is not there the run cannot make the file.
    if (tree.Of(files[i].file.dir).empty() || files[i].file.Base().empty()) continue;
    r.Spelling(i);
  }
  return r.error;
}

// ---- the run ----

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

// ---- the next start ----

namespace {

// Why a journal is refused, with its name; nothing has been changed.
RunError JournalRefused(const std::string& journalDos, const std::string& reason) {
  return FileError(platform::kOk, journalDos, " is not undone: " + reason);
}

// Every entry must be one of the files a run on the journal's subject makes
// in this tree, in its directory, in its role, with its copy's name.
bool MatchEntries(std::vector<JournalEntry>& entries, const std::vector<RunFileSpec>& expected,
                  const TreeDirectories& tree, std::string& reason) {
  std::set<std::string> seen;
  for (JournalEntry& e : entries) {
    const RunFileSpec* match = nullptr;
    for (const RunFileSpec& s : expected)
      if (s.file.dir == e.dir && s.role == e.role && platform::SameIgnoringCase(s.file.Base(), e.name)) match = &s;
    bool plain = !e.name.empty() && e.name.find('/') == std::string::npos && e.name.find('\0') == std::string::npos;
    if (!match || !plain) {
      reason = "it names " + Printable(e.name) + ", not a file of a run here";
      return false;
    }
    if (!seen.insert(UpperCase(e.name) + char(e.dir)).second) {
      reason = "it names " + Printable(e.name) + " twice";
      return false;
    }
    if (!e.copyName.empty() &&
        (e.role == RunFileRole::Temporary ||
         !platform::SameIgnoringCase(e.copyName, MarkedName(match->file.Base(), CopyMark(e.role))))) {
      reason = "it names " + Printable(e.copyName) + " as the copy of " + Printable(e.name);
      return false;
    }
    if (e.before.exists && (e.role == RunFileRole::Temporary || e.copyName.empty())) {
      reason = "it has no copy of " + Printable(e.name);
      return false;
    }
    const std::string& dir = tree.Of(e.dir);
    if (dir.empty()) {
      reason = "the directory of " + Printable(e.name) + " is missing";
      return false;
    }
    e.dos = match->file.dos;
    e.hostPath = JoinPath(dir, e.name);
    e.copyPath = e.copyName.empty() ? std::string() : JoinPath(dir, e.copyName);
  }
  return true;
}

// A run that never reached its first change: every file it names is as it
// was, and each copy there is a true copy of its file. Then the copies and
// the journal can go.
bool ProvenUnchanged(const std::vector<JournalEntry>& entries, std::string& reason) {
  for (const JournalEntry& e : entries) {
    FileIdentity now;
    if (platform::HostIdentity(e.hostPath, now) || !now.SameStamp(e.before)) {
      reason = Printable(e.name) + " is not as the journal found it";
      return false;
    }
    if (e.copyPath.empty()) continue;
    FileIdentity copy;
    if (platform::HostIdentity(e.copyPath, copy)) {
      reason = Printable(e.copyName) + " cannot be looked at";
      return false;
    }
    if (!copy.exists) continue;
    bool same = now.device == copy.device && now.inode == copy.inode;
    if (!same && copy.regular) {
      bool equal = false;
      if (!platform::HostSameBytes(e.hostPath, e.copyPath, equal)) same = equal;
    }
    if (!same) {
      reason = Printable(e.copyName) + " is not a copy of " + Printable(e.name);
      return false;
    }
  }
  return true;
}

// Traces of a run in the tree that a journal cut short does not account for:
// the rollback copies and temporary files of a run on the subject (or, with
// the subject cut away too, any name such a run's copies and new files have).
bool TracesOfARun(const ParsedJournal& p, const std::vector<RunFileSpec>& expected, const TreeDirectories& tree,
                  std::string& reason) {
  std::set<std::string> accounted;
  for (const JournalEntry& e : p.entries)
    if (!e.copyPath.empty()) accounted.insert(e.copyPath);
  for (RunDir dir : {RunDir::Main, RunDir::Lists, RunDir::Capture, RunDir::Work}) {
    const std::string& hostDir = tree.Of(dir);
    if (hostDir.empty()) continue;
    std::vector<std::string> names;
    if (platform::HostDirectoryNames(hostDir, names)) {
      reason = "its directories cannot be read";
      return true;
    }
    for (const std::string& n : names) {
      if (accounted.count(JoinPath(hostDir, n))) continue;
      bool trace = false;
      if (p.subjectKnown) {
        for (const RunFileSpec& s : expected) {
          if (s.file.dir != dir) continue;
          std::string base = s.file.Base();
          trace = trace || (s.role == RunFileRole::Temporary && platform::SameIgnoringCase(n, base)) ||
                  (s.role != RunFileRole::Temporary && platform::SameIgnoringCase(n, MarkedName(base, CopyMark(s.role))));
        }
      } else {
        char last = n.empty() ? 0 : n.back();
        trace = dir != RunDir::Work && (last == '#' || last == '~' || last == '$');
        trace = trace || (dir == RunDir::Work && platform::SameIgnoringCase(n.substr(0, 9), "MSG-PRIV."));
      }
      if (trace) {
        reason = Printable(n) + " is there";
        return true;
      }
    }
  }
  return false;
}

bool PlainSubject(const std::string& subject) {
  if (subject.empty() || subject.size() > 10) return false;
  for (unsigned char c : subject)
    if (c <= ' ' || c >= 0x7F || std::string_view("\\/:*?\"<>|.").find(char(c)) != std::string_view::npos) return false;
  return true;
}

}  // namespace

namespace {

// A journal found in the main directory, read and verified: what the next
// start would do with it, decided with nothing changed.
struct ExaminedJournal {
  bool found = false;
  std::string path;
  std::string dosName;
  ParsedJournal parsed;
  RunError failure;  // why it is refused, or a file that cannot come back
};

ExaminedJournal ExamineJournal(const ProgramConfigRecord& config, const TreeDirectories& tree,
                               const ExpectedRunFiles& expected) {
  ExaminedJournal x;
  if (tree.main.empty()) return x;
  x.path = JoinPath(tree.main, kJournalName);
  x.dosName = config.mainDir + kJournalName;
  FileIdentity id;
  if (Status s = platform::HostIdentity(x.path, id)) {
    x.found = true;
    x.failure = FileError(s, x.dosName);
    return x;
  }
  if (!id.exists) return x;
  x.found = true;
  if (!id.regular) {
    x.failure = JournalRefused(x.dosName, "it is not a file");
    return x;
  }
  std::string text;
  platform::SmallFileFault fault = platform::SmallFileFault::None;
  if (Status s = platform::HostReadAtMost(x.path, kLineFileLimit, text, fault)) {
    x.failure = fault == platform::SmallFileFault::NotAFile ? JournalRefused(x.dosName, "it is not a file")
                                                             : FileError(s, x.dosName);
    return x;
  }
  if (fault == platform::SmallFileFault::TooLarge) {
    x.failure = JournalRefused(x.dosName, "it is too large for a journal");
    return x;
  }
  ParsedJournal& p = x.parsed;
  p = ParseJournal(text);
  if (p.state == JournalState::Broken) {
    x.failure = JournalRefused(x.dosName, "not a journal of this program");
    return x;
  }
  if (p.subjectKnown && !PlainSubject(p.subject)) {
    x.failure = JournalRefused(x.dosName, "it is for " + Printable(p.subject) + ", not a list here");
    return x;
  }
  std::vector<RunFileSpec> files = p.subjectKnown ? expected(p.subject) : std::vector<RunFileSpec>{};
  std::string reason;
  if (!MatchEntries(p.entries, files, tree, reason)) {
    x.failure = JournalRefused(x.dosName, reason);
    return x;
  }
  switch (p.state) {
    case JournalState::Broken:
    case JournalState::Committed: break;
    case JournalState::Cut:
      if (TracesOfARun(p, files, tree, reason) || !ProvenUnchanged(p.entries, reason))
        x.failure = JournalRefused(x.dosName, "it is cut short and " + reason);
      break;
    case JournalState::Prepared:
      if (!ProvenUnchanged(p.entries, reason))
        x.failure = JournalRefused(x.dosName, "its run had not begun, but " + reason);
      break;
    case JournalState::Ready:
      // Every file is known to come back before any is touched.
      for (const JournalEntry& e : p.entries) {
        Plan plan;
        if (RunError r = PlanEntry(e, plan)) {
          x.failure = r;
          break;
        }
      }
      break;
  }
  return x;
}

}  // namespace

RunError VerifyInterruptedRun(const ProgramConfigRecord& config, const TreeDirectories& tree,
                              const ExpectedRunFiles& expected, std::vector<std::string>& freed) {
  ExaminedJournal x = ExamineJournal(config, tree, expected);
  // Whatever its state, the next start takes away every copy and temporary
  // file of a journal it can take.
  if (x.found && !x.failure)
    for (const JournalEntry& e : x.parsed.entries) {
      if (!e.copyPath.empty()) freed.push_back(e.copyPath);
      if (e.role == RunFileRole::Temporary) freed.push_back(e.hostPath);
    }
  return x.failure;
}

RecoveryResult RecoverInterruptedRun(const ProgramConfigRecord& config, const TreeDirectories& tree,
                                     const ExpectedRunFiles& expected) {
  RecoveryResult result;
  ExaminedJournal x = ExamineJournal(config, tree, expected);
  result.journalFound = x.found;
  result.failure = x.failure;
  if (!x.found || x.failure) return result;
  const ParsedJournal& p = x.parsed;
  switch (p.state) {
    case JournalState::Broken: break;
    case JournalState::Cut:
    case JournalState::Prepared:
      for (const JournalEntry& e : p.entries)
        if (!e.copyPath.empty())
          if (Status s = platform::HostRemove(e.copyPath)) {
            result.failure = FileError(s, MarkedName(e.dos, CopyMark(e.role)));
            return result;
          }
      if (Status s = SyncDirectories(p.entries)) result.failure = FileError(s, x.dosName);
      else if (Status s2 = RemoveJournal(x.path)) result.failure = FileError(s2, x.dosName);
      break;
    case JournalState::Committed:
      if (!RemoveCopiesAndJournal(p.entries, x.path)) result.failure = FileError(platform::kGeneralFailure, x.dosName);
      break;
    case JournalState::Ready:
      result.failure = Restore(p.entries, x.path, x.dosName, true, &result.restored);
      break;
  }
  return result;
}

std::string WaitingJournal(const ProgramConfigRecord& config) {
  const std::string name = config.mainDir + kJournalName;
  return platform::LookAt(name).status == platform::kOk ? name : std::string();
}

std::string RestoredMessage(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += Printable(names[i]);
  }
  return "Restored " + list + " from an interrupted run.";
}

