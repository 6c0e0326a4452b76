#include "run/undo.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "run/journal_format.h"

namespace {

constexpr const char* kRecordHeading = "HDR-SIFT undo 1";

// A file's identity as the record keeps it: device, inode, size and
// modification time; "-" for no file.
std::string IdentityText(const platform::FileIdentity& id) {
  if (!id.exists) return "-";
  return std::to_string(id.device) + "," + std::to_string(id.inode) + "," + std::to_string(id.size) + "," +
         std::to_string(id.mtimeSeconds) + "," + std::to_string(id.mtimeNanoseconds);
}

bool ReadIdentity(const std::string& text, platform::FileIdentity& id) {
  id = {};
  if (text == "-") return true;
  unsigned long long device = 0, inode = 0, size = 0;
  long long seconds = 0, nanoseconds = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%llu,%llu,%llu,%lld,%lld%c", &device, &inode, &size, &seconds, &nanoseconds,
                  &end) != 5)
    return false;
  id.exists = true;
  id.device = device;
  id.inode = inode;
  id.size = size;
  id.mtimeSeconds = seconds;
  id.mtimeNanoseconds = nanoseconds;
  return true;
}

// Nothing has changed since the record was written: the file the run left,
// or a byte copy of it with its size and time, as an undo that was put back
// from byte copies (where the file system has no hard links) leaves it.
bool UnchangedSince(const platform::FileIdentity& now, const platform::FileIdentity& then) {
  if (now.SameAs(then)) return true;
  return now.exists && then.exists && now.device == then.device && now.size == then.size &&
         now.mtimeSeconds == then.mtimeSeconds && now.mtimeNanoseconds == then.mtimeNanoseconds;
}

// What is at the file's name now; no file is an identity too ("-"). A file
// that cannot be looked at is the error of that file: the record must not
// guess.
RunError IdentityNow(const RunFile& file, platform::FileIdentity& id) {
  id = {};
  if (file.host.empty()) return {};
  if (platform::Status s = platform::HostIdentity(file.host, id)) return FileError(s, file.dos);
  return {};
}

RunError Refused(const std::string& why) { return Refusal(kUndoRefused, why); }

// The file an undo gives back under the spelling the record has for it,
// when nothing is at its name now: the spelling its directory had when the
// run began, whatever the directory's style is. A spelling that is not of
// the file's own name is not the record's.
bool TakeSpelling(RunFile& file, const std::string& spelling) {
  if (spelling.empty()) return true;
  if (!platform::SameIgnoringCase(spelling, file.Base()) || spelling.find('/') != std::string::npos) return false;
  file.host = platform::HostDirectoryOf(file.host) + "/" + spelling;
  return true;
}

}  // namespace

std::vector<ReplacedFile> ReplacedFiles(const RunPlan& plan) {
  std::vector<ReplacedFile> once;
  for (size_t place = 1; place <= kRunFileCount; ++place)
    for (const RunFileRow& row : kRunFileTable) {
      if (row.undoPlace != place) continue;
      const ReplacedFile r{plan.first.files.*row.name, plan.first.backups.*row.backup};
      bool seen = false;
      for (const ReplacedFile& o : once) seen = seen || (o.file.dos == r.file.dos && o.file.dir == r.file.dir);
      if (!seen && !r.file.dos.empty()) once.push_back(r);
    }
  return once;
}

RunError WriteUndoRecord(const RunPlan& plan, const Journal& journal) {
  std::string text = std::string(kRecordHeading) + "\nrun\t" + EscapeName(plan.first.selectedBbs) + "\n";
  for (const ReplacedFile& r : ReplacedFiles(plan)) {
    if (r.file.host.empty()) continue;
    const platform::FileIdentity before = journal.IdentityAtStart(r.file);
    platform::FileIdentity fileNow, backupNow;
    if (RunError e = IdentityNow(r.file, fileNow)) return e;
    if (fileNow.SameAs(before)) continue;  // the run left it alone
    if (RunError e = IdentityNow(r.backup, backupNow)) return e;
    // The kept backup holds the file as it was: it is that very file, or
    // the run wrote it (the private-mail pass copies RXMSG.TPK's first
    // version back into it).
    const bool replaced = before.exists && backupNow.exists &&
                          ((backupNow.device == before.device && backupNow.inode == before.inode) ||
                           !backupNow.SameAs(journal.IdentityAtStart(r.backup)));
    const char* what = replaced ? "replaced" : !before.exists ? "made" : "unkept";
    // The spelling the file had as the run began, for an undo that gives
    // it back.
    text += std::string(what) + "\t" + EscapeName(r.file.dos) + "\t" + IdentityText(fileNow) + "\t" +
            (replaced ? IdentityText(backupNow) : std::string("-")) + "\t" +
            EscapeName(platform::HostBaseName(r.file.host)) + "\n";
  }
  text += "end\n";
  const RunFile& record = plan.first.files.undoRecord;
  platform::RecordFile out;
  if (RunError e = CreateFile(out, 1, record)) return e;
  size_t written = 0;
  platform::Status s = platform::WriteBytes(out.file, text.data(), text.size(), written);
  platform::Status closed = platform::RecordClose(out);
  if (!s && written != text.size()) s = platform::kWriteError;
  if (s || closed) return FileError(s ? s : closed, record.dos);
  return {};
}

RunError PlanUndo(const RunContext& context, std::string& subject, std::vector<UndoStep>& steps) {
  steps.clear();
  subject.clear();
  const std::string recordName = context.config.mainDir + kUndoRecordName;
  platform::HostName host = platform::FileName(recordName).Resolve();
  std::string bytes;
  platform::SmallFileFault fault = platform::SmallFileFault::None;
  platform::Status s = host.status ? host.status : platform::HostReadAtMost(host.path, kLineFileLimit, bytes, fault);
  if (platform::Absent(s)) return Refused("nothing to undo: no complete run has left its record (" + recordName + ")");
  if (fault == platform::SmallFileFault::NotAFile) return Refused("cannot undo: " + recordName + " is not a file");
  if (s) return FileError(s, recordName);
  if (fault == platform::SmallFileFault::TooLarge) return Refused("cannot undo: " + recordName + " is too large for an undo record");

  WholeLines lines(bytes);
  std::string line;
  if (!lines.Next(line) || line != kRecordHeading)
    return Refused("cannot undo: " + recordName + " is not a record of this program");
  std::vector<std::string> run;
  if (lines.Next(line)) run = SplitFields(line);
  if (run.size() != 2 || run[0] != "run" || !UnescapeName(run[1], subject))
    return Refused("cannot undo: " + recordName + " names no run");
  const bool plain = std::none_of(subject.begin(), subject.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F;
  });
  if (subject.empty() || subject.size() > kSelectedBbsCapacity || !plain ||
      subject.find_first_of("/\\:.") != std::string::npos)
    return Refused("cannot undo: " + recordName + " names no list of this tree");
  // The record's names are looked up among the files of a run on its list
  // in this tree: a name of the record is never taken as a path.
  RunPlan plan;
  if (RunError e = ResolveRunPlan(context, subject, plan)) return e;
  const std::vector<ReplacedFile> files = ReplacedFiles(plan);

  bool ended = false;
  while (lines.Next(line)) {
    if (line == "end") {
      ended = true;
      break;
    }
    // A record of an older version has no spelling field.
    std::vector<std::string> fields = SplitFields(line);
    std::string name, spelling;
    platform::FileIdentity fileThen, backupThen;
    if ((fields.size() != 4 && fields.size() != 5) || !UnescapeName(fields[1], name) ||
        !ReadIdentity(fields[2], fileThen) || !ReadIdentity(fields[3], backupThen) ||
        (fields.size() == 5 && !UnescapeName(fields[4], spelling)))
      return Refused("cannot undo: a line of " + recordName + " cannot be read");
    const ReplacedFile* named = nullptr;
    for (const ReplacedFile& r : files)
      if (r.file.dos == name && !r.file.host.empty()) named = &r;
    if (!named)
      return Refused("cannot undo: " + recordName + " names " + Printable(name) + ", which is not a file of a run here");
    if (fields[0] == "unkept")
      return Refused("cannot undo: the run replaced " + named->file.dos + " without keeping a backup of it");
    const bool replaced = fields[0] == "replaced";
    if (!replaced && fields[0] != "made") return Refused("cannot undo: a line of " + recordName + " cannot be read");
    platform::FileIdentity fileNow, backupNow;
    if (RunError e = IdentityNow(named->file, fileNow)) return e;
    if (replaced)
      if (RunError e = IdentityNow(named->backup, backupNow)) return e;
    if (!UnchangedSince(fileNow, fileThen))
      return Refused("cannot undo: " + named->file.dos + " has changed since the run on " + subject + " (a later edit, a new capture or " +
                     "another program): nothing is undone");
    if (replaced && !UnchangedSince(backupNow, backupThen))
      return Refused("cannot undo: " + named->backup.dos + " has changed since the run on " + subject + ": nothing is undone");
    UndoStep step{named->file, replaced ? named->backup : RunFile{}};
    if (replaced && !fileNow.exists && !TakeSpelling(step.file, spelling))
      return Refused("cannot undo: a line of " + recordName + " cannot be read");
    steps.push_back(std::move(step));
  }
  if (!ended) return Refused("cannot undo: " + recordName + " is cut short");
  if (steps.empty()) return Refused("nothing to undo: the run on " + subject + " changed no file");
  return {};
}

RunError TakeUndo(const RunContext& context, const std::string& subject, const std::vector<UndoStep>& steps,
                  Journal& journal) {
  // The journal resolves the same names, under the same lock, as PlanUndo
  // did, and covers a file given back in its recorded spelling in that one.
  std::vector<RunFile> spelled;
  for (const UndoStep& step : steps) spelled.push_back(step.file);
  RunPlan plan;
  if (RunError e = StartJournalFor(context, subject, journal, plan, spelled)) return e;
  for (const UndoStep& step : steps)
    if (RunError e = step.backup.dos.empty() ? DeleteFile(step.file) : ReplaceFile(step.backup, step.file)) return e;
  if (RunError e = DeleteFile(plan.first.files.undoRecord)) return e;
  return journal.Finish();
}
