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
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_status.h"

// How a run treats each of its files.
enum class RunFileRole : char {
  File = 'f',       // a file of the tree the run changes; rollback copy "#"
  Backup = 'b',     // the kept backup ("_") of such a file; rollback copy "~"
  Temporary = 't',  // a file of the run alone, removed at every end
};

struct RunFileSpec {
  std::string dosName;
  RunFileRole role = RunFileRole::File;
};

inline constexpr const char* kJournalName = "HDR-SIFT.JNL";

// Starts the journal for these files. A file that exists and is read-only
// stops the run before anything is changed ("Access denied" and its name),
// as does a copy or a journal that cannot be made; FatalError then restores
// nothing, since nothing has changed.
void BeginRun(const std::vector<RunFileSpec>& files);
bool RunActive();
// Whether the file existed when the run began (false for a file the run
// does not cover).
bool ExistedAtStart(std::string_view dosName);
// The DOS name of a file's rollback copy: its last character replaced by '#'.
std::string RollbackCopyName(std::string_view dosName);

struct RollbackFailure {
  platform::Status status = 0;
  std::string name;  // the file that could not be put back
};
// Puts every file of the run back as it was and ends the journal. A file
// that cannot be put back does not stop the others; the journal then stays
// for the next start, and the first failure is returned.
RollbackFailure RollBack();
// The run is complete: its files are flushed, the journal is marked
// complete, and the rollback copies, temporary files and journal removed. A
// failure before the mark ends the run through FatalError (and so the
// rollback).
void FinishRun();
// For the ways out that cannot finish the run (a signal, a run-time error,
// an exhausted key script): put the files back when a run is going on.
void AbandonRun();

struct RecoveryResult {
  bool journalFound = false;
  std::vector<std::string> restored;  // the names of the files put back
  RollbackFailure failure;            // status 0 when everything was done
};
// Finds the journal of a run that did not finish, in the main TPK
// directory, and puts its files back (or completes a finished run).
RecoveryResult RecoverInterruptedRun();

// "Restored A, B and C from an interrupted run."
std::string RestoredMessage(const std::vector<std::string>& names);

// Start values, for a new program run in the same process.
void ResetRollback();
