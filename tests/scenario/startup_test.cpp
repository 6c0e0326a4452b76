// Start-up: the configuration files, BBS discovery and the early ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "config/example_config.h"
#include "harness.h"

namespace scenario {
namespace {

// The menu's top border, twelve bytes: a corner, ten bars, a corner. It is drawn at column 34 of
// row 9, so the items inside begin at column 36.
const std::string kBox = "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";

// The tree gets an installation but no configuration file. The x answers the notice and {AltX}
// leaves the menu, so the first screen is the notice and the second the menu.
TEST(Startup, WithoutConfigurationFileWritesTheExampleAndGoesOnWithDefaults) {
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"});
  RunResult r = RunProgram(tree, "x{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_GE(r.screens.size(), 2u);
  const Screen& notice = r.screens[0];
  // Text takes column, row and length; the length is that of the expected string, here 29, so a
  // shifted or cut line does not match.
  EXPECT_EQ(notice.Text(25, 3, 29), "HDR-SIFT.CFG file is missing!");
  EXPECT_EQ(notice.Text(21, 5, 38), "FBB 7.00 and C:\\ defaults will be used");
  EXPECT_EQ(notice.Text(19, 7, 41), "Made a HDR_SIFT.CFG file. Must be renamed");
  EXPECT_EQ(notice.Text(34, 9, 13), " Press a key ");
  EXPECT_EQ(notice.Attribute(25, 3), 0x3F);
  EXPECT_EQ(r.Beeps(), 1);

  std::string example = tree.Read("cwd/HDR_SIFT.CFG");
  // The fixed size holds the example to a known length. The comparison with ExampleConfigText()
  // alone would follow any change made to that text.
  EXPECT_EQ(example.size(), 1697u);
  EXPECT_EQ(example, ExampleConfigText());
  // The defaults lead on to the menu with the BBS of C:\TPK\LISTS\.
  EXPECT_EQ(r.screens[1].Text(34, 9, 12), kBox);
  // Row 10 holds the "Clean 00" item, so the BBS names begin at row 11.
  EXPECT_EQ(r.screens[1].Text(36, 11, 6), "VK2BBS");
}

TEST(Startup, RenamedExampleReadsBackWithoutNotice) {
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"});
  InstallConfig(tree);
  RunResult r = RunProgram(tree, "{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_EQ(r.screens.size(), 2u);  // the menu, then the end
  EXPECT_EQ(r.screens[0].Text(36, 10, 8), "Clean 00");
  // The example is written only when the configuration is missing; a run that finds one must not
  // leave the file behind.
  EXPECT_FALSE(tree.Exists("cwd/HDR_SIFT.CFG"));
}

// MakeInstallation is not called here, so CONFIG.TPK does not exist; the BBS directory is made by
// hand. Each of the three waiting screens takes one x, and the fourth screen is the one at the
// end.
TEST(Startup, MissingTerminalConfigurationShowsReportHelpPageAndError) {
  Tree tree;
  InstallConfig(tree);
  tree.MakeDir("C/TPK/LISTS/VK2BBS");
  // The report's key, a key that leaves the help page, the error line's key.
  RunResult r = RunProgram(tree, "xxx");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_EQ(r.screens[0].Text(28, 10, 12), "Problem with");
  EXPECT_EQ(r.screens[0].Text(41, 10, 10), "CONFIG.TPK");
  EXPECT_EQ(r.screens[0].Row(11), "");
  EXPECT_EQ(r.screens[0].Text(25, 12, 29), "Please check the installation");
  EXPECT_EQ(r.screens[1].Text(1, 24, 7), "Page 5 ");
  const std::string line = "Error! File not found C:\\TPK\\CONFIG.TPK";
  // The error line is centred: it has 39 characters, 39 / 2 is 19, so it begins at column 40 - 19
  // = 21.
  EXPECT_EQ(r.screens[2].Text(40 - int(line.size()) / 2, 9, int(line.size())), line);
  EXPECT_EQ(r.screens[2].Attribute(40 - int(line.size()) / 2, 9), 0x4F);
  // An empty key buffer shows that each of the three keys was taken by a screen that waited for
  // it.
  EXPECT_EQ(r.keyBuffer, "");
}

TEST(Startup, UnmappedDriveInTheMainDirectoryIsAnError) {
  Tree tree;
  std::string cfg = ExampleConfigText();
  const std::string mainDir = "\r\nC:\\TPK\\\r\n";
  // The line breaks on both sides make the search match the whole line and not the start of a
  // longer path. If the example no longer had this line, find would give npos and replace would
  // throw, which fails the test.
  cfg.replace(cfg.find(mainDir), mainDir.size(), "\r\nQ:\\TPK\\\r\n");
  tree.Write("cwd/HDR-SIFT.CFG", cfg);
  RunResult r = RunProgram(tree, "x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.Last().Text(28, 9, 24), "Error! No such drive! Q:");
}

struct DiscoveryCase {
  const char* name;
  std::vector<std::string> dirs;
  std::vector<std::string> files;
  std::vector<std::string> expectedItems;  // rows 11 .. of the menu box
  // Lets GoogleTest print a case by its name; without it the parameter would be shown as raw
  // bytes.
  friend std::ostream& operator<<(std::ostream& o, const DiscoveryCase& c) { return o << c.name; }
};

class BbsDiscoveryTest : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(BbsDiscoveryTest, ListsTheDirectoriesWithoutExtensionSorted) {
  const DiscoveryCase& c = GetParam();
  Tree tree;
  MakeInstallation(tree, c.dirs);
  InstallConfig(tree);
  for (const std::string& f : c.files) tree.Write("C/TPK/LISTS/" + f, "x");
  RunResult r = RunProgram(tree, "{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const Screen& menu = r.screens[0];
  std::vector<std::string> items;
  // Reads the menu downwards from the first BBS row until ADD_EXEC, the last item, so the number
  // of names found is checked along with their order.
  for (int row = 11;; ++row) {
    std::string item = menu.Text(36, row, 8);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    items.push_back(item);
    if (item == "ADD_EXEC") break;
    // Ten names fill rows 11 to 20 and ADD_EXEC then stands on row 21. The limit ends the loop
    // with a failure if ADD_EXEC never appears.
    ASSERT_LT(row, 22);
  }
  std::vector<std::string> expected = c.expectedItems;
  expected.push_back("ADD_EXEC");
  EXPECT_EQ(items, expected);
  // The items are the expected names with ADD_EXEC, plus "Clean 00" on row 10. For three BBSes n
  // is 4 + 1 = 5, and the bottom border is on row 15, just below ADD_EXEC on row 14.
  int n = int(expected.size()) + 1;
  EXPECT_EQ(menu.Text(34, n + 10, 12), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
}

// The cases fix the order and the limits: AB comes before ABC, names are shown in upper case, and
// a name with an extension or of more than eight characters is left out, as is the plain file
// README. Twelve directories given as L to A yield A to J, so the ten kept are the first in sorted
// order. The case names become part of the test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BbsDiscoveryTest,
    ::testing::Values(
        DiscoveryCase{"sorted", {"ZED", "ALPHA", "MSG_PRIV"}, {"README"}, {"ALPHA", "MSG_PRIV", "ZED"}},
        DiscoveryCase{"prefix_first", {"ABC", "AB"}, {}, {"AB", "ABC"}},
        DiscoveryCase{"lower_case_upper_cased", {"vk2bbs", "Vk3rc"}, {}, {"VK2BBS", "VK3RC"}},
        DiscoveryCase{"extension_and_long_names_skipped", {"OLD.BAK", "TOOLONGNAME", "GOOD"}, {}, {"GOOD"}},
        DiscoveryCase{"first_ten_only",
                      {"L", "K", "J", "I", "H", "G", "F", "E", "D", "C", "B", "A"},
                      {},
                      {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, NoBbsDirectoryShowsNoticeAndInstallationPage) {
  Tree tree;
  MakeInstallation(tree, {});
  InstallConfig(tree);
  // One x for the notice, one for the help page, then {AltX} for the menu; with the screen at the
  // end that makes four.
  RunResult r = RunProgram(tree, "xx{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_EQ(r.screens[0].Text(18, 10, 32), "Can't find sub-directories under");
  EXPECT_EQ(r.screens[0].Text(51, 10, 13), "C:\\TPK\\LISTS\\");
  EXPECT_EQ(r.screens[0].Text(25, 12, 29), "Please check the installation");
  EXPECT_EQ(r.screens[0].Text(34, 14, 13), " Press a key ");
  EXPECT_EQ(r.screens[1].Text(1, 24, 7), "Page 5 ");
  // The menu of two items: the box spans rows 9-12.
  EXPECT_EQ(r.screens[2].Text(36, 10, 8), "Clean 00");
  EXPECT_EQ(r.screens[2].Text(36, 11, 8), "ADD_EXEC");
  EXPECT_EQ(r.screens[2].Text(34, 12, 1), "\xC8");
}

TEST(Startup, ListsDirectoryThatIsAFileCountsAsNoDirectory) {
  Tree tree;
  MakeInstallation(tree, {});
  InstallConfig(tree);
  // remove deletes a directory only if it is empty, so this test has to ask for an installation
  // without BBSes. The path must be free before a file can take its name.
  std::filesystem::remove(tree.C() / "TPK/LISTS");
  tree.Write("C/TPK/LISTS", "not a directory");
  RunResult r = RunProgram(tree, "xx{AltX}");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.screens[0].Text(18, 10, 32), "Can't find sub-directories under");
}

TEST(Startup, ChangedProgramFileIsRefused) {
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"});
  InstallConfig(tree);
  std::filesystem::path copy = tree.root / "hdr-sift";
  std::filesystem::copy_file(HDRSIFT_PROGRAM, copy);
  {
    // The stream lives in a block of its own so that it is flushed and closed before the copy is
    // started; Linux refuses to execute a file that is open for writing.
    std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1000);
    char c = 0;
    f.seekg(1000);
    f.get(c);
    // Reading the byte moved the position on by one, and a file stream needs a seek between a read
    // and a write, so this goes back to the same byte.
    f.seekp(1000);
    // An exclusive or with a value other than zero changes the byte whatever it was; a fixed byte
    // might happen to equal the old one.
    f.put(char(c ^ 0x55));
  }
  RunResult r = RunProgramAt(copy.string(), tree, "x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_EQ(r.screens.size(), 2u);
  EXPECT_NE(r.screens[0].Row(5).find("has been changed"), std::string::npos);
  EXPECT_EQ(r.screens[0].Attribute(12, 5), 0x4F);
  EXPECT_EQ(r.keyBuffer, "");
}

}  // namespace
}  // namespace scenario

namespace scenario {
namespace {

// A configuration file that cannot be used gets a message and loses nothing.
TEST(Startup, BadConfigurationFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    bool unreadable;
    std::string expected;  // on the screen that waits first
    int column, row;
  } cases[] = {
      // There but unreadable is not missing: no defaults, no example file.
      {"unreadable", ExampleConfigText(), true, "Error! Access denied HDR-SIFT.CFG", 24, 9},
      // A NUL in the private list's name would make its files one host file.
      {"control character in a name",
       [] {
         std::string t = ExampleConfigText();
         // Both strings are 12 bytes long, so only the underscore changes, to a NUL. The explicit
         // length is needed because a string built from the bare literal would end at that NUL.
         t.replace(t.find("\r\nMSG_PRIV\r\n"), 12, std::string("\r\nMSG\0PRIV\r\n", 12));
         return t;
       }(),
       false, "Error!  Control character in a name in HDR-SIFT.CFG", 15, 9},
      {"binary", std::string("\x7f" "ELF\0\0\x01\x02\r\n\xff\xfe", 12), false, "Error!  HDR-SIFT.CFG", 30, 9},
      // The first line is cut to 80 characters and then to the 12 of a file name.
      {"over-long lines", "CONFIG.TPK" + std::string(5000, 'x') + "\r\n" + std::string(300, '#') + "\r\n", false,
       "Problem with CONFIG.TPKxx", 28, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    MakeInstallation(tree, {});
    tree.Write("cwd/HDR-SIFT.CFG", c.bytes);
    // Permission bits do not hold back root on Linux, so this case relies on the program running
    // as an ordinary user.
    if (c.unreadable) std::filesystem::permissions(tree.Cwd() / "HDR-SIFT.CFG", std::filesystem::perms::none);
    RunResult r = RunProgram(tree, "xxxx{AltX}");
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_EQ(r.screens[0].Text(c.column, c.row, int(c.expected.size())), c.expected);
    // The owner's rights must come back before the file is read for the comparison below; for the
    // readable cases this changes nothing that is checked.
    std::filesystem::permissions(tree.Cwd() / "HDR-SIFT.CFG", std::filesystem::perms::owner_all);
    EXPECT_EQ(tree.Read("cwd/HDR-SIFT.CFG"), c.bytes);
  }
}

// A malformed setting ends every mode before it reads or writes anything,
// with one line that names the setting and exit status 2.
TEST(Startup, MalformedSettingsEndEveryModeBeforeAnythingIsDone) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string date;
    std::string line;  // standard error, whole
  };
  // One text serves all the heap cases: the message names the setting and its value, never the
  // mode.
  const std::string heap = "hdr-sift: HDRSIFT_HEAP=lots: expected a number of bytes\n";
  const std::vector<Case> cases = {
      {"screen run, date", {}, {}, "2026-13-01",
       "hdr-sift: HDRSIFT_DATE=2026-13-01: expected a date YYYY-MM-DD from 1980 to 2099\n"},
      {"batch run, heap", {"--batch", "VK2BBS"}, {{"HDRSIFT_HEAP", "lots"}}, "2026-12-20", heap},
      {"batch all, heap", {"--batch", "all"}, {{"HDRSIFT_HEAP", "lots"}}, "2026-12-20", heap},
      {"check, heap", {"--check"}, {{"HDRSIFT_HEAP", "lots"}}, "2026-12-20", heap},
      {"show, heap", {"--show", "VK2BBS"}, {{"HDRSIFT_HEAP", "lots"}}, "2026-12-20", heap},
      {"undo, heap", {"--undo"}, {{"HDRSIFT_HEAP", "lots"}}, "2026-12-20", heap},
      {"fetch, heap", {"--fetch", "VK2BBS"}, {{"HDRSIFT_HEAP", "lots"}}, "2026-12-20", heap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    MakeInstallation(tree, {"VK2BBS"});
    InstallConfig(tree);
    const auto before = tree.Files();
    RunOptions options;
    options.arguments = c.arguments;
    options.environment = c.environment;
    options.date = c.date;
    // Only the case without arguments is a screen run and gets a key script; the other modes are
    // started without keys.
    options.keyScript = c.arguments.empty();
    RunResult r = RunProgram(tree, options.keyScript ? "{AltX}" : "", options);
    // Status 2 sets a malformed setting apart from the errors shown on the screen in the tests
    // above, after which the program ends with 0.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errorOutput, c.line);
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(r.screens.empty());
    EXPECT_EQ(tree.Files(), before);
  }
}

}  // namespace
}  // namespace scenario
