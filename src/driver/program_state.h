// The one object that holds a program from its start to its end, in three
// parts by how long they live: the process's own (the command line, the
// user's screen, the view, the exit status), one run's (its choice, plan
// and journal, renewed for each run of --batch all), and the tally of the
// runs of --batch all.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/reporter.h"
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

// One run: the list chosen, its plan and journal, and how it ended.
struct OneRun {
  RunChoice choice;  // the list chosen at the menu or on the command line
  RunPlan plan;
  Journal journal;
  const RunContext* runContext = nullptr;  // the context of the run under way
  bool idle = false;  // a batch run found nothing to do
  bool quitAtQuestion = false;  // the user's Q at the tagging question put the run back
  bool runLogged = false;  // the run under way has its line in the run log
};

// `--batch all`: the runs complete so far, and the highest exit status of
// the runs.
struct EveryBbsTally {
  std::vector<std::string> completedRuns;
  int highestStatus = 0;
  bool homeBbsRun = false;  // one of them, for the home BBS, is complete
  bool lastRunUnderWay = false;  // the run under way is the last of them
  bool everyRunEnded = false;    // and every one of them has ended
};

// RunProgram owns the one Program; every function below it takes what it
// needs of it as parameters.
struct Program {
  CommandLine line;
  UserScreen user;
  RunContext context;  // the tree's, read at start-up
  MenuState menu;
  uint8_t helpPage = 1;    // the page the help viewer opens at
  bool errorExit = false;  // the program ends on an error
  int batchExit = 0;       // and the batch run's exit status for it, when not the usual
  std::vector<std::string> laterNotices;  // for standard error once the user's screen is back
  std::unique_ptr<Reporter> view;
  OneRun run;
  EveryBbsTally tally;

  Program() { run.runContext = &context; }
  // --batch: no menu, no key wait, text lines.
  bool Batch() const { return line.mode == CommandLine::Mode::Batch; }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
};
