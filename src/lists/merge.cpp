#include "lists/merge.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "base/reporter.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"

namespace {

// The record's six-character dates in character code order. Written out,
// since every record of a long list goes through it.
bool Before6(const char* a, const char* b) {
  for (int k = 0; k < 6; ++k)
    if (a[k] != b[k]) return static_cast<unsigned char>(a[k]) < static_cast<unsigned char>(b[k]);
  return false;
}

// With cleaning off no record is old, whatever its date columns hold.
bool OlderThanCutoff(const Cleaning& cleaning, const char* r) {
  return cleaning.on && cleaning.cutoff.size() == 6 && Before6(r + 38, cleaning.cutoff.data());
}

// The exclusion values worked out once a pass: six characters as one key,
// sorted, so that a record's three fields are looked up rather than compared
// with every value. A value of another length matches no six-character field.
class ExclusionKeys {
 public:
  explicit ExclusionKeys(const TerminalConfigRecord& terminal) {
    for (const std::string& v : terminal.exclusionValues)
      if (v.size() == 6) keys_.push_back(ValueKey(v.data()));
    std::sort(keys_.begin(), keys_.end());
    for (uint64_t key : keys_) filter_[Slot(key) / 64] |= uint64_t(1) << (Slot(key) % 64);
  }
  // A list record holds To, the BBS and From in columns 18, 25 and 32.
  bool Names(const char* r) const {
    if (keys_.empty()) return false;
    return Holds(FieldKey(r + 17)) || Holds(FieldKey(r + 24)) || Holds(FieldKey(r + 31));
  }

 private:
  static uint64_t ValueKey(const char* six) {
    uint64_t key = 0;
    std::memcpy(&key, six, 6);
    return key;
  }
  // The same key from a field of a record, read as one whole word and masked:
  // a six-byte copy into a word costs every record a stalled load. The word
  // at column 32 still ends inside the 80-byte record.
  static uint64_t FieldKey(const char* field) {
    static_assert(31 + 8 <= kRecordBytes);
    uint64_t word;
    std::memcpy(&word, field, 8);
    constexpr uint64_t kSixBytes =
        std::endian::native == std::endian::little ? 0x0000FFFFFFFFFFFFULL : 0xFFFFFFFFFFFF0000ULL;
    return word & kSixBytes;
  }
  // Most fields name no value: a bit per slot of a hash turns them away with
  // one test that the branch predictor learns, where a search through the
  // values would branch each way by turns. At most 19 values take at most 19
  // of the 256 slots.
  static unsigned Slot(uint64_t key) { return unsigned((key * 0x9E3779B97F4A7C15ULL) >> 56); }
  bool Holds(uint64_t key) const {
    const unsigned slot = Slot(key);
    if ((filter_[slot / 64] >> (slot % 64) & 1) == 0) return false;
    return std::binary_search(keys_.begin(), keys_.end(), key);
  }
  std::vector<uint64_t> keys_;
  uint64_t filter_[4] = {};
};

// What becomes of an old record of a BBS list, by the rules of the merge.
enum class Fate { Removed, Copied, Held };

// Six date characters as one number whose order is their character code
// order, from a word read at once: one comparison for the cut-off, where a
// byte at a time branches on every date that shares its year or month.
uint64_t DateKey(const char* eight) {
  uint64_t word;
  std::memcpy(&word, eight, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word >> 16;
}

uint64_t CutoffKey(const Cleaning& cleaning) {
  char eight[8] = {};
  if (cleaning.cutoff.size() == 6) std::memcpy(eight, cleaning.cutoff.data(), 6);
  return DateKey(eight);
}

struct RecordRules {
  const Cleaning& cleaning;
  ExclusionKeys exclusions;
  int32_t lowestNewNumber;
  // With cleaning off, or no cut-off of six characters, no record is old.
  bool cleans = cleaning.on && cleaning.cutoff.size() == 6;
  uint64_t cutoff = CutoffKey(cleaning);

  // The date in columns 39 to 44; the word read ends inside the record.
  bool Old(const char* r) const {
    static_assert(38 + 8 <= kRecordBytes);
    return cleans && DateKey(r + 38) < cutoff;
  }

  Fate Of(const char* r, int32_t number) const {
    const uint8_t status = uint8_t(r[0]);
    // A plain record goes when it is old, and, with cleaning on, when an
    // exclusion value names it.
    if (status == kPlainMark && cleaning.on && (Old(r) || exclusions.Names(r))) return Fate::Removed;
    if (number < lowestNewNumber) return status == kKilledMark ? Fate::Removed : Fate::Copied;
    // Killed records are held too: they block a captured line of their number
    // and are dropped when the list is written.
    return Fate::Held;
  }
};

RunError HandlePrivateRecord(RunPass& pass) {
  ListRecordState& records = pass.records;
  if (records.recordStatus == kKilledMark) {
    pass.CountRemoved(RecordNumber(records.currentRecord).value);
    return {};
  }
  if (records.recordStatus == kPlusMark) records.currentRecord[0] = 'P';
  return WriteListRecord(pass);
}

// The held merge's step for the record just read.
RunError HandleBbsRecord(const RecordRules& rules, RunPass& pass, int32_t number) {
  const HeaderRecord& r = pass.records.currentRecord;
  switch (rules.Of(r.data(), number)) {
    case Fate::Removed: pass.CountRemoved(number); return {};
    case Fate::Copied: return WriteListRecord(pass);
    case Fate::Held: break;
  }
  HeaderNode node;
  node.number = number;
  node.record = r;
  return InsertHeader(pass.headers, node);
}

// The last number a read of the record leaves as lastLiveNumber.
void NoteRead(RunPass& pass, const char* r, NumberReading n) {
  const uint8_t status = uint8_t(r[0]);
  if (n.valid && status != kNewMailMark && status != kKilledMark) pass.lastLiveNumber = n.value;
}

// WriteListRecord's bookkeeping for a record copied with others at once.
void NoteCopiedRecord(RunPass& pass, const char* r, NumberReading n) {
  ListRecordState& records = pass.records;
  const uint8_t status = uint8_t(r[0]);
  NoteWrittenRecord(records.written, status, n);
  if (status != kNewMailMark) ++pass.copiedRecordCount;
  if (!records.firstMarked) {
    pass.downloadScanStart = int32_t(pass.copiedRecordCount);
    if (status == kNewMailMark || status == kTaggedMark) records.firstMarked = true;
  }
}

// Kept records that lie together in the read buffer, written in one go.
struct CopyRun {
  const char* start = nullptr;
  size_t records = 0;

  void Add(const char* r) {
    if (records && start + records * kRecordBytes == r) {
      ++records;
    } else {
      start = r;
      records = 1;
    }
  }
};

RunError Flush(RunPass& pass, CopyRun& run) {
  if (run.records == 0) return {};
  platform::Status s = platform::RecordWriteMany(pass.records.newList, run.start, run.records);
  run.records = 0;
  if (s) return FileError(s, pass.files.list.dos);
  return {};
}

// The count on screen shows every 256th figure and the last one; the figures
// of records not yet read come at once when the rest is left in the file.
void CountTo(Reporter& report, uint32_t from, uint32_t to) {
  for (uint32_t n = (from | 0xFFu) + 1; n <= to && n != 0; n += 256) report.CountSoFar(Count::OldList, n);
  if (to > from) report.CountSoFar(Count::OldList, to);
}

// The old list of a BBS read in place: records below the capture's range
// are copied in runs straight from the read buffer; at the first record at
// or above it the rest is left in the file for MergeNewHeaders.
RunError StreamOldList(const RunContext& context, RunPass& pass, Reporter& report) {
  ListRecordState& records = pass.records;
  const RecordRules rules{pass.cleaning, ExclusionKeys(context.terminal), pass.lowestNewNumber};
  const uint32_t total = uint32_t(platform::RecordCount(records.oldBackup));
  const bool counted = !pass.privateMailPass;
  uint32_t count = 0;
  CopyRun run;
  // A failure shows the count of the record it came at.
  auto failed = [&](RunError e) {
    if (counted) report.CountSoFar(Count::OldList, count);
    return e;
  };
  for (;;) {
    const char* data = nullptr;
    size_t n = 0;
    if (platform::Status s = platform::RecordPeek(records.oldBackup, data, n)) {
      ++count;  // the record that could not be read
      return failed(FileError(s, std::string(pass.backups.list.dos)));
    }
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) {
      const char* r = data + i * kRecordBytes;
      const NumberReading reading = FastRecordNumber(r);
      const int32_t number = reading.valid ? reading.value : 0;
      if (number >= pass.lowestNewNumber) {
        if (RunError e = Flush(pass, run)) return failed(e);
        platform::RecordSkip(records.oldBackup, i);
        records.streamedZone = true;
        records.zoneStart = count;
        if (counted) CountTo(report, count, total);
        return {};
      }
      ++count;
      if (counted && (count & 0xFFu) == 0) report.CountSoFar(Count::OldList, count);
      NoteRead(pass, r, reading);
      if (rules.Of(r, number) == Fate::Removed) {
        if (RunError e = Flush(pass, run)) return failed(e);
        pass.CountRemoved(number);
        continue;
      }
      run.Add(r);
      NoteCopiedRecord(pass, r, reading);
    }
    if (RunError e = Flush(pass, run)) return failed(e);
    platform::RecordSkip(records.oldBackup, n);
  }
  if (counted && (count & 0xFFu) != 0) report.CountSoFar(Count::OldList, count);
  return {};
}

// Records of the zone's first number set aside, at most; a list with more
// of one number is held.
constexpr size_t kLongestHeadGroup = 4096;

// What the streamed merge has changed since the zone began, to be put back
// when the zone turns out not to be in number order.
struct ZoneStart {
  WrittenListState written;
  uint32_t removedHeaderCount;
  size_t removedNumbers;
  int32_t lastLiveNumber;
};

RunError WriteNewHeader(RunPass& pass, const HeaderNode& node, bool& wroteLive, int32_t& lastWritten) {
  if (platform::Status s = platform::RecordWrite(pass.records.newList, node.record.data()))
    return FileError(s, pass.files.list.dos);
  NoteWrittenRecord(pass.records.written, uint8_t(node.record[0]), RecordNumber(node.record));
  if (uint8_t(node.record[0]) != kNewMailMark) {
    wroteLive = true;
    lastWritten = node.number;
  }
  return {};
}

// The held merge, from the zone's first record: the old records are held as
// nodes and the captured ones inserted after them in the order they came, as
// if the zone had never been streamed; the pipeline then writes the nodes.
RunError HoldZone(const RecordRules& rules, RunPass& pass, const ZoneStart& start,
                  const std::vector<int32_t>& arrival) {
  ListRecordState& records = pass.records;
  if (platform::Status s = platform::RecordTruncate(records.newList, start.written.count))
    return FileError(s, pass.files.list.dos);
  records.written = start.written;
  pass.removedHeaderCount = start.removedHeaderCount;
  pass.removedNumbers.resize(start.removedNumbers);
  pass.lastLiveNumber = start.lastLiveNumber;
  if (RunError e = Unchecked(platform::RecordSeek(records.oldBackup, records.zoneStart), "old list seek")) return e;

  const std::vector<HeaderNode> captured = pass.headers.nodes;
  ClearHeaderList(pass.headers);
  pass.newHeaderCount -= uint32_t(captured.size());
  if (pass.keepNumbers) pass.addedNumbers.resize(pass.addedNumbers.size() - captured.size());
  records.streamedZone = false;

  while (!platform::RecordAtEnd(records.oldBackup)) {
    int32_t number = 0;
    if (RunError e = ReadListRecord(pass, records.oldBackup, pass.backups.list.dos, number)) return e;
    if (RunError e = HandleBbsRecord(rules, pass, number)) return e;
  }
  // The captured nodes are sorted by number, which no two of them share.
  for (int32_t number : arrival) {
    if (HeaderListHolds(pass.headers, number)) continue;
    auto node = std::lower_bound(captured.begin(), captured.end(), number,
                                 [](const HeaderNode& a, int32_t n) { return a.number < n; });
    if (RunError e = InsertHeader(pass.headers, *node)) return e;
    pass.CountAdded(number);
  }
  return Unchecked(platform::RecordClose(records.oldBackup), "old list close");
}

// Numbers of new headers that an old record of theirs kept out after all.
void Uncount(RunPass& pass, std::vector<int32_t>& blocked) {
  pass.newHeaderCount -= uint32_t(blocked.size());
  if (!pass.keepNumbers || blocked.empty()) return;
  std::sort(blocked.begin(), blocked.end());
  std::erase_if(pass.addedNumbers,
                [&](int32_t n) { return std::binary_search(blocked.begin(), blocked.end(), n); });
}

}  // namespace

bool AgedOut(const Cleaning& cleaning, const char* record) {
  return uint8_t(record[0]) == kPlainMark && OlderThanCutoff(cleaning, record);
}

RunError MergeOldList(const RunContext& context, RunPass& pass, Reporter& report) {
  pass.copiedRecordCount = 0;
  pass.removedHeaderCount = 0;
  ListRecordState& records = pass.records;
  records.written = WrittenListState{};
  records.streamedZone = false;
  records.zoneStart = 0;
  RunError moved = ReplaceFile(pass.files.list, pass.backups.list);
  pass.oldListStatus = moved.kind == RunError::Kind::File ? moved.status : platform::Status(0);
  if (Absent(moved) && !pass.noCapture)
    return CreateFile(records.newList, uint8_t(kRecordBytes), pass.files.list);
  if (moved) return moved;
  if (!pass.privateMailPass) report.CountStarts(Count::OldList);
  if (RunError e = Unchecked(platform::RecordOpen(records.oldBackup, pass.backups.list.Name(), kRecordBytes),
                             "old list open"))
    return e;
  if (RunError e = CreateFile(records.newList, uint8_t(kRecordBytes), pass.files.list, &pass.backups.list)) return e;

  const bool privateMode = PrivateMailMode(context.config, pass);
  // A list of whole records is read in place; one that ends in a short
  // record fails on it, record by record, as the held merge reads it.
  if (!privateMode && records.oldBackup.byteSize % kRecordBytes == 0) return StreamOldList(context, pass, report);

  const RecordRules rules{pass.cleaning, ExclusionKeys(context.terminal), pass.lowestNewNumber};
  bool reserved = false;
  const bool counted = !pass.privateMailPass;
  uint32_t count = 0;
  while (!platform::RecordAtEnd(records.oldBackup)) {
    ++count;
    if (counted && (count & 0xFFu) == 0) report.CountSoFar(Count::OldList, count);
    int32_t number = 0;
    if (RunError e = ReadListRecord(pass, records.oldBackup, pass.backups.list.dos, number)) {
      if (counted) report.CountSoFar(Count::OldList, count);  // the figure of the record that failed
      return e;
    }
    // From the first held record on, the rest of the old list and the
    // capture's header lines are at most what the list will hold.
    if (!privateMode && !reserved && number >= pass.lowestNewNumber) {
      ReserveHeaders(pass.headers, size_t(platform::RecordCount(records.oldBackup) - count + 1) + pass.captureHeaderLines,
                     0);
      reserved = true;
    }
    if (RunError e = privateMode ? HandlePrivateRecord(pass) : HandleBbsRecord(rules, pass, number)) {
      if (counted) report.CountSoFar(Count::OldList, count);
      return e;
    }
  }
  if (counted && (count & 0xFFu) != 0) report.CountSoFar(Count::OldList, count);
  return {};
}

RunError MergeNewHeaders(const RunContext& context, RunPass& pass, bool& written) {
  written = false;
  ListRecordState& records = pass.records;
  if (!records.streamedZone) return {};
  std::vector<int32_t> arrival;
  arrival.reserve(pass.headers.nodes.size());
  for (const HeaderNode& node : pass.headers.nodes) arrival.push_back(node.number);
  const std::vector<HeaderNode>& fresh = OrderedHeaders(pass.headers);
  const ZoneStart start{records.written, pass.removedHeaderCount, pass.removedNumbers.size(), pass.lastLiveNumber};
  const RecordRules rules{pass.cleaning, ExclusionKeys(context.terminal), pass.lowestNewNumber};

  std::vector<int32_t> blocked;
  size_t next = 0;
  bool anyHeld = false, wroteLive = false;
  int32_t headNumber = 0, lastHeld = 0, lastWritten = 0;
  // The held merge puts each record of the first held number before those
  // of that number already held: that group comes out in reverse.
  std::vector<HeaderRecord> headGroup;
  auto writeHeadGroup = [&]() -> RunError {
    for (auto r = headGroup.rbegin(); r != headGroup.rend(); ++r) {
      if (platform::Status s = platform::RecordWrite(records.newList, r->data()))
        return FileError(s, pass.files.list.dos);
      NoteWrittenRecord(records.written, uint8_t((*r)[0]), RecordNumber(*r));
      if (uint8_t((*r)[0]) != kNewMailMark) {
        wroteLive = true;
        lastWritten = headNumber;
      }
    }
    headGroup.clear();
    return {};
  };
  CopyRun run;
  for (;;) {
    const char* data = nullptr;
    size_t n = 0;
    if (platform::Status s = platform::RecordPeek(records.oldBackup, data, n))
      return FileError(s, std::string(pass.backups.list.dos));
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) {
      const char* r = data + i * kRecordBytes;
      const NumberReading reading = FastRecordNumber(r);
      const int32_t number = reading.valid ? reading.value : 0;
      NoteRead(pass, r, reading);
      const Fate fate = rules.Of(r, number);
      if (fate == Fate::Removed) {
        if (RunError e = Flush(pass, run)) return e;
        pass.CountRemoved(number);
        continue;
      }
      // A record to copy below the range, a held number that falls, or a
      // group of the first number too long to keep aside: the held merge's
      // rule decides where each record goes.
      if (fate == Fate::Copied || (anyHeld && number < lastHeld) || headGroup.size() >= kLongestHeadGroup)
        return HoldZone(rules, pass, start, arrival);
      if (!anyHeld) headNumber = number;
      anyHeld = true;
      lastHeld = number;
      if (number != headNumber && !headGroup.empty()) {
        if (RunError e = Flush(pass, run)) return e;
        if (RunError e = writeHeadGroup()) return e;
      }
      for (; next < fresh.size() && fresh[next].number < number; ++next) {
        if (RunError e = Flush(pass, run)) return e;
        if (RunError e = WriteNewHeader(pass, fresh[next], wroteLive, lastWritten)) return e;
      }
      if (next < fresh.size() && fresh[next].number == number) blocked.push_back(fresh[next++].number);
      if (uint8_t(r[0]) == kKilledMark) {
        if (RunError e = Flush(pass, run)) return e;
        pass.CountRemoved(number);
        continue;
      }
      if (number == headNumber) {
        headGroup.emplace_back();
        std::memcpy(headGroup.back().data(), r, kRecordBytes);
        continue;
      }
      run.Add(r);
      NoteWrittenRecord(records.written, uint8_t(r[0]), reading);
      if (uint8_t(r[0]) != kNewMailMark) {
        wroteLive = true;
        lastWritten = number;
      }
    }
    if (RunError e = Flush(pass, run)) return e;
    platform::RecordSkip(records.oldBackup, n);
  }
  if (RunError e = writeHeadGroup()) return e;
  for (; next < fresh.size(); ++next)
    if (RunError e = WriteNewHeader(pass, fresh[next], wroteLive, lastWritten)) return e;
  if (wroteLive) pass.lastLiveNumber = lastWritten;
  Uncount(pass, blocked);
  records.streamedZone = false;
  written = true;
  return Unchecked(platform::RecordClose(records.oldBackup), "old list close");
}
