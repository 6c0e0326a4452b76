#include "lists/capture_reader.h"

#include <optional>
#include <unordered_set>

#include "console/screen.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "platform/text_file.h"

namespace {

// The numbers of the old private-mail list from record CopiedRecordCount on.
// The tail is read once, on the first header line, instead of once per line:
// the reads give the same numbers and leave the same LastLiveNumber.
RunError ReadPrivateTail(std::unordered_set<int32_t>& numbers) {
  platform::RecordFile& backup = ListRecords.OldBackup;
  if (RunError e = Unchecked(platform::RecordSeek(backup, Run.CopiedRecordCount), "old list seek")) return e;
  while (!platform::RecordAtEnd(backup)) {
    int32_t number = 0;
    if (RunError e = ReadListRecord(backup, FileOps.KeptBackups.List.dos, number)) return e;
    numbers.insert(number);
  }
  return {};
}

}  // namespace

RunError ReadCaptureFile() {
  View().CountLabel(9, "Header lines in capture file =");
  uint32_t count = 0;
  bool firstLineSeen = false;
  const bool oldList = Merge.OldListStatus == 0;
  if (oldList)
    if (RunError e = Unchecked(platform::RecordSeek(ListRecords.OldBackup, 0), "old list seek")) return e;
  platform::TextFile capture;
  if (RunError e = Unchecked(platform::TextOpenRead(capture, FileOps.KeptBackups.Capture.Name()), "capture open"))
    return e;

  ReserveHeaders(HeaderList.nodes.size() + Run.CaptureHeaderLines, HeaderList.nodes.size() + Run.CaptureHeaderLines);
  const bool privateTail = PrivateMailMode() && oldList;
  std::optional<std::unordered_set<int32_t>> tail;
  while (!platform::TextAtEnd(capture)) {
    if (platform::Status s = platform::TextReadLine(capture, Convert.CaptureLine, kCaptureLineCapacity))
      return FileError(s, FileOps.RunFiles.Capture.dos);
    if (MatchesFirstLine(Convert.CaptureLine)) firstLineSeen = true;
    if (!firstLineSeen) continue;
    if (ParseMsgNumber(Convert.CaptureLine)) {
      ++count;
      int32_t n = Convert.CurrentMsgNumber;
      if (privateTail && !tail)
        if (RunError e = ReadPrivateTail(tail.emplace())) return e;
      bool duplicate = HeaderListHolds(n) || (tail && tail->count(n) != 0);
      if (!duplicate)
        if (RunError e = ConvertHeaderLine()) return e;
    }
    if (!Run.QuietPass) View().CountValue(9, count);
  }
  if (RunError e = Unchecked(platform::TextClose(capture), "capture close")) return e;
  if (oldList)
    if (RunError e = Unchecked(platform::RecordClose(ListRecords.OldBackup), "old list close")) return e;
  if (!Run.QuietPass) Run.ResultRow = uint8_t(Run.ResultRow + 2);
  return {};
}
