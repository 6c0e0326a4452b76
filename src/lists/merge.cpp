#include "lists/merge.h"

#include <string>

#include "config/terminal_config.h"
#include "console/screen.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "platform/runtime_error.h"
#include "driver/run_view.h"

MergeState Merge;

namespace {

std::string_view Columns(const HeaderRecord& r, size_t first, size_t count) {
  return std::string_view(r.data() + first - 1, count);
}

// With cleaning off no record is old, whatever its date columns hold.
bool OlderThanCutoff(std::string_view date) { return Run.CleanMode == 'C' && date < Run.CutoffDate; }

bool NamedByExclusion(const HeaderRecord& r) {
  for (int i = 1; i <= TerminalConfig.ExclusionCount; ++i) {
    std::string_view e = TerminalConfig.ExclusionValues[i];
    if (e == Columns(r, 18, 6) || e == Columns(r, 25, 6) || e == Columns(r, 32, 6)) return true;
  }
  return false;
}

void HandlePrivateRecord() {
  if (ListRecords.RecordStatus == kKilledMark) {
    ++Run.RemovedHeaderCount;
    return;
  }
  if (ListRecords.RecordStatus == kPlusMark) ListRecords.CurrentRecord[0] = 'P';
  WriteListRecord();
}

void HandleBbsRecord(int32_t number) {
  const HeaderRecord& r = ListRecords.CurrentRecord;
  uint8_t status = ListRecords.RecordStatus;
  bool old = OlderThanCutoff(Columns(r, 39, 6));
  if (uint8_t(r[0]) == kPlainMark && Run.CleanMode == 'C' && !old && NamedByExclusion(r)) {
    ++Run.RemovedHeaderCount;
    return;
  }
  if (number < Run.LowestNewNumber) {
    if ((old && status == kPlainMark) || status == kKilledMark) ++Run.RemovedHeaderCount;
    else WriteListRecord();
    return;
  }
  // Killed records are held too: they block a captured line of their number
  // and are dropped when the list is written.
  if (old && status == kPlainMark) {
    ++Run.RemovedHeaderCount;
    return;
  }
  HeaderNode node;
  node.number = number;
  node.record = r;
  InsertHeader(node);
}

}  // namespace

void MergeOldList() {
  Run.CopiedRecordCount = 0;
  Run.RemovedHeaderCount = 0;
  ListRecords.Written = WrittenListState{};
  Merge.OldListStatus = ReplaceFile(FileOps.RunFiles.List, FileOps.KeptBackups.List);
  if (Merge.OldListStatus != 0) {
    if (platform::Absent(Merge.OldListStatus) && !Run.NoCapture) {
      CreateFile(ListRecords.NewList, uint8_t(kRecordBytes), FileOps.RunFiles.List);
      return;
    }
    FatalError(Merge.OldListStatus, FileOps.RunFiles.List);
  }
  if (!Run.QuietPass) {
    View().CountLabel(7, "Header lines in old LST file =");
  }
  platform::StopOnError(platform::RecordOpen(ListRecords.OldBackup, FileOps.KeptBackups.List, kRecordBytes), "old list open");
  CreateFile(ListRecords.NewList, uint8_t(kRecordBytes), FileOps.RunFiles.List);

  const bool privateMode = PrivateMailMode();
  uint32_t count = 0;
  while (!platform::RecordAtEnd(ListRecords.OldBackup)) {
    ++count;
    if (!Run.QuietPass) View().CountValue(7, count);
    int32_t number = ReadListRecord(ListRecords.OldBackup, FileOps.KeptBackups.List);
    if (privateMode) HandlePrivateRecord();
    else HandleBbsRecord(number);
  }
}
