#include "tpkfiles/prescan.h"

#include "base/reporter.h"
#include "config/list_names.h"
#include "config/run_files.h"
#include "lists/header_convert.h"
#include "lists/run_pass.h"
#include "platform/dos_files.h"
#include "platform/text_file.h"

namespace {

// TPK's upload queue may hold replies that refer to the private-mail list's
// records; the list is not rewritten under it.
RunError RefuseWhileUploadsWait(const ProgramConfigRecord& config, const RunPass& pass) {
  if (!PrivateMailMode(config, pass)) return {};
  const std::string name = config.listsDir + "TXMSG.TPK";
  platform::Status there = platform::CheckReadable(name);
  if (platform::Absent(there)) return {};
  // A queue that cannot be looked at may hold uploads all the same.
  if (there) return FileError(there, name);
  return LineError(platform::kOk, "Messages for upload. Can't update " + ListItemName(config.privateListName));
}

// A line the layout cannot read is left out of every list, so it is no
// private mail to carry either.
bool IsNewPrivateMail(const RunContext& context, std::string_view line) {
  const FieldSpec& type = context.config.FieldOf(Field::Type);
  size_t at = size_t(type.position);  // the column after the type letter, 0-based
  if (at >= line.size() || line[at] != 'N') return false;
  return PadTo6(CutField(context.config, line, Field::To)) == context.terminal.myCall &&
         DateFieldReads(context.config, line);
}

// Without this file the private mail would be lost without a word: the
// BBS's list never takes it, and the next capture replaces this one. It is
// made when the first new private mail turns up, so that a run without any
// needs no room for it.
RunError StartPrivateMail(const ProgramConfigRecord& config, const RunFile& file, platform::TextFile& mail) {
  if (platform::Status s = platform::TextCreate(mail, file.Name())) return FileError(s, file.dos);
  return Unchecked(platform::TextWriteLine(mail, config.firstLinePattern), std::string(kPrivateMailFile) + " write");
}

// The capture file takes its name back with the rollback of the run.
RunError RejectCapture(const RunPass& pass, Reporter& report) {
  report.InvalidCapture();
  if (RunError e = report.Help(4)) return e;
  return FileError(platform::kOk, pass.files.capture.dos);
}

}  // namespace

RunError PrescanCapture(const RunContext& context, RunPass& pass, Reporter& report) {
  const ProgramConfigRecord& config = context.config;
  if (RunError e = RefuseWhileUploadsWait(config, pass)) return e;
  pass.captureValid = false;
  pass.captureHeaderLines = 0;
  RunError moved = ReplaceFile(pass.files.capture, pass.backups.capture);
  if (Absent(moved)) return {};
  if (moved) return moved;

  platform::TextFile mail;
  const bool collecting = !pass.privateMailPass && !PrivateMailMode(config, pass);

  platform::TextFile capture;
  if (RunError e = Unchecked(platform::TextOpenRead(capture, pass.backups.capture.Name()), "capture open")) return e;
  std::string read;
  while (!platform::TextAtEnd(capture)) {
    if (platform::Status s = platform::TextReadLine(capture, read, kCaptureReadCapacity))
      return FileError(s, pass.backups.capture.dos);
    const std::string_view line = HeaderText(config, read);
    if (MatchesFirstLine(config, line)) pass.captureValid = true;
    if (!pass.captureValid) continue;
    if (ParseMsgNumber(config, line, pass.currentMsgNumber)) {
      int32_t n = pass.currentMsgNumber;
      ++pass.captureHeaderLines;
      if (n < pass.lowestNewNumber) pass.lowestNewNumber = n;
      if (n > pass.highestNewNumber) pass.highestNewNumber = n;
    }
    if (collecting && IsNewPrivateMail(context, line)) {
      if (!pass.newPrivateMail)
        if (RunError e = StartPrivateMail(config, pass.privateMail, mail)) return e;
      pass.newPrivateMail = true;
      if (RunError e = Unchecked(platform::TextWriteLine(mail, line), std::string(kPrivateMailFile) + " write")) return e;
    }
  }
  if (RunError e = Unchecked(platform::TextClose(capture), "capture close")) return e;
  if (mail.file.fd >= 0)
    if (RunError e = Unchecked(platform::TextClose(mail), std::string(kPrivateMailFile) + " close")) return e;
  if (!pass.captureValid) return RejectCapture(pass, report);
  return {};
}
