#include "driver/run_setup.h"

#include "config/program_config.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"
#include "platform/dos_files.h"
#include "platform/text_file.h"
#include "tpkfiles/execauto.h"

namespace {

using R = RunFileRole;

// A file of the run, its kept backup and, for a file the run writes anew,
// its temporary name; the two follow the file's spelling. Returns the
// file's place in the list.
int AddWithCompanions(std::vector<RunFileSpec>& specs, const RunFile& file, const RunFile& backup, bool made) {
  const int at = int(specs.size());
  specs.push_back({file, R::File, -1, {}});
  specs.push_back({backup, R::Backup, at, {}});
  if (made) specs.push_back({{platform::TemporaryName(file.dos), {}, file.dir}, R::Temporary, at, {}});
  return at;
}

// The host paths found for the specs, given to every name of `files` and
// `backups` that they cover.
void TakeHostPaths(const std::vector<RunFileSpec>& specs, RunFileNames& files, KeptBackupNames& backups) {
  auto take = [&](RunFile& f) {
    for (const RunFileSpec& s : specs)
      if (s.file.dos == f.dos && s.file.dir == f.dir) f.host = s.file.host;
  };
  for (RunFile* f : {&files.ExecAuto, &files.List, &files.Capture, &files.Num, &files.TagFile, &files.PrivateList,
                     &files.PrivateNum, &backups.ExecAuto, &backups.List, &backups.Capture, &backups.Num,
                     &backups.TagFile})
    take(*f);
}

RunFile PrivateMailFile() { return {kPrivateMailFile, {}, RunDir::Work}; }

// The names of the private-mail pass: its list and the collected mail.
void BuildPrivatePassFiles() {
  BuildRunFiles(ProgramConfig.PrivateListName.substr(0, kSelectedBbsCapacity), PrivateMailFile(),
                FileOps.PrivatePassFiles, FileOps.PrivatePassBackups);
}

// A cleaning-only run needs no capture file; without cleaning there is
// nothing to do, and the missing file is the error. A capture that is there
// but cannot be read (or is no file) is an error either way.
RunError CheckCapture() {
  Run.NoCapture = false;
  platform::TextFile capture;
  platform::Status s = platform::TextOpenRead(capture, FileOps.RunFiles.Capture.Name());
  if (s != platform::kOk) {
    if (!platform::Absent(s) || Run.CleanMode != 'C') return FileError(s, FileOps.RunFiles.Capture.dos);
    Run.NoCapture = true;
    return {};
  }
  return Unchecked(platform::TextClose(capture), "capture check");
}

}  // namespace

std::vector<RunFileSpec> RunFileSpecsFor(std::string_view subject) {
  std::vector<RunFileSpec> specs;
  RunFileNames f;
  KeptBackupNames k;
  BuildRunFiles(subject, CaptureFileOf(subject), f, k);
  if (subject == kRegistrationSubject) {
    AddWithCompanions(specs, f.ExecAuto, k.ExecAuto, true);
    return specs;
  }
  const int list = AddWithCompanions(specs, f.List, k.List, true);
  const int capture = AddWithCompanions(specs, f.Capture, k.Capture, false);
  const int num = AddWithCompanions(specs, f.Num, k.Num, true);
  const int tags = AddWithCompanions(specs, f.TagFile, k.TagFile, true);
  const int privateList = AddWithCompanions(specs, f.PrivateList, MarkedFile(f.PrivateList, '_'), true);
  const int privateNum = AddWithCompanions(specs, f.PrivateNum, MarkedFile(f.PrivateNum, '_'), true);
  const RunFile mailFile = PrivateMailFile();
  const int mail = int(specs.size());
  specs.push_back({mailFile, R::Temporary, capture, {}});
  specs.push_back({MarkedFile(mailFile, '_'), R::Temporary, mail, {}});
  specs.push_back({{platform::TemporaryName(mailFile.dos), {}, mailFile.dir}, R::Temporary, mail, {}});
  // A name not there yet is spelled like the list's other files, and those
  // like the list's directory in the menu; the collected mail like the
  // capture it comes from.
  const std::string bbsDirectory = ProgramConfig.ListsDir + std::string(subject);
  specs[size_t(list)].like = num;
  specs[size_t(num)].style = bbsDirectory;
  specs[size_t(capture)].style = bbsDirectory;
  specs[size_t(tags)].like = list;
  specs[size_t(privateList)].like = privateNum;
  specs[size_t(privateNum)].like = tags;
  return specs;
}

RunError StartJournal(std::string_view subject) {
  std::vector<RunFileSpec> specs = RunFileSpecsFor(subject);
  if (RunError e = ResolveRunFiles(specs, FileOps.Tree)) return e;
  TakeHostPaths(specs, FileOps.RunFiles, FileOps.KeptBackups);
  TakeHostPaths(specs, FileOps.PrivatePassFiles, FileOps.PrivatePassBackups);
  return BeginRun(subject, specs, FileOps.Tree);
}

RunError SetUpRun(SetUpResult& result) {
  BuildRunFiles(Run.SelectedBbs, CaptureFileOf(Run.SelectedBbs), FileOps.RunFiles, FileOps.KeptBackups);
  if (Run.SelectedBbs == kRegistrationSubject) {
    result = SetUpResult::Registered;
    return RegisterExecAuto();
  }
  if (Run.ConfigGiven && Run.SelectedBbs != ProgramConfig.PrivateListName && Run.SelectedBbs != Run.ConfigBbs) {
    result = SetUpResult::Refused;
    return {};
  }
  if (RunError e = CheckCapture()) return e;
  BuildPrivatePassFiles();
  Run.BackupsMade = false;
  if (RunError e = StartJournal(Run.SelectedBbs)) return e;
  Run.BackupsMade = true;
  result = SetUpResult::Accepted;
  return {};
}
