// ADD_EXEC: the program's entry in TPK's EXECAUTO.TPK.
#include <gtest/gtest.h>

#include <optional>

#include "harness.h"

namespace scenario {
namespace {

// Ends with two empty lines, and goes in front of whatever the file already held, so the tests
// expect kEntry + old text.
const std::string kEntry = "HDR-SIFT\r\nNON\r\n2\r\n\r\n\r\n";
const std::string kExists = "HDR-SIFT entry exists in EXECAUTO.TPK";
const std::string kAdded = "HDR-SIFT entry added to EXECAUTO.TPK";
const std::string kMade = "Made an EXECAUTO.TPK file";

struct ExecCase {
  const char* name;
  // No file and an empty file are different cases: nullopt expects a new file with /W and /X lines
  // after the entry and no backup, while "" expects the entry alone and an empty backup.
  std::optional<std::string> before;  // none: no file
  std::string after;
  std::string message;
  // Written out because one formula does not fit all three: kExists has 37 characters and starts
  // at 40 - 37/2 = 22, but kMade has 25 and starts at 27, not 28.
  int column;
  std::optional<std::string> backup;  // EXECAUTO.TP_ afterwards
  friend std::ostream& operator<<(std::ostream& o, const ExecCase& c) { return o << c.name; }
};

class ExecAutoTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecAutoTest, RegistersOnce) {
  const ExecCase& c = GetParam();
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"});
  InstallConfig(tree);
  if (c.before) tree.Write("C/TPK/EXECAUTO.TPK", *c.before);
  // Up wraps from the Clean line to ADD_EXEC at the bottom, Enter registers, x dismisses the
  // message. The screens are 0 the menu, 1 after Up, 2 the message and 3 the menu again.
  RunResult r = RunProgram(tree, "{Up}{Enter}x{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const Screen& shown = r.screens[2];
  EXPECT_EQ(shown.Text(c.column, 9, int(c.message.size())), c.message);
  EXPECT_EQ(shown.Text(34, 11, 13), " Press a key ");
  EXPECT_EQ(shown.Text(11, 3, 2), "F1");  // the banner rows stay
  EXPECT_EQ(tree.Read("C/TPK/EXECAUTO.TPK"), c.after);
  if (c.backup) EXPECT_EQ(tree.Read("C/TPK/EXECAUTO.TP_"), *c.backup);
  else EXPECT_FALSE(tree.Exists("C/TPK/EXECAUTO.TP_"));
  // Back in the menu with ADD_EXEC still selected.
  EXPECT_EQ(r.screens[3].Attribute(35, 12), 0x1F);
}

// Only a whole line equal in case and length counts as the entry, so "hdr-sift" and "HDR-SIFT " do
// not. A file that has it keeps its bytes, even a missing final CR LF, and gets no backup; an
// added entry also completes an unended last line.
INSTANTIATE_TEST_SUITE_P(
    Files, ExecAutoTest,
    ::testing::Values(
        ExecCase{"no_file", std::nullopt, kEntry + "/W\r\n/X\r\n", kMade, 27, std::nullopt},
        ExecCase{"first_line", "HDR-SIFT\r\nNON\r\n", "HDR-SIFT\r\nNON\r\n", kExists, 22, std::nullopt},
        ExecCase{"middle_line", "A\r\nHDR-SIFT\r\nB\r\n", "A\r\nHDR-SIFT\r\nB\r\n", kExists, 22, std::nullopt},
        ExecCase{"last_line_without_crlf", "A\r\nHDR-SIFT", "A\r\nHDR-SIFT", kExists, 22, std::nullopt},
        ExecCase{"near_misses", "hdr-sift\r\nHDR-SIFT \r\n", kEntry + "hdr-sift\r\nHDR-SIFT \r\n", kAdded, 22,
                 "hdr-sift\r\nHDR-SIFT \r\n"},
        ExecCase{"empty_file", "", kEntry, kAdded, 22, ""},
        ExecCase{"no_final_crlf", "ONE\r\nTWO\r\nTHREE", kEntry + "ONE\r\nTWO\r\nTHREE\r\n", kAdded, 22,
                 "ONE\r\nTWO\r\nTHREE"},
        ExecCase{"long_line_carried_whole", std::string(200, 'w') + "\r\n",
                 kEntry + std::string(200, 'w') + "\r\n", kAdded, 22, std::string(200, 'w') + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExecAuto, SecondChoiceInOneRunFindsTheEntry) {
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"});
  InstallConfig(tree);
  tree.Write("C/TPK/EXECAUTO.TPK", "OTHER\r\n");
  // ADD_EXEC stays selected after the first message, so the second Enter needs no arrow key. The
  // messages are screens 2 and 4.
  RunResult r = RunProgram(tree, "{Up}{Enter}x{Enter}x{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.screens[2].Text(22, 9, int(kAdded.size())), kAdded);
  EXPECT_EQ(r.screens[4].Text(22, 9, int(kExists.size())), kExists);
  EXPECT_EQ(tree.Read("C/TPK/EXECAUTO.TPK"), kEntry + "OTHER\r\n");
}

TEST(ExecAuto, RegistrationIsAcceptedWithABbsSpecificConfiguration) {
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"});
  InstallConfig(tree);
  tree.Write("cwd/VK2BBS.CFG", tree.Read("cwd/HDR-SIFT.CFG"));
  RunOptions options;
  options.arguments = {"VK2BBS.CFG"};
  RunResult r = RunProgram(tree, "{Up}{Enter}x{AltX}", options);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // A configuration named for one BBS refuses other BBSes with a beep; ADD_EXEC must not be
  // refused that way.
  EXPECT_EQ(r.Beeps(), 0);
  EXPECT_EQ(tree.Read("C/TPK/EXECAUTO.TPK"), kEntry + "/W\r\n/X\r\n");
}

}  // namespace
}  // namespace scenario
