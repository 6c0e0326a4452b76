/*
 * Decides what an interrupted run's journal calls for, and carries it out. ExamineJournal reads,
 * parses and checks the journal without changing anything; VerifyInterruptedRun reports that
 * verdict, and RecoverInterruptedRun acts on it. A run that had not begun loses its copies, one
 * under way is restored from them, and a committed one has its clean-up finished. MatchEntries
 * must come before every step that touches a file, because it fills in the paths the later steps
 * use.
 */
#include "run/recovery.h"

#include <set>

#include "base/text.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "run/journal_format.h"
#include "run/journal_text.h"
#include "run/restore.h"
#include "run/tree_paths.h"

namespace {

using platform::FileIdentity;
using platform::Status;
using restore::Plan;
using restore::PlanEntry;
using restore::RemoveCopiesAndJournal;
using restore::RemoveJournal;
using restore::Restore;
using restore::SyncDirectories;

// Why a journal is refused, with its name; nothing has been changed.
RunError JournalRefused(const std::string& journalDos, const std::string& reason) {
  // The status is kOk because no file call failed; the reason alone tells the user what is wrong,
  // so it must read on after "is not undone:".
  return FileError(platform::kOk, journalDos, " is not undone: " + reason);
}

// Every entry must be one of the files a run on the journal's subject makes
// in this tree, in its directory, in its role, with its copy's name.
bool MatchEntries(std::vector<JournalEntry>& entries, const std::vector<RunFileSpec>& expected,
                  const TreeDirectories& tree, std::string& reason) {
  // Holds upper-case name plus directory letter: A.LST in the lists directory is "A.LSTl", so the
  // same name may appear in two directories but not twice in one, however it is spelled.
  std::set<std::string> seen;
  for (JournalEntry& e : entries) {
    const RunFileSpec* match = nullptr;
    for (const RunFileSpec& s : expected)
      if (s.file.dir == e.dir && s.role == e.role && platform::SameIgnoringCase(s.file.Base(), e.name)) match = &s;
    // An escaped name can decode to any byte, a slash or NUL included; either would make the
    // joined path lead somewhere other than a file directly in its directory.
    bool plain = !e.name.empty() && e.name.find('/') == std::string::npos && e.name.find('\0') == std::string::npos;
    if (!match || !plain) {
      reason = "it names " + Printable(e.name) + ", not a file of a run here";
      return false;
    }
    if (!seen.insert(UpperCase(e.name) + char(e.dir)).second) {
      reason = "it names " + Printable(e.name) + " twice";
      return false;
    }
    // The copy's name must be the one this program would derive from the expected file, since
    // recovery later removes or restores from whatever is at that path. A temporary file may have
    // no copy at all.
    if (!e.copyName.empty() &&
        (e.role == RunFileRole::Temporary ||
         !platform::SameIgnoringCase(e.copyName, MarkedName(match->file.Base(), CopyMark(e.role))))) {
      reason = "it names " + Printable(e.copyName) + " as the copy of " + Printable(e.name);
      return false;
    }
    // A file that existed can only come back from a copy, and a temporary file must not have
    // existed, as it is removed at every end.
    if (e.before.exists && (e.role == RunFileRole::Temporary || e.copyName.empty())) {
      reason = "it has no copy of " + Printable(e.name);
      return false;
    }
    const std::string& dir = tree.Of(e.dir);
    if (dir.empty()) {
      reason = "the directory of " + Printable(e.name) + " is missing";
      return false;
    }
    // The DOS name comes from the expected file, but the host path keeps the journal's spelling,
    // which may differ in case.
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
  // A failed look counts as a difference: what cannot be proven is refused.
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
    // The run may have stopped before this copy was made, or an earlier recovery may have removed
    // it already.
    if (!copy.exists) continue;
    // The same device and inode mean two names for one file, so there are no bytes to compare.
    // Otherwise the copy must be a regular file with equal contents, and a comparison that fails
    // leaves `same` false.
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
  // Copies named in whole entry lines are left to ProvenUnchanged, which compares them with their
  // files. Temporary files are not listed here, so one that is there counts as a trace.
  std::set<std::string> accounted;
  for (const JournalEntry& e : p.entries)
    if (!e.copyPath.empty()) accounted.insert(e.copyPath);
  for (RunDir dir : {RunDir::Main, RunDir::Lists, RunDir::Capture, RunDir::Work}) {
    const std::string& hostDir = tree.Of(dir);
    if (hostDir.empty()) continue;
    std::vector<std::string> names;
    // A directory that cannot be listed may hide a trace, so it is answered as if it held one.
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
        // With no subject there are no expected files to compare with, so the name's last
        // character decides. In the current directory that test is not used; there only names
        // starting with the nine characters "MSG-PRIV." count, in either case.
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

// Keeps a subject read from the journal from forming a path or a name with an extension:
// "ADD_EXEC" passes, "A.LST" and "..\X" do not. It is asked before the subject is used to work out
// the expected files.
bool PlainSubject(const std::string& subject) {
  if (subject.empty() || subject.size() > 10) return false;
  for (unsigned char c : subject)
    if (c <= ' ' || c >= 0x7F || std::string_view("\\/:*?\"<>|.").find(char(c)) != std::string_view::npos) return false;
  return true;
}

// A journal found in the main directory, read and verified: what the next
// start would do with it, decided with nothing changed.
struct ExaminedJournal {
  // Also true when something is at the journal's name but could not be examined; `failure` then
  // says why.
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
  // A failed look is not the same as no journal: it is reported as found, so that the callers do
  // not go on as if the tree were whole.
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
  // Without a subject the parser has stopped before the first entry, so the empty list here
  // refuses nothing, and TracesOfARun decides by the look of the names.
  std::vector<RunFileSpec> files = p.subjectKnown ? expected(p.subject) : std::vector<RunFileSpec>{};
  std::string reason;
  if (!MatchEntries(p.entries, files, tree, reason)) {
    x.failure = JournalRefused(x.dosName, reason);
    return x;
  }
  // A committed run's files are not compared with the journal, since its results stand and only
  // its leftovers go.
  switch (p.state) {
    case JournalState::Broken:
    case JournalState::Committed: break;
    case JournalState::Cut:
      // Traces are looked for first; `reason` is set by whichever check fails, and completes the
      // message.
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
        // The plan is dropped: this is a trial, and Restore does the work later. The first entry
        // that cannot come back ends the loop and refuses the whole journal, so that the tree is
        // not left half restored.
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

// Changes nothing. `freed` is added to, not cleared, and only when the journal can be taken;
// CheckJournalCouldBegin then overlooks those names, which would otherwise count as taken.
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

// Examines the journal afresh and does not rely on an earlier VerifyInterruptedRun. A refusal
// returns before the switch, with the tree untouched.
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
      // The files themselves are as they were, so just the copies go. The journal stays until they
      // are gone: if this stops halfway, the next start finds it and goes on, as a missing copy is
      // accepted.
      for (const JournalEntry& e : p.entries)
        if (!e.copyPath.empty())
          if (Status s = platform::HostRemove(e.copyPath)) {
            result.failure = FileError(s, MarkedName(e.dos, CopyMark(e.role)));
            return result;
          }
      // The journal is removed only after the directories are synced without error, so that it
      // does not vanish from the disc before the copies do.
      if (Status s = SyncDirectories(p.entries)) result.failure = FileError(s, x.dosName);
      else if (Status s2 = RemoveJournal(x.path)) result.failure = FileError(s2, x.dosName);
      break;
    case JournalState::Committed:
      // The call tells only whether it succeeded, so a general failure is reported under the
      // journal's name.
      if (!RemoveCopiesAndJournal(p.entries, x.path)) result.failure = FileError(platform::kGeneralFailure, x.dosName);
      break;
    case JournalState::Ready:
      result.failure = Restore(p.entries, x.path, x.dosName, true, &result.restored);
      break;
  }
  return result;
}

// Gives the journal's DOS name, or an empty string when the look does not succeed. The contents
// are not read, so a journal that recovery would refuse is named as well.
std::string WaitingJournal(const ProgramConfigRecord& config) {
  const std::string name = config.mainDir + kJournalName;
  return platform::LookAt(name).status == platform::kOk ? name : std::string();
}

std::string RestoredMessage(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    // Three names give "A, B and C": the second is preceded by a comma, the last by "and". Two
    // give "A and B".
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += Printable(names[i]);
  }
  return "Restored " + list + " from an interrupted run.";
}


