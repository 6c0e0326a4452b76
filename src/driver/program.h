// The program's entry: start-up, configuration, BBS discovery, the menu and
// the run, in that order, and the one object that holds a program run.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/reporter.h"
#include "base/run_error.h"
#include "config/run_context.h"
#include "console/menu.h"
#include "driver/options.h"
#include "platform/video.h"
#include "run/journal.h"
#include "run/recovery.h"
#include "run/run_setup.h"

// The user's screen as the program found it, put back at the end.
struct UserScreen {
  std::array<uint8_t, platform::kVideoBytes> savedScreen{};
  std::array<uint8_t, 2> savedCursor{};  // column, row
  uint8_t savedVideoMode = 0;
  std::array<uint8_t, platform::kVideoStateBytes> videoStateBuffer{};
  bool videoStateSaved = false;
};

// Everything one program run holds, from its start to its end: the command
// line, the context read at start-up, the menu, the run with its journal,
// and the view. RunProgram owns the one Program; every function below it
// takes what it needs of it as parameters.
struct Program {
  CommandLine line;
  bool batch = false;   // --batch: no menu, no key wait, text lines
  bool dryRun = false;  // --dry-run: the run is put back once it is done
  UserScreen user;
  RunContext context;
  MenuState menu;
  RunChoice choice;  // the list chosen at the menu or on the command line
  RunPlan plan;
  Journal journal;
  uint8_t helpPage = 1;    // the page the help viewer opens at
  bool errorExit = false;  // the run ends on an error
  int batchExit = 0;       // and the batch run's exit status for it, when not the usual
  // `--batch all`: the runs complete so far, and the highest exit status of
  // the runs.
  std::vector<std::string> completedRuns;
  int highestStatus = 0;
  bool homeBbsRun = false;  // one of them, for the home BBS, is complete
  const RunContext* runContext = &context;  // the context of the run under way
  bool idle = false;  // a batch run found nothing to do
  bool quitAtQuestion = false;  // the user's Q at the tagging question put the run back
  bool lastRunUnderWay = false;  // `--batch all`: the run under way is the last of them
  bool everyRunEnded = false;    // and every one of them has ended
  bool runLogged = false;  // the run under way has its line in the run log
  std::vector<std::string> laterNotices;  // for standard error once the user's screen is back
  std::unique_ptr<Reporter> view;
};

// Exit statuses besides 0.
inline constexpr int kBatchStoppedByError = 1;  // rolled back: nothing changed
inline constexpr int kUsageError = 2;           // bad usage: nothing was done
inline constexpr int kBatchNotListed = 3;       // the BBS is not a menu item
inline constexpr int kBatchRunTimeError = 4;
inline constexpr int kBatchBusy = 75;  // another run holds the tree: try again later

// The sub-directories of the lists directory, sorted, as the menu's items.
[[nodiscard]] RunError FindBbsDirs(const ProgramConfigRecord& config, MenuState& menu, Reporter& view);
// Every sub-directory of the lists directory that could be a menu item, in
// the menu's order, however many there are.
[[nodiscard]] RunError ListBbsDirs(const ProgramConfigRecord& config, std::vector<std::string>& names);

// The configuration file the command line names, else HDR-SIFT.CFG here,
// else the user's. A strict look (a batch run's, --check's) refuses a
// named file that is not there, and finding none.
[[nodiscard]] RunError ChooseConfigFile(const CommandLine& line, bool strict, ConfigFileChoice& file);

// `--batch BBS` without CONFIG: BBS.CFG beside the general configuration,
// when it is there, is the run's, as --batch all would take it. True when
// `file` became that file.
bool TakeOwnConfig(const std::string& batchBbs, ConfigFileChoice& file);

// One run at a time on the directories of these trees: a batch run waits
// up to `waitSeconds` for another run to end.
[[nodiscard]] RunError LockRunDirectories(const std::vector<const RunContext*>& contexts, unsigned waitSeconds);
// The run of this tree that was stopped part-way is undone first.
[[nodiscard]] RunError RecoverEarlierRun(const RunContext& context, Reporter& view);
// Both configuration files of `context.configFile`, and the tree's
// directories they name.
[[nodiscard]] RunError LoadContext(RunContext& context, Reporter& view);
// The program: it ends the process itself, through EndProgram.
[[noreturn]] void RunProgram(int argc, char** argv);
