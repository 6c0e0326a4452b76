#include "tpkfiles/prescan.h"

#include "base/text.h"
#include "config/program_config.h"
#include "config/terminal_config.h"
#include "console/screen.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/header_convert.h"
#include "platform/dos_files.h"
#include "platform/text_file.h"

namespace {

// TPK's upload queue may hold replies that refer to the private-mail list's
// records; the list is not rewritten under it.
RunError RefuseWhileUploadsWait() {
  if (!PrivateMailMode()) return {};
  platform::TextFile queue;
  const std::string name = ProgramConfig.ListsDir + "TXMSG.TPK";
  platform::Status opened = platform::TextOpenRead(queue, name);
  if (platform::Absent(opened)) return {};
  // A queue that cannot be looked at may hold uploads all the same.
  if (opened) return FileError(opened, name);
  if (RunError e = Unchecked(platform::TextClose(queue), "TXMSG.TPK close")) return e;
  return FileError(platform::kOk, "Messages for upload. Can't update " + ProgramConfig.PrivateListName);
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
RunError StartPrivateMail(platform::TextFile& mail) {
  const RunFile& file = FileOps.PrivatePassFiles.Capture;
  if (platform::Status s = platform::TextCreate(mail, file.Name())) return FileError(s, file.dos);
  return Unchecked(platform::TextWriteLine(mail, ProgramConfig.FirstLinePattern), "MSG-PRIV.TMP write");
}

// The capture file takes its name back with the rollback of the run.
RunError RejectCapture() {
  View().Beep();
  View().Notice(24, 9, "Invalid capture file. Press a key");
  View().TakeKey();
  if (RunError e = View().Help(4)) return e;
  return FileError(platform::kOk, FileOps.RunFiles.Capture.dos);
}

}  // namespace

RunError PrescanCapture() {
  if (RunError e = RefuseWhileUploadsWait()) return e;
  Run.CaptureValid = false;
  Run.CaptureHeaderLines = 0;
  RunError moved = ReplaceFile(FileOps.RunFiles.Capture, FileOps.KeptBackups.Capture);
  if (Absent(moved)) return {};
  if (moved) return moved;

  platform::TextFile mail;
  const bool collecting = !Run.QuietPass && !PrivateMailMode();

  platform::TextFile capture;
  if (RunError e = Unchecked(platform::TextOpenRead(capture, FileOps.KeptBackups.Capture.Name()), "capture open"))
    return e;
  std::string line;
  while (!platform::TextAtEnd(capture)) {
    if (platform::Status s = platform::TextReadLine(capture, line, kCaptureLineCapacity))
      return FileError(s, FileOps.KeptBackups.Capture.dos);
    if (MatchesFirstLine(line)) Run.CaptureValid = true;
    if (!Run.CaptureValid) continue;
    if (ParseMsgNumber(line)) {
      int32_t n = Convert.CurrentMsgNumber;
      ++Run.CaptureHeaderLines;
      if (n < Run.LowestNewNumber) Run.LowestNewNumber = n;
      if (n > Run.HighestNewNumber) Run.HighestNewNumber = n;
    }
    if (collecting && IsNewPrivateMail(line)) {
      if (!Run.NewPrivateMail)
        if (RunError e = StartPrivateMail(mail)) return e;
      Run.NewPrivateMail = true;
      if (RunError e = Unchecked(platform::TextWriteLine(mail, line), "MSG-PRIV.TMP write")) return e;
    }
  }
  if (RunError e = Unchecked(platform::TextClose(capture), "capture close")) return e;
  if (mail.file.fd >= 0)
    if (RunError e = Unchecked(platform::TextClose(mail), "MSG-PRIV.TMP close")) return e;
  if (!Run.CaptureValid) return RejectCapture();
  return {};
}
