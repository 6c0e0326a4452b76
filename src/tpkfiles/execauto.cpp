/*
 * Finds out whether EXECAUTO.TPK has the program's entry and writes the entry where it is lacking.
 * CheckRegistration sets the need, by which the caller picks MakeExecAuto or AddExecAutoEntry.
 * Both writers put the same entry lines first in a new file and report success only after its
 * close has succeeded.
 */
#include "tpkfiles/execauto.h"

#include <iterator>
#include <string>
#include <string_view>

#include "base/reporter.h"
#include "platform/text_file.h"

namespace {

// HasEntry searches for the first of these lines: change both together, or each later registration
// adds another entry.
constexpr std::string_view kEntryLines[] = {"HDR-SIFT", "NON", "2", "", ""};
// Only a file made from nothing gets these; AddExecAutoEntry carries over the old file's own last
// lines.
constexpr std::string_view kNewFileEnd[] = {"/W", "/X"};
constexpr size_t kLineCapacity = 80;
// Lines are carried into the new file whole, however long.
constexpr size_t kCopyCapacity = 1 << 20;

RunError WriteLines(platform::TextFile& t, const std::string_view* lines, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (RunError e = Unchecked(platform::TextWriteLine(t, lines[i]), "EXECAUTO.TPK write")) return e;
  return {};
}

RunError WriteEntry(platform::TextFile& t) { return WriteLines(t, kEntryLines, std::size(kEntryLines)); }

}  // namespace

RunError MakeExecAuto(const RunFile& name, Reporter& report) {
  platform::TextFile t;
  if (platform::Status s = platform::TextCreate(t, name.Name())) return FileError(s, name.dos);
  if (RunError e = WriteEntry(t)) return e;
  if (RunError e = WriteLines(t, kNewFileEnd, std::size(kNewFileEnd))) return e;
  if (RunError e = Unchecked(platform::TextClose(t), "EXECAUTO.TPK close")) return e;
  report.Registered(Registration::Made);
  return {};
}

namespace {

// The whole line as read must match, case included. A hit ends the search early; closing the file
// is left to the caller.
RunError HasEntry(platform::TextFile& t, bool& found) {
  found = false;
  std::string line;
  while (!platform::TextAtEnd(t)) {
    if (RunError e = Unchecked(platform::TextReadLine(t, line, kLineCapacity), "EXECAUTO.TPK read")) return e;
    if (line == "HDR-SIFT") {
      found = true;
      return {};
    }
  }
  return {};
}

}  // namespace

RunError AddExecAutoEntry(const RunFile& name, const RunFile& backup, Reporter& report) {
  // From here on the old text is under the backup name, so the copy below reads it from there.
  if (RunError e = ReplaceFile(name, backup)) return e;
  platform::TextFile out;
  const platform::FileName like = backup.Name();
  if (platform::Status s = platform::TextCreate(out, name.Name(), &like)) return FileError(s, name.dos);
  // The entry goes above the old lines: an old file of three lines becomes one of eight.
  if (RunError e = WriteEntry(out)) return e;
  platform::TextFile in;
  if (RunError e = Unchecked(platform::TextOpenRead(in, backup.Name()), "EXECAUTO.TP_ open")) return e;
  std::string line;
  while (!platform::TextAtEnd(in)) {
    if (RunError e = Unchecked(platform::TextReadLine(in, line, kCopyCapacity), "EXECAUTO.TP_ read")) return e;
    if (RunError e = Unchecked(platform::TextWriteLine(out, line), "EXECAUTO.TPK write")) return e;
  }
  if (RunError e = Unchecked(platform::TextClose(in), "EXECAUTO.TP_ close")) return e;
  if (RunError e = Unchecked(platform::TextClose(out), "EXECAUTO.TPK close")) return e;
  report.Registered(Registration::Added);
  return {};
}

RunError CheckRegistration(const RunFile& name, Reporter& report, RegistrationNeed& need) {
  platform::TextFile t;
  platform::Status opened = platform::TextOpenRead(t, name.Name());
  // Tested before other failures, because a missing file is a normal case here and leads to
  // MakeExecAuto.
  if (platform::Absent(opened)) {
    need = RegistrationNeed::MakeFile;
    return {};
  }
  if (opened) return FileError(opened, name.dos);
  bool found = false;
  if (RunError e = HasEntry(t, found)) return e;
  if (RunError e = Unchecked(platform::TextClose(t), "EXECAUTO.TPK close")) return e;
  need = found ? RegistrationNeed::Nothing : RegistrationNeed::AddEntry;
  if (found) report.Registered(Registration::AlreadyThere);
  return {};
}
