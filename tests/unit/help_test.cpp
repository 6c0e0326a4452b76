// The help viewer, run in-process with the headless console. ShowHelp clears
// the screen when it leaves, so the pages are read back from the screen
// transcript: every key wait of the viewer dumps the page it shows.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/help.h"
#include "console/help_text.h"
#include "console/screen.h"
#include "platform/display.h"
#include "platform/video.h"
#include "support/screen_transcript.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::string_view kKeyLine =
    "Use 0-9, Page Up/Down, \x18\x19 or Space Bar, other key to exit";

using support::ReadTranscript;
using support::Screen;

// The expected content of one screen row.
struct ExpectedRow {
  std::string text = std::string(kColumns, ' ');
  std::vector<uint8_t> attributes;
  explicit ExpectedRow(uint8_t fill) : attributes(kColumns, fill) {}
  void Put(int column, std::string_view s, uint8_t attribute) {
    for (size_t k = 0; k < s.size(); ++k) {
      text[column + k] = s[k];
      attributes[column + k] = attribute;
    }
  }
};

void ExpectRow(const Screen& s, int row, const ExpectedRow& want, const std::string& where) {
  ASSERT_EQ(s.rows.size(), size_t(kRows));
  EXPECT_EQ(s.rows[row], want.text) << where << ", row " << row;
  EXPECT_EQ(s.attributes[row], want.attributes) << where << ", row " << row << " attributes";
}

struct Title {
  int column;
  int row;
  std::string_view text;
};

// Where each page puts its lines: every row that holds neither a title nor
// is listed as empty holds the page's next help line.
struct PageLayout {
  int firstLine;
  int lastLine;
  std::vector<Title> titles;
  std::set<int> emptyRows;
};

const PageLayout kPages[] = {
    {1, 19, {{3, 16, "Contents by page"}}, {1, 15, 17, 23}},
    {20, 38, {{2, 1, "Brief description"}, {2, 17, "Some programme details"}}, {0, 16, 23}},
    {39, 59, {}, {4, 10, 17}},
    {60, 78, {{2, 8, "Capture file"}}, {7, 14, 16, 23}},
    {79, 97, {{2, 5, "Installation"}, {2, 16, "Using HDR-SIFT for BBSname.LST files"}}, {4, 15, 22}},
    {98, 116, {}, {2, 6, 11, 17, 23}},
    {117, 135, {{2, 11, "Private mail list"}, {2, 19, "File errors"}}, {4, 10, 18}},
    {136, 153, {{2, 4, "Trying HRD-SIFT"}}, {3, 5, 21, 22, 23}},
    {154, 173, {{2, 0, "Other notes"}, {1, 15, "Private mail problem"}}, {14, 23}},
    {174, 190, {{2, 14, "Distribution"}, {15, 22, kHelpContactStrip}}, {6, 8, 13, 21, 23}},
};

// Checks one shown page cell by cell, row 24 included.
void ExpectPage(const Screen& s, int page) {
  const PageLayout& layout = kPages[page - 1];
  std::string where = "page " + std::to_string(page);
  EXPECT_EQ(s.event, "wait") << where;
  EXPECT_FALSE(s.cursorVisible) << where;
  int line = layout.firstLine;
  for (int row = 0; row < 24; ++row) {
    ExpectedRow want(0x3C);
    bool titleRow = false;
    for (const Title& t : layout.titles) {
      if (t.row != row) continue;
      want.Put(t.column, t.text, 0x3C);
      titleRow = true;
    }
    if (!titleRow && !layout.emptyRows.count(row)) {
      ASSERT_LE(line, layout.lastLine) << where << ": more text rows than lines";
      want.Put(1, HelpLine(line), line == 1 ? 0x3C : 0x3F);
      if (line == 13) want.Put(4, "WARNING", 0xB5);
      if (line == 190) {
        EXPECT_EQ(row, 20) << "the last line of page 10";
      }
      ++line;
    }
    ExpectRow(s, row, want, where);
  }
  EXPECT_EQ(line, layout.lastLine + 1) << where << ": lines missing from the page";

  // Row 24 keeps what was there (3Fh blanks here) apart from the page
  // number and the key line.
  ExpectedRow bottom(0x3F);
  bottom.Put(1, "Page   ", 0x3C);
  bottom.Put(6, std::to_string(page), 0x3C);
  bottom.Put(13, kKeyLine, 0x3E);
  ExpectRow(s, 24, bottom, where);
}

class HelpViewer : public ::testing::Test {
 protected:
  std::string transcript_ = ::testing::TempDir() + "help_viewer_screens." + std::to_string(getpid()) + ".txt";

  void TearDown() override {
    unsetenv("HDRSIFT_KEYS");
    unsetenv("HDRSIFT_SCREENS");
    std::remove(transcript_.c_str());
  }

  uint8_t page_ = 1;  // the page the viewer opens at, and keeps

  // Runs the viewer from `startPage` (with kKeepPage, from page_ as
  // it stands) on a screen of 3Fh blanks; the script must end with a key
  // that leaves it.
  static constexpr int kKeepPage = -1;
  std::vector<Screen> RunHelp(const std::string& script, int startPage) {
    std::remove(transcript_.c_str());
    setenv("HDRSIFT_KEYS", script.c_str(), 1);
    setenv("HDRSIFT_SCREENS", transcript_.c_str(), 1);
    std::string problem;
    EXPECT_TRUE(platform::DisplayStart(problem)) << problem;
    ClearWindow(0x3F, 0, 0, 79, 24);
    if (startPage != kKeepPage) page_ = uint8_t(startPage);
    (void)ShowHelp(page_);  // the keys of the script decide how it ends
    return ReadTranscript(transcript_).screens;
  }

  void ExpectLeftCleanly() {
    for (int i = 0; i < kColumns * kRows; ++i) {
      ASSERT_EQ(platform::CellCharacter(i), ' ') << "cell " << i;
      ASSERT_EQ(platform::CellAttribute(i), 0x3F) << "cell " << i;
    }
    uint8_t column = 0, row = 0;
    platform::GetCursorPosition(column, row);
    EXPECT_EQ(column, 30);
    EXPECT_EQ(row, 10);
    EXPECT_FALSE(platform::CursorVisible());
    // The whole leaving keystroke is taken, the scan code of an extended one too.
    EXPECT_FALSE(platform::KeyboardReady());
  }
};

TEST(HelpText, HasNumberedLinesThatFitTheirRows) {
  ASSERT_EQ(std::size(kHelpLines), size_t(kHelpLineCount));
  EXPECT_EQ(kHelpLineCount, 190);
  for (int i = 1; i <= kHelpLineCount; ++i) {
    EXPECT_FALSE(HelpLine(i).empty()) << "line " << i;
    EXPECT_LE(HelpLine(i).size(), kHelpLineWidth) << "line " << i;
  }
  // The blinking WARNING is written over characters 4-10 of line 13.
  EXPECT_EQ(HelpLine(13).substr(0, 10), "***WARNING");
  EXPECT_LE(15 + kHelpContactStrip.size(), size_t(kColumns));
}

// Pages through all ten and on to page 1 again, whose page number must then
// show no digit left over from page 10.
TEST_F(HelpViewer, EveryPageShowsItsLinesTitlesAndBlankRows) {
  std::string script;
  for (int i = 0; i < 10; ++i) script += "{Space}";
  std::vector<Screen> screens = RunHelp(script + "{Esc}", 1);
  ASSERT_EQ(screens.size(), 11u);
  for (int k = 0; k < 11; ++k) ExpectPage(screens[k], k % 10 + 1);
  EXPECT_EQ(page_, 1);
  ExpectLeftCleanly();
}

struct KeyCase {
  const char* name;
  int startPage;
  const char* script;
  std::vector<int> pagesShown;
};

TEST_F(HelpViewer, KeysTurnPagesWrapRoundAndLeave) {
  const KeyCase cases[] = {
      {"Space", 1, "{Space}{Esc}", {1, 2}},
      {"Down", 4, "{Down}{Esc}", {4, 5}},
      {"PgDn", 4, "{PgDn}{Esc}", {4, 5}},
      {"Up", 6, "{Up}{Esc}", {6, 5}},
      {"PgUp", 6, "{PgUp}{Esc}", {6, 5}},
      {"digits", 1, "39{Esc}", {1, 3, 9}},
      {"0 is page 10", 3, "0{Esc}", {3, 10}},
      {"the page shown is drawn again", 7, "7{Esc}", {7, 7}},
      {"Space on 10", 10, "{Space}{Esc}", {10, 1}},
      {"Down on 10", 10, "{Down}{Esc}", {10, 1}},
      {"PgDn on 10", 10, "{PgDn}{Esc}", {10, 1}},
      {"Up on 1", 1, "{Up}{Esc}", {1, 10}},
      {"PgUp on 1", 1, "{PgUp}{Esc}", {1, 10}},
      {"Esc", 5, "{Esc}", {5}},
      {"Enter", 5, "{Enter}", {5}},
      {"a letter", 5, "q", {5}},
      {"F1", 5, "{F1}", {5}},
      {"Home", 5, "{Home}", {5}},
      {"right Shift ends the wait without a key", 2, "{Space}{RShift}", {2, 3}},
      {"a page number out of range opens page 1", 0, "{Esc}", {1}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Screen> screens = RunHelp(c.script, c.startPage);
    ASSERT_EQ(screens.size(), c.pagesShown.size());
    for (size_t k = 0; k < screens.size(); ++k) ExpectPage(screens[k], c.pagesShown[k]);
    EXPECT_EQ(page_, c.pagesShown.back());
    ExpectLeftCleanly();
  }
}

// Holding right Shift leaves the help and leaves the next key for the menu.
TEST_F(HelpViewer, RightShiftLeavesWithoutTakingTheNextKey) {
  std::vector<Screen> screens = RunHelp("{Space}{RShift}q", 2);
  ASSERT_EQ(screens.size(), 2u);
  ExpectPage(screens[1], 3);
  EXPECT_EQ(platform::KeyboardReadByte(), 'q');
}

TEST_F(HelpViewer, NextVisitOpensOnThePageLastShown) {
  RunHelp("{Space}{Space}{Esc}", 4);
  ASSERT_EQ(page_, 6);
  std::vector<Screen> screens = RunHelp("{Esc}", kKeepPage);
  ASSERT_EQ(screens.size(), 1u);
  ExpectPage(screens[0], 6);
}

}  // namespace
