/*
 * Deletes, replaces and copies a run's files, and works out their names from the configuration and
 * kRunFileTable. The file operations reach a file through RunFile::Name(), while their errors show
 * its DOS name. An absent source has a meaning of its own to callers, so a file that vanishes
 * after it was found is reported as a general failure instead. The names built here have no host
 * path of their own yet; FindTreeDirectories looks up the directories separately.
 */
#include "config/run_files.h"

#include "base/text.h"
#include "config/list_names.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/dos_files.h"

namespace {

using platform::Status;

// Once the source has been found, "not there" can only mean that it
// vanished under the step: a failure, not an absent file.
Status AfterSourceFound(Status s) { return platform::Absent(s) ? Status(platform::kGeneralFailure) : s; }

}  // namespace

std::string RunFile::Base() const {
  size_t cut = dos.find_last_of("\\/");
  return cut == std::string::npos ? dos : dos.substr(cut + 1);
}

RunFile MarkedFile(const RunFile& file, char mark) {
  // An unresolved host path stays empty, so that Name() of the marked file still falls back to its
  // DOS name.
  RunFile out{MarkedName(file.dos, mark), {}, file.dir};
  if (!file.host.empty()) out.host = MarkedName(file.host, mark);
  return out;
}

const std::string& TreeDirectories::Of(RunDir dir) const {
  switch (dir) {
    case RunDir::Main: return main;
    case RunDir::Lists: return lists;
    case RunDir::Capture: return capture;
    case RunDir::Work: return work;
  }
  return work;
}

RunError DeleteFile(const RunFile& file) {
  Status there = platform::CheckReadable(file.Name());
  if (platform::Absent(there)) return {};
  if (there) return FileError(there, file.dos);
  // The attributes are reset first because a read-only file could otherwise refuse to be erased.
  if (Status s = platform::SetAttributes(file.Name(), platform::kAttrArchive)) return FileError(AfterSourceFound(s), file.dos);
  if (Status s = platform::EraseFile(file.Name())) return FileError(AfterSourceFound(s), file.dos);
  return {};
}

RunError ReplaceFile(const RunFile& source, const RunFile& target) {
  // The source is checked before the target is touched, so a missing source leaves the existing
  // target in place.
  if (Status s = platform::CheckReadable(source.Name())) return FileError(s, source.dos);
  if (Status s = platform::SetAttributes(source.Name(), platform::kAttrArchive))
    return FileError(AfterSourceFound(s), source.dos);
  if (RunError e = DeleteFile(target)) {
    // DeleteFile names the target in its error, but callers expect the source's name here, so the
    // status is wrapped again; a run-time error passes through unchanged.
    if (e.kind == RunError::Kind::RunTime) return e;
    return FileError(AfterSourceFound(e.status), source.dos);
  }
  if (Status s = platform::RenameFile(source.Name(), target.Name())) return FileError(AfterSourceFound(s), source.dos);
  return {};
}

RunError CreateFile(platform::RecordFile& file, uint8_t recordSize, const RunFile& name, const RunFile* like) {
  // RecordCreate takes a pointer, so the name needs a variable that outlives the call; the empty
  // one is a filler that is not passed on when `like` is null.
  platform::FileName likeName = like ? like->Name() : platform::FileName(std::string_view{});
  if (Status s = platform::RecordCreate(file, name.Name(), recordSize, like ? &likeName : nullptr))
    return FileError(s, name.dos);
  return {};
}

RunError CopyFile(const RunFile& source, const RunFile& target) {
  platform::DosFile in;
  if (Status s = platform::OpenFile(in, source.Name(), platform::Access::Read)) return FileError(s, source.dos);
  // The stamp is read while the source is open and kept until the copy has been written.
  platform::FileStamp stamp;
  if (RunError e = Unchecked(platform::GetStamp(in, stamp), "CopyFile stamp")) return e;
  platform::RecordFile out;
  if (RunError e = CreateFile(out, 1, target, &source)) return e;

  uint64_t copied = 0;
  Status s = platform::CopyRest(in, out.file, copied);
  // Only a write error is handled below, by removing the partial target; any other failure of the
  // copy ends here as an unchecked one.
  if (s && s != platform::kWriteError) return Unchecked(s, "CopyFile copy");
  if (s) {
    // Both files are closed before the target is deleted, so that no open handle stands in the way
    // of erasing it.
    if (RunError e = Unchecked(platform::CloseFile(in), "CopyFile close")) return e;
    (void)platform::RecordClose(out);  // the short write is what is reported
    if (RunError e = DeleteFile(target)) return e;
    return LineError(platform::kOk, "Write error during file copy.");
  }
  if (RunError e = Unchecked(platform::CloseFile(in), "CopyFile close")) return e;
  // The stamp is set after the last write, which would change the file's time again, and before
  // the close, as it needs the open file.
  if (RunError e = Unchecked(platform::SetStamp(out.file, stamp), "CopyFile stamp")) return e;
  return Unchecked(platform::RecordClose(out), "CopyFile close");
}

namespace {

// A file name made of a list's name and an extension, cut as DOS cuts it,
// in a directory of the configuration.
RunFile FileIn(const std::string& dosDir, RunDir dir, std::string_view fileName) {
  // Directory and name are joined without a separator, so the configured directory must end in its
  // own backslash: "C:\TPK\LISTS\" and "VK2BBS.LST" give "C:\TPK\LISTS\VK2BBS.LST".
  return {CutName(dosDir + platform::CutToDosName(fileName)), {}, dir};
}

}  // namespace

RunFile CaptureFileOf(const ProgramConfigRecord& config, std::string_view bbs) {
  return FileIn(config.captureDir, RunDir::Capture, bbs);
}

RunFile RunFileOf(const RunFileRow& row, const ProgramConfigRecord& c, std::string_view bbs, const RunFile& capture) {
  // The current directory, of the run's own temporary files, has no DOS
  // name of its own: its files are named plainly.
  const std::string dosDir = row.dir == RunDir::Main      ? c.mainDir
                             : row.dir == RunDir::Lists   ? c.listsDir
                             : row.dir == RunDir::Capture ? c.captureDir
                                                          : std::string();
  switch (row.rule) {
    case NameRule::Fixed: return FileIn(dosDir, row.dir, row.text);
    case NameRule::OfList: return FileIn(dosDir, row.dir, ListFileName(std::string(bbs), row.text));
    case NameRule::OfPrivateList: return FileIn(dosDir, row.dir, ListFileName(c.privateListName, row.text));
    // The given capture is returned as it is, with its own host path and directory; the row's
    // `dir` plays no part.
    case NameRule::Capture: return capture;
  }
  return capture;
}

void BuildRunFiles(const ProgramConfigRecord& c, std::string_view bbs, const RunFile& capture, RunFileNames& f,
                   KeptBackupNames& k) {
  for (const RunFileRow& row : kRunFileTable) {
    // A row without a name field, such as PrivateMail, has no place in `f` and is passed over.
    if (!row.name) continue;
    f.*row.name = RunFileOf(row, c, bbs, capture);
    // The backup's name is made from the one just stored, so this must follow the assignment
    // above.
    if (row.backup) k.*row.backup = MarkedFile(f.*row.name, '_');
  }
  k.shortName = MarkedName(bbs, '_');
}

TreeDirectories FindTreeDirectories(const ProgramConfigRecord& config) {
  auto find = [](const std::string& dosDir) {
    platform::HostName host = platform::ResolveDosName(dosDir);
    // A failed lookup and a missing directory both end as an empty string, with no error raised
    // here.
    if (host.status) return std::string();
    std::string path = platform::HostAbsolute(host.path);
    // A directory that is not there holds no file of the run.
    return platform::HostIsDirectory(path) ? path : std::string();
  };
  TreeDirectories t;
  t.main = find(config.mainDir);
  t.lists = find(config.listsDir);
  t.capture = find(config.captureDir);
  t.work = platform::HostAbsolute(".");
  return t;
}
