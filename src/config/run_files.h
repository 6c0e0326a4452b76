// File operations and the names of a run's files. A changed file has its own
// name, a kept backup (last character "_") that holds the previous version
// after the run, and a rollback copy (last character "#", "~" for a kept
// backup) during the run; a file the run makes is written under its
// temporary name (last character "$") until it is complete.
#pragma once
#include <cstdint>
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

// The full names of the run's files.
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
};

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
// The DOS names of the run's files for a list and its capture file.
void BuildRunFiles(const ProgramConfigRecord& config, std::string_view bbs, const RunFile& capture,
                   RunFileNames& files, KeptBackupNames& backups);
// The capture file of a list: the capture directory and the list's name.
RunFile CaptureFileOf(const ProgramConfigRecord& config, std::string_view bbs);
// The host directories of the configured tree and the current directory.
TreeDirectories FindTreeDirectories(const ProgramConfigRecord& config);
