/*
 * Deletes, replaces, creates and copies files, and holds the names of a run's files. DeleteFile,
 * ReplaceFile and CopyFile return a DOS status for what their caller can act on, and pass the
 * statuses of closes and stamps to StopOnError. BuildRunFiles fills the shared FileOps from
 * ProgramConfig and Run.SelectedBbs, so both must be set before it is called.
 */
#include "driver/file_ops.h"

#include "config/program_config.h"
#include "driver/fatal_error.h"
#include "driver/run_state.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

FileOpsState FileOps;

namespace {

using platform::Status;

constexpr size_t kCopyBufferSize = 2048;

// Once the source has been found, "not there" can only mean that it
// vanished under the step: a failure, not an absent file.
Status AfterSourceFound(Status s) { return platform::Absent(s) ? Status(platform::kGeneralFailure) : s; }

}  // namespace

std::string CutName(std::string name) {
  // An overlong name loses its end, extension included, and keeps its directory.
  if (name.size() > kFileNameCapacity) name.resize(kFileNameCapacity);
  return name;
}

std::string UpperCase(std::string_view text) {
  std::string out(text.substr(0, kFileNameCapacity));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

std::string MarkedName(std::string_view name, char mark) {
  std::string out(name);
  // The guard is needed because back() on an empty string is undefined. RXMSG.TPK marked '_'
  // becomes RXMSG.TP_.
  if (!out.empty()) out.back() = mark;
  return out;
}

Status DeleteFile(std::string_view name) {
  platform::TextFile t;
  // Opening for reading serves only as the test whether the file exists, so it is closed again
  // before the erase.
  Status opened = platform::TextOpenRead(t, name);
  if (platform::Absent(opened)) return platform::kOk;
  if (opened) return opened;
  platform::StopOnError(platform::TextClose(t), "DeleteFile");
  // Other attributes, such as read-only, would make the erase fail.
  if (Status s = platform::SetAttributes(name, platform::kAttrArchive)) return AfterSourceFound(s);
  return AfterSourceFound(platform::EraseFile(name));
}

Status ReplaceFile(std::string_view source, std::string_view target) {
  platform::TextFile t;
  if (Status s = platform::TextOpenRead(t, source)) return s;
  platform::StopOnError(platform::TextClose(t), "ReplaceFile");
  if (Status s = platform::SetAttributes(source, platform::kAttrArchive)) return AfterSourceFound(s);
  // The old target goes only after the source was found, so a missing source costs nothing.
  if (Status s = DeleteFile(target)) return AfterSourceFound(s);
  return AfterSourceFound(platform::RenameFile(source, target));
}

bool CreateFile(platform::RecordFile& file, uint8_t recordSize, std::string_view name) {
  if (Status s = platform::RecordCreate(file, name, recordSize)) FatalError(s, name);
  return true;
}

Status CopyFile(std::string_view source, std::string_view target) {
  platform::DosFile in;
  if (Status s = platform::OpenFile(in, source, platform::Access::Read)) return s;
  platform::FileStamp stamp;
  platform::StopOnError(platform::GetStamp(in, stamp), "CopyFile stamp");
  platform::RecordFile out;
  // One-byte records; the loop writes raw bytes through out.file.
  CreateFile(out, 1, target);

  char buffer[kCopyBufferSize];
  for (;;) {
    size_t got = 0;
    platform::StopOnError(platform::ReadBytes(in, buffer, sizeof buffer, got), "CopyFile read");
    if (got == 0) break;
    size_t written = 0;
    Status s = platform::WriteBytes(out.file, buffer, got, written);
    // kWriteError falls through to the short-count branch below, which also removes the partial
    // target.
    if (s && s != platform::kWriteError) platform::RunTimeError(s, "CopyFile write");
    if (written < got) {
      platform::StopOnError(platform::CloseFile(in), "CopyFile close");
      (void)platform::RecordClose(out);  // the short write is what is reported
      if (Status d = DeleteFile(target)) FatalError(d, target);
      FatalError(platform::kOk, "Write error during file copy.");
    }
  }
  platform::StopOnError(platform::CloseFile(in), "CopyFile close");
  // Set after the last write, since a later write would renew the date and time.
  platform::StopOnError(platform::SetStamp(out.file, stamp), "CopyFile stamp");
  platform::StopOnError(platform::RecordClose(out), "CopyFile close");
  return platform::kOk;
}

void BuildRunFiles() {
  const ProgramConfigRecord& c = ProgramConfig;
  RunFileNames& f = FileOps.RunFiles;
  KeptBackupNames& k = FileOps.KeptBackups;
  f.ExecAuto = CutName(c.MainDir + "EXECAUTO.TPK");
  f.List = CutName(c.ListsDir + Run.SelectedBbs + ".LST");
  f.Num = CutName(c.ListsDir + Run.SelectedBbs + ".NUM");
  f.TagFile = CutName(c.ListsDir + "RXMSG.TPK");
  f.PrivateList = CutName(c.ListsDir + c.PrivateListName + ".LST");
  f.PrivateNum = CutName(c.ListsDir + c.PrivateListName + ".NUM");
  k.Short = MarkedName(Run.SelectedBbs, '_');
  k.ExecAuto = MarkedName(f.ExecAuto, '_');
  k.List = MarkedName(f.List, '_');
  // The capture's name is not built here: it must already be in RunFiles when this backup name is
  // derived from it.
  k.Capture = MarkedName(f.Capture, '_');
  k.Num = MarkedName(f.Num, '_');
  k.TagFile = MarkedName(f.TagFile, '_');
}
