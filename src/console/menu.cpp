#include "console/menu.h"

#include "base/text.h"
#include "hdrsift_version.h"

#include "config/program_config.h"
#include "config/terminal_config.h"
#include "console/help.h"
#include "console/screen.h"
#include "driver/program.h"
#include "driver/run_state.h"
#include "lists/dates.h"
#include "lists/header_record.h"
#include "platform/display.h"
#include "platform/video.h"

MenuState Menu;

namespace {

constexpr uint8_t kBoxLeft = 33;
constexpr uint8_t kBoxRight = 46;
constexpr uint8_t kDaysRow = 10;

constexpr uint8_t kKeyEnter = 0x0D;
constexpr uint8_t kCtrlC = 0x03;  // as Alt+X: the Linux habit
constexpr uint8_t kScanF1 = 0x3B, kScanAltX = 0x2D, kScanUp = 0x48, kScanDown = 0x50;
constexpr uint8_t kScanLeft = 0x4B, kScanRight = 0x4D;

const char* const kBanner = "HDR-SIFT  -  BBS message headers into TPK's lists";

uint8_t ItemCount() { return Driver.BbsCount; }

// The figure may need all of its seven digits; the text behind it then
// moves right so that it never covers the figure's last digits.
void DrawMemoryLine() {
  std::string figure = DecimalText(HeaderCapacity());
  WriteAt(14, 5, "Enough memory for");
  WriteAt(32, 5, figure);
  uint8_t column = uint8_t(std::max<size_t>(37, 32 + figure.size() + 1));
  WriteAt(column, 5, "new message headers.   Ver " HDRSIFT_VERSION);
}

void DrawMenu() {
  const uint8_t n = ItemCount();
  ClearWindow(0x3F, 0, 0, 79, 24);
  WriteAt(11, 1, kBanner);
  DrawMemoryLine();
  CurrentAttribute = 0x3C;
  WriteAt(11, 3, "F1 for help and information.  Please read this before using");
  CurrentAttribute = 0x2E;
  if (Run.ConfigGiven && !Run.ConfigMissing) {
    uint8_t r = uint8_t(n + 12);
    ClearWindow(0x2E, 21, r, 58, r);
    WriteAt(22, r, "Using");
    // A host path shows its file name: the line has room for twelve characters.
    const std::string& name = Run.ConfigFileName;
    WriteAt(28, r, name.substr(name.find_last_of('/') + 1).substr(0, 12));
    WriteAt(41, r, "Home BBS = ");
    WriteAt(52, r, TerminalConfig.HomeBbs);
  }
  WriteAt(17, 7, std::string(" Select BBS ") + char(0x18) + char(0x19) +
                     " <Enter> to start.  ALT+X to end ");
  ClearWindow(0x2F, kBoxLeft, 9, kBoxRight, uint8_t(n + 10));
  const std::string bar(10, char(0xCD));
  WriteAt(34, 9, char(0xC9) + bar + char(0xBB));
  for (int r = 10; r <= n + 10; ++r) {
    WriteAt(34, uint8_t(r), std::string(1, char(0xBA)));
    WriteAt(45, uint8_t(r), std::string(1, char(0xBA)));
  }
  WriteAt(34, uint8_t(n + 10), char(0xC8) + bar + char(0xBC));
  Driver.BbsList[1] = "Clean " + Menu.DaysText;
  for (int i = 1; i <= n; ++i) WriteAt(36, uint8_t(9 + i), Driver.BbsList[i]);
}

void Highlight() {
  for (int i = 1; i <= ItemCount(); ++i)
    for (int c = 35; c <= 44; ++c)
      platform::SetCellAttribute((9 + i) * platform::kScreenColumns + c, i == Menu.SelectedIndex ? 0x1F : 0x2F);
  platform::DisplayChanged();
}

// The days value is what the screen shows on the cleaning line.
void ReadDays() {
  for (int k = 0; k < 2; ++k) {
    SetCursor(uint8_t(42 + k), kDaysRow);
    Menu.DaysText[k] = char(platform::ReadCharacterAtCursor());
  }
  SetCleaningAge(uint16_t(TextToNumber(Menu.DaysText).value));
}

// False when the key ends the program.
bool HandleKey() {
  uint8_t key = ReadKey();
  if (key == kCtrlC) return false;
  if (key >= '0' && key <= '9') {
    if (Menu.SelectedIndex != 1) return true;
    CurrentAttribute = 0x2F;
    WriteAt(Menu.DaysColumn, kDaysRow, std::string(1, char(key)));
    if (Menu.DaysColumn == 42) Menu.DaysColumn = 43;
    return true;
  }
  if (key == kKeyEnter) {
    if (Menu.SelectedIndex > 1) Run.SelectedBbs = Driver.BbsList[Menu.SelectedIndex].substr(0, kSelectedBbsCapacity);
    return true;
  }
  if (key != 0x00) return true;
  switch (ReadKey()) {
    case kScanUp: --Menu.SelectedIndex; break;
    case kScanDown: ++Menu.SelectedIndex; break;
    case kScanLeft: Menu.DaysColumn = 42; break;
    case kScanRight: Menu.DaysColumn = 43; break;
    case kScanF1:
      if (ShowHelp() == HelpEnd::Quit) return false;
      DrawMenu();
      break;
    case kScanAltX: return false;
    default: break;
  }
  return true;
}

}  // namespace

void SetCleaningAge(uint16_t days) {
  Run.CleanDays = days;
  Run.CutoffDate = DateDaysAgo(Run.CleanDays);
  if (Run.CleanDays == 0) {
    Run.CleanMode = 'X';
    Run.CutoffDate = "000000";
  } else {
    Run.CleanMode = 'C';
  }
}

MenuEnd SelectBbs(bool draw) {
  if (draw) DrawMenu();
  for (;;) {
    Highlight();
    if (Menu.SelectedIndex == 1) SetCursorShape(6, 7);
    else SetCursorShape(0x20, 0);
    ReadDays();
    SetCursor(Menu.DaysColumn, kDaysRow);
    Run.SelectedBbs.clear();
    if (!HandleKey()) return MenuEnd::Quit;
    if (Menu.SelectedIndex < 1) Menu.SelectedIndex = ItemCount();
    if (Menu.SelectedIndex > ItemCount()) Menu.SelectedIndex = 1;
    if (!Run.SelectedBbs.empty()) return MenuEnd::Picked;
  }
}
