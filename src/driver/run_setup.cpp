#include "driver/run_setup.h"

#include "config/program_config.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/rollback.h"
#include "driver/run_state.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "tpkfiles/execauto.h"

namespace {

// Every file the run may change, with the kept backup that each change
// replaces, and the temporary files of the private-mail pass. The
// private-mail list's files are covered even when that pass may not come.
void MakeRollbackCopies() {
  Run.BackupsMade = false;
  const RunFileNames& f = FileOps.RunFiles;
  const KeptBackupNames& k = FileOps.KeptBackups;
  using R = RunFileRole;
  BeginRun({{f.List, R::File},
            {k.List, R::Backup},
            {f.Capture, R::File},
            {k.Capture, R::Backup},
            {f.Num, R::File},
            {k.Num, R::Backup},
            {f.TagFile, R::File},
            {k.TagFile, R::Backup},
            {f.PrivateList, R::File},
            {MarkedName(f.PrivateList, '_'), R::Backup},
            {f.PrivateNum, R::File},
            {MarkedName(f.PrivateNum, '_'), R::Backup},
            {"MSG-PRIV.TMP", R::Temporary},
            {"MSG-PRIV.TM_", R::Temporary}});
  Run.BackupsMade = true;
}

// A cleaning-only run needs no capture file; without cleaning there is
// nothing to do, and the missing file is the error. A capture that is there
// but cannot be read is an error either way.
void CheckCapture() {
  Run.NoCapture = false;
  platform::TextFile capture;
  platform::Status s = platform::TextOpenRead(capture, FileOps.RunFiles.Capture);
  if (s != platform::kOk) {
    if (!platform::Absent(s) || Run.CleanMode != 'C') FatalError(s, FileOps.RunFiles.Capture);
    Run.NoCapture = true;
    return;
  }
  platform::StopOnError(platform::TextClose(capture), "capture check");
}

}  // namespace

SetUpResult SetUpRun() {
  FileOps.RunFiles.Capture = CutName(ProgramConfig.CaptureDir + Run.SelectedBbs);
  BuildRunFiles();
  if (Run.SelectedBbs == "ADD_EXEC") {
    RegisterExecAuto();
    return SetUpResult::Registered;
  }
  if (Run.ConfigGiven && Run.SelectedBbs != ProgramConfig.PrivateListName && Run.SelectedBbs != Run.ConfigBbs)
    return SetUpResult::Refused;
  CheckCapture();
  MakeRollbackCopies();
  return SetUpResult::Accepted;
}
