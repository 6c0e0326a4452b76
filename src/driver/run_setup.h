// The set-up of the run for the chosen list: its file names, the check for
// its capture file, and the journal with the rollback copies of every file
// the run may change. The menu and the batch run both start a run here.
#pragma once

enum class SetUpResult {
  Accepted,    // the run is set up: nothing has changed yet
  Refused,     // a BBS-specific configuration file does not allow this list
  Registered,  // ADD_EXEC: the registration in EXECAUTO.TPK is done
};

// For Run.SelectedBbs. Fatal errors (no capture and no cleaning, a read-only
// file) end the program inside it.
SetUpResult SetUpRun();
