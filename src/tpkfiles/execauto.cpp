#include "tpkfiles/execauto.h"

#include <string>
#include <string_view>

#include "console/screen.h"
#include "driver/file_ops.h"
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

void MakeNewFile(const std::string& name) {
  platform::TextFile t;
  if (platform::TextCreate(t, name) != platform::kOk) return;
  WriteEntry(t);
  for (std::string_view line : kNewFileEnd) platform::StopOnError(platform::TextWriteLine(t, line), "EXECAUTO.TPK write");
  platform::StopOnError(platform::TextClose(t), "EXECAUTO.TPK close");
  WriteAt(27, 9, "Made an EXECAUTO.TPK file");
}

bool HasEntry(platform::TextFile& t) {
  std::string line;
  while (!platform::TextAtEnd(t)) {
    platform::StopOnError(platform::TextReadLine(t, line, kLineCapacity), "EXECAUTO.TPK read");
    if (line == "HDR-SIFT") return true;
  }
  return false;
}

void AddEntry(const std::string& name, const std::string& backup) {
  if (ReplaceFile(name, backup) != 0) return;
  platform::TextFile out;
  if (platform::TextCreate(out, name) != platform::kOk) {
    // TPK must not lose its command file: the old one takes its name back.
    ReplaceFile(backup, name);
    return;
  }
  WriteEntry(out);
  platform::TextFile in;
  platform::StopOnError(platform::TextOpenRead(in, backup), "EXECAUTO.TP_ open");
  std::string line;
  while (!platform::TextAtEnd(in)) {
    platform::StopOnError(platform::TextReadLine(in, line, kCopyCapacity), "EXECAUTO.TP_ read");
    platform::StopOnError(platform::TextWriteLine(out, line), "EXECAUTO.TPK write");
  }
  platform::StopOnError(platform::TextClose(in), "EXECAUTO.TP_ close");
  platform::StopOnError(platform::TextClose(out), "EXECAUTO.TPK close");
  WriteAt(22, 9, "HDR-SIFT entry added to EXECAUTO.TPK");
}

}  // namespace

void RegisterExecAuto() {
  ClearWindow(0x3F, 0, 6, 79, 24);
  const std::string& name = FileOps.RunFiles[1];
  platform::TextFile t;
  if (platform::TextOpenRead(t, name) != platform::kOk) {
    MakeNewFile(name);
  } else {
    bool found = HasEntry(t);
    platform::StopOnError(platform::TextClose(t), "EXECAUTO.TPK close");
    if (found) WriteAt(22, 9, "HDR-SIFT entry exists in EXECAUTO.TPK");
    else AddEntry(name, FileOps.KeptBackups[1]);
  }
  PressAKey();
}
