// One pass of a run over one list: the chosen list first, then, when new
// private mail turned up in its capture, the private-mail list, as a second
// pass of the same kind. What the pass is given, what it finds, what it
// counts and what it works with, from its first stage to its last.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/run_files.h"
#include "lists/dates.h"
#include "lists/header_record.h"

inline constexpr int32_t kNoNewNumber = 1000001;  // lowestNewNumber with no header line
inline constexpr size_t kSelectedBbsCapacity = 10;

struct RunPass {
  // Given.
  std::string selectedBbs;       // the list by its menu item (ListItemName)
  bool privateMailPass = false;  // the second pass, over the private-mail list
  Cleaning cleaning;             // off in the private-mail pass
  bool noCapture = false;        // a cleaning-only run: no capture file
  RunFileNames files;
  KeptBackupNames backups;
  RunFile privateMail;  // where the pre-scan collects new private mail: the second pass's capture
  RunFile tagFileCopy;  // RXMSG.TPK's rollback copy: the previous version for the second pass's RXMSG.TP_
  // Carried from the first pass into the second.
  bool autoTag = false;      // the tagging question was answered yes
  std::string downloadBbs;   // the download place of new tag entries, at most 10

  // Found by the pre-scan.
  bool captureValid = false;
  bool newPrivateMail = false;
  int32_t lowestNewNumber = kNoNewNumber;
  int32_t highestNewNumber = 0;
  uint32_t captureHeaderLines = 0;  // header lines seen: room to make for them

  // Counted for the result lines; 32-bit so that large lists count right.
  uint32_t newHeaderCount = 0;
  uint32_t removedHeaderCount = 0;
  uint32_t tagEntriesAdded = 0;  // the list's entries in RXMSG.TPK that were not there before
  // With --verbose, the message numbers behind the counts.
  bool keepNumbers = false;
  std::vector<int32_t> addedNumbers, removedNumbers, taggedNumbers;
  void CountAdded(int32_t number) {
    ++newHeaderCount;
    if (keepNumbers) addedNumbers.push_back(number);
  }
  void CountRemoved(int32_t number) {
    ++removedHeaderCount;
    if (keepNumbers) removedNumbers.push_back(number);
  }
  // Header lines of the capture that the layout could not read, and with
  // --verbose, which they were: "line 7: " and the line.
  uint32_t unreadLineCount = 0;
  std::vector<std::string> unreadLines;
  void CountUnread(uint32_t lineNumber, std::string_view line) {
    ++unreadLineCount;
    if (keepNumbers) unreadLines.push_back("line " + std::to_string(lineNumber) + ": " + std::string(line));
  }
  void CountTagged(int32_t number) {
    ++tagEntriesAdded;
    if (keepNumbers) taggedNumbers.push_back(number);
  }

  // Record bookkeeping of the list write.
  int32_t lastLiveNumber = 0;
  uint32_t copiedRecordCount = 0;
  int32_t downloadScanStart = 0;

  // Worked with.
  uint16_t oldListStatus = 2;  // 0: the old list exists under its backup name
  std::string captureLine;     // the captured line being handled, at most 80 characters
  int32_t currentMsgNumber = 0;
  HeaderListState headers;
  ListRecordState records;
};
