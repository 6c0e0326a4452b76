// Where the configuration and the drives come from when a script runs the
// program: the current directory, the user's configuration place, a named
// file, the drives file, and the usage errors that name what was missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>

#include "harness.h"
#include "run_support.h"
#include "support/whole_file.h"

namespace scenario {
namespace {

using namespace run;

void Put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  support::WriteWholeFile(file, text);
}

void MoveConfig(const Tree& tree, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::rename(tree.Cwd() / "HDR-SIFT.CFG", to);
}

std::string WithRoot(const std::string& text, const Tree& tree) { return tree.Rooted(text); }

struct PlaceCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const PlaceCase& c) { return o << c.name; }
  std::function<void(const Tree&, RunOptions&)> setup;
  std::vector<std::string> arguments;  // ROOT is the tree's root
  int exitCode;
  std::string errorLine;  // the first line on standard error; empty for a run that went through
};

class ConfigPlaces : public ::testing::TestWithParam<PlaceCase> {};

// A run that goes through is a dry run of VK2BBS; one that is refused
// writes nothing at all, no example configuration either.
TEST_P(ConfigPlaces, FindsTheConfigurationOrSaysWhereItLooked) {
  const PlaceCase& c = GetParam();
  Tree tree;
  CopyDemo(tree);
  RunOptions o = Batch({});
  if (c.setup) c.setup(tree, o);
  for (const std::string& a : c.arguments) o.arguments.push_back(WithRoot(a, tree));
  const auto before = tree.Files();
  RunResult r = RunProgram(tree, "", o);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.substr(0, r.errorOutput.find('\n')), WithRoot(c.errorLine, tree));
  if (c.errorLine.empty()) {
    EXPECT_NE(r.output.find("new header line(s) would be added to VK2BBS.LST file."), std::string::npos) << r.output;
  }
  ExpectFiles(tree, before);
}

const std::vector<std::string> kDryRun = {"--batch", "VK2BBS", "--dry-run"};

std::vector<std::string> DryRunWith(std::vector<std::string> more) {
  std::vector<std::string> a = kDryRun;
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// C: comes from the drives file when neither HDRSIFT_DRIVE_C nor a home
// directory with the tree in it gives it.
void DrivesFileOnly(const Tree& tree, RunOptions& o, const std::string& drives) {
  o.environment["HDRSIFT_DRIVE_C"] = "";
  o.environment["HOME"] = (tree.root / "home").string();
  Put(tree.root / "home/.config/hdr-sift/drives", WithRoot(drives, tree));
}

INSTANTIATE_TEST_SUITE_P(
    Batch, ConfigPlaces,
    ::testing::Values(
        PlaceCase{"TheCurrentDirectorys", nullptr, kDryRun, 0, ""},
        PlaceCase{"TheUsersWhenNoneIsHere",
                  [](const Tree& t, RunOptions&) { MoveConfig(t, t.C() / ".config/hdr-sift/HDR-SIFT.CFG"); },
                  kDryRun, 0, ""},
        PlaceCase{"XdgConfigHome",
                  [](const Tree& t, RunOptions& o) {
                    MoveConfig(t, t.root / "xdg/hdr-sift/HDR-SIFT.CFG");
                    o.environment["XDG_CONFIG_HOME"] = (t.root / "xdg").string();
                  },
                  kDryRun, 0, ""},
        PlaceCase{"TheCurrentDirectoryComesFirst",
                  [](const Tree& t, RunOptions&) { Put(t.C() / ".config/hdr-sift/HDR-SIFT.CFG", "not one\r\n"); },
                  kDryRun, 0, ""},
        PlaceCase{"TheGeneralFileNamedByItsPathAllowsEveryBbs", nullptr, DryRunWith({"ROOT/cwd/HDR-SIFT.CFG"}), 0,
                  ""},
        PlaceCase{"NoneAnywhere", [](const Tree& t, RunOptions&) { fs::remove(t.Cwd() / "HDR-SIFT.CFG"); }, kDryRun,
                  2, "hdr-sift: no configuration file: looked for HDR-SIFT.CFG in ROOT/cwd and in ROOT/C/.config/hdr-sift"},
        // A BBS's file named by its short name is looked for where the
        // general one is, in any spelling.
        PlaceCase{"ABbsFileNamedByItsNameInTheUsersPlace",
                  [](const Tree& t, RunOptions&) { MoveConfig(t, t.C() / ".config/hdr-sift/vk2bbs.cfg"); },
                  DryRunWith({"VK2BBS.CFG"}), 0, ""},
        PlaceCase{"ABbsFileNamedByItsNameInXdgConfigHome",
                  [](const Tree& t, RunOptions& o) {
                    MoveConfig(t, t.root / "xdg/hdr-sift/VK2BBS.CFG");
                    o.environment["XDG_CONFIG_HOME"] = (t.root / "xdg").string();
                  },
                  DryRunWith({"VK2BBS.CFG"}), 0, ""},
        PlaceCase{"ANamedFileThatIsNotThere", nullptr, DryRunWith({"VK3BBS.CFG"}), 2,
                  "hdr-sift: configuration file VK3BBS.CFG not found in ROOT/cwd and in ROOT/C/.config/hdr-sift"},
        PlaceCase{"AForgottenOptionNameIsNoConfiguration", nullptr, {"--batch", "VK2BBS", "--clean", "14", "yes"}, 2,
                  "hdr-sift: configuration file yes not found in ROOT/cwd and in ROOT/C/.config/hdr-sift"},
        PlaceCase{"AnOperandAfterTheConfiguration", nullptr, DryRunWith({"HDR-SIFT.CFG", "yes"}), 2,
                  "hdr-sift: unexpected operand 'yes' after the configuration file 'HDR-SIFT.CFG' (see 'hdr-sift "
                  "--help')"},
        PlaceCase{"DriveFromTheDrivesFile",
                  [](const Tree& t, RunOptions& o) { DrivesFileOnly(t, o, "# the DOS drives\nc:  ROOT/C\n\n"); },
                  kDryRun, 0, ""},
        PlaceCase{"TheEnvironmentBeatsTheDrivesFile",
                  [](const Tree& t, RunOptions& o) {
                    DrivesFileOnly(t, o, "C: ROOT/elsewhere\n");
                    o.environment["HDRSIFT_DRIVE_C"] = t.C().string();
                  },
                  kDryRun, 0, ""},
        PlaceCase{"AMalformedDrivesFile", [](const Tree& t, RunOptions& o) { DrivesFileOnly(t, o, "C ROOT/C\n"); },
                  kDryRun, 2,
                  "hdr-sift: ROOT/home/.config/hdr-sift/drives: line 1: expected a drive and an absolute directory, "
                  "as \"C: /home/me/dos\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The screen run and --check find a BBS's file named by its short name in
// the user's place too: the screen run does not go on with the built-in
// values, and writes no example file.
TEST(ConfigPlaces, TheScreenRunAndCheckFindABbsFileInTheUsersPlace) {
  Tree tree;
  CopyDemo(tree);
  MoveConfig(tree, tree.C() / ".config/hdr-sift/VK2BBS.CFG");
  RunOptions screen;
  screen.arguments = {"VK2BBS.CFG"};
  RunResult r = RunProgram(tree, "{AltX}", screen);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens[0].Text(21, 17, 38), " Using VK2BBS.CFG   Home BBS = VK2BBS ");  // below five items
  EXPECT_FALSE(tree.Exists("cwd/HDR_SIFT.CFG"));
  EXPECT_FALSE(tree.Exists("C/HDR_SIFT.CFG"));

  RunResult check = RunProgram(tree, "", Batch({"--check", "VK2BBS.CFG"}));
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find(WithRoot("configuration:    ROOT/C/.config/hdr-sift/VK2BBS.CFG (named on the command "
                                       "line)\n",
                                       tree)),
            std::string::npos)
      << check.output;
}

// `--batch BBS` without CONFIG takes BBS.CFG beside the general file, and
// its first result line says so. The general file here reads no capture,
// so a run that used it would fail.
TEST(ConfigPlaces, ABatchRunTakesTheBbsFileBesideTheGeneralOne) {
  for (const char* place : {"cwd", "C/.config/hdr-sift"}) {
    SCOPED_TRACE(place);
    Tree tree;
    CopyDemo(tree);
    const std::string good = tree.Read(kCfg);
    std::string general = good;
    const std::string patternLine = "\r\n" + kPattern + "\r\n";
    general.replace(general.find(patternLine), patternLine.size(), "\r\nNo heading of any BBS looks like this\r\n");
    fs::remove(tree.root / kCfg);
    Put(tree.root / place / "HDR-SIFT.CFG", general);
    Put(tree.root / place / "VK2BBS.CFG", good);
    RunResult r = RunProgram(tree, "", Batch(kDryRun));
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')),
              WithRoot("Using configuration file ROOT/" + std::string(place) + "/VK2BBS.CFG", tree));
    EXPECT_NE(r.output.find("new header line(s) would be added to VK2BBS.LST file."), std::string::npos) << r.output;
  }
}

// A drives file that is a FIFO, a directory or 2 GiB is refused at once:
// never waited on, never read whole.
TEST(DrivesFile, ThatIsNoSmallRegularFileIsAClearError) {
  const struct {
    const char* name;
    void (*make)(const fs::path& drives);
    const char* says;
  } kCases[] = {
      {"a FIFO", [](const fs::path& d) { ASSERT_EQ(mkfifo(d.c_str(), 0644), 0); }, "not a regular file"},
      {"a directory", [](const fs::path& d) { fs::create_directory(d); }, "not a regular file"},
      {"2 GiB",
       [](const fs::path& d) {
         Put(d, "C: /\n");
         fs::resize_file(d, uint64_t(2) << 30);
       },
       "larger than a drives file can be (64 KiB)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    CopyDemo(tree);
    RunOptions o = Batch(kDryRun);
    DrivesFileOnly(tree, o, "");
    const fs::path drives = tree.root / "home/.config/hdr-sift/drives";
    fs::remove(drives);
    c.make(drives);
    o.killAfter = std::chrono::seconds(3);  // a run that waits on the FIFO is ended here
    RunResult r = RunProgram(tree, "", o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errorOutput, "hdr-sift: " + drives.string() + ": " + c.says + "\n");
  }
}

}  // namespace
}  // namespace scenario
