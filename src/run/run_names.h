// The host spelling of each of a run's files, found once in the set-up so
// that every step of the run reaches the same name: the spelling its
// directory has, whatever the case, or for a name not there yet the
// spelling of the file it belongs to.
#pragma once
#include <vector>

#include "base/run_error.h"
#include "config/program_config.h"
#include "config/run_files.h"
#include "run/journal.h"

// Gives each file its host path in its directory of the tree: the spelling
// the directory has for its DOS name, whatever the case; for a name not
// there yet the spelling style of the file it belongs to. A DOS name that a
// directory holds in two spellings is an error naming both.
[[nodiscard]] RunError ResolveRunFiles(const ProgramConfigRecord& config, std::vector<RunFileSpec>& files,
                                       const TreeDirectories& tree);
