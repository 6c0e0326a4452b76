#include "console/menu.h"

#include "base/text.h"
#include "hdrsift_version.h"

#include "console/help.h"
#include "console/screen.h"
#include "lists/dates.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"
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


// The figure may need all of its seven digits; the text behind it then
// moves right so that it never covers the figure's last digits.
void DrawMemoryLine() {
  std::string figure = DecimalText(HeaderCapacity());
  WriteAt(14, 5, "Enough memory for");
  WriteAt(32, 5, figure);
  uint8_t column = uint8_t(std::max<size_t>(37, 32 + figure.size() + 1));
  WriteAt(column, 5, "new message headers.   Ver " HDRSIFT_VERSION);
}

void DrawMenu(MenuState& menu, const RunContext& context) {
  const uint8_t n = menu.BbsCount;
  ClearWindow(0x3F, 0, 0, 79, 24);
  WriteAt(11, 1, kBanner);
  DrawMemoryLine();
  CurrentAttribute = 0x3C;
  WriteAt(11, 3, "F1 for help and information.  Please read this before using");
  CurrentAttribute = 0x2E;
  if (context.configFile.given && !context.configFile.missing) {
    uint8_t r = uint8_t(n + 12);
    ClearWindow(0x2E, 21, r, 58, r);
    WriteAt(22, r, "Using");
    // A host path shows its file name: the line has room for twelve characters.
    const std::string& name = context.configFile.name;
    WriteAt(28, r, name.substr(name.find_last_of('/') + 1).substr(0, 12));
    WriteAt(41, r, "Home BBS = ");
    WriteAt(52, r, context.terminal.HomeBbs);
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
  menu.BbsList[1] = "Clean " + menu.DaysText;
  for (int i = 1; i <= n; ++i) WriteAt(36, uint8_t(9 + i), menu.BbsList[i]);
}

void Highlight(const MenuState& menu) {
  for (int i = 1; i <= menu.BbsCount; ++i)
    for (int c = 35; c <= 44; ++c)
      platform::SetCellAttribute((9 + i) * platform::kScreenColumns + c, i == menu.SelectedIndex ? 0x1F : 0x2F);
  platform::DisplayChanged();
}

// The days value is what the screen shows on the cleaning line; the
// cleaning is worked out from it, and from the clock, at every turn.
void ReadDays(MenuState& menu) {
  for (int k = 0; k < 2; ++k) {
    SetCursor(uint8_t(42 + k), kDaysRow);
    menu.DaysText[k] = char(platform::ReadCharacterAtCursor());
  }
  menu.cleaning = CleaningFor(uint16_t(TextToNumber(menu.DaysText).value));
}

// False when the key ends the program.
bool HandleKey(MenuState& menu, const RunContext& context, uint8_t& helpPage, std::string& picked) {
  uint8_t key = ReadKey();
  if (key == kCtrlC) return false;
  if (key >= '0' && key <= '9') {
    if (menu.SelectedIndex != 1) return true;
    CurrentAttribute = 0x2F;
    WriteAt(menu.DaysColumn, kDaysRow, std::string(1, char(key)));
    if (menu.DaysColumn == 42) menu.DaysColumn = 43;
    return true;
  }
  if (key == kKeyEnter) {
    if (menu.SelectedIndex > 1) picked = menu.BbsList[menu.SelectedIndex].substr(0, kSelectedBbsCapacity);
    return true;
  }
  if (key != 0x00) return true;
  switch (ReadKey()) {
    case kScanUp: --menu.SelectedIndex; break;
    case kScanDown: ++menu.SelectedIndex; break;
    case kScanLeft: menu.DaysColumn = 42; break;
    case kScanRight: menu.DaysColumn = 43; break;
    case kScanF1:
      if (ShowHelp(helpPage) == HelpEnd::Quit) return false;
      DrawMenu(menu, context);
      break;
    case kScanAltX: return false;
    default: break;
  }
  return true;
}

}  // namespace

MenuEnd SelectBbs(bool draw, MenuState& menu, const RunContext& context, uint8_t& helpPage, std::string& picked) {
  if (draw) DrawMenu(menu, context);
  for (;;) {
    Highlight(menu);
    if (menu.SelectedIndex == 1) SetCursorShape(6, 7);
    else SetCursorShape(0x20, 0);
    ReadDays(menu);
    SetCursor(menu.DaysColumn, kDaysRow);
    picked.clear();
    if (!HandleKey(menu, context, helpPage, picked)) return MenuEnd::Quit;
    if (menu.SelectedIndex < 1) menu.SelectedIndex = menu.BbsCount;
    if (menu.SelectedIndex > menu.BbsCount) menu.SelectedIndex = 1;
    if (!picked.empty()) return MenuEnd::Picked;
  }
}
