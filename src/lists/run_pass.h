// One pass of a run over one list: the chosen list first, then, when new
// private mail turned up in its capture, the private-mail list, as a second
// pass of the same kind. What the pass is given, what it finds, what it
// counts and what it works with, from its first stage to its last.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "config/run_files.h"
#include "lists/dates.h"
#include "lists/header_record.h"

inline constexpr int32_t kNoNewNumber = 1000001;  // LowestNewNumber with no header line
inline constexpr size_t kSelectedBbsCapacity = 10;

struct RunPass {
  // Given.
  std::string SelectedBbs;       // the list, at most 10 characters
  bool PrivateMailPass = false;  // the second pass, over the private-mail list
  Cleaning cleaning;             // off in the private-mail pass
  bool NoCapture = false;        // a cleaning-only run: no capture file
  RunFileNames files;
  KeptBackupNames backups;
  RunFile privateMail;  // where the pre-scan collects new private mail: the second pass's capture
  RunFile tagFileCopy;  // RXMSG.TPK's rollback copy: the previous version for the second pass's RXMSG.TP_
  // Carried from the first pass into the second.
  bool AutoTag = false;      // the tagging question was answered yes
  std::string DownloadBbs;   // the download place of new tag entries, at most 10

  // Found by the pre-scan.
  bool CaptureValid = false;
  bool NewPrivateMail = false;
  int32_t LowestNewNumber = kNoNewNumber;
  int32_t HighestNewNumber = 0;
  uint32_t CaptureHeaderLines = 0;  // header lines seen: room to make for them

  // Counted for the result lines; 32-bit so that large lists count right.
  uint32_t NewHeaderCount = 0;
  uint32_t RemovedHeaderCount = 0;

  // Record bookkeeping of the list write.
  int32_t LastLiveNumber = 0;
  uint32_t CopiedRecordCount = 0;
  int32_t DownloadScanStart = 0;

  // Worked with.
  uint16_t OldListStatus = 2;  // 0: the old list exists under its backup name
  std::string CaptureLine;     // the captured line being handled, at most 80 characters
  int32_t CurrentMsgNumber = 0;
  HeaderListState headers;
  ListRecordState records;
};
