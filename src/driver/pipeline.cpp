#include "driver/pipeline.h"

#include "base/text.h"
#include "config/program_config.h"
#include "config/terminal_config.h"
#include "console/screen.h"
#include "driver/end_run.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/rollback.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/capture_reader.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "platform/runtime_error.h"
#include "tpkfiles/prescan.h"
#include "tpkfiles/tagging.h"

PipelineState Pipeline;

namespace {

constexpr size_t kNumRecordBytes = 4;

void AskQuestions() {
  if (Run.SelectedBbs != ProgramConfig.PrivateListName && TerminalConfig.TagValueCount > 0) {
    if (Run.CaptureValid) {
      uint8_t answer = View().Ask(Question::Tagging);
      if (answer == 'Y') Run.AutoTag = true;
      if (answer == 'Q') {
        // Only the capture file has moved: it takes its name back, and the
        // kept backup it replaced comes back too.
        RunError failure = RollBack();
        if (failure.status) FatalError(failure.status, failure.name);
        EndRun();
      }
    }
    Run.DownloadBbs = Run.SelectedBbs;
    if (Run.NewPrivateMail) {
      if (Run.SelectedBbs != TerminalConfig.HomeBbs &&
          View().Ask(Question::PrivateMail) == 'N')
        Run.NewPrivateMail = false;
      ClearWindow(0x3F, 0, 13, 79, 13);
    }
  } else if (!Run.QuietPass) {
    Run.DownloadBbs = TerminalConfig.HomeBbs;
  }
}

void WriteHeaderList() {
  for (const HeaderNode& node : OrderedHeaders()) {
    uint8_t status = uint8_t(node.record[0]);
    if (status == kKilledMark) {
      ++Run.RemovedHeaderCount;
      continue;
    }
    if (platform::Status s = platform::RecordWrite(ListRecords.NewList, node.record.data())) {
      FatalError(s, FileOps.RunFiles.List.dos);
    }
    NoteWrittenRecord(node.record, RecordNumber(node.record));
    if (status != NewMailMark) Run.LastLiveNumber = node.number;
  }
}

// The list is written through a buffer: a failure to flush it at the close
// is a failed write of the list, not a mere close.
void CloseNewList() {
  if (platform::Status s = platform::RecordClose(ListRecords.NewList)) {
    FatalError(s, FileOps.RunFiles.List.dos);
  }
}

void ShowResults() {
  const std::string list = Run.SelectedBbs + ".LST file.  ";
  if (Run.CleanMode == 'C' || Run.RemovedHeaderCount > 0) {
    View().Result(Run.ResultRow, {{17, DecimalText(Run.RemovedHeaderCount) + " header line(s) removed from " + list}});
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

void ReadNumFile() {
  platform::Status moved = ReplaceFile(FileOps.RunFiles.Num, FileOps.KeptBackups.Num);
  if (platform::Absent(moved)) return;  // none yet
  if (moved) FatalError(moved, FileOps.RunFiles.Num.dos);
  platform::RecordFile num;
  platform::StopOnError(platform::RecordOpen(num, FileOps.KeptBackups.Num.Name(), kNumRecordBytes), ".NU_ open");
  for (int i = 1; i <= 3; ++i) {
    char bytes[kNumRecordBytes];
    if (platform::Status s = platform::RecordRead(num, bytes)) {
      FatalError(s, FileOps.KeptBackups.Num.dos);
    }
    Pipeline.NumValues[i] = platform::LoadInt32(bytes);
  }
  platform::StopOnError(platform::RecordClose(num), ".NU_ close");
}

void WriteNumFile() {
  platform::RecordFile num;
  CreateFile(num, uint8_t(kNumRecordBytes), FileOps.RunFiles.Num, &FileOps.KeptBackups.Num);
  platform::Status first = 0;
  for (int i = 1; i <= 3; ++i) {
    char bytes[kNumRecordBytes];
    platform::StoreInt32(bytes, Pipeline.NumValues[i]);
    platform::Status s = platform::RecordWrite(num, bytes);
    if (!first) first = s;
  }
  platform::Status closed = platform::RecordClose(num);
  if (!first) first = closed;
  if (first) {
    FatalError(first, FileOps.RunFiles.Num.dos);
  }
}

void UpdateNumFile() {
  ReadNumFile();
  if (Run.SelectedBbs != ProgramConfig.PrivateListName) {
    if (Run.HighestNewNumber > Pipeline.NumValues[1]) Pipeline.NumValues[1] = Run.HighestNewNumber;
  } else {
    Pipeline.NumValues[1] = Run.LastLiveNumber;
  }
  // The file's second field takes the count as TPK's 16-bit value.
  uint32_t copied = Run.CopiedRecordCount & 0xFFFFu;
  Pipeline.NumValues[2] = int32_t(uint32_t(Pipeline.NumValues[1]) - copied);
  WriteNumFile();
}

void RunPass() {
  Run.NewHeaderCount = 0;
  PrescanCapture();
  AskQuestions();
  FillTagEntryTemplate(Run.DownloadBbs, Run.SelectedBbs);
  MergeOldList();
  if (!Run.NoCapture) {
    ReadCaptureFile();
  } else if (Merge.OldListStatus == 0) {
    platform::StopOnError(platform::RecordClose(ListRecords.OldBackup), "old list close");
  }
  // Without a capture the held records are old ones numbered 1000001 and
  // up; they belong in the new list all the same.
  WriteHeaderList();
  CloseNewList();
  ShowResults();
  if (Run.NewHeaderCount > 0 || Run.CleanMode == 'C') UpdateTagFile();
  if (!(Run.SelectedBbs == ProgramConfig.PrivateListName && Run.CleanMode != 'C')) UpdateNumFile();
}

void PreparePrivateMailPass() {
  ClearHeaderList();
  Run.HighestNewNumber = 0;
  Run.LowestNewNumber = kNoNewNumber;
  Run.LastLiveNumber = 0;
  Run.DownloadScanStart = 0;
  Run.NewPrivateMail = false;
  Run.QuietPass = true;
  FileOps.RunFiles = FileOps.PrivatePassFiles;
  FileOps.KeptBackups = FileOps.PrivatePassBackups;
  Pipeline.FirstPassBbs = Run.SelectedBbs;
  Run.SelectedBbs = ProgramConfig.PrivateListName.substr(0, kSelectedBbsCapacity);
  Run.CleanMode = 'X';
}

}  // namespace

void RunPipeline() {
  ClearWindow(0x3F, 0, 6, 79, 24);
  Run.ResultRow = 9;
  Run.QuietPass = false;
  for (;;) {
    RunPass();
    if (!Run.NewPrivateMail) break;
    PreparePrivateMailPass();
  }
  if (Run.QuietPass) Run.SelectedBbs = Pipeline.FirstPassBbs;
  EndRun();
}
