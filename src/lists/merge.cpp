#include "lists/merge.h"

#include <cstring>
#include <string>

#include "config/terminal_config.h"
#include "console/screen.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"

MergeState Merge;

namespace {

// The record's six-character fields against six-character values, as text
// in character code order. Written out, since every record of a long list
// goes through them.
bool Same6(const char* a, const char* b) { return std::memcmp(a, b, 6) == 0; }

bool Before6(const char* a, const char* b) {
  for (int k = 0; k < 6; ++k)
    if (a[k] != b[k]) return static_cast<unsigned char>(a[k]) < static_cast<unsigned char>(b[k]);
  return false;
}

// With cleaning off no record is old, whatever its date columns hold.
bool OlderThanCutoff(const HeaderRecord& r) {
  return Run.CleanMode == 'C' && Run.CutoffDate.size() == 6 && Before6(r.data() + 38, Run.CutoffDate.data());
}

bool NamedByExclusion(const HeaderRecord& r) {
  for (int i = 1; i <= TerminalConfig.ExclusionCount; ++i) {
    const char* e = TerminalConfig.ExclusionValues[i].data();
    if (Same6(e, r.data() + 17) || Same6(e, r.data() + 24) || Same6(e, r.data() + 31)) return true;
  }
  return false;
}

RunError HandlePrivateRecord() {
  if (ListRecords.RecordStatus == kKilledMark) {
    ++Run.RemovedHeaderCount;
    return {};
  }
  if (ListRecords.RecordStatus == kPlusMark) ListRecords.CurrentRecord[0] = 'P';
  return WriteListRecord();
}

RunError HandleBbsRecord(int32_t number) {
  const HeaderRecord& r = ListRecords.CurrentRecord;
  uint8_t status = ListRecords.RecordStatus;
  bool old = OlderThanCutoff(r);
  if (uint8_t(r[0]) == kPlainMark && Run.CleanMode == 'C' && !old && NamedByExclusion(r)) {
    ++Run.RemovedHeaderCount;
    return {};
  }
  if (number < Run.LowestNewNumber) {
    if ((old && status == kPlainMark) || status == kKilledMark) {
      ++Run.RemovedHeaderCount;
      return {};
    }
    return WriteListRecord();
  }
  // Killed records are held too: they block a captured line of their number
  // and are dropped when the list is written.
  if (old && status == kPlainMark) {
    ++Run.RemovedHeaderCount;
    return {};
  }
  HeaderNode node;
  node.number = number;
  node.record = r;
  return InsertHeader(node);
}

}  // namespace

RunError MergeOldList() {
  Run.CopiedRecordCount = 0;
  Run.RemovedHeaderCount = 0;
  ListRecords.Written = WrittenListState{};
  RunError moved = ReplaceFile(FileOps.RunFiles.List, FileOps.KeptBackups.List);
  Merge.OldListStatus = moved.kind == RunError::Kind::File ? moved.status : platform::Status(0);
  if (Absent(moved) && !Run.NoCapture)
    return CreateFile(ListRecords.NewList, uint8_t(kRecordBytes), FileOps.RunFiles.List);
  if (moved) return moved;
  if (!Run.QuietPass) {
    View().CountLabel(7, "Header lines in old LST file =");
  }
  if (RunError e = Unchecked(platform::RecordOpen(ListRecords.OldBackup, FileOps.KeptBackups.List.Name(), kRecordBytes),
                             "old list open"))
    return e;
  if (RunError e = CreateFile(ListRecords.NewList, uint8_t(kRecordBytes), FileOps.RunFiles.List, &FileOps.KeptBackups.List))
    return e;

  const bool privateMode = PrivateMailMode();
  bool reserved = false;
  uint32_t count = 0;
  while (!platform::RecordAtEnd(ListRecords.OldBackup)) {
    ++count;
    if (!Run.QuietPass) View().CountValue(7, count);
    int32_t number = 0;
    if (RunError e = ReadListRecord(ListRecords.OldBackup, FileOps.KeptBackups.List.dos, number)) return e;
    // From the first held record on, the rest of the old list and the
    // capture's header lines are at most what the list will hold.
    if (!privateMode && !reserved && number >= Run.LowestNewNumber) {
      ReserveHeaders(size_t(platform::RecordCount(ListRecords.OldBackup) - count + 1) + Run.CaptureHeaderLines, 0);
      reserved = true;
    }
    if (RunError e = privateMode ? HandlePrivateRecord() : HandleBbsRecord(number)) return e;
  }
  return {};
}
