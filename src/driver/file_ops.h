// File operations and the names of a run's files. A changed file has its own
// name, a kept backup (last character "_") that holds the previous version
// after the run, and a rollback copy (last character "#") during the run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record_file.h"

inline constexpr size_t kFileNameCapacity = 80;

// The full names of the run's files.
struct RunFileNames {
  std::string ExecAuto;     // TPK's EXECAUTO.TPK in the main directory
  std::string List;         // the list being updated, .LST
  std::string Capture;      // the capture file; MSG-PRIV.TMP in the private-mail pass
  std::string Num;          // the list's .NUM file
  std::string TagFile;      // RXMSG.TPK
  std::string PrivateList;  // the private-mail list's .LST
  std::string PrivateNum;   // and its .NUM
};

// The kept backups: each name with its last character replaced by '_'.
struct KeptBackupNames {
  std::string Short;  // the selected name itself so marked, as the result line shows it
  std::string ExecAuto;
  std::string List;
  std::string Capture;
  std::string Num;
  std::string TagFile;
};

struct FileOpsState {
  RunFileNames RunFiles;
  KeptBackupNames KeptBackups;
};

extern FileOpsState FileOps;

// A full file name cut to its 80 characters.
std::string CutName(std::string name);
std::string UpperCase(std::string_view text);
// The name with its last character overwritten by `mark` ('_' or '#').
std::string MarkedName(std::string_view name, char mark);
// Erases the file whatever its attributes: 0 when it is gone or was never
// there, otherwise the status of the step that failed.
platform::Status DeleteFile(std::string_view name);
// Gives the source the target's name, deleting an existing target first.
// 2 or 3: the source is not there, and nothing is done; any other failure is
// of a step after the source was found, and is never reported as 2 or 3.
platform::Status ReplaceFile(std::string_view source, std::string_view target);
// Creates (or empties) the file for records of `recordSize` bytes; a failure
// ends the run through FatalError with the file's name.
bool CreateFile(platform::RecordFile& file, uint8_t recordSize, std::string_view name);
// Copies the source with its date and time. 2 or 3: no source, no target.
platform::Status CopyFile(std::string_view source, std::string_view target);
void BuildRunFiles();
