// The BBS menu, the set-up of a run and the end of the program.
#include <gtest/gtest.h>

#include "config/example_config.h"
#include "harness.h"
#include "hdrsift_version.h"

namespace scenario {
namespace {

// Two BBS directories give a menu of four items: the cleaning line in row 10, VK2BBS in 11, VK3BBS
// in 12 and ADD_EXEC in 13. The key strings and row numbers of the tests that use the default rest
// on that order. The installed configuration keeps the start-up notice away, so screen 0 is the
// menu.
void BasicTree(const Tree& tree, const std::vector<std::string>& dirs = {"VK2BBS", "VK3BBS"}) {
  MakeInstallation(tree, dirs);
  InstallConfig(tree);
}

// Finds the highlight by its colour, 0x1F against 0x2F for the other items, in the first cell
// inside the box; gives -1 when no row from 10 to 22 has it.
int SelectedRow(const Screen& s) {
  for (int row = 10; row < 23; ++row)
    if (s.Attribute(35, row) == 0x1F) return row;
  return -1;
}

TEST(Menu, LayoutCellByCell) {
  Tree tree;
  BasicTree(tree);
  tree.Write("cwd/VK2BBS.CFG", ExampleConfigText());
  RunOptions options;
  // Given in lower case, and still found and shown as VK2BBS.CFG.
  options.arguments = {"vk2bbs.cfg"};
  // Fixes the memory figure so that row 5 does not depend on the machine; 98976 / 88 is 1124.7,
  // cut down to 1124.
  options.environment["HDRSIFT_HEAP"] = "100000";
  RunResult r = RunProgram(tree, "{AltX}", options);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const Screen& m = r.screens[0];
  EXPECT_EQ(m.Attribute(0, 0), 0x3F);
  EXPECT_EQ(m.Attribute(79, 24), 0x3F);
  EXPECT_NE(m.Row(1), "");
  EXPECT_EQ(m.Text(11, 3, 59), "F1 for help and information.  Please read this before using");
  EXPECT_EQ(m.Attribute(11, 3), 0x3C);
  // (100000 - 1024) / 88 = 1124
  EXPECT_EQ(m.Row(5), std::string(14, ' ') + "Enough memory for 1124 new message headers.   Ver " HDRSIFT_VERSION);
  EXPECT_EQ(m.Attribute(14, 5), 0x3F);
  EXPECT_EQ(m.Text(17, 7, 47), " Select BBS \x18\x19 <Enter> to start.  ALT+X to end ");
  EXPECT_EQ(m.Attribute(17, 7), 0x2E);

  // n = 4 items: Clean 00, VK2BBS, VK3BBS, ADD_EXEC; box rows 9-14.
  EXPECT_EQ(m.Text(33, 9, 14), " \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB ");
  const char* items[] = {"Clean 00", "VK2BBS  ", "VK3BBS  ", "ADD_EXEC"};
  // Column 33 is a margin and 34 the frame; the ten cells from 35 to 44 are the item with a blank
  // at each end, and only these change colour for the selected item.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(m.Text(33, 9 + i, 14), std::string(" \xBA ") + items[i - 1] + " \xBA ") << i;
    EXPECT_EQ(m.Attribute(33, 9 + i), 0x2F);
    EXPECT_EQ(m.Attribute(34, 9 + i), 0x2F);
    for (int c = 35; c <= 44; ++c) EXPECT_EQ(m.Attribute(c, 9 + i), i == 1 ? 0x1F : 0x2F);
  }
  EXPECT_EQ(m.Text(34, 14, 12), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  // Columns 32 and 47 lie just outside the box and its margins and keep the background colour.
  EXPECT_EQ(m.Attribute(32, 12), 0x3F);
  EXPECT_EQ(m.Attribute(47, 12), 0x3F);
  // The configuration line at row n + 12.
  EXPECT_EQ(m.Text(21, 16, 38), " Using VK2BBS.CFG   Home BBS = VK2BBS ");
  EXPECT_EQ(m.Attribute(21, 16), 0x2E);
  EXPECT_EQ(m.Attribute(58, 16), 0x2E);
  EXPECT_EQ(m.Attribute(59, 16), 0x3F);
  EXPECT_TRUE(m.cursorVisible);
  // The item's text starts at column 36, so the two digits of "Clean 00" stand at 42 and 43, and
  // the cursor waits on the first.
  EXPECT_EQ(m.cursorColumn, 42);
  EXPECT_EQ(m.cursorRow, 10);
}

// Row 16 is where the line would stand with four items. With a missing file the notice is screen 0
// and the x dismisses it, so the menu is screen 1.
TEST(Menu, UsingLineAbsentWithoutOrWithMissingNamedConfiguration) {
  Tree tree;
  BasicTree(tree);
  RunResult plain = RunProgram(tree, "{AltX}");
  EXPECT_EQ(plain.screens[0].Row(16), "");
  RunOptions options;
  options.arguments = {"NONE.CFG"};
  RunResult missing = RunProgram(tree, "x{AltX}", options);
  EXPECT_EQ(missing.screens[0].Text(25, 3, 25), "NONE.CFG file is missing!");
  EXPECT_EQ(missing.screens[1].Row(16), "");
}

struct DaysCase {
  const char* keys;
  const char* shown;
  int cursorColumn;
  friend std::ostream& operator<<(std::ostream& o, const DaysCase& c) { return o << c.keys; }
};

class MenuDaysTest : public ::testing::TestWithParam<DaysCase> {};

TEST_P(MenuDaysTest, DigitsEditTheCleaningLine) {
  Tree tree;
  BasicTree(tree);
  RunResult r = RunProgram(tree, std::string(GetParam().keys) + "{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // The last screen is the program's end, so the one before it shows the menu after the final key
  // of the case.
  const Screen& m = r.screens[r.screens.size() - 2];
  EXPECT_EQ(m.Text(36, 10, 8), GetParam().shown);
  EXPECT_EQ(m.cursorColumn, GetParam().cursorColumn);
}

// A digit overwrites the one under the cursor, which then moves right but stops at the second: 1,
// 2, 3 give 10, 12, 13. {Left} goes back to the first, so a 0 there makes 03. Away from the
// cleaning line a digit does nothing, and a visit to the help keeps the days.
INSTANTIATE_TEST_SUITE_P(Keys, MenuDaysTest,
                         ::testing::Values(DaysCase{"1", "Clean 10", 43}, DaysCase{"12", "Clean 12", 43},
                                           DaysCase{"123", "Clean 13", 43},
                                           DaysCase{"123{Left}0", "Clean 03", 43},
                                           DaysCase{"12{Left}", "Clean 12", 42},
                                           DaysCase{"{Right}5", "Clean 05", 43},
                                           DaysCase{"{Down}7{Up}", "Clean 00", 42},
                                           DaysCase{"4{Down}{F1}x{Up}", "Clean 40", 43}));

struct SelectionCase {
  const char* keys;
  int row;  // of the highlighted item
  friend std::ostream& operator<<(std::ostream& o, const SelectionCase& c) { return o << c.keys; }
};

class MenuSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(MenuSelectionTest, ArrowsMoveAndWrap) {
  Tree tree;
  BasicTree(tree);
  RunResult r = RunProgram(tree, std::string(GetParam().keys) + "{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const Screen& m = r.screens[r.screens.size() - 2];
  EXPECT_EQ(SelectedRow(m), GetParam().row);
  // The cursor shows only on the cleaning line, the item that takes digits.
  EXPECT_EQ(m.cursorVisible, GetParam().row == 10);
}

// {Up} from the first item wraps to the last, row 13. {Enter} on the cleaning line starts no run,
// and {PgDn} and q leave the highlight where it is.
INSTANTIATE_TEST_SUITE_P(Keys, MenuSelectionTest,
                         ::testing::Values(SelectionCase{"", 10}, SelectionCase{"{Down}", 11},
                                           SelectionCase{"{Up}", 13}, SelectionCase{"{Up}{Down}", 10},
                                           SelectionCase{"{Enter}", 10}, SelectionCase{"{Down}{F1}x", 11},
                                           SelectionCase{"{Down}{Down}{PgDn}q", 12}));

TEST(Menu, HelpFromTheMenuOpensOnThePageLastShown) {
  Tree tree;
  BasicTree(tree);
  // Each key adds one screen: the menu is 0, the help pages 1 to 3, the menu again 4, and the
  // reopened help 5.
  RunResult r = RunProgram(tree, "{F1}{PgDn}{PgDn}x{F1}x{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.screens[1].Text(1, 24, 7), "Page 1 ");
  EXPECT_EQ(r.screens[3].Text(1, 24, 7), "Page 3 ");
  EXPECT_EQ(r.screens[5].Text(1, 24, 7), "Page 3 ");
}

// The menu says why, between its key line and its box, and stays.
TEST(Menu, BbsSpecificConfigurationRefusesOtherBbsWithABeepAndSaysWhy) {
  Tree tree;
  BasicTree(tree, {"MSG_PRIV", "VK2BBS", "VK3BBS"});
  tree.Write("cwd/VK2BBS.CFG", ExampleConfigText());
  RunOptions options;
  options.arguments = {"VK2BBS.CFG"};
  // Rows: Clean, MSG_PRIV, VK2BBS, VK3BBS, ADD_EXEC. VK3BBS is refused.
  RunResult r = RunProgram(tree, "{Down}{Down}{Down}{Enter}{AltX}", options);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.Beeps(), 1);
  const auto& refused = r.screens[r.screens.size() - 2];
  EXPECT_EQ(SelectedRow(refused), 13);
  const std::string why = "VK2BBS.CFG allows only VK2BBS and MSG_PRIV, not VK3BBS";
  // Centred on column 40: the text has 54 characters, so 13 blanks go before it.
  EXPECT_EQ(refused.Row(8), std::string(40 - why.size() / 2, ' ') + why);
  // With row 8 taken from the screen before {Enter}, the two must agree in full: the refusal may
  // alter no other text on the menu.
  auto rows = refused.rows;
  rows[8] = r.screens[r.screens.size() - 3].rows[8];
  EXPECT_EQ(rows, r.screens[r.screens.size() - 3].rows);
}

TEST(Menu, MissingCaptureWithoutCleaningIsAFatalErrorAndChangesNothing) {
  Tree tree;
  BasicTree(tree);
  // The list exists but its capture does not, and the days stay at 00, so there is neither a
  // capture to read nor cleaning to do.
  tree.Write("C/TPK/LISTS/VK2BBS.LST", std::string(80, 'x'));
  auto before = tree.Files();
  RunResult r = RunProgram(tree, "{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string line = "Error! File not found C:\\TPK\\CAPTURE\\VK2BBS";
  EXPECT_EQ(r.Last().Text(40 - int(line.size()) / 2, 9, int(line.size())), line);
  EXPECT_EQ(r.Last().Text(34, 11, 13), " Press a key ");
  EXPECT_EQ(tree.Files(), before);
  EXPECT_EQ(r.keyBuffer, "");
}

// A key script that runs out stops the program where it waits: at the
// tagging question the rollback copies of the set-up are there to look at.
TEST(Menu, ARunLeftAtTheFirstQuestionChangesNothing) {
  Tree tree;
  MakeInstallation(tree, {"MSG_PRIV", "VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"});
  InstallConfig(tree);
  const std::string capture = CrLf({"Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title"});
  tree.Write("C/TPK/CAPTURE/VK2BBS", capture);
  tree.Write("C/TPK/LISTS/VK2BBS.NUM", std::string(12, 'N'));
  tree.Write("C/TPK/LISTS/MSG_PRIV.LST", std::string(80, 'P'));
  auto before = tree.Files();
  // The key script ends at the question: the capture, already moved to its
  // kept backup name, is put back, and the copies and journal go.
  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}");
  EXPECT_EQ(r.exitCode, 98);
  EXPECT_EQ(r.Last().Text(17, 11, 30), "Automatically tag bulletins? [");
  EXPECT_EQ(r.errorOutput, "key script exhausted\n");
  EXPECT_EQ(tree.Files(), before);

  // Quitting there gives the capture its name back and removes the copies.
  Tree again;
  MakeInstallation(again, {"MSG_PRIV", "VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"});
  InstallConfig(again);
  again.Write("C/TPK/CAPTURE/VK2BBS", capture);
  again.Write("C/TPK/LISTS/VK2BBS.NUM", std::string(12, 'N'));
  again.Write("C/TPK/LISTS/MSG_PRIV.LST", std::string(80, 'P'));
  RunResult quit = RunProgram(again, "{Down}{Down}{Enter}qx");
  ASSERT_EQ(quit.exitCode, 0) << quit.errorOutput;
  // The two trees are filled alike and Files() uses relative paths, so the first tree's snapshot
  // serves for the second.
  EXPECT_EQ(again.Files(), before);
  // The length is needed because the text starts with a zero byte; without it the string would be
  // empty.
  EXPECT_EQ(quit.keyBuffer, std::string("\x00\x26\x0D\x00\x00\x50\x0D\x00", 8));
}

// A start that makes no run removes nothing, not even files named like the
// run's own: they may be another run's.
TEST(Menu, AltXEndsAtOnceAndLeavesEveryFile) {
  Tree tree;
  BasicTree(tree);
  tree.Write("cwd/MSG-PRIV.TMP", "old");
  tree.Write("cwd/MSG-PRIV.TM_", "old");
  tree.Write("C/TPK/LISTS/RXMSG.TP_", "kept");
  RunResult r = RunProgram(tree, "{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_EQ(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[1].event, "end");
  EXPECT_TRUE(tree.Exists("cwd/MSG-PRIV.TMP"));
  EXPECT_TRUE(tree.Exists("cwd/MSG-PRIV.TM_"));
  EXPECT_TRUE(tree.Exists("C/TPK/LISTS/RXMSG.TP_"));
  EXPECT_EQ(r.keyBuffer, "");
}

TEST(Menu, KeystrokesForTpkOnlyAfterARunOfTheHomeBbs) {
  Tree tree;
  BasicTree(tree);
  const std::string capture = CrLf({"Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title"});
  tree.Write("C/TPK/CAPTURE/VK2BBS", capture);
  tree.Write("C/TPK/CAPTURE/VK3BBS", capture);
  RunResult home = RunProgram(tree, "{Down}{Enter}x");
  ASSERT_EQ(home.exitCode, 0) << home.errorOutput;
  EXPECT_EQ(home.keyBuffer, std::string("\x00\x26\x0D\x00\x00\x50\x0D\x00", 8));
  // RunProgram removes the key buffer of the run before, so the empty one expected below is this
  // run's own result.
  RunResult other = RunProgram(tree, "{Down}{Down}{Enter}x");
  ASSERT_EQ(other.exitCode, 0) << other.errorOutput;
  EXPECT_EQ(other.keyBuffer, "");
}

}  // namespace
}  // namespace scenario
