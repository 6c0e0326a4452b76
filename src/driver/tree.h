// The tree a mode works on, as every mode finds it: the configuration file,
// the context it gives, the lock on the tree's directories, the recovery of
// a run stopped part-way, and the BBS directories of the lists directory.
#pragma once
#include <string>
#include <vector>

#include "base/reporter.h"
#include "base/run_error.h"
#include "config/run_context.h"
#include "console/menu.h"
#include "driver/options.h"

// The configuration file the command line names, else HDR-SIFT.CFG here,
// else the user's. A strict look (a batch run's, --check's) refuses a
// named file that is not there, and finding none.
[[nodiscard]] RunError ChooseConfigFile(const CommandLine& line, bool strict, ConfigFileChoice& file);

// `--batch BBS` without CONFIG: BBS.CFG beside the general configuration,
// when it is there, is the run's, as --batch all would take it. True when
// `file` became that file.
bool TakeOwnConfig(const std::string& batchBbs, ConfigFileChoice& file);

// The name of a BBS's own configuration file, which --batch all uses for it
// in place of the general configuration when it is there.
std::string BbsConfigName(const ConfigFileChoice& general, const std::string& bbs);
// Where a configuration file (a DOS name or a host path) is on this
// machine, for the line that names it.
std::string ConfigHostPath(const std::string& name);

// Both configuration files of `context.configFile`, and the tree's
// directories they name.
[[nodiscard]] RunError LoadContext(RunContext& context, Reporter& view);
// A BBS's own configuration file, when it is there (`found`), loaded into
// `context` with the directories it names.
[[nodiscard]] RunError LoadOwnContext(const ConfigFileChoice& general, const std::string& bbs, Reporter& view,
                                      RunContext& context, bool& found);

// One run at a time on the directories of these trees: a batch run waits
// up to `waitSeconds` for another run to end.
[[nodiscard]] RunError LockRunDirectories(const std::vector<const RunContext*>& contexts, unsigned waitSeconds);
// The run of this tree that was stopped part-way is undone first.
[[nodiscard]] RunError RecoverEarlierRun(const RunContext& context, Reporter& view);

// Every sub-directory of the lists directory that could be a menu item, in
// the menu's order, however many there are.
[[nodiscard]] RunError ListBbsDirs(const ProgramConfigRecord& config, std::vector<std::string>& names);
// The sub-directories of the lists directory, sorted, as the menu's items.
[[nodiscard]] RunError FindBbsDirs(const ProgramConfigRecord& config, MenuState& menu, Reporter& view);
