// Program-wide run state shared by several parts of a run. One instance,
// `Run`; ResetRunState() gives it its start values in one statement.
#pragma once
#include <cstdint>
#include <string>


inline constexpr int32_t kNoNewNumber = 1000001;  // LowestNewNumber with no header line
inline constexpr size_t kSelectedBbsCapacity = 10;

struct RunState {
  // The menu's choice and the cleaning set-up.
  std::string SelectedBbs;  // at most 10; "###" after Alt+X
  char CleanMode = 'X';     // 'C' cleaning on, 'X' off
  uint16_t CleanDays = 0;
  std::string CutoffDate = "000000";
  bool NoCapture = false;
  bool BackupsMade = false;  // the run's journal and rollback copies are made

  // The command line and the configuration file.
  bool ConfigGiven = false;
  bool ConfigMissing = false;
  std::string ConfigBbs;       // at most 12
  std::string ConfigFileName = "HDR-SIFT.CFG";

  // Results of the capture pre-scan.
  bool CaptureValid = false;
  bool NewPrivateMail = false;
  int32_t LowestNewNumber = kNoNewNumber;
  int32_t HighestNewNumber = 0;
  uint32_t CaptureHeaderLines = 0;  // header lines the pre-scan saw: room to make for them

  // The run pipeline.
  bool AutoTag = false;
  bool QuietPass = false;
  std::string DownloadBbs;  // at most 10
  uint8_t ResultRow = 9;

  // Counts shown in the result lines; 32-bit so that large lists count right.
  uint32_t NewHeaderCount = 0;
  uint32_t RemovedHeaderCount = 0;

  // Record bookkeeping of the list write.
  int32_t LastLiveNumber = 0;
  uint32_t CopiedRecordCount = 0;
  int32_t DownloadScanStart = 0;

  uint8_t HelpPage = 1;
  bool ErrorExit = false;
};

extern RunState Run;

void ResetRunState();
