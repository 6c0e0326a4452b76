#include "lists/merge.h"

#include <cstring>
#include <string>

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
bool OlderThanCutoff(const Cleaning& cleaning, const HeaderRecord& r) {
  return cleaning.on && cleaning.cutoff.size() == 6 && Before6(r.data() + 38, cleaning.cutoff.data());
}

// A list record holds To, the BBS and From in columns 18, 25 and 32.
bool NamedByExclusion(const TerminalConfigRecord& terminal, const HeaderRecord& r) {
  auto columns = [&r](size_t column) { return std::string_view(r.data() + column - 1, 6); };
  return ExclusionNames(terminal, columns(18), columns(32), columns(25));
}

RunError HandlePrivateRecord(RunPass& pass) {
  ListRecordState& records = pass.records;
  if (records.recordStatus == kKilledMark) {
    pass.CountRemoved(RecordNumber(records.currentRecord).value);
    return {};
  }
  if (records.recordStatus == kPlusMark) records.currentRecord[0] = 'P';
  return WriteListRecord(pass);
}

RunError HandleBbsRecord(const RunContext& context, RunPass& pass, int32_t number) {
  const HeaderRecord& r = pass.records.currentRecord;
  uint8_t status = pass.records.recordStatus;
  bool old = OlderThanCutoff(pass.cleaning, r);
  if (uint8_t(r[0]) == kPlainMark && pass.cleaning.on && !old && NamedByExclusion(context.terminal, r)) {
    pass.CountRemoved(number);
    return {};
  }
  if (number < pass.lowestNewNumber) {
    if ((old && status == kPlainMark) || status == kKilledMark) {
      pass.CountRemoved(number);
      return {};
    }
    return WriteListRecord(pass);
  }
  // Killed records are held too: they block a captured line of their number
  // and are dropped when the list is written.
  if (old && status == kPlainMark) {
    pass.CountRemoved(number);
    return {};
  }
  HeaderNode node;
  node.number = number;
  node.record = r;
  return InsertHeader(pass.headers, node);
}

}  // namespace

RunError MergeOldList(const RunContext& context, RunPass& pass, Reporter& report) {
  pass.copiedRecordCount = 0;
  pass.removedHeaderCount = 0;
  ListRecordState& records = pass.records;
  records.written = WrittenListState{};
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
  bool reserved = false;
  uint32_t count = 0;
  while (!platform::RecordAtEnd(records.oldBackup)) {
    ++count;
    if (!pass.privateMailPass) report.CountSoFar(Count::OldList, count);
    int32_t number = 0;
    if (RunError e = ReadListRecord(pass, records.oldBackup, pass.backups.list.dos, number)) return e;
    // From the first held record on, the rest of the old list and the
    // capture's header lines are at most what the list will hold.
    if (!privateMode && !reserved && number >= pass.lowestNewNumber) {
      ReserveHeaders(pass.headers, size_t(platform::RecordCount(records.oldBackup) - count + 1) + pass.captureHeaderLines,
                     0);
      reserved = true;
    }
    if (RunError e = privateMode ? HandlePrivateRecord(pass) : HandleBbsRecord(context, pass, number)) return e;
  }
  return {};
}
