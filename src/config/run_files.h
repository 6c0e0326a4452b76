// File operations and the names of a run's files. A changed file has its own
// name, a kept backup (last character "_") that holds the previous version
// after the run, and a rollback copy (last character "#", "~" for a kept
// backup) during the run; a file the run makes is written under its
// temporary name (last character "$") until it is complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "config/program_config.h"
#include "platform/dos_names.h"
#include "platform/record_file.h"

// The run's own file in the current directory: the private mail collected
// from the capture, and the capture of the private-mail pass.
inline constexpr const char* kPrivateMailFile = "MSG-PRIV.TMP";

// In the main directory: what the last complete run replaced, for --undo.
inline constexpr const char* kUndoRecordName = "HDR-SIFT.UND";

// The directories a run writes in, which its journal names its files by.
enum class RunDir : char {
  Main = 'm',     // TPK's main directory
  Lists = 'l',    // the lists directory
  Capture = 'c',  // the capture directory
  Work = 'w',     // the current directory, of the temporary files
};

// A file of a run: its DOS name, as the messages show it, and the host path
// that the run's set-up found for it once, so that every step of the run
// reaches the same spelling of the name.
struct RunFile {
  std::string dos;
  std::string host;  // empty until the set-up has resolved it
  RunDir dir = RunDir::Lists;

  // The host path when resolved, else the DOS name to be looked up.
  platform::FileName Name() const {
    return host.empty() ? platform::FileName(dos) : platform::FileName::Host(host);
  }
  // The file name within its directory.
  std::string Base() const;
};

// The full names of the run's files, one field for each row of
// kRunFileTable that the set-up names (the table says which, and how).
struct RunFileNames {
  RunFile execAuto;     // TPK's EXECAUTO.TPK in the main directory
  RunFile list;         // the list being updated, .LST
  RunFile capture;      // the capture file; MSG-PRIV.TMP in the private-mail pass
  RunFile num;          // the list's .NUM file
  RunFile tagFile;      // RXMSG.TPK
  RunFile privateList;  // the private-mail list's .LST
  RunFile privateNum;   // and its .NUM
  RunFile undoRecord;   // HDR-SIFT.UND: the record of the run for --undo
};

// The kept backups: each name with its last character replaced by '_'.
struct KeptBackupNames {
  std::string shortName;  // the selected name itself so marked, as the result line shows it
  RunFile execAuto;
  RunFile list;
  RunFile capture;
  RunFile num;
  RunFile tagFile;
  RunFile privateList;
  RunFile privateNum;
};

// Every file a run may touch, one row each: the set-up's names
// (BuildRunFiles), the journal's files (RunFileSpecsFor), the host paths the
// passes are given, and the files an undo gives back are all read from
// these rows. The rows are in the order the journal lists the files, which
// is the order their rollback copies are made in.
enum class RunFileId : uint8_t { ExecAuto, List, Capture, Num, TagFile, PrivateList, PrivateNum, UndoRecord, PrivateMail };
inline constexpr size_t kRunFileCount = 9;

// How a row's DOS name is made, in the configured directory of its RunDir.
enum class NameRule : uint8_t {
  Fixed,          // the name `text`
  OfList,         // the run's list, with the extension `text`
  OfPrivateList,  // the private-mail list, with the extension `text`
  Capture,        // the capture the set-up is given (the list's, or the collected mail)
};

// Which run a file belongs to: a run on a list, or the registration in
// EXECAUTO.TPK, which is a run of its own.
enum class RunKind : uint8_t { List, Registration };

struct RunFileRow {
  RunFileId id;
  RunKind run;
  RunDir dir;
  NameRule rule;
  const char* text;
  // Where the set-up keeps the name; null for a file of the run alone.
  RunFile RunFileNames::*name;
  // Where its kept backup's name is; null when the set-up keeps none.
  RunFile KeptBackupNames::*backup;
  // The journal keeps a rollback copy of it (and of its kept backup); a
  // file that is not copied is the run's alone, removed at every end.
  bool copied;
  bool kept;         // a change leaves the previous version as its "_" backup
  bool writtenAnew;  // it is written under its temporary name ("$"), then renamed
  // Its place among the files an undo gives back (from 1, the order the
  // undo record lists them in); 0 for a file no undo replaces.
  uint8_t undoPlace;
  // A name not there yet is spelled like the row `like` (when `hasLike`),
  // or like the list's directory in the menu (`bbsStyle`), or else in the
  // style of its own directory.
  bool hasLike;
  RunFileId like;
  bool bbsStyle;
};

inline constexpr RunFileRow kRunFileTable[] = {
  // id                      run                    dir           rule                    text             name                        backup                         copied kept  anew   undo like?  like                  bbsStyle
  {RunFileId::ExecAuto,    RunKind::Registration, RunDir::Main,    NameRule::Fixed,         "EXECAUTO.TPK",   &RunFileNames::execAuto,    &KeptBackupNames::execAuto,    true,  true,  true,  0, false, RunFileId::ExecAuto,    false},
  {RunFileId::List,        RunKind::List,         RunDir::Lists,   NameRule::OfList,        "LST",            &RunFileNames::list,        &KeptBackupNames::list,        true,  true,  true,  1, true,  RunFileId::Num,         false},
  {RunFileId::Capture,     RunKind::List,         RunDir::Capture, NameRule::Capture,       "",               &RunFileNames::capture,     &KeptBackupNames::capture,     true,  true,  false, 4, false, RunFileId::Capture,     true},
  {RunFileId::Num,         RunKind::List,         RunDir::Lists,   NameRule::OfList,        "NUM",            &RunFileNames::num,         &KeptBackupNames::num,         true,  true,  true,  2, false, RunFileId::Num,         true},
  {RunFileId::TagFile,     RunKind::List,         RunDir::Lists,   NameRule::Fixed,         "RXMSG.TPK",      &RunFileNames::tagFile,     &KeptBackupNames::tagFile,     true,  true,  true,  3, true,  RunFileId::List,        false},
  {RunFileId::PrivateList, RunKind::List,         RunDir::Lists,   NameRule::OfPrivateList, "LST",            &RunFileNames::privateList, &KeptBackupNames::privateList, true,  true,  true,  5, true,  RunFileId::PrivateNum,  false},
  {RunFileId::PrivateNum,  RunKind::List,         RunDir::Lists,   NameRule::OfPrivateList, "NUM",            &RunFileNames::privateNum,  &KeptBackupNames::privateNum,  true,  true,  true,  6, true,  RunFileId::TagFile,     false},
  // The undo record is written in the run, so that it is as all or nothing
  // as the files it names.
  {RunFileId::UndoRecord,  RunKind::List,         RunDir::Main,    NameRule::Fixed,         kUndoRecordName,  &RunFileNames::undoRecord,  nullptr,                       true,  false, true,  0, false, RunFileId::UndoRecord,  false},
  // The private mail collected from the capture, spelled like the capture.
  {RunFileId::PrivateMail, RunKind::List,         RunDir::Work,    NameRule::Fixed,         kPrivateMailFile, nullptr,                    nullptr,                       false, true,  true,  0, true,  RunFileId::Capture,     false},
};

// The row of a file, by its id.
constexpr const RunFileRow& RunFileRowOf(RunFileId id) { return kRunFileTable[size_t(id)]; }

// What every row must say for the set-up, the journal and the undo to take
// it: a row for each id, in id order; a kept backup wherever the set-up
// names a kept file; every file an undo replaces named, kept and copied, in
// places 1 to n; a spelling that follows a file of the same run.
constexpr bool RunFileTableIsWhole() {
  if (std::size(kRunFileTable) != kRunFileCount) return false;
  size_t replaced = 0;
  for (size_t i = 0; i < kRunFileCount; ++i) {
    const RunFileRow& row = kRunFileTable[i];
    if (size_t(row.id) != i) return false;
    if (row.name && (row.kept != (row.backup != nullptr))) return false;
    if (!row.name && row.backup) return false;
    if (row.rule == NameRule::Capture && !row.name) return false;
    if (row.undoPlace > 0) {
      if (!row.name || !row.backup || !row.copied) return false;
      ++replaced;
    }
    if (row.hasLike && (size_t(row.like) >= kRunFileCount || row.like == row.id ||
                        kRunFileTable[size_t(row.like)].run != row.run))
      return false;
  }
  for (size_t place = 1; place <= replaced; ++place) {
    size_t at = 0;
    for (const RunFileRow& row : kRunFileTable) at += row.undoPlace == place;
    if (at != 1) return false;
  }
  return true;
}
static_assert(size_t(RunFileId::PrivateMail) + 1 == kRunFileCount, "every run file id has its row");
static_assert(RunFileTableIsWhole(), "a row of kRunFileTable is incomplete");

// The host directories of the tree, found once at start-up; empty where the
// directory is missing.
struct TreeDirectories {
  std::string main, lists, capture, work;
  const std::string& Of(RunDir dir) const;
};

RunFile MarkedFile(const RunFile& file, char mark);
// Erases the file whatever its attributes: no error when it is gone or was
// never there, otherwise that of the step that failed, naming the file.
RunError DeleteFile(const RunFile& file);
// Gives the source the target's name, deleting an existing target first.
// Absent: the source is not there, and nothing is done; any other failure is
// of a step after the source was found, and is never reported as absent.
// The error names the source.
RunError ReplaceFile(const RunFile& source, const RunFile& target);
// Creates (or replaces) the file for records of `recordSize` bytes, with the
// owner and mode of `like` when it replaces nothing; the error names it.
RunError CreateFile(platform::RecordFile& file, uint8_t recordSize, const RunFile& name, const RunFile* like = nullptr);
// Copies the source with its date and time. Absent: no source, no target;
// the error names the source, or the target a failed write went to.
RunError CopyFile(const RunFile& source, const RunFile& target);
// The DOS names of the run's files for a list and its capture file: every
// row of kRunFileTable that has a field in `files`, and its kept backup.
void BuildRunFiles(const ProgramConfigRecord& config, std::string_view bbs, const RunFile& capture,
                   RunFileNames& files, KeptBackupNames& backups);
// The DOS name of one row's file for a run on `bbs` with this capture.
RunFile RunFileOf(const RunFileRow& row, const ProgramConfigRecord& config, std::string_view bbs, const RunFile& capture);
// The capture file of a list: the capture directory and the list's name.
RunFile CaptureFileOf(const ProgramConfigRecord& config, std::string_view bbs);
// The host directories of the configured tree and the current directory.
TreeDirectories FindTreeDirectories(const ProgramConfigRecord& config);
