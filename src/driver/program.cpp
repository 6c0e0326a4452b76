#include "driver/program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "config/list_names.h"
#include "console/colours.h"
#include "console/screen.h"
#include "console/screen_view.h"
#include "driver/check.h"
#include "driver/end_run.h"
#include "driver/every_bbs.h"
#include "driver/fetch.h"
#include "driver/serve.h"
#include "driver/show.h"
#include "driver/undo_last_run.h"
#include "platform/demo_tree.h"
#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/environment.h"
#include "platform/host_files.h"
#include "platform/runtime_error.h"
#include "platform/seal.h"
#include "platform/signals.h"
#include "platform/tree_lock.h"
#include "platform/user_places.h"
#include "run/pipeline.h"

namespace {

constexpr uint8_t kVgaColourDisplay = 0x08;
constexpr size_t kConfigNameCapacity = 12;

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

// Insertion with a halving search: each name goes after every earlier name
// that is less than or equal to it.
void SortBbsList(MenuState& menu) {
  auto first = menu.bbsList.begin() + 1;
  auto last = menu.bbsList.begin() + menu.bbsCount;
  for (auto it = first + 1; it < last; ++it) {
    auto place = std::upper_bound(first, it, *it);
    std::rotate(place, it, it + 1);
  }
}

// The directory as the configuration names it, for the error line.
std::string DirectoryName(const RunContext& context, const std::string& hostDirectory) {
  const TreeDirectories& t = context.tree;
  if (hostDirectory == t.main) return context.config.mainDir;
  if (hostDirectory == t.lists) return context.config.listsDir;
  if (hostDirectory == t.capture) return context.config.captureDir;
  return hostDirectory;
}

}  // namespace

namespace {

bool ConfigFileThere(const std::string& name) { return platform::NameThere(name); }

// A plain name is a DOS name, upper-cased and cut to twelve characters; a
// name with a '/' is a host path, used as written. Either way a file name
// other than HDR-SIFT.CFG makes the file BBS-specific, and the part of it
// before the first "." names the BBS it is for.
void TakeNamedConfig(const std::string& given, ConfigFileChoice& file) {
  std::string name = given;
  std::string base = name;
  if (name.find('/') != std::string::npos) {
    base = CutName(UpperCase(name.substr(name.find_last_of('/') + 1)));
  } else {
    name = UpperCase(name);
    if (name.size() > kConfigNameCapacity) name.resize(kConfigNameCapacity);
    base = name;
  }
  file.name = name;
  size_t dot = base.find('.');
  file.bbs = dot == std::string::npos ? std::string() : base.substr(0, dot);
  file.bbsSpecific = base != kGeneralConfigName;
  file.given = true;
}

}  // namespace

// The configuration file of the run. A screen run without one goes on with
// the built-in values and writes the example; a batch run is told where
// the program looked, and nothing is written.
RunError ChooseConfigFile(const CommandLine& line, bool batch, ConfigFileChoice& file) {
  if (!line.configName.empty()) TakeNamedConfig(line.configName, file);
  // A host path is used as written; a plain name is looked for here, then
  // in the user's configuration place.
  const bool hostPath = file.name.find('/') != std::string::npos;
  if (hostPath || ConfigFileThere(file.name)) {
    if (batch && !ConfigFileThere(file.name))
      return Refusal(kUsageError, "configuration file " + line.configName + " not found");
    return {};
  }
  const std::string place = platform::UserConfigDirectory();
  if (!place.empty() && ConfigFileThere(place + "/" + file.name)) {
    file.name = place + "/" + file.name;
    return {};
  }
  if (!batch) return {};
  std::string looked = platform::HostAbsolute(".");
  if (!place.empty()) looked += " and in " + place;
  if (file.given) return Refusal(kUsageError, "configuration file " + line.configName + " not found in " + looked);
  return Refusal(kUsageError, std::string("no configuration file: looked for ") + kGeneralConfigName + " in " + looked);
}

// Only a name that could be a BBS directory's is looked for: a '/', '\\',
// ':' or '.' in it would take the file from somewhere else.
bool TakeOwnConfig(const std::string& batchBbs, ConfigFileChoice& file) {
  if (file.given) return false;
  const std::string bbs = UpperCase(batchBbs).substr(0, kSelectedBbsCapacity);
  if (bbs.empty() || bbs.find_first_of("/\\:.") != std::string::npos) return false;
  const std::string name = BbsConfigName(file, bbs);
  if (!ConfigFileThere(name)) return false;
  file.name = name;
  file.given = true;
  file.missing = false;
  file.bbsSpecific = true;
  file.bbs = bbs;
  return true;
}

// Two runs that share a directory they write in would undo each other's
// work: a second start is refused while the first is running, before it
// changes anything.
// A batch run that finds the tree busy exits with its own status, so that
// a script can try again later; with --wait it waits for the tree first.
RunError LockRunDirectories(const std::vector<const RunContext*>& contexts, unsigned waitSeconds) {
  std::vector<std::string> dirs;
  for (const RunContext* c : contexts) {
    const TreeDirectories& t = c->tree;
    for (const std::string* d : {&t.main, &t.lists, &t.capture, &t.work})
      if (!d->empty()) dirs.push_back(*d);
  }
  const RunContext& context = *contexts.front();
  std::string busy;
  platform::Status s = waitSeconds ? platform::LockDirectoriesWaiting(dirs, busy, waitSeconds)
                                   : platform::LockDirectories(dirs, busy);
  if (s == platform::kAccessDenied) {
    RunError e = LineError(platform::kOk, "HDR-SIFT is already running on " + DirectoryName(context, busy));
    e.exitStatus = kBatchBusy;
    return e;
  }
  if (s) return FileError(s, DirectoryName(context, busy));
  return {};
}

// A run that was stopped part-way (a power cut, a kill) is undone before
// anything else happens, and the user is told what came back.
RunError RecoverEarlierRun(const RunContext& context, Reporter& view) {
  RecoveryResult r = RecoverInterruptedRun(context.config, context.tree, [&](std::string_view subject) {
    return RunFileSpecsFor(context.config, subject);
  });
  if (r.failure && r.failure.note.empty()) r.failure.note = " (undoing an interrupted run)";
  if (r.failure) return r.failure;
  if (r.restored.empty()) return {};
  view.InterruptedRunRestored(RestoredMessage(r.restored));
  return {};
}

RunError LoadContext(RunContext& context, Reporter& view) {
  if (RunError e = LoadProgramConfig(context.configFile, context.config, view)) return e;
  if (RunError e = ReadTerminalConfig(context.config, context.terminal, view)) return e;
  DeriveDateFormat(context.config);
  context.tree = FindTreeDirectories(context.config);
  return {};
}

RunError ListBbsDirs(const ProgramConfigRecord& config, std::vector<std::string>& names) {
  names.clear();
  platform::DirSearch search;
  platform::Status s = platform::FindFirst(config.listsDir + "*.", platform::kAttrDirectory, search);
  while (s == platform::kOk) {
    const platform::DirEntry& e = search.found;
    if ((e.attr & platform::kAttrDirectory) && e.name[0] != '.') names.push_back(ListItemName(e.name));
    s = platform::FindNext(search);
  }
  if (s != platform::kNoMoreFiles && !platform::Absent(s)) return FileError(s, config.listsDir);
  std::stable_sort(names.begin(), names.end());
  return {};
}

RunError FindBbsDirs(const ProgramConfigRecord& config, MenuState& menu, Reporter& view) {
  platform::DirSearch search;
  platform::Status s = platform::FindFirst(config.listsDir + "*.", platform::kAttrDirectory, search);
  while (s == platform::kOk) {
    const platform::DirEntry& e = search.found;
    if ((e.attr & platform::kAttrDirectory) && e.name[0] != '.' && menu.bbsCount < kMaxBbsDirs + 1) {
      menu.bbsList[menu.bbsCount++] = ListItemName(e.name);
    }
    s = platform::FindNext(search);
  }
  // A missing lists directory yields no entry; one that cannot be read is an
  // error of its own, not an empty menu.
  if (s != platform::kNoMoreFiles && !platform::Absent(s)) return FileError(s, config.listsDir);
  if (menu.bbsCount == 1) {
    view.NoBbsDirectories(config.listsDir);
    view.Pause();
    if (RunError e = view.Help(5)) return e;
  }
  SortBbsList(menu);
  menu.bbsList[menu.bbsCount++] = "ADD_EXEC";
  return {};
}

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
  program.choice = {bbs, CleaningFor(program.line.cleanDays), program.line.verbose};
  if (!program.choice.cleaning.on) {
    const RunFile capture = CaptureFileOf(context.config, bbs);
    if (platform::NameStatus(capture.Name()) == platform::kFileNotFound) {
      program.view->Notice(NothingToDoText(capture));
      idle = true;
      return {};
    }
  }
  SetUpResult result = SetUpResult::Accepted;
  if (RunError e = SetUpRun(context, program.choice, program.journal, *program.view, program.plan, result)) return e;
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
    program.choice = {picked, program.menu.cleaning};
    SetUpResult result = SetUpResult::Accepted;
    if (RunError e = SetUpRun(program.context, program.choice, program.journal, *program.view, program.plan, result))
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
  if (RunError e = ChooseConfigFile(program.line, program.batch, context.configFile)) return e;
  if (program.batch && !program.line.everyBbs && TakeOwnConfig(program.line.batchBbs, context.configFile))
    view.ConfigurationUsed(ConfigHostPath(context.configFile));

  if (RunError e = LoadContext(context, view)) return e;
  if (program.line.everyBbs) return RunEveryBbs(program);
  if (RunError e = LockRunDirectories({&context}, program.line.waitSeconds)) return e;
  if (RunError e = RecoverEarlierRun(context, view)) return e;
  if (program.batch && program.line.fetch)
    if (RunError e = FetchBeforeRun(program)) return e;
  program.menu.selectedIndex = 0;
  program.menu.daysColumn = 42;
  program.menu.bbsCount = 1;

  if (RunError e = FindBbsDirs(context.config, program.menu, view)) return e;

  bool idle = false;
  if (RunError e = program.batch ? ChooseForBatch(program, idle) : ChooseFromMenu(program)) return e;
  program.idle = idle;
  if (idle) return {};
  RunError e = RunPipeline(context, program.plan, program.journal, view);
  // The one way a run set up ends without an error and without its journal:
  // the user's Q at the tagging question put it back.
  program.quitAtQuestion = !e && !program.journal.Active();
  return e;
}

}  // namespace

void RunProgram(int argc, char** argv) {
  Program program;
  std::string usage;
  if (!ParseCommandLine(argc, argv, program.line, usage))
    EndProgram(program, Refusal(kUsageError, usage + " (see 'hdr-sift --help')"));
  const CommandLine& line = program.line;
  if (line.mode == CommandLine::Mode::Help || line.mode == CommandLine::Mode::Version) {
    std::fputs((line.mode == CommandLine::Mode::Help ? UsageText() : VersionText()).c_str(), stdout);
    platform::ProgramExit(0);
  }
  if (line.demo) {
    std::string copy, error;
    if (!platform::PrepareDemoTree(HDRSIFT_SOURCE_DEMO, copy, error)) EndProgram(program, Refusal(1, error));
    // The demo's runs are logged with the demo, not among the user's own.
    if (program.line.logFile.empty()) program.line.logFile = copy + "/runs.log";
    program.laterNotices.push_back("hdr-sift: the demo ran in " + copy +
                                   " (drive C: is that directory); its files are left there to look at");
  }
  if (line.mode == CommandLine::Mode::Show || line.mode == CommandLine::Mode::ShowTags) {
    platform::CheckEnvironment();
    platform::ProgramExit(ShowFile(line, stdout, stderr));
  }
  if (line.mode == CommandLine::Mode::Check) {
    platform::CheckEnvironment();
    std::string report;
    const int status = CheckTree(line, report);
    std::fputs(report.c_str(), stdout);
    platform::ProgramExit(status);
  }
  if (line.mode == CommandLine::Mode::Serve) {
    platform::CheckEnvironment();
    platform::ProgramExit(ServeTree(line, argv[0]));
  }
  if (line.mode == CommandLine::Mode::Fetch) {
    platform::CheckEnvironment();
    program.view = MakeTextView(line.answers, false);
    platform::DisplayStartBatch();
    platform::ProgramExit(FetchOnly(program));
  }
  program.batch = line.mode == CommandLine::Mode::Batch;
  program.dryRun = line.dryRun;
  if (line.mode == CommandLine::Mode::Undo) {
    platform::CheckEnvironment();
    SetProgramForSignals(&program);
    platform::SetAbandonHandler(AbandonProgram);
    platform::InstallStopSignals();  // a signal puts the undo back as it would a run
    platform::ProgramExit(UndoLastRun(program));
  }

  platform::CheckEnvironment();
  SetProgramForSignals(&program);
  platform::SetAbandonHandler(AbandonProgram);
  if (program.batch) {
    platform::SetRunTimeErrorExitCode(kBatchRunTimeError);
    program.view = MakeTextView(line.answers, line.dryRun);
    platform::DisplayStartBatch();
  } else {
    program.view = MakeScreenView(program.helpPage);
    platform::DisplayStart();
  }
  EndProgram(program, StartAndRun(program));
}
