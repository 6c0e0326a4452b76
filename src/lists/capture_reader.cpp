#include "lists/capture_reader.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "base/reporter.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"
#include "platform/text_file.h"

namespace {

// The numbers of the old private-mail list from record copiedRecordCount on.
// The tail is read once, on the first header line, instead of once per line:
// the reads give the same numbers and leave the same lastLiveNumber.
RunError ReadPrivateTail(RunPass& pass, std::unordered_set<int32_t>& numbers) {
  platform::RecordFile& backup = pass.records.oldBackup;
  if (RunError e = Unchecked(platform::RecordSeek(backup, pass.copiedRecordCount), "old list seek")) return e;
  while (!platform::RecordAtEnd(backup)) {
    int32_t number = 0;
    if (RunError e = ReadListRecord(pass, backup, pass.backups.list.dos, number)) return e;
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
  // A list left in the file for the streamed merge stays open where it is.
  const bool oldList = pass.oldListStatus == 0 && !pass.records.streamedZone;
  if (oldList)
    if (RunError e = Unchecked(platform::RecordSeek(pass.records.oldBackup, 0), "old list seek")) return e;
  platform::TextFile capture;
  if (RunError e = Unchecked(platform::TextOpenRead(capture, pass.backups.capture.Name()), "capture open")) return e;

  const size_t room = pass.headers.nodes.size() + pass.captureHeaderLines;
  ReserveHeaders(pass.headers, room, room);
  const bool privateTail = PrivateMailMode(config, pass) && oldList;
  std::optional<std::unordered_set<int32_t>> tail;
  std::string read;
  uint32_t lineNumber = 0;
  while (!platform::TextAtEnd(capture)) {
    if (platform::Status s = platform::TextReadLine(capture, read, kCaptureReadCapacity))
      return FileError(s, pass.files.capture.dos);
    ++lineNumber;
    pass.captureLine = HeaderText(config, read);
    if (MatchesFirstLine(config, pass.captureLine)) firstLineSeen = true;
    if (!firstLineSeen) continue;
    if (ParseMsgNumber(config, pass.captureLine, pass.currentMsgNumber)) {
      ++count;
      // A header line whose date the layout cannot find would become a
      // record of whatever its columns hold.
      if (!DateFieldReads(config, pass.captureLine)) {
        pass.CountUnread(lineNumber, pass.captureLine);
        if (!pass.privateMailPass) report.CountSoFar(Count::Capture, count);
        continue;
      }
      int32_t n = pass.currentMsgNumber;
      if (privateTail && !tail)
        if (RunError e = ReadPrivateTail(pass, tail.emplace())) return e;
      bool duplicate = HeaderListHolds(pass.headers, n) || (tail && tail->count(n) != 0);
      if (!duplicate)
        if (RunError e = ConvertHeaderLine(context, pass)) return e;
    }
    if (!pass.privateMailPass) report.CountSoFar(Count::Capture, count);
  }
  if (RunError e = Unchecked(platform::TextClose(capture), "capture close")) return e;
  if (oldList)
    if (RunError e = Unchecked(platform::RecordClose(pass.records.oldBackup), "old list close")) return e;
  if (!pass.privateMailPass) report.CaptureCounted();
  return {};
}
