// The header record of a TPK list file, the list file's record transfers,
// the number a record carries (read by the one rule of base/text.h), and the
// ordered list of headers held in memory while a list is merged.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/run_error.h"
#include "base/text.h"
#include "platform/record_file.h"

inline constexpr size_t kRecordBytes = 80;
using HeaderRecord = std::array<char, kRecordBytes>;

// Status bytes in column 1.
inline constexpr uint8_t kPlainMark = 0x00;
inline constexpr uint8_t kTaggedMark = 0x04;
inline constexpr uint8_t kNewMailMark = 0x10;
inline constexpr uint8_t kKilledMark = 'K';
inline constexpr uint8_t kPlusMark = '+';

// What a held header costs of the program's memory, and what is kept back
// from the headers for the rest of the run.
inline constexpr int64_t kHeaderNodeBytes = 88;
inline constexpr int64_t kMemoryReserve = 1024;

// The menu's "Enough memory for" figure.
int64_t HeaderCapacity();

struct HeaderNode {
  int32_t number = 0;
  // Places nodes of equal number: where the list's order rule puts them.
  int64_t order = 0;
  HeaderRecord record{};
};

// The headers of a pass in message-number order. Nodes are kept in arrival
// order with an order key and sorted once when the list is written; the set
// of numbers answers the duplicate test without walking the list.
struct HeaderListState {
  std::vector<HeaderNode> nodes;
  std::unordered_set<int32_t> numbers;
  int32_t headNumber = 0;
  int64_t frontOrder = 0;  // falls: a node placed before every equal one
  int64_t backOrder = 0;   // rises: a node placed after every equal one
  bool sorted = true;
};

// A record of the new list that carries a download mark, as written.
struct WrittenMark {
  int32_t number = 0;     // as a read of the record gives it (0 when invalid)
  uint32_t position = 0;  // its 1-based place in the list file
};

// What the tag rebuild needs to know of the new list, noted while the list is
// written, so that the list is not read through a second time.
struct WrittenListState {
  uint32_t count = 0;                // records written so far in this pass
  std::vector<WrittenMark> marks;    // the records with 04h or 10h, in order
  uint32_t lastLivePosition = 0;     // the last record a read would take for
  int32_t lastLiveNumber = 0;        // the pass's lastLiveNumber, and its number
};

struct ListRecordState {
  // An old list in number order is not held: from record zoneStart on (the
  // first numbered at or above lowestNewNumber) it stays in the file, and
  // MergeNewHeaders streams it past the sorted new headers when the list is
  // written. Off for the private-mail list and a list with a short record.
  bool streamedZone = false;
  uint64_t zoneStart = 0;
  HeaderRecord currentRecord{};
  uint8_t recordStatus = 0;
  NumberReading currentNumber;     // the number ReadListRecord read
  bool firstMarked = false;        // downloadScanStart has frozen
  platform::RecordFile newList;    // the list being written
  platform::RecordFile oldBackup;  // the old list under its kept-backup name
  WrittenListState written;
};

struct RunPass;

// Holds the node in the list's order; out of memory is an error.
[[nodiscard]] RunError InsertHeader(HeaderListState& list, const HeaderNode& node);
// Room for this many nodes in all, made at once rather than as they come. The
// nodes' room costs memory only as it is used; the set of numbers takes its
// room at once, so it is given the count that is sure to come.
void ReserveHeaders(HeaderListState& list, size_t nodes, size_t numbers);
bool HeaderListHolds(const HeaderListState& list, int32_t number);
// The nodes in the list's order.
const std::vector<HeaderNode>& OrderedHeaders(HeaderListState& list);
// Drops every node and gives its memory back.
void ClearHeaderList(HeaderListState& list);

// Reads the next record into the pass's current record; `number` is its
// number, 0 when it has none. A failed read names `fileName`.
[[nodiscard]] RunError ReadListRecord(RunPass& pass, platform::RecordFile& file, std::string_view fileName,
                                      int32_t& number);
// Writes the pass's current record to the new list.
[[nodiscard]] RunError WriteListRecord(RunPass& pass);
// Notes a record just appended to the new list: its status byte, and its
// number's reading.
void NoteWrittenRecord(WrittenListState& written, uint8_t status, NumberReading number);
// The number a record carries in columns 2 up to the first blank.
NumberReading RecordNumber(const HeaderRecord& record);
NumberReading RecordNumber(const char* record);
// The same reading, taken at once for the usual six digits and a blank.
inline NumberReading FastRecordNumber(const char* record) {
  if (record[0] != ' ' && record[7] == ' ') {
    int32_t value = 0;
    int k = 1;
    for (; k <= 6; ++k) {
      unsigned digit = unsigned(static_cast<unsigned char>(record[k])) - '0';
      if (digit > 9) break;
      value = value * 10 + int32_t(digit);
    }
    if (k == 7) return {value, true};
  }
  return RecordNumber(record);
}
