#include "driver/file_ops.h"

#include "config/program_config.h"
#include "driver/fatal_error.h"
#include "driver/run_state.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

FileOpsState FileOps;

std::string CutName(std::string name) {
  if (name.size() > kFileNameCapacity) name.resize(kFileNameCapacity);
  return name;
}

namespace {

constexpr size_t kCopyBufferSize = 2048;

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string out(text.substr(0, kFileNameCapacity));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

std::string MarkedName(std::string_view name, char mark) {
  std::string out(name);
  if (!out.empty()) out.back() = mark;
  return out;
}

void DeleteFile(std::string_view name) {
  platform::TextFile t;
  if (platform::TextOpenRead(t, name) != platform::kOk) return;
  platform::StopOnError(platform::TextClose(t), "DeleteFile");
  platform::SetAttributes(name, platform::kAttrArchive);
  platform::EraseFile(name);
}

uint16_t ReplaceFile(std::string_view source, std::string_view target) {
  platform::TextFile t;
  if (platform::Status s = platform::TextOpenRead(t, source)) return s;
  platform::StopOnError(platform::TextClose(t), "ReplaceFile");
  platform::SetAttributes(source, platform::kAttrArchive);
  DeleteFile(target);
  platform::RenameFile(source, target);
  return 0;
}

bool CreateFile(platform::RecordFile& file, uint8_t recordSize, std::string_view name) {
  Run.IoStatus = platform::RecordCreate(file, name, recordSize);
  if (Run.IoStatus) FatalError(name);
  return true;
}

uint16_t CopyFile(std::string_view source, std::string_view target) {
  platform::DosFile in;
  if (platform::Status s = platform::OpenFile(in, source, platform::Access::ReadWrite)) return s;
  platform::FileStamp stamp;
  platform::GetStamp(in, stamp);
  platform::RecordFile out;
  CreateFile(out, 1, target);

  char buffer[kCopyBufferSize];
  for (;;) {
    size_t got = 0;
    platform::StopOnError(platform::ReadBytes(in, buffer, sizeof buffer, got), "CopyFile read");
    if (got == 0) break;
    size_t written = 0;
    platform::Status s = platform::WriteBytes(out.file, buffer, got, written);
    if (s && s != platform::kWriteError) platform::RunTimeError(s, "CopyFile write");
    if (written < got) {
      platform::CloseFile(in);
      platform::RecordClose(out);
      DeleteFile(target);
      FatalError("Write error during file copy.");
    }
  }
  platform::StopOnError(platform::CloseFile(in), "CopyFile close");
  platform::SetStamp(out.file, stamp);
  platform::StopOnError(platform::RecordClose(out), "CopyFile close");
  return 0;
}

void BuildRunFiles() {
  const ProgramConfigRecord& c = ProgramConfig;
  FileOps.RunFiles[1] = CutName(c.MainDir + "EXECAUTO.TPK");
  FileOps.RunFiles[2] = CutName(c.ListsDir + Run.SelectedBbs + ".LST");
  FileOps.RunFiles[4] = CutName(c.ListsDir + Run.SelectedBbs + ".NUM");
  FileOps.RunFiles[5] = CutName(c.ListsDir + "RXMSG.TPK");
  FileOps.RunFiles[6] = CutName(c.ListsDir + c.PrivateListName + ".LST");
  FileOps.RunFiles[7] = CutName(c.ListsDir + c.PrivateListName + ".NUM");
  FileOps.KeptBackups[0] = MarkedName(Run.SelectedBbs, '_');
  for (int i = 1; i <= 5; ++i) FileOps.KeptBackups[i] = MarkedName(FileOps.RunFiles[i], '_');
}
