// File operations and the names of a run's files. A changed file has its own
// name, a kept backup (last character "_") that holds the previous version
// after the run, and a rollback copy (last character "#") during the run.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record_file.h"

inline constexpr size_t kFileNameCapacity = 80;

struct RollbackEntry {
  std::string FileName;     // a copy of the run file's name when the table was filled
  std::string RollbackCopy; // that name with its last character replaced by '#'
  uint16_t CopyStatus = 0;  // 0 when the copy exists, else the status of opening the file
};

struct FileOpsState {
  // Entries 1-7, index 0 unused: 1 EXECAUTO.TPK, 2 the list, 3 the capture
  // file, 4 the .NUM file, 5 RXMSG.TPK, 6 and 7 the private-mail list's
  // .LST and .NUM files.
  std::array<std::string, 8> RunFiles;
  // Kept backups of entries 1-5; KeptBackups[0] is the short form, the
  // selected name with its last character replaced by '_'.
  std::array<std::string, 6> KeptBackups;
  // Entries 1 .. Run.RollbackCount cover RunFiles 2 .. RollbackCount + 1.
  std::array<RollbackEntry, 7> RollbackTable;
};

extern FileOpsState FileOps;

// A full file name cut to its 80 characters.
std::string CutName(std::string name);
std::string UpperCase(std::string_view text);
// The name with its last character overwritten by `mark` ('_' or '#').
std::string MarkedName(std::string_view name, char mark);
void DeleteFile(std::string_view name);
uint16_t ReplaceFile(std::string_view source, std::string_view target);
// Creates (or empties) the file for records of `recordSize` bytes; a failure
// ends the run through FatalError with the file's name.
bool CreateFile(platform::RecordFile& file, uint8_t recordSize, std::string_view name);
uint16_t CopyFile(std::string_view source, std::string_view target);
void BuildRunFiles();
