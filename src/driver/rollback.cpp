#include "driver/rollback.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "config/program_config.h"
#include "driver/fatal_error.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/seal_sum.h"

namespace {

using platform::FileIdentity;
using platform::Status;

constexpr const char* kJournalHeading = "HDR-SIFT journal 1";

struct JournalEntry {
  RunFileRole role = RunFileRole::File;
  std::string dosName;
  std::string hostPath;
  std::string copyPath;  // empty for a temporary file
  FileIdentity before;   // what was there when the run began
};

// Preparing: the journal and the copies are being made, nothing else has
// changed. Ready: the run may change its files. Committing: the run is
// complete and its copies are being removed.
enum class Stage { None, Preparing, Ready, Committing };

struct Journal {
  Stage stage = Stage::None;
  std::string path;     // host path of the journal file
  std::string dosName;  // its name as the error line shows it
  std::vector<JournalEntry> entries;
};

Journal gJournal;

// ---- the journal's text ----

// Names may hold any byte but these, which are written as %HH.
std::string Escape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7F || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    unsigned value = 0;
    if (std::sscanf(text.substr(i + 1, 2).c_str(), "%2X", &value) != 1) return false;
    out += char(value);
    i += 2;
  }
  return true;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string Hash(const std::string& text) {
  platform::SealSum sum;
  platform::AddToSeal(sum, text.data(), text.size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)sum.value);
  return hex;
}

std::string EntryLine(const JournalEntry& e) {
  const FileIdentity& b = e.before;
  return "file\t" + std::string(1, char(e.role)) + "\t" + (b.exists ? "1" : "0") + "\t" +
         std::to_string(b.device) + "\t" + std::to_string(b.inode) + "\t" + std::to_string(b.size) + "\t" +
         std::to_string(b.mtimeSeconds) + "\t" + std::to_string(b.mtimeNanoseconds) + "\t" +
         Escape(e.hostPath) + "\t" + (e.copyPath.empty() ? "-" : Escape(e.copyPath)) + "\t" +
         Escape(e.dosName) + "\n";
}

std::string JournalText(const std::vector<JournalEntry>& entries) {
  std::string text = std::string(kJournalHeading) + "\n";
  for (const JournalEntry& e : entries) text += EntryLine(e);
  return text + "end\t" + std::to_string(entries.size()) + "\t" + Hash(text) + "\n";
}

bool ParseEntry(const std::string& line, JournalEntry& e) {
  std::vector<std::string> f = SplitTabs(line);
  if (f.size() != 11 || f[0] != "file" || f[1].size() != 1) return false;
  char role = f[1][0];
  if (role != 'f' && role != 'b' && role != 't') return false;
  e.role = RunFileRole(role);
  try {
    e.before.exists = f[2] == "1";
    e.before.device = std::stoull(f[3]);
    e.before.inode = std::stoull(f[4]);
    e.before.size = std::stoull(f[5]);
    e.before.mtimeSeconds = std::stoll(f[6]);
    e.before.mtimeNanoseconds = std::stoll(f[7]);
  } catch (...) {
    return false;
  }
  if (!Unescape(f[8], e.hostPath) || !Unescape(f[10], e.dosName)) return false;
  if (f[9] == "-") e.copyPath.clear();
  else if (!Unescape(f[9], e.copyPath)) return false;
  return !e.hostPath.empty();
}

enum class JournalState { Broken, Unfinished, Prepared, Ready, Committed };

// Unfinished: the journal was being written, so nothing of the tree has
// changed. Broken: complete, but its check does not match.
JournalState ParseJournal(const std::string& text, std::vector<JournalEntry>& entries) {
  entries.clear();
  size_t pos = 0;
  auto nextLine = [&](std::string& line) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) return false;
    line = text.substr(pos, nl - pos);
    pos = nl + 1;
    return true;
  };
  std::string line;
  if (!nextLine(line) || line != kJournalHeading) return JournalState::Unfinished;
  for (;;) {
    size_t lineStart = pos;
    if (!nextLine(line)) return JournalState::Unfinished;
    if (line.rfind("end\t", 0) == 0) {
      std::vector<std::string> f = SplitTabs(line);
      if (f.size() != 3 || f[1] != std::to_string(entries.size()) || f[2] != Hash(text.substr(0, lineStart)))
        return JournalState::Broken;
      break;
    }
    JournalEntry e;
    if (!ParseEntry(line, e)) return JournalState::Broken;
    entries.push_back(std::move(e));
  }
  JournalState state = JournalState::Prepared;
  while (nextLine(line)) {
    if (line == "ready" && state == JournalState::Prepared) state = JournalState::Ready;
    else if (line == "commit" && state == JournalState::Ready) state = JournalState::Committed;
    else return JournalState::Broken;
  }
  return state;
}

// ---- names ----

std::string LastComponent(std::string_view dosName) {
  size_t cut = dosName.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? dosName : dosName.substr(cut + 1));
}

std::string MarkLast(std::string name, char mark) {
  if (!name.empty()) name.back() = mark;
  return name;
}

std::string CopyPathFor(const std::string& hostPath, RunFileRole role) {
  std::string dir = platform::HostDirectoryOf(hostPath);
  std::string base = MarkLast(platform::HostBaseName(hostPath), role == RunFileRole::Backup ? '~' : '#');
  return dir == "/" ? "/" + base : dir + "/" + base;
}

// The host file of a DOS name, absolute; empty when its directory is
// missing, so that the run cannot make the file either.
std::string HostPathOf(std::string_view dosName) {
  platform::HostName host = platform::ResolveDosName(dosName);
  if (host.status) return {};
  return platform::HostAbsolute(host.path);
}

std::string JournalHostPath() {
  std::string dir = HostPathOf(ProgramConfig.MainDir);
  if (dir.empty()) return {};
  return dir == "/" ? std::string("/") + kJournalName : dir + "/" + kJournalName;
}

// The directories whose names a run changes: those of its tree files and of
// their copies. Temporary files are the run's own and need no flush.
std::set<std::string> DirectoriesOf(const std::vector<JournalEntry>& entries) {
  std::set<std::string> dirs;
  for (const JournalEntry& e : entries) {
    if (e.role == RunFileRole::Temporary) continue;
    dirs.insert(platform::HostDirectoryOf(e.hostPath));
    if (!e.copyPath.empty()) dirs.insert(platform::HostDirectoryOf(e.copyPath));
  }
  return dirs;
}

// ---- the steps ----

Status SyncDirectories(const std::vector<JournalEntry>& entries) {
  for (const std::string& dir : DirectoriesOf(entries))
    if (Status s = platform::HostSyncDirectory(dir)) return s;
  return platform::kOk;
}

// Removes the copies and the temporary files, then the journal. A failure
// leaves the journal, so that the next start removes what is left.
bool RemoveCopiesAndJournal(const std::vector<JournalEntry>& entries, const std::string& journalPath) {
  bool done = true;
  for (const JournalEntry& e : entries) {
    if (!e.copyPath.empty() && platform::HostRemove(e.copyPath)) done = false;
    if (e.role == RunFileRole::Temporary && platform::HostRemove(e.hostPath)) done = false;
  }
  if (!done || SyncDirectories(entries)) return false;
  if (platform::HostRemove(journalPath)) return false;
  return !platform::HostSyncDirectory(platform::HostDirectoryOf(journalPath));
}

// Only copies exist besides the untouched files: remove them.
void UndoPreparation(const std::vector<JournalEntry>& entries, const std::string& journalPath) {
  (void)RemoveCopiesAndJournal(entries, journalPath);  // leftovers are removed at the next start
}

// Puts one file back. `changed` tells whether it differed from its start.
Status RestoreEntry(const JournalEntry& e, bool& changed) {
  changed = false;
  FileIdentity now;
  if (Status s = platform::HostIdentity(e.hostPath, now)) return s;
  if (e.role == RunFileRole::Temporary) return now.exists ? platform::HostRemove(e.hostPath) : Status(platform::kOk);
  if (!e.before.exists) {
    if (!now.exists) return platform::kOk;
    changed = true;
    return platform::HostRemove(e.hostPath);
  }
  FileIdentity copy;
  if (Status s = platform::HostIdentity(e.copyPath, copy)) return s;
  if (!copy.exists) return platform::kOk;  // put back by an earlier attempt
  // A file as it was (a hard-linked copy of it is the file itself) keeps its
  // place; only its copy goes.
  changed = !now.SameAs(e.before);
  if (!changed || (now.exists && now.device == copy.device && now.inode == copy.inode))
    return platform::HostRemove(e.copyPath);
  return platform::HostReplace(e.copyPath, e.hostPath);
}

// `stopAtFailure`: the start-up recovery touches nothing more after a file
// that cannot be put back.
RollbackFailure Restore(const std::vector<JournalEntry>& entries, const std::string& journalPath,
                        bool stopAtFailure, std::vector<std::string>* restored) {
  RollbackFailure failure;
  for (const JournalEntry& e : entries) {
    bool changed = false;
    Status s = RestoreEntry(e, changed);
    if (s && !failure.status) {
      failure.status = s;
      failure.name = e.dosName;
      if (stopAtFailure) return failure;
    }
    if (!s && changed && e.role == RunFileRole::File && restored) restored->push_back(LastComponent(e.dosName));
  }
  if (failure.status) return failure;
  if (Status s = SyncDirectories(entries)) return {s, entries.front().dosName};
  if (Status s = platform::HostRemove(journalPath)) return {s, journalPath};
  if (Status s = platform::HostSyncDirectory(platform::HostDirectoryOf(journalPath))) return {s, journalPath};
  return {};
}

[[noreturn]] void PreparationFailed(Status status, const std::string& name) {
  UndoPreparation(gJournal.entries, gJournal.path);
  gJournal = Journal{};
  FatalError(status, name);
}

std::vector<JournalEntry> ResolveEntries(const std::vector<RunFileSpec>& files) {
  std::vector<JournalEntry> entries;
  std::set<std::string> seen;
  for (const RunFileSpec& f : files) {
    JournalEntry e;
    e.role = f.role;
    e.dosName = f.dosName;
    e.hostPath = HostPathOf(f.dosName);
    if (e.hostPath.empty() || !seen.insert(e.hostPath).second) continue;
    entries.push_back(std::move(e));
  }
  return entries;
}

void CheckNames(const std::vector<JournalEntry>& entries) {
  std::set<std::string> paths;
  for (const JournalEntry& e : entries) paths.insert(e.hostPath);
  for (const JournalEntry& e : entries) {
    // A name whose copy would be itself or another file of the run cannot
    // be protected.
    if (!e.copyPath.empty() && !paths.insert(e.copyPath).second)
   FatalError(platform::kAccessDenied, RollbackCopyName(e.dosName));
  }
}

}  // namespace

void BeginRun(const std::vector<RunFileSpec>& files) {
  gJournal = Journal{};
  std::vector<JournalEntry> entries = ResolveEntries(files);
  for (JournalEntry& e : entries) {
    if (Status s = platform::HostIdentity(e.hostPath, e.before)) FatalError(s, e.dosName);
    if (e.role == RunFileRole::Temporary) continue;
    if (e.before.exists && !e.before.writable) FatalError(platform::kAccessDenied, e.dosName);
    if (e.before.exists) e.copyPath = CopyPathFor(e.hostPath, e.role);
  }
  CheckNames(entries);

  gJournal.dosName = ProgramConfig.MainDir + kJournalName;
  gJournal.path = JournalHostPath();
  if (gJournal.path.empty()) FatalError(platform::kPathNotFound, ProgramConfig.MainDir);
  gJournal.entries = std::move(entries);
  gJournal.stage = Stage::Preparing;

  if (Status s = platform::HostWriteDurably(gJournal.path, JournalText(gJournal.entries)))
    PreparationFailed(s, gJournal.dosName);
  if (Status s = platform::HostSyncDirectory(platform::HostDirectoryOf(gJournal.path)))
    PreparationFailed(s, gJournal.dosName);
  for (const JournalEntry& e : gJournal.entries)
    if (!e.copyPath.empty())
      if (Status s = platform::HostKeepCopy(e.hostPath, e.copyPath)) PreparationFailed(s, e.dosName);
  if (Status s = SyncDirectories(gJournal.entries)) PreparationFailed(s, gJournal.dosName);
  if (Status s = platform::HostAppendDurably(gJournal.path, "ready\n")) PreparationFailed(s, gJournal.dosName);
  gJournal.stage = Stage::Ready;
}

bool RunActive() { return gJournal.stage == Stage::Ready; }

bool ExistedAtStart(std::string_view dosName) {
  std::string host = HostPathOf(dosName);
  for (const JournalEntry& e : gJournal.entries)
    if (e.hostPath == host) return e.before.exists;
  return false;
}

std::string RollbackCopyName(std::string_view dosName) { return MarkLast(std::string(dosName), '#'); }

RollbackFailure RollBack() {
  Journal journal = gJournal;
  gJournal = Journal{};
  switch (journal.stage) {
    case Stage::None: return {};
    case Stage::Preparing: UndoPreparation(journal.entries, journal.path); return {};
    case Stage::Committing: (void)RemoveCopiesAndJournal(journal.entries, journal.path); return {};
    case Stage::Ready: break;
  }
  return Restore(journal.entries, journal.path, false, nullptr);
}

void FinishRun() {
  if (gJournal.stage != Stage::Ready) return;
  // Only files the run wrote need their data flushed: a file that is, under
  // its own name or another, one of those the run began with, unchanged, has
  // been on the disc all along.
  std::vector<FileIdentity> started;
  for (const JournalEntry& e : gJournal.entries)
    if (e.before.exists) started.push_back(e.before);
  for (const JournalEntry& e : gJournal.entries) {
    if (e.role == RunFileRole::Temporary) continue;
    FileIdentity now;
    if (Status s = platform::HostIdentity(e.hostPath, now)) FatalError(s, e.dosName);
    bool untouched = std::any_of(started.begin(), started.end(), [&](const FileIdentity& b) { return b.SameAs(now); });
    if (!now.exists || untouched) continue;
    if (Status s = platform::HostSync(e.hostPath)) FatalError(s, e.dosName);
  }
  if (Status s = SyncDirectories(gJournal.entries)) FatalError(s, gJournal.dosName);
  if (Status s = platform::HostAppendDurably(gJournal.path, "commit\n")) FatalError(s, gJournal.dosName);
  gJournal.stage = Stage::Committing;
  (void)RemoveCopiesAndJournal(gJournal.entries, gJournal.path);  // leftovers go at the next start
  gJournal = Journal{};
}

void AbandonRun() { (void)RollBack(); }

RecoveryResult RecoverInterruptedRun() {
  RecoveryResult result;
  std::string path = JournalHostPath();
  if (path.empty()) return result;
  std::string text;
  Status read = platform::HostReadAll(path, text);
  if (platform::Absent(read)) return result;
  result.journalFound = true;
  std::string dosName = ProgramConfig.MainDir + kJournalName;
  if (read) {
    result.failure = {read, dosName};
    return result;
  }
  std::vector<JournalEntry> entries;
  switch (ParseJournal(text, entries)) {
    case JournalState::Broken: result.failure = {platform::kReadError, dosName}; break;
    case JournalState::Unfinished:
    case JournalState::Prepared: UndoPreparation(entries, path); break;
    case JournalState::Committed: (void)RemoveCopiesAndJournal(entries, path); break;
    case JournalState::Ready: result.failure = Restore(entries, path, true, &result.restored); break;
  }
  return result;
}

std::string RestoredMessage(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return "Restored " + list + " from an interrupted run.";
}

void ResetRollback() { gJournal = Journal{}; }
