// File operations and the names of a run's files. A changed file has its own
// name, a kept backup (last character "_") that holds the previous version
// after the run, and a rollback copy (last character "#", "~" for a kept
// backup) during the run; a file the run makes is written under its
// temporary name (last character "$") until it is complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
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
  RunKind run = RunKind::List;
  RunDir dir = RunDir::Lists;
  NameRule rule = NameRule::Fixed;
  const char* text = "";
  // Where the set-up keeps the name; null for a file of the run alone.
  RunFile RunFileNames::*name = nullptr;
  // Where its kept backup's name is; null when the set-up keeps none.
  RunFile KeptBackupNames::*backup = nullptr;
  // The journal keeps a rollback copy of it (and of its kept backup); a
  // file that is not copied is the run's alone, removed at every end.
  bool copied = true;
  bool kept = true;         // a change leaves the previous version as its "_" backup
  bool writtenAnew = true;  // it is written under its temporary name ("$"), then renamed
  // Its place among the files an undo gives back, from 1: the order the
  // undo record lists them in and the undo takes them. 0: no undo replaces it.
  uint8_t undoPlace = 0;
  // A name not there yet is spelled like the file of the row `like`, or
  // like the list's directory in the menu (`bbsStyle`), or else in the
  // style of its own directory.
  std::optional<RunFileId> like = std::nullopt;
  bool bbsStyle = false;
};

inline constexpr RunFileRow kRunFileTable[] = {
    {.id = RunFileId::ExecAuto, .run = RunKind::Registration, .dir = RunDir::Main, .text = "EXECAUTO.TPK",
     .name = &RunFileNames::execAuto, .backup = &KeptBackupNames::execAuto},
    {.id = RunFileId::List, .rule = NameRule::OfList, .text = "LST", .name = &RunFileNames::list,
     .backup = &KeptBackupNames::list, .undoPlace = 1, .like = RunFileId::Num},
    // A capture is never written anew: the run renames it to its backup.
    {.id = RunFileId::Capture, .dir = RunDir::Capture, .rule = NameRule::Capture, .name = &RunFileNames::capture,
     .backup = &KeptBackupNames::capture, .writtenAnew = false, .undoPlace = 4, .bbsStyle = true},
    {.id = RunFileId::Num, .rule = NameRule::OfList, .text = "NUM", .name = &RunFileNames::num,
     .backup = &KeptBackupNames::num, .undoPlace = 2, .bbsStyle = true},
    {.id = RunFileId::TagFile, .text = "RXMSG.TPK", .name = &RunFileNames::tagFile, .backup = &KeptBackupNames::tagFile,
     .undoPlace = 3, .like = RunFileId::List},
    {.id = RunFileId::PrivateList, .rule = NameRule::OfPrivateList, .text = "LST", .name = &RunFileNames::privateList,
     .backup = &KeptBackupNames::privateList, .undoPlace = 5, .like = RunFileId::PrivateNum},
    {.id = RunFileId::PrivateNum, .rule = NameRule::OfPrivateList, .text = "NUM", .name = &RunFileNames::privateNum,
     .backup = &KeptBackupNames::privateNum, .undoPlace = 6, .like = RunFileId::TagFile},
    // The undo record is written in the run, so that it is as all or nothing
    // as the files it names.
    {.id = RunFileId::UndoRecord, .dir = RunDir::Main, .text = kUndoRecordName, .name = &RunFileNames::undoRecord,
     .kept = false},
    // The private mail collected from the capture, spelled like the capture;
    // its "_" is the private-mail pass's capture backup.
    {.id = RunFileId::PrivateMail, .dir = RunDir::Work, .text = kPrivateMailFile, .copied = false,
     .like = RunFileId::Capture},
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
    if (row.like && (size_t(*row.like) >= kRunFileCount || *row.like == row.id ||
                     kRunFileTable[size_t(*row.like)].run != row.run))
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
