// Registration of the program in TPK's EXECAUTO.TPK, the file of external
// commands that TPK can start.
#pragma once

#include "base/run_error.h"
#include "config/run_files.h"

class Reporter;

enum class RegistrationNeed {
  MakeFile,  // no EXECAUTO.TPK yet
  AddEntry,  // one without the program's entry
  Nothing,   // the entry is there: said so
};

// What the registration has to do; the entry that is there already is
// reported here.
[[nodiscard]] RunError CheckRegistration(const RunFile& execAuto, Reporter& report, RegistrationNeed& need);
// The change itself, once a journal covers EXECAUTO.TPK and its backup. A
// failure on the way puts the old file back with the rollback: TPK must not
// lose its command file.
[[nodiscard]] RunError MakeExecAuto(const RunFile& execAuto, Reporter& report);
[[nodiscard]] RunError AddExecAutoEntry(const RunFile& execAuto, const RunFile& backup, Reporter& report);
