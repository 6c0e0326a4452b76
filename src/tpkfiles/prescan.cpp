#include "tpkfiles/prescan.h"

#include "base/text.h"
#include "config/program_config.h"
#include "config/terminal_config.h"
#include "console/screen.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/header_convert.h"
#include "platform/dos_files.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

namespace {

// TPK's upload queue may hold replies that refer to the private-mail list's
// records; the list is not rewritten under it.
void RefuseWhileUploadsWait() {
  if (!PrivateMailMode()) return;
  platform::TextFile queue;
  const std::string name = ProgramConfig.ListsDir + "TXMSG.TPK";
  platform::Status opened = platform::TextOpenRead(queue, name);
  if (platform::Absent(opened)) return;
  // A queue that cannot be looked at may hold uploads all the same.
  if (opened) FatalError(opened, name);
  platform::StopOnError(platform::TextClose(queue), "TXMSG.TPK close");
  FatalError(platform::kOk, "Messages for upload. Can't update " + ProgramConfig.PrivateListName);
}

bool IsNewPrivateMail(const std::string& line) {
  const FieldSpec& type = ProgramConfig.FieldTable[2];
  size_t at = size_t(type.position);  // the column after the type letter, 0-based
  if (at >= line.size() || line[at] != 'N') return false;
  return PadTo6(CutField(line, 4)) == TerminalConfig.MyCall;
}

// Without this file the private mail would be lost without a word: the
// BBS's list never takes it, and the next capture replaces this one. It is
// made when the first new private mail turns up, so that a run without any
// needs no room for it.
void StartPrivateMail(platform::TextFile& mail) {
  const RunFile& file = FileOps.PrivatePassFiles.Capture;
  if (platform::Status s = platform::TextCreate(mail, file.Name())) FatalError(s, file.dos);
  platform::StopOnError(platform::TextWriteLine(mail, ProgramConfig.FirstLinePattern), "MSG-PRIV.TMP write");
}

// The capture file takes its name back with the rollback of the run.
[[noreturn]] void RejectCapture() {
  View().Beep();
  View().Notice(24, 9, "Invalid capture file. Press a key");
  View().TakeKey();
  View().Help(4);
  FatalError(platform::kOk, FileOps.RunFiles.Capture.dos);
}

}  // namespace

void PrescanCapture() {
  RefuseWhileUploadsWait();
  Run.CaptureValid = false;
  Run.CaptureHeaderLines = 0;
  platform::Status moved = ReplaceFile(FileOps.RunFiles.Capture, FileOps.KeptBackups.Capture);
  if (platform::Absent(moved)) return;
  if (moved) FatalError(moved, FileOps.RunFiles.Capture.dos);

  platform::TextFile mail;
  const bool collecting = !Run.QuietPass && !PrivateMailMode();

  platform::TextFile capture;
  platform::StopOnError(platform::TextOpenRead(capture, FileOps.KeptBackups.Capture.Name()), "capture open");
  std::string line;
  while (!platform::TextAtEnd(capture)) {
    if (platform::Status s = platform::TextReadLine(capture, line, kCaptureLineCapacity)) {
      FatalError(s, FileOps.KeptBackups.Capture.dos);
    }
    if (MatchesFirstLine(line)) Run.CaptureValid = true;
    if (!Run.CaptureValid) continue;
    if (ParseMsgNumber(line)) {
      int32_t n = Convert.CurrentMsgNumber;
      ++Run.CaptureHeaderLines;
      if (n < Run.LowestNewNumber) Run.LowestNewNumber = n;
      if (n > Run.HighestNewNumber) Run.HighestNewNumber = n;
    }
    if (collecting && IsNewPrivateMail(line)) {
      if (!Run.NewPrivateMail) StartPrivateMail(mail);
      Run.NewPrivateMail = true;
      platform::StopOnError(platform::TextWriteLine(mail, line), "MSG-PRIV.TMP write");
    }
  }
  platform::StopOnError(platform::TextClose(capture), "capture close");
  if (mail.file.fd >= 0) platform::StopOnError(platform::TextClose(mail), "MSG-PRIV.TMP close");
  if (!Run.CaptureValid) RejectCapture();
}
