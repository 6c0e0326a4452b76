/*
 * Draws the selection box and runs its key loop until an item is picked or the program is ended.
 * Each turn colours the selected row, reads the two days digits back from the screen and then
 * handles one key. A typed digit goes only to the screen, and the next turn's read carries it into
 * the menu state, so the cleaning line must be on the screen whenever the loop runs. The help
 * covers it, which is why the menu is redrawn from the stored text afterwards.
 */
#include "console/menu.h"

#include <algorithm>

#include "base/text.h"
#include "config/list_names.h"
#include "console/colours.h"
#include "console/help.h"
#include "console/keys.h"
#include "console/screen.h"
#include "hdrsift_version.h"
#include "lists/dates.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"
#include "platform/display.h"
#include "platform/video.h"

namespace {

constexpr uint8_t kBoxLeft = 33;
constexpr uint8_t kBoxRight = 46;
constexpr uint8_t kFirstItemRow = 10;
constexpr uint8_t kDaysRow = kFirstItemRow;  // the cleaning line is the first item

const char* const kBanner = "HDR-SIFT  -  BBS message headers into TPK's lists";

uint8_t ItemRow(int item) { return uint8_t(kFirstItemRow + item); }

// The figure may need all of its seven digits; the text behind it then
// moves right so that it never covers the figure's last digits.
void DrawMemoryLine() {
  std::string figure = DecimalText(HeaderCapacity());
  WriteAt(14, 5, "Enough memory for", colours::kScreen);
  WriteAt(32, 5, figure, colours::kScreen);
  // Up to four digits leave the text at column 37; a seven-digit figure ends in column 38, so the
  // text starts at 32 + 7 + 1 = 40.
  uint8_t column = uint8_t(std::max<size_t>(37, 32 + figure.size() + 1));
  WriteAt(column, 5, "new message headers.   Ver " HDRSIFT_VERSION, colours::kScreen);
}

void DrawMenu(MenuState& menu, const RunContext& context) {
  const uint8_t n = menu.bbsCount;
  ClearWindow(colours::kScreen, 0, 0, 79, 24);
  WriteAt(11, 1, kBanner, colours::kScreen);
  DrawMemoryLine();
  WriteAt(11, 3, "F1 for help and information.  Please read this before using", colours::kHint);
  if (context.configFile.given && !context.configFile.missing) {
    // Two rows below the box's bottom edge: with the list's full 12 items that edge is on row 22
    // and this strip on row 24, the last one.
    uint8_t r = uint8_t(ItemRow(n) + 2);
    ClearWindow(colours::kNotice, 21, r, 58, r);
    WriteAt(22, r, "Using", colours::kNotice);
    // A host path shows its file name: the line has room for twelve characters.
    const std::string& name = context.configFile.name;
    // Without a '/' the search gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    WriteAt(28, r, name.substr(name.find_last_of('/') + 1).substr(0, 12), colours::kNotice);
    WriteAt(41, r, "Home BBS = ", colours::kNotice);
    WriteAt(52, r, context.terminal.homeBbs, colours::kNotice);
  }
  WriteAt(17, 7, std::string(" Select BBS ") + char(0x18) + char(0x19) + " <Enter> to start.  ALT+X to end ",
          colours::kNotice);
  const uint8_t bottom = ItemRow(n);
  ClearWindow(colours::kBox, kBoxLeft, kFirstItemRow - 1, kBoxRight, bottom);
  const std::string bar(10, char(0xCD));
  WriteAt(34, kFirstItemRow - 1, char(0xC9) + bar + char(0xBB), colours::kBox);
  for (int r = kFirstItemRow; r <= bottom; ++r) {
    WriteAt(34, uint8_t(r), std::string(1, char(0xBA)), colours::kBox);
    WriteAt(45, uint8_t(r), std::string(1, char(0xBA)), colours::kBox);
  }
  WriteAt(34, bottom, char(0xC8) + bar + char(0xBC), colours::kBox);
  // The six characters before the digits, written from column 36, put the days in columns 42 and
  // 43, where ReadDays looks for them; a prefix of another length would break that.
  menu.bbsList[0] = "Clean " + menu.daysText;
  for (int i = 0; i < n; ++i) WriteAt(36, ItemRow(i), menu.bbsList[i], colours::kBox);
}

void Highlight(const MenuState& menu) {
  for (int i = 0; i < menu.bbsCount; ++i)
    for (int c = 35; c <= 44; ++c)
      platform::SetCellAttribute(ItemRow(i) * platform::kScreenColumns + c,
                                 i == menu.selectedIndex ? colours::kSelected : colours::kBox);
  platform::DisplayChanged();
}

// The days value is what the screen shows on the cleaning line; the
// cleaning is worked out from it, and from the clock, at every turn.
void ReadDays(MenuState& menu) {
  for (int k = 0; k < 2; ++k) {
    SetCursor(uint8_t(42 + k), kDaysRow);
    menu.daysText[k] = char(platform::ReadCharacterAtCursor());
  }
  menu.cleaning = CleaningFor(uint16_t(TextToNumber(menu.daysText).value));
}

// False when the key ends the program.
bool HandleKey(MenuState& menu, const RunContext& context, uint8_t& helpPage, std::string& picked) {
  uint8_t key = ReadKey();
  if (key == keys::kCtrlC) return false;
  if (key >= '0' && key <= '9') {
    if (menu.selectedIndex != 0) return true;
    WriteAt(menu.daysColumn, kDaysRow, std::string(1, char(key)), colours::kBox);
    // The column stays at 43 after the second digit, so typing 1, 4, 7 from column 42 leaves 17.
    if (menu.daysColumn == 42) menu.daysColumn = 43;
    return true;
  }
  if (key == keys::kEnter) {
    // Enter on the cleaning line leaves `picked` empty, and the menu goes on.
    if (menu.selectedIndex > 0) picked = ListItemName(menu.bbsList[menu.selectedIndex]);
    return true;
  }
  if (key != keys::kExtended) return true;
  switch (ReadKey()) {
    // The index may step out of range here, to -1 or bbsCount; SelectBbs wraps it before the next
    // turn uses it.
    case keys::kScanUp: --menu.selectedIndex; break;
    case keys::kScanDown: ++menu.selectedIndex; break;
    case keys::kScanLeft: menu.daysColumn = 42; break;
    case keys::kScanRight: menu.daysColumn = 43; break;
    case keys::kScanF1:
      if (ShowHelp(helpPage) == HelpEnd::Quit) return false;
      DrawMenu(menu, context);
      break;
    case keys::kScanAltX: return false;
    default: break;
  }
  return true;
}

}  // namespace

MenuEnd SelectBbs(bool draw, MenuState& menu, const RunContext& context, uint8_t& helpPage, std::string& picked) {
  if (draw) DrawMenu(menu, context);
  for (;;) {
    Highlight(menu);
    if (menu.selectedIndex == 0) SetCursorShape(6, 7);
    else SetCursorShape(0x20, 0);
    ReadDays(menu);
    // ReadDays leaves the cursor on the second digit, so it is put back on the one typed next.
    SetCursor(menu.daysColumn, kDaysRow);
    picked.clear();
    if (!HandleKey(menu, context, helpPage, picked)) return MenuEnd::Quit;
    if (menu.selectedIndex < 0) menu.selectedIndex = menu.bbsCount - 1;
    if (menu.selectedIndex >= menu.bbsCount) menu.selectedIndex = 0;
    if (!picked.empty()) return MenuEnd::Picked;
  }
}
