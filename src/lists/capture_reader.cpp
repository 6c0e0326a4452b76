#include "lists/capture_reader.h"

#include <optional>
#include <unordered_set>

#include "base/reporter.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"
#include "platform/text_file.h"

namespace {

// The numbers of the old private-mail list from record CopiedRecordCount on.
// The tail is read once, on the first header line, instead of once per line:
// the reads give the same numbers and leave the same LastLiveNumber.
RunError ReadPrivateTail(RunPass& pass, std::unordered_set<int32_t>& numbers) {
  platform::RecordFile& backup = pass.records.OldBackup;
  if (RunError e = Unchecked(platform::RecordSeek(backup, pass.CopiedRecordCount), "old list seek")) return e;
  while (!platform::RecordAtEnd(backup)) {
    int32_t number = 0;
    if (RunError e = ReadListRecord(pass, backup, pass.backups.List.dos, number)) return e;
    numbers.insert(number);
  }
  return {};
}

}  // namespace

RunError ReadCaptureFile(const RunContext& context, RunPass& pass, Reporter& report) {
  const ProgramConfigRecord& config = context.config;
  report.CountStarts(Count::Capture);
  uint32_t count = 0;
  bool firstLineSeen = false;
  const bool oldList = pass.OldListStatus == 0;
  if (oldList)
    if (RunError e = Unchecked(platform::RecordSeek(pass.records.OldBackup, 0), "old list seek")) return e;
  platform::TextFile capture;
  if (RunError e = Unchecked(platform::TextOpenRead(capture, pass.backups.Capture.Name()), "capture open")) return e;

  const size_t room = pass.headers.nodes.size() + pass.CaptureHeaderLines;
  ReserveHeaders(pass.headers, room, room);
  const bool privateTail = PrivateMailMode(config, pass) && oldList;
  std::optional<std::unordered_set<int32_t>> tail;
  while (!platform::TextAtEnd(capture)) {
    if (platform::Status s = platform::TextReadLine(capture, pass.CaptureLine, kCaptureLineCapacity))
      return FileError(s, pass.files.Capture.dos);
    if (MatchesFirstLine(config, pass.CaptureLine)) firstLineSeen = true;
    if (!firstLineSeen) continue;
    if (ParseMsgNumber(config, pass.CaptureLine, pass.CurrentMsgNumber)) {
      ++count;
      int32_t n = pass.CurrentMsgNumber;
      if (privateTail && !tail)
        if (RunError e = ReadPrivateTail(pass, tail.emplace())) return e;
      bool duplicate = HeaderListHolds(pass.headers, n) || (tail && tail->count(n) != 0);
      if (!duplicate)
        if (RunError e = ConvertHeaderLine(context, pass)) return e;
    }
    if (!pass.PrivateMailPass) report.CountSoFar(Count::Capture, count);
  }
  if (RunError e = Unchecked(platform::TextClose(capture), "capture close")) return e;
  if (oldList)
    if (RunError e = Unchecked(platform::RecordClose(pass.records.OldBackup), "old list close")) return e;
  if (!pass.PrivateMailPass) report.CaptureCounted();
  return {};
}
