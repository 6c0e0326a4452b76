#include "console/help.h"

#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "console/colours.h"
#include "console/help_text.h"
#include "console/keys.h"
#include "console/screen.h"

namespace {

constexpr uint8_t kPageAttribute = colours::kHint;     // page area, help line 1, titles, page number
constexpr uint8_t kTextAttribute = colours::kScreen;   // every other help line
constexpr uint8_t kPageCount = 10;
constexpr uint8_t kLastPageRow = 23;         // row 24 keeps the key line and page number

// Line i of a page stands on row i - rowBase plus the blank rows added so
// far on that page.
struct HelpPageRow {
  uint8_t firstLine;
  uint8_t lastLine;
  uint8_t rowBase;
};

constexpr HelpPageRow kHelpPageTable[kPageCount] = {
    {1, 19, 1},      {20, 38, 18},    {39, 59, 39},    {60, 78, 60},    {79, 97, 79},
    {98, 116, 98},   {117, 135, 117}, {136, 153, 136}, {154, 173, 153}, {174, 190, 174},
};

// One blank row follows each of these lines.
constexpr uint8_t kBlankRowLines[] = {1,   42,  47,  53,  71,  72,  96, 99,
                                     102, 106, 111, 120, 173, 179, 180};

// A title is written after its help line, on a row that the row base or the
// blank rows it adds leave free; WARNING alone lies over the word in line 13.
struct HelpTitle {
  uint8_t afterLine;
  uint8_t blankRows;
  uint8_t column;
  uint8_t row;
  uint8_t attribute;
  std::string_view text;
};

constexpr HelpTitle kHelpTitles[] = {
    {14, 3, 3, 16, kPageAttribute, "Contents by page"},
    {14, 0, 4, 13, colours::kWarning, "WARNING"},
    {20, 0, 2, 1, kPageAttribute, "Brief description"},
    {33, 2, 2, 17, kPageAttribute, "Some programme details"},
    {66, 2, 2, 8, kPageAttribute, "Capture file"},
    {82, 2, 2, 5, kPageAttribute, "Installation"},
    {91, 2, 2, 16, kPageAttribute, "Using HDR-SIFT for BBSname.LST files"},
    {125, 2, 2, 11, kPageAttribute, "Private mail list"},
    {131, 2, 2, 19, kPageAttribute, "File errors"},
    {138, 3, 2, 4, kPageAttribute, "Trying HRD-SIFT"},
    {154, 0, 2, 0, kPageAttribute, "Other notes"},
    {166, 2, 1, 15, kPageAttribute, "Private mail problem"},
    {184, 2, 2, 14, kPageAttribute, "Distribution"},
    {190, 0, 15, 22, kPageAttribute, kHelpContactStrip},
};

// The tables must describe every help line exactly once and keep every page
// off row 24; checked here so that an edit of the text or the tables that
// breaks the layout does not build.
constexpr bool PageTablesFit() {
  int nextLine = 1;
  for (const HelpPageRow& page : kHelpPageTable) {
    if (page.firstLine != nextLine || page.lastLine < page.firstLine) return false;
    nextLine = page.lastLine + 1;
    int added = 0;
    for (int i = page.firstLine; i <= page.lastLine; ++i) {
      int row = i - page.rowBase + added;
      if (row < 0 || row > kLastPageRow) return false;
      for (uint8_t line : kBlankRowLines)
        if (line == i) ++added;
      for (const HelpTitle& title : kHelpTitles)
        if (title.afterLine == i) added += title.blankRows;
    }
  }
  for (const HelpTitle& title : kHelpTitles)
    if (title.row > kLastPageRow || title.column + title.text.size() > 80) return false;
  return nextLine == kHelpLineCount + 1;
}
static_assert(PageTablesFit());

bool IsBlankRowLine(int line) {
  for (uint8_t blank : kBlankRowLines)
    if (blank == line) return true;
  return false;
}

// Writes the titles that follow `line` and returns the blank rows they add.
int WriteTitlesAfter(int line) {
  int added = 0;
  for (const HelpTitle& title : kHelpTitles) {
    if (title.afterLine != line) continue;
    added += title.blankRows;
    WriteAt(title.column, title.row, title.text, title.attribute);
  }
  return added;
}

void DrawHelpPage(uint8_t pageNumber) {
  const HelpPageRow& page = kHelpPageTable[pageNumber - 1];
  ClearWindow(kPageAttribute, 0, 0, 79, kLastPageRow);
  // "Page   " first, so that a one-digit number leaves no digit of a
  // two-digit one behind.
  WriteAt(1, 24, "Page   ", kPageAttribute);
  WriteAt(6, 24, DecimalText(pageNumber), kPageAttribute);
  int added = 0;
  for (int i = page.firstLine; i <= page.lastLine; ++i) {
    WriteAt(1, uint8_t(i - page.rowBase + added), HelpLine(i), i == 1 ? kPageAttribute : kTextAttribute);
    if (IsBlankRowLine(i)) ++added;
    added += WriteTitlesAfter(i);
  }
}

// Waits for the next key and works out the page it asks for; false when the
// key (or a held shift key) leaves the viewer, and `quit` too for Ctrl-C.
bool NextHelpPage(uint8_t& pageNumber, bool& quit) {
  if (WaitKey() != 0xFF) return false;
  int next = pageNumber;
  uint8_t key = ReadKey();
  if (key == keys::kCtrlC) {
    quit = true;
    return false;
  }
  if (key == ' ') {
    ++next;
  } else if (key >= '0' && key <= '9') {
    next = key - '0';  // 0 wraps round to page 10 below
  } else if (key == keys::kExtended) {
    uint8_t scan = ReadKey();
    if (scan == keys::kScanUp || scan == keys::kScanPgUp) --next;
    else if (scan == keys::kScanDown || scan == keys::kScanPgDn) ++next;
    else return false;
  } else {
    return false;
  }
  if (next > kPageCount) next = 1;
  if (next < 1) next = kPageCount;
  pageNumber = uint8_t(next);
  return true;
}

}  // namespace

HelpEnd ShowHelp(uint8_t& page) {
  SetCursorShape(0x20, 0);
  WriteAt(13, 24, "Use 0-9, Page Up/Down, \x18\x19 or Space Bar, other key to exit", colours::kKeyLine);
  // A page number from outside 1-10 would index past the page table.
  if (page < 1 || page > kPageCount) page = 1;
  bool quit = false;
  do {
    DrawHelpPage(page);
  } while (NextHelpPage(page, quit));
  if (quit) return HelpEnd::Quit;
  ClearWindow(kTextAttribute, 0, 0, 79, 24);
  SetCursor(30, 10);
  return HelpEnd::Closed;
}
