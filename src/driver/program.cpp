#include "driver/program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "config/program_config.h"
#include "config/terminal_config.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/screen.h"
#include "driver/end_run.h"
#include "driver/file_ops.h"
#include "driver/options.h"
#include "driver/pipeline.h"
#include "driver/rollback.h"
#include "driver/run_setup.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/dates.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/environment.h"
#include "platform/runtime_error.h"
#include "platform/seal.h"
#include "platform/tree_lock.h"
#include "tpkfiles/tagging.h"

DriverState Driver;

namespace {

constexpr uint8_t kVgaColourDisplay = 0x08;
constexpr size_t kConfigNameCapacity = 12;
constexpr size_t kBbsNameCapacity = 8;

void SaveUserScreen() {
  std::memcpy(Driver.SavedScreen.data(), platform::Video.memory.data(), Driver.SavedScreen.size());
  platform::GetCursorPosition(Driver.SavedCursor[0], Driver.SavedCursor[1]);
  Driver.EndFont = platform::ScreenRowsMinus1() > 25 ? 0x12 : 0x14;
  Driver.SavedVideoMode = platform::VideoMode();
}

void RefuseDisplay() {
  CurrentAttribute = 0x4F;
  uint8_t column = Driver.SavedVideoMode > 1 ? 14 : 0;
  View().Notice(column, 5, " Sorry, HDR-SIFT.EXE needs a VGA colour monitor. ", 0x4F);
  Run.ErrorExit = true;  // nothing was done: a batch run says so in its status
}

void SetProgramVideo() {
  platform::SaveVideoState(Driver.VideoStateBuffer);
  platform::SetVideoMode(0x03);
  Driver.VideoStateSaved = true;
}

// The build seals the program file with a checksum; a file changed since
// (damaged on disk, patched, or never sealed) is not trusted with TPK's files.
bool CheckExecutable() {
  if (platform::ExecutableIntact()) return true;
  CurrentAttribute = 0x4F;
  View().Notice(12, 5, " The program file hdr-sift has been changed. Please reinstall it. ", 0x4F);
  Run.ErrorExit = true;
  return false;
}

void SetPalette() {
  platform::SetPaletteRegister(5, 0x24);
  platform::SetPaletteRegister(3, 0x11);
  platform::SetBorderColour(0x11);
}

// A plain name is a DOS name, upper-cased and cut to twelve characters; a
// name with a '/' is a host path, used as written. Either way the part of
// its last component before the first "." names the BBS it is for.
void ReadCommandLine(const CommandLine& line) {
  if (line.configName.empty()) return;
  std::string name = line.configName;
  std::string base = name;
  if (name.find('/') != std::string::npos) {
    base = UpperCase(name.substr(name.find_last_of('/') + 1));
  } else {
    name = UpperCase(name);
    if (name.size() > kConfigNameCapacity) name.resize(kConfigNameCapacity);
    base = name;
  }
  Run.ConfigFileName = name;
  size_t dot = base.find('.');
  Run.ConfigBbs = dot == std::string::npos ? std::string() : base.substr(0, dot);
  Run.ConfigGiven = true;
}

// Insertion with a halving search: each name goes after every earlier name
// that is less than or equal to it.
void SortBbsList() {
  auto first = Driver.BbsList.begin() + 2;
  auto last = Driver.BbsList.begin() + Driver.BbsCount + 1;
  for (auto it = first + 1; it < last; ++it) {
    auto place = std::upper_bound(first, it, *it);
    std::rotate(place, it, it + 1);
  }
}

// The directory as the configuration names it, for the error line.
std::string DirectoryName(const std::string& hostDirectory) {
  const TreeDirectories& t = FileOps.Tree;
  if (hostDirectory == t.Main) return ProgramConfig.MainDir;
  if (hostDirectory == t.Lists) return ProgramConfig.ListsDir;
  if (hostDirectory == t.Capture) return ProgramConfig.CaptureDir;
  return hostDirectory;
}

// Two runs that share a directory they write in would undo each other's
// work: a second start is refused while the first is running, before it
// changes anything.
RunError LockRunDirectories() {
  const TreeDirectories& t = FileOps.Tree;
  std::vector<std::string> dirs;
  for (const std::string* d : {&t.Main, &t.Lists, &t.Capture, &t.Work})
    if (!d->empty()) dirs.push_back(*d);
  std::string busy;
  platform::Status s = platform::LockDirectories(dirs, busy);
  if (s == platform::kAccessDenied) return FileError(platform::kOk, "HDR-SIFT is already running on " + DirectoryName(busy));
  if (s) return FileError(s, DirectoryName(busy));
  return {};
}

// A run that was stopped part-way (a power cut, a kill) is undone before
// anything else happens, and the user is told what came back.
RunError RecoverEarlierRun() {
  RecoveryResult r = RecoverInterruptedRun(FileOps.Tree, RunFileSpecsFor);
  if (r.failure && r.failure.note.empty()) r.failure.note = " (undoing an interrupted run)";
  if (r.failure) return r.failure;
  if (r.restored.empty()) return {};
  std::string message = RestoredMessage(r.restored);
  uint8_t row = 10;
  while (!message.empty()) {
    size_t cut = message.size() <= 78 ? message.size() : message.rfind(' ', 78);
    if (cut == std::string::npos || cut == 0) cut = 78;
    std::string line = message.substr(0, cut);
    message.erase(0, cut < message.size() ? cut + 1 : cut);
    View().Notice(uint8_t(40 - line.size() / 2), row++, line);
  }
  View().Pause();
  ClearWindow(0x3F, 0, 0, 79, 24);
  return {};
}

}  // namespace

RunError FindBbsDirs() {
  platform::DirSearch search;
  platform::Status s = platform::FindFirst(ProgramConfig.ListsDir + "*.", platform::kAttrDirectory, search);
  while (s == platform::kOk) {
    const platform::DirEntry& e = search.found;
    if ((e.attr & platform::kAttrDirectory) && e.name[0] != '.' && Driver.BbsCount < kMaxBbsDirs + 1) {
      ++Driver.BbsCount;
      Driver.BbsList[Driver.BbsCount] = e.name.substr(0, kBbsNameCapacity);
    }
    s = platform::FindNext(search);
  }
  // A missing lists directory yields no entry; one that cannot be read is an
  // error of its own, not an empty menu.
  if (s != platform::kNoMoreFiles && !platform::Absent(s)) return FileError(s, ProgramConfig.ListsDir);
  if (Driver.BbsCount == 1) {
    View().Notice(18, 10, "Can't find sub-directories under");
    View().Notice(51, 10, ProgramConfig.ListsDir);
    View().Notice(25, 12, "Please check the installation");
    View().Pause();
    if (RunError e = View().Help(5)) return e;
  }
  SortBbsList();
  ++Driver.BbsCount;
  Driver.BbsList[Driver.BbsCount] = "ADD_EXEC";
  return {};
}

void ResetProgramState() {
  ResetRunState();
  Driver = DriverState{};
  FileOps = FileOpsState{};
  ProgramConfig = ProgramConfigRecord{};
  TerminalConfig = TerminalConfigRecord{};
  Menu = MenuState{};
  Pipeline = PipelineState{};
  ClearHeaderList();
  ListRecords = ListRecordState{};
  Merge = MergeState{};
  Convert = ConvertState{};
  Tagging = TaggingState{};
  ResetRollback();
  CurrentAttribute = 0;
  CurrentMonth = CurrentYear2 = 0;
}

namespace {

// The batch run's choice, as the menu's would be: a list of the menu and
// the cleaning age, then the same set-up.
RunError ChooseForBatch(const CommandLine& line) {
  std::string bbs = UpperCase(line.batchBbs).substr(0, kSelectedBbsCapacity);
  bool listed = false;
  for (int i = 2; i < Driver.BbsCount; ++i) listed = listed || Driver.BbsList[i] == bbs;
  if (!listed)
    return Refusal(kBatchNotListed, bbs + " is not a BBS of the menu (a sub-directory of " + ProgramConfig.ListsDir + ")");
  SetCleaningAge(line.cleanDays);
  Run.SelectedBbs = bbs;
  SetUpResult result = SetUpResult::Accepted;
  if (RunError e = SetUpRun(result)) return e;
  if (result == SetUpResult::Refused)
    return Refusal(kBatchNotListed, Run.ConfigFileName + " allows only " + Run.ConfigBbs + " and " +
                                        ProgramConfig.PrivateListName + ", not " + bbs);
  return {};
}

// The menu until a list is chosen and its run set up: a registration
// (ADD_EXEC) comes back to the menu, and a list that a BBS-specific
// configuration file does not allow beeps.
RunError ChooseFromMenu() {
  bool draw = true;
  for (;;) {
    if (SelectBbs(draw) == MenuEnd::Quit) return QuitByUser();
    SetUpResult result = SetUpResult::Accepted;
    if (RunError e = SetUpRun(result)) return e;
    switch (result) {
      case SetUpResult::Accepted: return {};
      case SetUpResult::Registered: draw = true; break;
      case SetUpResult::Refused:
        Beep();
        draw = false;
        break;
    }
  }
}

// Everything from the start to the end of the run; what it returns ends the
// program.
RunError StartAndRun(const CommandLine& line) {
  SaveUserScreen();
  if (platform::DisplayCombinationCode() != kVgaColourDisplay) {
    RefuseDisplay();
    return {};
  }
  SetProgramVideo();
  if (!CheckExecutable()) return {};
  SetPalette();
  ClearWindow(0x3F, 0, 0, 79, 24);
  Run.HelpPage = 1;
  ReadCommandLine(line);

  if (RunError e = LoadProgramConfig()) return e;
  if (RunError e = ReadTerminalConfig()) return e;
  DeriveDateFormat();
  FileOps.Tree = FindTreeDirectories();
  if (RunError e = LockRunDirectories()) return e;
  if (RunError e = RecoverEarlierRun()) return e;
  Run.LowestNewNumber = kNoNewNumber;
  Menu.SelectedIndex = 1;
  Menu.DaysColumn = 42;
  Driver.BbsCount = 1;

  if (RunError e = FindBbsDirs()) return e;

  Run.NewPrivateMail = false;
  if (RunError e = Driver.Batch ? ChooseForBatch(line) : ChooseFromMenu()) return e;
  return RunPipeline();
}

}  // namespace

void RunProgram(int argc, char** argv) {
  CommandLine line;
  std::string usage;
  if (!ParseCommandLine(argc, argv, line, usage)) EndProgram(Refusal(2, usage + " (see 'hdr-sift --help')"));
  if (line.mode == CommandLine::Mode::Help || line.mode == CommandLine::Mode::Version) {
    std::fputs((line.mode == CommandLine::Mode::Help ? UsageText() : VersionText()).c_str(), stdout);
    platform::ProgramExit(0);
  }
  Driver.Batch = line.mode == CommandLine::Mode::Batch;
  Driver.DryRun = line.dryRun;

  platform::CheckEnvironment();
  platform::SetAbandonHandler(AbandonProgram);
  if (Driver.Batch) {
    platform::SetRunTimeErrorExitCode(kBatchRunTimeError);
    SetView(TextView(line.answers));
    platform::DisplayStartBatch();
  } else {
    SetView(ScreenView());
    platform::DisplayStart();
  }
  EndProgram(StartAndRun(line));
}
