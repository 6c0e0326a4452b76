#include "tpkfiles/execauto.h"

#include <string>
#include <string_view>

#include "console/screen.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/rollback.h"
#include "driver/run_setup.h"
#include "driver/run_view.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

namespace {

constexpr std::string_view kEntryLines[] = {"HDR-SIFT", "NON", "2", "", ""};
constexpr std::string_view kNewFileEnd[] = {"/W", "/X"};
constexpr size_t kLineCapacity = 80;
// Lines are carried into the new file whole, however long.
constexpr size_t kCopyCapacity = 1 << 20;

void WriteEntry(platform::TextFile& t) {
  for (std::string_view line : kEntryLines) platform::StopOnError(platform::TextWriteLine(t, line), "EXECAUTO.TPK write");
}

void MakeNewFile(const RunFile& name) {
  platform::TextFile t;
  if (platform::Status s = platform::TextCreate(t, name.Name())) FatalError(s, name.dos);
  WriteEntry(t);
  for (std::string_view line : kNewFileEnd) platform::StopOnError(platform::TextWriteLine(t, line), "EXECAUTO.TPK write");
  platform::StopOnError(platform::TextClose(t), "EXECAUTO.TPK close");
  View().Notice(27, 9, "Made an EXECAUTO.TPK file");
}

bool HasEntry(platform::TextFile& t) {
  std::string line;
  while (!platform::TextAtEnd(t)) {
    platform::StopOnError(platform::TextReadLine(t, line, kLineCapacity), "EXECAUTO.TPK read");
    if (line == "HDR-SIFT") return true;
  }
  return false;
}

// A failure on the way puts the old file back under its name: TPK must not
// lose its command file.
void AddEntry(const RunFile& name, const RunFile& backup) {
  if (platform::Status s = ReplaceFile(name, backup)) FatalError(s, name.dos);
  platform::TextFile out;
  const platform::FileName like = backup.Name();
  if (platform::Status s = platform::TextCreate(out, name.Name(), &like)) FatalError(s, name.dos);
  WriteEntry(out);
  platform::TextFile in;
  platform::StopOnError(platform::TextOpenRead(in, backup.Name()), "EXECAUTO.TP_ open");
  std::string line;
  while (!platform::TextAtEnd(in)) {
    platform::StopOnError(platform::TextReadLine(in, line, kCopyCapacity), "EXECAUTO.TP_ read");
    platform::StopOnError(platform::TextWriteLine(out, line), "EXECAUTO.TPK write");
  }
  platform::StopOnError(platform::TextClose(in), "EXECAUTO.TP_ close");
  platform::StopOnError(platform::TextClose(out), "EXECAUTO.TPK close");
  View().Notice(22, 9, "HDR-SIFT entry added to EXECAUTO.TPK");
}

}  // namespace

// The registration changes EXECAUTO.TPK and its kept backup as a run of its
// own: all of it, or nothing.
void BeginRegistration() { StartJournal(kRegistrationSubject); }

void RegisterExecAuto() {
  ClearWindow(0x3F, 0, 6, 79, 24);
  const RunFile& name = FileOps.RunFiles.ExecAuto;
  platform::TextFile t;
  platform::Status opened = platform::TextOpenRead(t, name.Name());
  if (platform::Absent(opened)) {
    BeginRegistration();
    MakeNewFile(name);
    FinishRun();
  } else if (opened) {
    FatalError(opened, name.dos);
  } else {
    bool found = HasEntry(t);
    platform::StopOnError(platform::TextClose(t), "EXECAUTO.TPK close");
    if (found) {
      View().Notice(22, 9, "HDR-SIFT entry exists in EXECAUTO.TPK");
    } else {
      BeginRegistration();
      AddEntry(name, FileOps.KeptBackups.ExecAuto);
      FinishRun();
    }
  }
  View().Pause();
}
