#include "driver/program.h"

#include <algorithm>
#include <cstring>

#include "config/program_config.h"
#include "config/terminal_config.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/screen.h"
#include "driver/end_run.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/pipeline.h"
#include "driver/rollback.h"
#include "driver/run_state.h"
#include "lists/dates.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "tpkfiles/tagging.h"
#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/environment.h"
#include "platform/runtime_error.h"
#include "platform/seal.h"
#include "platform/tree_lock.h"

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
  WriteAt(column, 5, " Sorry, HDR-SIFT.EXE needs a VGA colour monitor. ");
  EndRun();
}

void SetProgramVideo() {
  platform::SaveVideoState(Driver.VideoStateBuffer);
  platform::SetVideoMode(0x03);
  Driver.VideoStateSaved = true;
}

// The build seals the program file with a checksum; a file changed since
// (damaged on disk, patched, or never sealed) is not trusted with TPK's files.
void CheckExecutable() {
  if (platform::ExecutableIntact()) return;
  CurrentAttribute = 0x4F;
  WriteAt(12, 5, " The program file hdr-sift has been changed. Please reinstall it. ");
  EndRun();
}

void SetPalette() {
  platform::SetPaletteRegister(5, 0x24);
  platform::SetPaletteRegister(3, 0x11);
  platform::SetBorderColour(0x11);
}

void ReadCommandLine(int argc, char** argv) {
  if (argc < 2) return;
  std::string name = UpperCase(argv[1]);
  if (name.size() > kConfigNameCapacity) name.resize(kConfigNameCapacity);
  Run.ConfigFileName = name;
  size_t dot = name.find('.');
  Run.ConfigBbs = dot == std::string::npos ? std::string() : name.substr(0, dot);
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

// Two runs on one tree would undo each other's work: a second start is
// refused while the first is running.
void LockMainDirectory() {
  platform::HostName dir = platform::ResolveDosName(ProgramConfig.MainDir);
  platform::Status s = dir.status ? dir.status : platform::LockTree(dir.path);
  if (s == platform::kAccessDenied) FatalError(platform::kOk, "HDR-SIFT is already running on " + ProgramConfig.MainDir);
  if (s) FatalError(s, ProgramConfig.MainDir);
}

// A run that was stopped part-way (a power cut, a kill) is undone before
// anything else happens, and the user is told what came back.
void RecoverEarlierRun() {
  RecoveryResult r = RecoverInterruptedRun();
  if (r.failure.status) FatalError(r.failure.status, r.failure.name + " (undoing an interrupted run)");
  if (r.restored.empty()) return;
  CurrentAttribute = 0x3F;
  std::string message = RestoredMessage(r.restored);
  uint8_t row = 10;
  while (!message.empty()) {
    size_t cut = message.size() <= 78 ? message.size() : message.rfind(' ', 78);
    if (cut == std::string::npos || cut == 0) cut = 78;
    std::string line = message.substr(0, cut);
    message.erase(0, cut < message.size() ? cut + 1 : cut);
    WriteAt(uint8_t(40 - line.size() / 2), row++, line);
  }
  PressAKey();
  ClearWindow(0x3F, 0, 0, 79, 24);
}

}  // namespace

void FindBbsDirs() {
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
  if (s != platform::kNoMoreFiles && !platform::Absent(s)) FatalError(s, ProgramConfig.ListsDir);
  if (Driver.BbsCount == 1) {
    CurrentAttribute = 0x3F;
    WriteAt(18, 10, "Can't find sub-directories under");
    WriteAt(51, 10, ProgramConfig.ListsDir);
    WriteAt(25, 12, "Please check the installation");
    PressAKey();
    Run.HelpPage = 5;
    ShowHelp();
  }
  SortBbsList();
  ++Driver.BbsCount;
  Driver.BbsList[Driver.BbsCount] = "ADD_EXEC";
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

int RunProgram(int argc, char** argv) {
  platform::CheckEnvironment();
  platform::SetAbandonHandler(AbandonRun);
  platform::DisplayStart();

  SaveUserScreen();
  if (platform::DisplayCombinationCode() != kVgaColourDisplay) RefuseDisplay();
  SetProgramVideo();
  CheckExecutable();
  SetPalette();
  ClearWindow(0x3F, 0, 0, 79, 24);
  Run.HelpPage = 1;
  ReadCommandLine(argc, argv);

  LoadProgramConfig();
  ReadTerminalConfig();
  DeriveDateFormat();
  LockMainDirectory();
  RecoverEarlierRun();
  Run.LowestNewNumber = kNoNewNumber;
  Menu.SelectedIndex = 1;
  Menu.DaysColumn = 42;
  Driver.BbsCount = 1;

  FindBbsDirs();

  Run.NewPrivateMail = false;
  SelectBbs();
  RunPipeline();
}
