#include "run/pipeline.h"

#include <array>

#include "base/reporter.h"
#include "config/list_names.h"
#include "lists/header_convert.h"
#include "lists/capture_reader.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "tpkfiles/prescan.h"
#include "tpkfiles/tagging.h"

namespace {

constexpr size_t kNumRecordBytes = 4;

// The .NUM file's three fields, as signed 32-bit values.
using NumValues = std::array<int32_t, 3>;

// `stopped`: the user answered Q, and the run has been put back.
RunError AskQuestions(const RunContext& context, RunPass& pass, Journal& journal, Reporter& report, bool& stopped) {
  stopped = false;
  if (!PrivateMailMode(context.config, pass) && !context.terminal.tagValues.empty()) {
    if (pass.captureValid) {
      Answer answer = report.Ask(Question::Tagging);
      if (answer == Answer::CtrlC) return QuitByUser();
      if (answer == Answer::Yes) pass.autoTag = true;
      if (answer == Answer::Quit) {
        // Only the capture file has moved: it takes its name back, and the
        // kept backup it replaced comes back too.
        stopped = true;
        return journal.RollBack();
      }
    }
    pass.downloadBbs = pass.selectedBbs;
    if (pass.newPrivateMail) {
      if (pass.selectedBbs != context.terminal.homeBbs) {
        Answer answer = report.Ask(Question::PrivateMail);
        if (answer == Answer::CtrlC) return QuitByUser();
        if (answer == Answer::No) pass.newPrivateMail = false;
      }
      report.PrivateMailSettled();
    }
  } else if (!pass.privateMailPass) {
    pass.downloadBbs = context.terminal.homeBbs;
  }
  return {};
}

RunError WriteHeaderList(const RunContext& context, RunPass& pass) {
  bool written = false;
  if (RunError e = MergeNewHeaders(context, pass, written)) return e;
  if (written) return {};
  for (const HeaderNode& node : OrderedHeaders(pass.headers)) {
    uint8_t status = uint8_t(node.record[0]);
    if (status == kKilledMark) {
      pass.CountRemoved(node.number);
      continue;
    }
    if (platform::Status s = platform::RecordWrite(pass.records.newList, node.record.data()))
      return FileError(s, pass.files.list.dos);
    NoteWrittenRecord(pass.records.written, uint8_t(node.record[0]), RecordNumber(node.record));
    if (status != kNewMailMark) pass.lastLiveNumber = node.number;
  }
  return {};
}

// The list is written through a buffer: a failure to flush it at the close
// is a failed write of the list, not a mere close.
RunError CloseNewList(RunPass& pass) {
  if (platform::Status s = platform::RecordClose(pass.records.newList)) return FileError(s, pass.files.list.dos);
  return {};
}

void ShowResults(const RunPass& pass, Reporter& report) {
  const std::string list = ListItemName(pass.selectedBbs);
  if (pass.cleaning.on || pass.removedHeaderCount > 0) report.HeadersRemoved(pass.removedHeaderCount, list);
  if (pass.captureValid) report.HeadersAdded(pass.newHeaderCount, list);
  if (pass.unreadLineCount > 0 && !pass.privateMailPass)
    report.HeaderLinesUnread(pass.unreadLineCount, pass.unreadLines);
  if (pass.captureValid && !pass.privateMailPass) report.CaptureRenamed(pass.backups.shortName);
}

void ShowNumbers(const RunPass& pass, Reporter& report) {
  if (!pass.keepNumbers) return;
  const std::string list = ListFileName(pass.selectedBbs, "LST");
  report.MessageNumbers("removed from " + list, pass.removedNumbers);
  report.MessageNumbers("added to " + list, pass.addedNumbers);
  report.MessageNumbers("tagged in " + list, pass.taggedNumbers);
}

RunError ReadNumFile(const RunPass& pass, NumValues& values) {
  RunError moved = ReplaceFile(pass.files.num, pass.backups.num);
  if (Absent(moved)) return {};  // none yet
  if (moved) return moved;
  platform::RecordFile num;
  if (RunError e = Unchecked(platform::RecordOpen(num, pass.backups.num.Name(), kNumRecordBytes), ".NU_ open")) return e;
  for (int32_t& value : values) {
    char bytes[kNumRecordBytes];
    if (platform::Status s = platform::RecordRead(num, bytes)) return FileError(s, pass.backups.num.dos);
    value = platform::LoadInt32(bytes);
  }
  return Unchecked(platform::RecordClose(num), ".NU_ close");
}

RunError WriteNumFile(const RunPass& pass, const NumValues& values) {
  platform::RecordFile num;
  if (RunError e = CreateFile(num, uint8_t(kNumRecordBytes), pass.files.num, &pass.backups.num)) return e;
  platform::Status first = 0;
  for (int32_t value : values) {
    char bytes[kNumRecordBytes];
    platform::StoreInt32(bytes, value);
    platform::Status s = platform::RecordWrite(num, bytes);
    if (!first) first = s;
  }
  platform::Status closed = platform::RecordClose(num);
  if (!first) first = closed;
  if (first) return FileError(first, pass.files.num.dos);
  return {};
}

// The file's first field is the highest message number the list knows, the
// second the first less the records the list holds; the third is TPK's.
// The values that the program has not had from a file start at 0.
RunError UpdateNumFile(const RunContext& context, const RunPass& pass, NumValues& values) {
  if (RunError e = ReadNumFile(pass, values)) return e;
  if (!PrivateMailMode(context.config, pass)) {
    if (pass.highestNewNumber > values[0]) values[0] = pass.highestNewNumber;
  } else {
    values[0] = pass.lastLiveNumber;
  }
  // The file's second field takes the count as TPK's 16-bit value.
  uint32_t copied = pass.copiedRecordCount & 0xFFFFu;
  values[1] = int32_t(uint32_t(values[0]) - copied);
  return WriteNumFile(pass, values);
}

// `stopped`: the user answered Q; the run has been put back.
RunError RunOnePass(const RunContext& context, RunPass& pass, Journal& journal, Reporter& report, NumValues& num,
                 bool& stopped) {
  pass.newHeaderCount = 0;
  if (RunError e = PrescanCapture(context, pass, report)) return e;
  if (RunError e = AskQuestions(context, pass, journal, report, stopped); e || stopped) return e;
  if (RunError e = MergeOldList(context, pass, report)) return e;
  if (!pass.noCapture) {
    if (RunError e = ReadCaptureFile(context, pass, report)) return e;
  } else if (pass.oldListStatus == 0 && !pass.records.streamedZone) {
    if (RunError e = Unchecked(platform::RecordClose(pass.records.oldBackup), "old list close")) return e;
  }
  // Without a capture the held records are old ones numbered 1000001 and
  // up; they belong in the new list all the same.
  if (RunError e = WriteHeaderList(context, pass)) return e;
  if (RunError e = CloseNewList(pass)) return e;
  ShowResults(pass, report);
  if (pass.newHeaderCount > 0 || pass.cleaning.on)
    if (RunError e = UpdateTagFile(context, pass, report)) return e;
  ShowNumbers(pass, report);
  if (!(PrivateMailMode(context.config, pass) && !pass.cleaning.on))
    if (RunError e = UpdateNumFile(context, pass, num)) return e;
  return {};
}

// What the private-mail pass takes from the first: the answers, and the
// record bookkeeping that lasts the whole program.
void PrepareSecondPass(RunPass& first, RunPass& second) {
  ClearHeaderList(first.headers);
  second.autoTag = first.autoTag;
  second.downloadBbs = first.downloadBbs;
  second.records.firstMarked = first.records.firstMarked;  // cleared only when the program starts
}

}  // namespace

RunError RunPipeline(const RunContext& context, RunPlan& plan, Journal& journal, Reporter& report) {
  report.RunStarts();
  // The .NUM values carry from one pass to the next, as the fields of one
  // record the program reads each file into.
  NumValues num{};
  bool stopped = false;
  if (RunError e = RunOnePass(context, plan.first, journal, report, num, stopped); e || stopped) return e;
  if (!plan.first.newPrivateMail) return {};
  PrepareSecondPass(plan.first, plan.second);
  if (RunError e = RunOnePass(context, plan.second, journal, report, num, stopped); e || stopped) return e;
  ClearHeaderList(plan.second.headers);
  return {};
}
