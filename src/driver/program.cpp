#include "driver/program.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/exit_status.h"
#include "base/text.h"
#include "config/list_names.h"
#include "console/colours.h"
#include "console/screen.h"
#include "console/screen_view.h"
#include "driver/check.h"
#include "driver/end_run.h"
#include "driver/every_bbs.h"
#include "driver/fetch.h"
#include "driver/program_state.h"
#include "driver/serve.h"
#include "driver/show.h"
#include "driver/tree.h"
#include "driver/undo_last_run.h"
#include "platform/demo_tree.h"
#include "platform/display.h"
#include "platform/dos_names.h"
#include "platform/environment.h"
#include "platform/runtime_error.h"
#include "platform/seal.h"
#include "platform/signals.h"
#include "run/pipeline.h"

namespace {

constexpr uint8_t kVgaColourDisplay = 0x08;

void SaveUserScreen(UserScreen& user) {
  std::memcpy(user.savedScreen.data(), platform::Video.memory.data(), user.savedScreen.size());
  platform::GetCursorPosition(user.savedCursor[0], user.savedCursor[1]);
  user.savedVideoMode = platform::VideoMode();
}

void RefuseDisplay(Program& program) {
  program.view->DisplayRefused(program.user.savedVideoMode <= 1);
  program.errorExit = true;  // nothing was done: a batch run says so in its status
}

void SetProgramVideo(UserScreen& user) {
  platform::SaveVideoState(user.videoStateBuffer);
  platform::SetVideoMode(0x03);
  user.videoStateSaved = true;
}

// The build seals the program file with a checksum; a file changed since
// (damaged on disk, patched, or never sealed) is not trusted with TPK's files.
bool CheckExecutable(Program& program) {
  if (platform::ExecutableIntact()) return true;
  program.view->ProgramFileChanged();
  program.errorExit = true;
  return false;
}

void SetPalette() {
  platform::SetPaletteRegister(5, 0x24);
  platform::SetPaletteRegister(3, 0x11);
  platform::SetBorderColour(0x11);
}

}  // namespace

namespace {

std::string NotAllowedText(const RunContext& context, const std::string& bbs) {
  return context.configFile.name + " allows only " + context.configFile.bbs + " and " +
         ListItemName(context.config.privateListName) + ", not " + bbs;
}

// The batch run's choice, as the menu's would be: a list of the menu and
// the cleaning age, then the same set-up. No capture and no cleaning is an
// ordinary day for a script, not an error: `idle` says there is nothing to do.
RunError ChooseForBatch(Program& program, bool& idle) {
  const RunContext& context = program.context;
  std::string bbs = UpperCase(program.line.batchBbs).substr(0, kSelectedBbsCapacity);
  bool listed = false;
  for (int i = 1; i + 1 < program.menu.bbsCount; ++i) listed = listed || program.menu.bbsList[i] == bbs;
  if (!listed)
    return Refusal(kBatchNotListed,
                   bbs + " is not a BBS of the menu (a sub-directory of " + context.config.listsDir + ")");
  program.run.choice = {bbs, CleaningFor(program.line.cleanDays), program.line.verbose};
  if (!program.run.choice.cleaning.on) {
    const RunFile capture = CaptureFileOf(context.config, bbs);
    if (platform::NameStatus(capture.Name()) == platform::kFileNotFound) {
      program.view->Notice(NothingToDoText(capture));
      idle = true;
      return {};
    }
  }
  SetUpResult result = SetUpResult::Accepted;
  if (RunError e = SetUpRun(context, program.run.choice, program.run.journal, *program.view, program.run.plan, result)) return e;
  if (result == SetUpResult::Refused)
    return Refusal(kBatchNotListed, NotAllowedText(context, bbs));
  return {};
}

// The menu until a list is chosen and its run set up: a registration
// (ADD_EXEC) comes back to the menu, and a list that a BBS-specific
// configuration file does not allow beeps.
RunError ChooseFromMenu(Program& program) {
  bool draw = true;
  for (;;) {
    std::string picked;
    if (SelectBbs(draw, program.menu, program.context, program.helpPage, picked) == MenuEnd::Quit)
      return QuitByUser();
    program.run.choice = {picked, program.menu.cleaning};
    SetUpResult result = SetUpResult::Accepted;
    if (RunError e = SetUpRun(program.context, program.run.choice, program.run.journal, *program.view, program.run.plan, result))
      return e;
    switch (result) {
      case SetUpResult::Accepted: return {};
      case SetUpResult::Registered: draw = true; break;
      case SetUpResult::Refused:
        program.view->ListNotAllowed(NotAllowedText(program.context, picked));
        draw = false;
        break;
    }
  }
}

// Everything from the start to the end of the run; what it returns ends the
// program.
RunError StartAndRun(Program& program) {
  Reporter& view = *program.view;
  RunContext& context = program.context;
  SaveUserScreen(program.user);
  if (platform::DisplayCombinationCode() != kVgaColourDisplay) {
    RefuseDisplay(program);
    return {};
  }
  SetProgramVideo(program.user);
  if (!CheckExecutable(program)) return {};
  SetPalette();
  ClearWindow(colours::kScreen, 0, 0, 79, 24);
  program.helpPage = 1;
  if (RunError e = ChooseConfigFile(program.line, program.Batch(), context.configFile)) return e;
  if (program.Batch() && !program.line.everyBbs && TakeOwnConfig(program.line.batchBbs, context.configFile))
    view.ConfigurationUsed(ConfigHostPath(context.configFile.name));

  if (RunError e = LoadContext(context, view)) return e;
  if (program.line.everyBbs) return RunEveryBbs(program);
  if (RunError e = LockRunDirectories({&context}, program.line.waitSeconds)) return e;
  if (RunError e = RecoverEarlierRun(context, view)) return e;
  if (program.Batch() && program.line.fetch)
    if (RunError e = FetchBeforeRun(program)) return e;
  program.menu.selectedIndex = 0;
  program.menu.daysColumn = 42;
  program.menu.bbsCount = 1;

  if (RunError e = FindBbsDirs(context.config, program.menu, view)) return e;

  bool idle = false;
  if (RunError e = program.Batch() ? ChooseForBatch(program, idle) : ChooseFromMenu(program)) return e;
  program.run.idle = idle;
  if (idle) return {};
  RunError e = RunPipeline(context, program.run.plan, program.run.journal, view);
  // The one way a run set up ends without an error and without its journal:
  // the user's Q at the tagging question put it back.
  program.run.quitAtQuestion = !e && !program.run.journal.Active();
  return e;
}

}  // namespace

namespace {

// The run modes: a screen run, or a batch run of one BBS or of every BBS.
// The signal handler reaches the Program through one pointer, and a
// run-time error in a batch run has its own status.
int StartRun(Program& program) {
  const CommandLine& line = program.line;
  SetProgramForSignals(&program);
  platform::SetAbandonHandler(AbandonProgram);
  if (program.Batch()) {
    platform::SetRunTimeErrorExitCode(kBatchRunTimeError);
    program.view = MakeTextView(line.answers, line.dryRun);
    platform::DisplayStartBatch();
  } else {
    program.view = MakeScreenView(program.helpPage);
    std::string problem;
    if (!platform::DisplayStart(problem)) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return kUsageError;
    }
  }
  return EndRun(program, StartAndRun(program));
}

int StartHelp(Program& program, char**) {
  const bool help = program.line.mode == CommandLine::Mode::Help;
  std::fputs((help ? UsageText() : VersionText()).c_str(), stdout);
  return kExitOk;
}

int StartScreen(Program& program, char**) { return StartRun(program); }
int StartBatch(Program& program, char**) { return StartRun(program); }

int StartShow(Program& program, char**) { return ShowFile(program.line, stdout, stderr); }

int StartCheck(Program& program, char**) {
  std::string report;
  const int status = CheckTree(program.line, report);
  std::fputs(report.c_str(), stdout);
  return status;
}

int StartServe(Program& program, char** argv) { return ServeTree(program.line, argv[0], RunProgram); }

int StartFetch(Program& program, char**) {
  program.view = MakeTextView(program.line.answers, false);
  platform::DisplayStartBatch();
  return FetchOnly(program);
}

// A signal puts the undo back as it would a run.
int StartUndo(Program& program, char**) {
  SetProgramForSignals(&program);
  platform::SetAbandonHandler(AbandonProgram);
  platform::InstallStopSignals();
  return UndoLastRun(program);
}

// What the command line asks for: one row each. `--batch all` is a batch
// run that StartAndRun hands to RunEveryBbs once the configuration is read,
// and --demo goes before any mode (the mode then runs on the demo's copy).
enum class ProgramMode { Help, Version, Screen, Batch, BatchAll, Check, Show, ShowTags, Undo, Serve, Fetch, Count };

struct ModeRow {
  ProgramMode mode;
  bool readsEnvironment;  // the HDRSIFT_* settings are checked first
  int (*start)(Program& program, char** argv);  // the exit status
};

// In the order of ProgramMode, one row each: the build says when a mode has
// no row or a row is out of place.
constexpr ModeRow kModes[] = {
    {ProgramMode::Help, false, StartHelp},       {ProgramMode::Version, false, StartHelp},
    {ProgramMode::Screen, true, StartScreen},    {ProgramMode::Batch, true, StartBatch},
    {ProgramMode::BatchAll, true, StartBatch},   {ProgramMode::Check, true, StartCheck},
    {ProgramMode::Show, true, StartShow},        {ProgramMode::ShowTags, true, StartShow},
    {ProgramMode::Undo, true, StartUndo},        {ProgramMode::Serve, true, StartServe},
    {ProgramMode::Fetch, true, StartFetch},
};

ProgramMode ModeOf(const CommandLine& line) {
  switch (line.mode) {
    case CommandLine::Mode::Help: return ProgramMode::Help;
    case CommandLine::Mode::Version: return ProgramMode::Version;
    case CommandLine::Mode::Screen: return ProgramMode::Screen;
    case CommandLine::Mode::Batch: return line.everyBbs ? ProgramMode::BatchAll : ProgramMode::Batch;
    case CommandLine::Mode::Check: return ProgramMode::Check;
    case CommandLine::Mode::Show: return ProgramMode::Show;
    case CommandLine::Mode::ShowTags: return ProgramMode::ShowTags;
    case CommandLine::Mode::Undo: return ProgramMode::Undo;
    case CommandLine::Mode::Serve: return ProgramMode::Serve;
    case CommandLine::Mode::Fetch: return ProgramMode::Fetch;
  }
  return ProgramMode::Screen;
}

constexpr bool RowsInModeOrder() {
  if (std::size(kModes) != size_t(ProgramMode::Count)) return false;
  for (size_t i = 0; i < std::size(kModes); ++i)
    if (kModes[i].mode != ProgramMode(i)) return false;
  return true;
}
static_assert(RowsInModeOrder(), "kModes needs one row for each ProgramMode, in its order");

const ModeRow& RowFor(ProgramMode mode) { return kModes[size_t(mode)]; }

// A fresh copy of the demo installation to run on.
RunError PrepareDemo(Program& program) {
  std::string copy, error;
  if (!platform::PrepareDemoTree(HDRSIFT_SOURCE_DEMO, copy, error)) return Refusal(kDemoNotCopied, error);
  // The demo's runs are logged with the demo, not among the user's own.
  if (program.line.logFile.empty()) program.line.logFile = copy + "/runs.log";
  program.laterNotices.push_back("hdr-sift: the demo ran in " + copy +
                                 " (drive C: is that directory); its files are left there to look at");
  return {};
}

// From the command line to the exit status of the mode it asks for.
int StartMode(Program& program, int argc, char** argv) {
  std::string usage;
  if (!ParseCommandLine(argc, argv, program.line, usage))
    return EndRun(program, Refusal(kUsageError, usage + " (see 'hdr-sift --help')"));
  const ModeRow& row = RowFor(ModeOf(program.line));
  if (!row.readsEnvironment) return row.start(program, argv);
  if (program.line.demo)
    if (RunError e = PrepareDemo(program)) return EndRun(program, e);
  std::string problem;
  if (!platform::CheckEnvironment(problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return kUsageError;
  }
  return row.start(program, argv);
}

}  // namespace

void RunProgram(int argc, char** argv) {
  Program program;
  platform::SetKeyScriptEnd(EndWithKeyScriptUsedUp);
  EndProgram(StartMode(program, argc, argv));
}
