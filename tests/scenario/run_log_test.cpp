// The run log: a line for every run that changed or could have changed
// files, in the user's state place, whatever way the run ended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "run_support.h"
#include "support/whole_file.h"

namespace scenario {
namespace {

using namespace run;

// The screen run of the demo's batch run: cleaning at 14 days, VK2BBS, tagging.
const char* const kDemoKeys = "14{Down}{Enter}Y{Enter}";

fs::path DefaultLog(const Tree& tree) { return tree.root / "state/hdr-sift/runs.log"; }

std::vector<std::string> LogLines(const fs::path& log) {
  std::vector<std::string> lines;
  if (!fs::exists(log)) return lines;
  const std::string text = support::ReadWholeFile(log);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The columns after the time, which is checked for its form alone.
std::string WithoutTime(const std::string& line) {
  static const std::regex kTime(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t)");
  EXPECT_TRUE(std::regex_search(line, kTime)) << line;
  return line.substr(line.find('\t') + 1);
}

struct LogCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const LogCase& c) { return o << c.name; }
  std::vector<std::string> arguments;  // a batch run's; empty for the screen run of the demo keys
  std::string failStep;                // HDRSIFT_FAIL_STEP, or empty; "*:S" is the first step that S fails into the exit status
  bool busy;                           // another run holds the lists directory
  std::string columns;                 // after the time; ROOT is the tree's root
  const char* keys = kDemoKeys;        // the screen run's
};

class RunLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(RunLogTest, OneLineForTheRunWithItsOutcomeAndCounts) {
  const LogCase& c = GetParam();
  const int wanted = std::stoi(c.columns.substr(c.columns.rfind('\t') + 1));
  // A step that the program does not check itself is found by trying.
  if (c.failStep.rfind("*:", 0) == 0) {
    for (int step = 1; step < 400; ++step) {
      Tree probe;
      CopyDemo(probe);
      RunOptions o = Batch(c.arguments);
      o.environment["XDG_STATE_HOME"] = (probe.root / "state").string();
      o.environment["HDRSIFT_FAIL_STEP"] = std::to_string(step) + c.failStep.substr(1);
      if (RunProgram(probe, "", o).exitCode != wanted) continue;
      const std::vector<std::string> lines = LogLines(DefaultLog(probe));
      ASSERT_EQ(lines.size(), 1u);
      if (lines[0].find("\t-\t") != std::string::npos) continue;  // before the tree was found
      EXPECT_EQ(WithoutTime(lines[0]), probe.Rooted(c.columns));
      return;
    }
    FAIL() << "no step gave exit status " << wanted;
  }
  Tree tree;
  CopyDemo(tree);
  RunOptions o = c.arguments.empty() ? DemoOptions() : Batch(c.arguments);
  if (!c.failStep.empty()) o.environment["HDRSIFT_FAIL_STEP"] = c.failStep;
  int fd = -1;
  if (c.busy) {
    fd = open((tree.C() / "TPK/LISTS").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  RunResult r = RunProgram(tree, c.arguments.empty() ? c.keys : "", o);
  if (fd >= 0) close(fd);
  const std::vector<std::string> lines = LogLines(DefaultLog(tree));
  ASSERT_EQ(lines.size(), 1u) << r.errorOutput;
  const std::string expected = tree.Rooted(c.columns);
  EXPECT_EQ(WithoutTime(lines[0]), expected);
  EXPECT_EQ(std::to_string(r.exitCode), expected.substr(expected.rfind('\t') + 1));
}

const std::vector<std::string> kDemoBatch = {"--batch", "VK2BBS", "--clean=14", "--tag=yes"};

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RunLogTest,
    ::testing::Values(
        LogCase{"Complete", kDemoBatch, "", false, "ROOT/C/TPK\tVK2BBS\tcomplete\t15\t21\t5\t2\t0"},
        LogCase{"ScreenRun", {}, "", false, "ROOT/C/TPK\tVK2BBS\tcomplete\t15\t21\t5\t2\t0"},
        LogCase{"DryRun", {"--batch", "VK2BBS", "--clean=14", "--tag=yes", "--dry-run"}, "", false,
                "ROOT/C/TPK\tVK2BBS\tdry run\t15\t21\t5\t2\t0"},
        LogCase{"RolledBack", kDemoBatch, "140:101", false, "ROOT/C/TPK\tVK2BBS\trolled back\t0\t0\t0\t0\t1"},
        LogCase{"RefusedWhileBusy", kDemoBatch, "", true, "ROOT/C/TPK\tVK2BBS\trefused\t0\t0\t0\t0\t75"},
        LogCase{"RefusedWhileBusyForEveryBbs", {"--batch", "all", "--settle=0"}, "", true,
                "ROOT/C/TPK\tall\trefused\t0\t0\t0\t0\t75"},
        // Q at the tagging question gives the capture its name back: nothing changed.
        LogCase{"QuitAtTheTaggingQuestion", {}, "", false, "ROOT/C/TPK\tVK2BBS\tquit\t0\t0\t0\t0\t0",
                "14{Down}{Enter}Q{Enter}"},
        LogCase{"RefusedByTheMenu", {"--batch", "VK9XX"}, "", false, "ROOT/C/TPK\tVK9XX\trefused\t0\t0\t0\t0\t3"},
        LogCase{"RunTimeError", kDemoBatch, "*:162", false, "ROOT/C/TPK\tVK2BBS\trun-time error\t0\t0\t0\t0\t4"},
        LogCase{"Interrupted", kDemoBatch, "150:term", false, "ROOT/C/TPK\tVK2BBS\tinterrupted\t0\t0\t0\t0\t143"}),
    [](const auto& info) { return std::string(info.param.name); });

// --log names another file or none; a log that cannot be written, or has
// no place, is a notice and the run stands.
TEST(RunLog, ElsewhereNoneOrNotWritableNeverFailsTheRun) {
  struct Case {
    const char* name;
    std::vector<std::string> log;
    std::map<std::string, std::string> environment;
    bool logDirectoryInTheWay;
    std::string otherLog;  // relative to the root: where the line goes, when not the default place
    std::string notice;    // the last line on standard error
  } cases[] = {
      {"ElsewhereMadeAsNeeded", {"--log", "ROOT/logs/sift/runs.tsv"}, {}, false, "logs/sift/runs.tsv", ""},
      {"None", {"--log=none"}, {}, false, "", ""},
      {"NotWritable", {}, {}, true, "", "hdr-sift: the run log ROOT/state/hdr-sift/runs.log is not a regular file: no line was written to it"},
      {"NoPlace",
       {},
       {{"XDG_STATE_HOME", ""}, {"HOME", ""}},
       false,
       "",
       "hdr-sift: no run log: neither XDG_STATE_HOME nor HOME is set (--log FILE names one)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    CopyDemo(tree);
    std::vector<std::string> args = kDemoBatch;
    for (const std::string& a : c.log) args.push_back(tree.Rooted(a));
    if (c.logDirectoryInTheWay) fs::create_directories(DefaultLog(tree));
    RunOptions o = Batch(args);
    for (const auto& [k, v] : c.environment) o.environment[k] = v;
    RunResult r = RunProgram(tree, "", o);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_TRUE(tree.Exists("C/TPK/CAPTURE/VK2BB_"));  // the run is done
    if (!c.logDirectoryInTheWay) {
      EXPECT_TRUE(LogLines(DefaultLog(tree)).empty());
    }
    if (!c.otherLog.empty()) {
      const std::vector<std::string> lines = LogLines(tree.root / c.otherLog);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("\tVK2BBS\tcomplete\t"), std::string::npos) << lines[0];
    }
    const std::string notice = tree.Rooted(c.notice);
    std::string last = r.errorOutput;
    if (!last.empty() && last.back() == '\n') last.pop_back();
    last = last.substr(last.find_last_of('\n') + 1);
    EXPECT_EQ(last, notice) << r.errorOutput;
  }
}

// A log that is no regular file (a FIFO nobody reads, a device) gets no
// line and is never waited for: the run stands, and a notice says why.
TEST(RunLog, AFifoOrADeviceIsANoticeNeverAWait) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "device");
    Tree tree;
    CopyDemo(tree);
    std::vector<std::string> args = kDemoBatch;
    std::string log = "/dev/null";
    if (fifo) {
      fs::create_directories(DefaultLog(tree).parent_path());
      ASSERT_EQ(mkfifo(DefaultLog(tree).c_str(), 0600), 0);
      log = DefaultLog(tree).string();
    } else {
      args.push_back("--log=/dev/null");
    }
    RunOptions o = Batch(args);
    if (fifo) o.killAfter = std::chrono::seconds(3);  // a run that waits for a reader is killed
    RunResult r = RunProgram(tree, "", o);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_TRUE(tree.Exists("C/TPK/CAPTURE/VK2BB_"));
    EXPECT_FALSE(tree.Exists("C/TPK/HDR-SIFT.JNL"));
    EXPECT_NE(r.errorOutput.find("hdr-sift: the run log " + log + " is not a regular file: no line was written to it"),
              std::string::npos)
        << r.errorOutput;
  }
}

// --batch all logs each run; a day with nothing to do logs nothing.
TEST(RunLog, EachRunOfEveryBbsHasItsLine) {
  Tree tree;
  CopyDemo(tree);
  ASSERT_EQ(RunProgram(tree, "", Batch({"--batch", "all", "--settle=0", "--tag=yes", "--private-mail=yes"})).exitCode, 0);
  ASSERT_EQ(RunProgram(tree, "", Batch({"--batch", "all", "--settle=0"})).exitCode, 0);  // nothing left to do
  const std::vector<std::string> lines = LogLines(DefaultLog(tree));
  ASSERT_EQ(lines.size(), 2u);
  const std::string main = (tree.root / "C/TPK").string();
  EXPECT_EQ(WithoutTime(lines[0]), main + "\tVK2BBS\tcomplete\t15\t1\t5\t2\t0");
  EXPECT_EQ(WithoutTime(lines[1]), main + "\tVK2RC\tcomplete\t4\t0\t2\t1\t0");
}

// A BBS whose own configuration cannot be read is refused under its own
// name; the other runs go on and have their lines.
TEST(RunLog, ARefusedRunOfEveryBbsIsLoggedUnderItsBbs) {
  Tree tree;
  CopyDemo(tree);
  tree.Write("cwd/VK2RC.CFG", "not a configuration\r\n");
  ASSERT_EQ(RunProgram(tree, "", Batch({"--batch", "all", "--settle=0"})).exitCode, 1);
  const std::vector<std::string> lines = LogLines(DefaultLog(tree));
  ASSERT_EQ(lines.size(), 2u);
  const std::string main = (tree.root / "C/TPK").string();
  EXPECT_EQ(WithoutTime(lines[0]), main + "\tVK2RC\trefused\t0\t0\t0\t0\t1");
  EXPECT_EQ(WithoutTime(lines[1]).rfind(main + "\tVK2BBS\tcomplete\t", 0), 0u) << lines[1];
}

}  // namespace
}  // namespace scenario
