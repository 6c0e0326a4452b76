// The real program in a terminal: the missing-configuration notice, the
// menu, help page 1, back to the menu, and Alt+X with the user's screen back;
// and the refusal of a terminal without colours.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/whole_file.h"
#include "vterm_session.h"

namespace {

// xterm-256color shows the palette's colours as their nearest in the cube:
// #0055AA as 25 (#005FAF), #00AA00 as 34 (#00AF00), #FFFFFF as 231, #FF5555
// (index 12) as 203 (#FF5F5F), #FF0000 (index 5 = 24h) as 196.
constexpr int kBlue = 25, kGreen = 34, kWhite = 231, kLightRed = 203, kRed = 196;

::testing::AssertionResult Looks(const Session& s, int column, int row, int fg, int bg) {
  Cell c = CellAt(s, column, row);
  if (c.fgIndexed && c.fgIndex == fg && c.bgIndexed && c.bgIndex == bg)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "cell (" << column << "," << row << ") shows colours "
                                       << c.fgIndex << " on " << c.bgIndex << ", expected " << fg
                                       << " on " << bg;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work_.empty() || drive_.empty()) << "cannot make temporary folders";
    ASSERT_EQ(mkdir((drive_ + "/TPK").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((drive_ + "/TPK/LISTS").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((drive_ + "/TPK/LISTS/ABC").c_str(), 0755), 0);
    support::WriteWholeFile(drive_ + "/TPK/CONFIG.TPK", "MYCALL VK2XYZ\r\nFE VK2BBS\r\n");
  }
  void TearDown() override { EndSession(s_); }

  // The program in the work folder, drive C: its tree.
  Launch ProgramLaunch() const {
    Launch launch;
    launch.argv = {HDRSIFT_PROGRAM};
    launch.directory = work_;
    launch.env = {"HDRSIFT_DRIVE_C=" + drive_};
    return launch;
  }

  // Types a key and waits for the screen of the next key wait.
  ::testing::AssertionResult Press(VTermKey key, uint32_t ch, VTermModifier mod) {
    int frames = s_.waitFrames;
    if (key != VTERM_KEY_NONE) SendKey(s_, key, mod);
    else SendChar(s_, ch, mod);
    if (WaitForWaitFrame(s_, frames)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no new key wait; the terminal shows:\n"
                                         << ScreenText(s_);
  }

  void ExpectMenu() {
    EXPECT_EQ(TextAt(s_, 34, 9, 12), "╔══════════╗") << ScreenText(s_);
    EXPECT_TRUE(Looks(s_, 34, 9, kWhite, kGreen));
    EXPECT_EQ(TextAt(s_, 11, 3, 59), "F1 for help and information.  Please read this before using");
    EXPECT_TRUE(Looks(s_, 11, 3, kLightRed, kBlue));
    // The cleaning line is selected: the cursor stands on its first digit.
    int column = -1, row = -1;
    CursorAt(s_, column, row);
    EXPECT_TRUE(s_.cursorVisible);
    EXPECT_EQ(column, 42);
    EXPECT_EQ(row, 10);
  }

  // Removed with the fixture, after TearDown has stopped what ran in it.
  support::TempDir workDir_{"run"}, driveDir_{"drive-c"};
  std::string work_ = workDir_.Path().string(), drive_ = driveDir_.Path().string();
  Session s_;
};

TEST_F(ProgramTest, NoticeMenuHelpAndAltXInARealTerminal) {
  ASSERT_EQ(StartSession(s_, ProgramLaunch()), "");

  // No HDR-SIFT.CFG in the current folder: the notice, a beep and " Press a key ".
  ASSERT_TRUE(WaitForWaitFrame(s_, 0)) << "no key wait; the terminal shows:\n" << ScreenText(s_);
  EXPECT_EQ(s_.bells, 1);
  EXPECT_EQ(TextAt(s_, 25, 3, 29), "HDR-SIFT.CFG file is missing!") << ScreenText(s_);
  EXPECT_EQ(TextAt(s_, 34, 9, 13), " Press a key ");
  EXPECT_TRUE(Looks(s_, 25, 3, kWhite, kBlue));
  EXPECT_TRUE(Looks(s_, 34, 9, kWhite, kBlue));

  ASSERT_TRUE(Press(VTERM_KEY_NONE, ' ', VTERM_MOD_NONE));
  ExpectMenu();

  ASSERT_TRUE(Press(FunctionKey(1), 0, VTERM_MOD_NONE));
  // "Page   " at column 1, then the number over its last blank at column 6.
  EXPECT_EQ(TextAt(s_, 1, 24, 5), "Page ") << ScreenText(s_);
  EXPECT_EQ(TextAt(s_, 6, 24, 2), "1 ");
  EXPECT_EQ(TextAt(s_, 4, 13, 7), "WARNING");
  EXPECT_TRUE(CellAt(s_, 4, 13).blink);
  EXPECT_TRUE(CellAt(s_, 10, 13).blink);
  EXPECT_FALSE(CellAt(s_, 11, 13).blink);
  EXPECT_TRUE(Looks(s_, 4, 13, kRed, kBlue));
  EXPECT_FALSE(s_.cursorVisible) << "the help viewer hides the cursor";

  ASSERT_TRUE(Press(VTERM_KEY_ESCAPE, 0, VTERM_MOD_NONE));
  ExpectMenu();

  SendChar(s_, 'x', VTERM_MOD_ALT);
  ASSERT_TRUE(WaitForExit(s_)) << "still running; the terminal shows:\n" << ScreenText(s_);
  EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 0) << s_.status;
  EXPECT_FALSE(s_.altScreen);
  EXPECT_EQ(RowText(s_, 0).substr(0, 13), "USER SCREEN $") << ScreenText(s_);
  // Where the first start looked and what it wrote stay in the terminal.
  EXPECT_NE(ScreenText(s_).find("hdr-sift: no HDR-SIFT.CFG here or in "), std::string::npos) << ScreenText(s_);
  EXPECT_NE(ScreenText(s_).find("hdr-sift: wrote the example configuration "), std::string::npos) << ScreenText(s_);
}

// The selected menu item (attribute 1Fh) must stand out from the other items
// (2Fh) and from the page (3Fh) whatever the terminal can show. On 8 colours
// the nearest of both the bar's #0000AA and the page's #0055AA is blue; the
// bar, smaller, moves to its next-nearest, black.
TEST_F(ProgramTest, TheSelectedMenuItemStandsOutOnEveryTerminal) {
  struct Case {
    const char* name;
    const char* term;
    std::vector<std::string> env;
    int page, box, bar;  // background indices; -1: the terminal's own colours
  };
  const Case cases[] = {
      {"256 colours", "xterm-256color", {}, kBlue, kGreen, 19},
      {"NO_COLOR empty counts as unset", "xterm-256color", {"NO_COLOR="}, kBlue, kGreen, 19},
      {"xterm, 8 colours", "xterm", {}, 4, 2, 0},
      {"linux console, 8 colours", "linux", {}, 4, 2, 0},
      {"NO_COLOR", "xterm-256color", {"NO_COLOR=1"}, -1, -1, -1},
      {"vt100, no colours", "vt100", {}, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = ProgramLaunch();
    launch.term = c.term;
    launch.env.insert(launch.env.begin(), c.env.begin(), c.env.end());
    ASSERT_EQ(StartSession(s_, launch), "");
    ASSERT_TRUE(WaitForWaitFrame(s_, 0)) << "no key wait; the terminal shows:\n" << ScreenText(s_);
    ASSERT_TRUE(Press(VTERM_KEY_NONE, ' ', VTERM_MOD_NONE));
    ASSERT_EQ(TextAt(s_, 36, 10, 8), "Clean 00") << ScreenText(s_);
    ASSERT_EQ(TextAt(s_, 36, 11, 3), "ABC");
    Cell page = CellAt(s_, 0, 0), item = CellAt(s_, 36, 11), selected = CellAt(s_, 36, 10);
    if (c.page < 0) {
      for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
          Cell cell = CellAt(s_, column, row);
          ASSERT_TRUE(cell.fgDefault && cell.bgDefault)
              << "cell (" << column << "," << row << ") has a colour";
          bool selection = row == 10 && column >= 35 && column <= 44;
          ASSERT_EQ(cell.reverse, selection) << "cell (" << column << "," << row << ")";
        }
      EXPECT_TRUE(selected.bold);
    } else {
      EXPECT_EQ(page.bgIndex, c.page);
      EXPECT_EQ(item.bgIndex, c.box);
      EXPECT_EQ(selected.bgIndex, c.bar);
      EXPECT_NE(selected.bg, page.bg) << "libvterm shows both as #" << std::hex << page.bg;
      EXPECT_NE(selected.bg, item.bg);
      EXPECT_NE(selected.fg, selected.bg);
      EXPECT_FALSE(selected.reverse);
    }
    SendChar(s_, 'x', VTERM_MOD_ALT);
    ASSERT_TRUE(WaitForExit(s_)) << "still running; the terminal shows:\n" << ScreenText(s_);
    EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 0) << s_.status;
    EndSession(s_);
    s_ = Session{};
  }
}

// Alt+X still ends the program while the window is too small to show it.
TEST_F(ProgramTest, AltXEndsTheProgramInAWindowTooSmall) {
  ASSERT_EQ(StartSession(s_, ProgramLaunch()), "");
  ASSERT_TRUE(WaitForWaitFrame(s_, 0)) << "no key wait; the terminal shows:\n" << ScreenText(s_);
  ASSERT_TRUE(Press(VTERM_KEY_NONE, ' ', VTERM_MOD_NONE));
  ExpectMenu();
  int frames = s_.waitFrames;
  Resize(s_, 20, 60);
  ASSERT_TRUE(WaitForWaitFrame(s_, frames));
  ASSERT_NE(ScreenText(s_).find("Please enlarge this window"), std::string::npos)
      << ScreenText(s_);
  SendKey(s_, VTERM_KEY_DOWN);  // dropped: it would move a highlight nobody sees
  SendChar(s_, 'x', VTERM_MOD_ALT);
  ASSERT_TRUE(WaitForExit(s_)) << "still running; the terminal shows:\n" << ScreenText(s_);
  EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 0) << s_.status;
  EXPECT_FALSE(s_.altScreen);
  EXPECT_TRUE(s_.cursorVisible);
  EXPECT_EQ(RowText(s_, 0).substr(0, 13), "USER SCREEN $") << ScreenText(s_);
}

// A terminal that cannot move its cursor stands for a display that is not
// VGA colour: the program refuses with its own message and ends after a
// key. (One without colours draws without them; see above.)
TEST_F(ProgramTest, ATerminalThatCannotAddressItsCursorIsRefused) {
  Launch launch = ProgramLaunch();
  launch.term = "dumb";
  ASSERT_EQ(StartSession(s_, launch), "");
  ASSERT_TRUE(WaitForWaitFrame(s_, 0)) << "no key wait; the terminal shows:\n" << ScreenText(s_);
  // Such a terminal writes where it stands: the words are there, not at
  // their place.
  EXPECT_NE(ScreenText(s_).find("Sorry, HDR-SIFT.EXE needs a VGA colour monitor."), std::string::npos)
      << ScreenText(s_);
  SendChar(s_, ' ');
  ASSERT_TRUE(WaitForExit(s_)) << "still running; the terminal shows:\n" << ScreenText(s_);
  EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 0) << s_.status;
}

}  // namespace

namespace {

// The error line (like the result lines) is written again once the user's
// screen is back, so that it stays in the terminal's scrollback.
TEST_F(ProgramTest, TheErrorLineStaysOnTheUserScreen) {
  ASSERT_EQ(StartSession(s_, ProgramLaunch()), "");
  ASSERT_TRUE(WaitForWaitFrame(s_, 0)) << ScreenText(s_);
  ASSERT_TRUE(Press(VTERM_KEY_NONE, ' ', VTERM_MOD_NONE));   // the missing-configuration notice
  ASSERT_TRUE(Press(VTERM_KEY_DOWN, 0, VTERM_MOD_NONE));     // ABC
  ASSERT_TRUE(Press(VTERM_KEY_ENTER, 0, VTERM_MOD_NONE));    // no capture, no cleaning: the error
  SendChar(s_, ' ', VTERM_MOD_NONE);                          // its " Press a key "
  ASSERT_TRUE(WaitForExit(s_));
  EXPECT_NE(ScreenText(s_).find("Error! Path not found C:\\TPK\\CAPTURE\\ABC"), std::string::npos)
      << ScreenText(s_);
}

}  // namespace
