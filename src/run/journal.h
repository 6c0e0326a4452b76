// All or nothing: a run leaves TPK's files exactly as they were before it or
// exactly as its complete result, whatever fails or stops it.
//
// Before the first file of the tree changes, the run's files are written to
// a journal in the main TPK directory (which of them exist, and the rollback
// copy of each that does), the copies are made, and both are flushed to the
// disc. A run that fails is put back from the copies; a run that finishes is
// flushed, marked complete in the journal, and only then are the copies
// removed. The journal goes last, so while it exists a run has not finished:
// the next start of the program finds it and puts the tree back, or, when
// the run was marked complete, finishes removing its copies.
//
// The journal names each file by the directory of the tree it is in (main,
// lists, capture, or the current directory) and its name there, never by a
// host path, so that a tree moved or copied after a crash is put back where
// it now is. The next start takes a journal only when every name in it is
// one of the files a run of this tree makes; what it cannot verify it
// refuses, changing nothing.
//
// This file is the journal of the run under way: its files, its write,
// flush and commit sequence. Its text is run/journal_text.h, the steps that
// put files back run/restore.h, the next start's recovery run/recovery.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "config/run_files.h"
#include "platform/dos_status.h"
#include "platform/host_files.h"

// How a run treats each of its files.
enum class RunFileRole : char {
  File = 'f',       // a file of the tree the run changes; rollback copy "#"
  Backup = 'b',     // the kept backup ("_") of such a file; rollback copy "~"
  Temporary = 't',  // a file of the run alone, removed at every end
};

struct RunFileSpec {
  RunFile file;
  RunFileRole role = RunFileRole::File;
  // A name that is not there yet is spelled like this other file of the run
  // (an index into the same list), or, at -1, like `style`.
  int like = -1;
  // The DOS name of a directory whose host spelling a new name follows;
  // empty, or not there: the file's own directory.
  std::string style;
};

inline constexpr const char* kJournalName = "HDR-SIFT.JNL";

// The rollback copy's mark of a role.
char CopyMark(RunFileRole role);

// What Journal::Begin would refuse among these resolved files, found with
// nothing changed: a file that is not a regular file or is read-only, a
// temporary file's or rollback copy's name that is taken. The journal's own
// name is not looked at, nor the names in `freed` (host paths): an
// interrupted run's journal, copies and temporary files there go at the
// start, before the run begins.
[[nodiscard]] RunError CheckJournalCouldBegin(const std::vector<RunFileSpec>& files,
                                              const std::vector<std::string>& freed = {});

// A file of a run as its journal has it.
struct JournalEntry {
  RunFileRole role = RunFileRole::File;
  RunDir dir = RunDir::Lists;
  std::string name;      // the file's host spelling in its directory
  std::string copyName;  // its rollback copy's, empty when there is none
  platform::FileIdentity before;  // what was there when the run began
  // Found where the tree now is; not written to the journal.
  std::string dos;
  std::string hostPath;
  std::string copyPath;
};

// The journal of the run under way, and what became of the last one.
class Journal {
 public:
  // Starts the journal of a run on `subject` (the list, or ADD_EXEC) for
  // these resolved files. Before anything is changed, it returns the error
  // of a file that is not a regular file, a file that is read-only, a
  // rollback copy's, temporary file's or the journal's name that is taken
  // already, or a copy or journal that cannot be made; nothing is then to
  // be put back.
  [[nodiscard]] RunError Begin(const ProgramConfigRecord& config, std::string_view subject,
                               const std::vector<RunFileSpec>& files, const TreeDirectories& tree);
  // A run is under way: its files may change.
  bool Active() const;
  // A run of this process was marked complete: its results stand.
  bool Committed() const;
  // Whether the file existed when the run began (false for a file the run
  // does not cover).
  bool ExistedAtStart(const RunFile& file) const;
  // What was at the file's name when the run began.
  platform::FileIdentity IdentityAtStart(const RunFile& file) const;
  // A file's rollback copy, as the journal has it.
  RunFile CopyOf(const RunFile& file) const;
  // Puts every file of the run back as it was and ends the journal. A file
  // that cannot be put back does not stop the others; the journal then
  // stays for the next start, and the first failure is returned.
  [[nodiscard]] RunError RollBack();
  // The run is complete: its files are flushed, the journal is marked
  // complete, and the rollback copies, temporary files and journal removed.
  // A failure before the mark is returned, and the run is still to be put
  // back.
  [[nodiscard]] RunError Finish();

  // Preparing: the journal and the copies are being made, nothing else has
  // changed. Ready: the run may change its files. Committing: the run is
  // complete and its copies are being removed.
  enum class Stage { None, Preparing, Ready, Committing };

 private:
  RunError Failed(platform::Status status, std::string name);

  Stage stage_ = Stage::None;
  bool committed_ = false;  // a run of this process reached its commit
  std::string path_;        // host path of the journal file
  std::string dosName_;     // its name as the error line shows it
  std::vector<JournalEntry> entries_;
};
