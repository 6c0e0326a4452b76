/*
 * Updates the selected list in one pass and, when that pass leaves Run.NewPrivateMail set, the
 * private-mail list in a second. A pass prescans the capture, asks the questions, merges the old
 * list with the capture's headers, writes the new list and then brings the tag and .NUM files up
 * to date where that is due. The steps hand their results on through the shared Run, Merge,
 * ListRecords, FileOps and Pipeline, so their order matters. The first error ends the run and goes
 * to the caller.
 */
#include "driver/pipeline.h"

#include "base/text.h"
#include "config/program_config.h"
#include "config/terminal_config.h"
#include "console/screen.h"
#include "driver/file_ops.h"
#include "driver/rollback.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/capture_reader.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "tpkfiles/prescan.h"
#include "tpkfiles/tagging.h"

PipelineState Pipeline;

namespace {

constexpr size_t kNumRecordBytes = 4;

// `stopped`: the user answered Q, and the run has been put back.
RunError AskQuestions(bool& stopped) {
  stopped = false;
  if (Run.SelectedBbs != ProgramConfig.PrivateListName && TerminalConfig.TagValueCount > 0) {
    if (Run.CaptureValid) {
      Answer answer = View().Ask(Question::Tagging);
      if (answer == Answer::CtrlC) return QuitByUser();
      if (answer == Answer::Yes) Run.AutoTag = true;
      if (answer == Answer::Quit) {
        // Only the capture file has moved: it takes its name back, and the
        // kept backup it replaced comes back too.
        stopped = true;
        return RollBack();
      }
    }
    Run.DownloadBbs = Run.SelectedBbs;
    if (Run.NewPrivateMail) {
      // At the home BBS nothing is asked, and the flag stays set for the second pass.
      if (Run.SelectedBbs != TerminalConfig.HomeBbs) {
        Answer answer = View().Ask(Question::PrivateMail);
        if (answer == Answer::CtrlC) return QuitByUser();
        if (answer == Answer::No) Run.NewPrivateMail = false;
      }
      ClearWindow(0x3F, 0, 13, 79, 13);
    }
  } else if (!Run.QuietPass) {
    // The quiet pass skips this and keeps the DownloadBbs that the first pass set.
    Run.DownloadBbs = TerminalConfig.HomeBbs;
  }
  return {};
}

RunError WriteHeaderList() {
  for (const HeaderNode& node : OrderedHeaders()) {
    uint8_t status = uint8_t(node.record[0]);
    // Killed headers are still among the held ones; leaving them out here is what removes them
    // from the list.
    if (status == kKilledMark) {
      ++Run.RemovedHeaderCount;
      continue;
    }
    if (platform::Status s = platform::RecordWrite(ListRecords.NewList, node.record.data()))
      return FileError(s, FileOps.RunFiles.List.dos);
    NoteWrittenRecord(node.record, RecordNumber(node.record));
    // Records marked as new mail do not count: after 101, 102 and a new-mail 103 the value stays
    // 102. UpdateNumFile uses it for the private-mail list.
    if (status != NewMailMark) Run.LastLiveNumber = node.number;
  }
  return {};
}

// The list is written through a buffer: a failure to flush it at the close
// is a failed write of the list, not a mere close.
RunError CloseNewList() {
  if (platform::Status s = platform::RecordClose(ListRecords.NewList)) return FileError(s, FileOps.RunFiles.List.dos);
  return {};
}

void ShowResults() {
  const std::string list = Run.SelectedBbs + ".LST file.  ";
  // A cleaning run reports its count even when it is 0.
  if (Run.CleanMode == 'C' || Run.RemovedHeaderCount > 0) {
    View().Result(Run.ResultRow, {{17, DecimalText(Run.RemovedHeaderCount) + " header line(s) removed from " + list}});
    // Result lines stand two rows apart, from row 9 on. The row is not reset between passes, so
    // the second pass writes below the first.
    Run.ResultRow = uint8_t(Run.ResultRow + 2);
  }
  if (Run.CaptureValid) {
    View().Result(Run.ResultRow, {{17, DecimalText(Run.NewHeaderCount) + " new header line(s) added to " + list}});
    Run.ResultRow = uint8_t(Run.ResultRow + 2);
  }
  if (Run.CaptureValid && !Run.QuietPass) {
    View().Result(Run.ResultRow, {{24, "Capture file renamed to "}, {48, FileOps.KeptBackups.Short}}, 0x2E);
    Run.ResultRow = uint8_t(Run.ResultRow + 2);
  }
}

RunError ReadNumFile() {
  // The old file becomes the kept backup and is read under that name, which leaves its own name
  // free for WriteNumFile.
  RunError moved = ReplaceFile(FileOps.RunFiles.Num, FileOps.KeptBackups.Num);
  if (Absent(moved)) return {};  // none yet
  if (moved) return moved;
  platform::RecordFile num;
  if (RunError e = Unchecked(platform::RecordOpen(num, FileOps.KeptBackups.Num.Name(), kNumRecordBytes), ".NU_ open"))
    return e;
  for (int i = 1; i <= 3; ++i) {
    char bytes[kNumRecordBytes];
    if (platform::Status s = platform::RecordRead(num, bytes)) return FileError(s, FileOps.KeptBackups.Num.dos);
    Pipeline.NumValues[i] = platform::LoadInt32(bytes);
  }
  return Unchecked(platform::RecordClose(num), ".NU_ close");
}

RunError WriteNumFile() {
  platform::RecordFile num;
  if (RunError e = CreateFile(num, uint8_t(kNumRecordBytes), FileOps.RunFiles.Num, &FileOps.KeptBackups.Num))
    return e;
  platform::Status first = 0;
  for (int i = 1; i <= 3; ++i) {
    char bytes[kNumRecordBytes];
    platform::StoreInt32(bytes, Pipeline.NumValues[i]);
    platform::Status s = platform::RecordWrite(num, bytes);
    // The first failure is the one reported, but the loop goes on so that the file is closed in
    // any case.
    if (!first) first = s;
  }
  platform::Status closed = platform::RecordClose(num);
  if (!first) first = closed;
  if (first) return FileError(first, FileOps.RunFiles.Num.dos);
  return {};
}

RunError UpdateNumFile() {
  if (RunError e = ReadNumFile()) return e;
  if (Run.SelectedBbs != ProgramConfig.PrivateListName) {
    // The number only rises here: with 5200 stored, a highest new number of 5187 changes nothing.
    if (Run.HighestNewNumber > Pipeline.NumValues[1]) Pipeline.NumValues[1] = Run.HighestNewNumber;
  } else {
    Pipeline.NumValues[1] = Run.LastLiveNumber;
  }
  // The file's second field takes the count as TPK's 16-bit value.
  uint32_t copied = Run.CopiedRecordCount & 0xFFFFu;
  // Unsigned arithmetic avoids signed overflow. With 5200 in the first field and 65546 copied
  // records, the count is cut to 10 and the field becomes 5190.
  Pipeline.NumValues[2] = int32_t(uint32_t(Pipeline.NumValues[1]) - copied);
  return WriteNumFile();
}

// `stopped`: the user answered Q; the run has been put back.
RunError RunPass(bool& stopped) {
  Run.NewHeaderCount = 0;
  if (RunError e = PrescanCapture()) return e;
  // After a Q that was put back without error, e is empty, and only stopped tells RunPipeline to
  // end.
  if (RunError e = AskQuestions(stopped); e || stopped) return e;
  // Must follow AskQuestions, which sets DownloadBbs.
  FillTagEntryTemplate(Run.DownloadBbs, Run.SelectedBbs);
  if (RunError e = MergeOldList()) return e;
  if (!Run.NoCapture) {
    if (RunError e = ReadCaptureFile()) return e;
  } else if (Merge.OldListStatus == 0) {
    if (RunError e = Unchecked(platform::RecordClose(ListRecords.OldBackup), "old list close")) return e;
  }
  // Without a capture the held records are old ones numbered 1000001 and
  // up; they belong in the new list all the same.
  if (RunError e = WriteHeaderList()) return e;
  // Closed before the results are shown, so a failed flush is not preceded by lines that report
  // success.
  if (RunError e = CloseNewList()) return e;
  ShowResults();
  if (Run.NewHeaderCount > 0 || Run.CleanMode == 'C')
    if (RunError e = UpdateTagFile()) return e;
  // For the private-mail list the .NUM file is updated only in a cleaning run.
  if (!(Run.SelectedBbs == ProgramConfig.PrivateListName && Run.CleanMode != 'C'))
    if (RunError e = UpdateNumFile()) return e;
  return {};
}

void PreparePrivateMailPass() {
  // Headers still held from the first pass would otherwise be written into the private-mail list.
  ClearHeaderList();
  Run.HighestNewNumber = 0;
  Run.LowestNewNumber = kNoNewNumber;
  Run.LastLiveNumber = 0;
  Run.DownloadScanStart = 0;
  // Left set, it would make RunPipeline start yet another pass.
  Run.NewPrivateMail = false;
  Run.QuietPass = true;
  FileOps.RunFiles = FileOps.PrivatePassFiles;
  FileOps.KeptBackups = FileOps.PrivatePassBackups;
  // Saved before the next line overwrites it; RunPipeline puts it back at the end.
  Pipeline.FirstPassBbs = Run.SelectedBbs;
  Run.SelectedBbs = ProgramConfig.PrivateListName.substr(0, kSelectedBbsCapacity);
  // Anything but 'C' turns cleaning off, so the age chosen for the first list does not touch the
  // private mail.
  Run.CleanMode = 'X';
}

}  // namespace

RunError RunPipeline() {
  ClearWindow(0x3F, 0, 6, 79, 24);
  Run.ResultRow = 9;
  Run.QuietPass = false;
  for (;;) {
    bool stopped = false;
    if (RunError e = RunPass(stopped); e || stopped) return e;
    if (!Run.NewPrivateMail) break;
    PreparePrivateMailPass();
  }
  if (Run.QuietPass) Run.SelectedBbs = Pipeline.FirstPassBbs;
  return {};
}
