#include "lists/capture_reader.h"

#include <optional>
#include <unordered_set>

#include "console/screen.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

namespace {

// The numbers of the old private-mail list from record CopiedRecordCount on.
// The tail is read once, on the first header line, instead of once per line:
// the reads give the same numbers and leave the same LastLiveNumber.
std::unordered_set<int32_t> ReadPrivateTail() {
  std::unordered_set<int32_t> numbers;
  platform::RecordFile& backup = ListRecords.OldBackup;
  platform::StopOnError(platform::RecordSeek(backup, Run.CopiedRecordCount), "old list seek");
  while (!platform::RecordAtEnd(backup)) numbers.insert(ReadListRecord(backup, FileOps.KeptBackups.List.dos));
  return numbers;
}

}  // namespace

void ReadCaptureFile() {
  View().CountLabel(9, "Header lines in capture file =");
  uint32_t count = 0;
  bool firstLineSeen = false;
  const bool oldList = Merge.OldListStatus == 0;
  if (oldList) {
    platform::StopOnError(platform::RecordSeek(ListRecords.OldBackup, 0), "old list seek");
  }
  platform::TextFile capture;
  platform::StopOnError(platform::TextOpenRead(capture, FileOps.KeptBackups.Capture.Name()), "capture open");

  ReserveHeaders(HeaderList.nodes.size() + Run.CaptureHeaderLines, HeaderList.nodes.size() + Run.CaptureHeaderLines);
  const bool privateTail = PrivateMailMode() && oldList;
  std::optional<std::unordered_set<int32_t>> tail;
  while (!platform::TextAtEnd(capture)) {
    if (platform::Status s = platform::TextReadLine(capture, Convert.CaptureLine, kCaptureLineCapacity)) {
      FatalError(s, FileOps.RunFiles.Capture.dos);
    }
    if (MatchesFirstLine(Convert.CaptureLine)) firstLineSeen = true;
    if (!firstLineSeen) continue;
    if (ParseMsgNumber(Convert.CaptureLine)) {
      ++count;
      int32_t n = Convert.CurrentMsgNumber;
      if (privateTail && !tail) tail = ReadPrivateTail();
      bool duplicate = HeaderListHolds(n) || (tail && tail->count(n) != 0);
      if (!duplicate) ConvertHeaderLine();
    }
    if (!Run.QuietPass) View().CountValue(9, count);
  }
  platform::StopOnError(platform::TextClose(capture), "capture close");
  if (oldList) {
    platform::StopOnError(platform::RecordClose(ListRecords.OldBackup), "old list close");
  }
  if (!Run.QuietPass) Run.ResultRow = uint8_t(Run.ResultRow + 2);
}
