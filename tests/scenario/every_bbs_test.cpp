// `--batch all`: one command for every BBS with a capture waiting, each
// run all or nothing, the others going on when one fails.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

// The demo has captures for VK2BBS and VK2RC, none for VK3BBS and MSG_PRIV.
const std::vector<std::string> kAll = {"--batch", "all", "--settle=0"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The number of file steps of the run on a copy of the demo, after `change`.
int FileSteps(const std::vector<std::string>& args, void (*change)(const Tree&) = nullptr) {
  Tree tree;
  CopyDemo(tree);
  if (change) change(tree);
  RunOptions o = Batch(args);
  o.environment["HDRSIFT_FAIL_STEP"] = "count";
  RunResult r = RunProgram(tree, "", o);
  const std::string tag = "hdr-sift: ";
  size_t at = r.errorOutput.rfind(tag);
  return at == std::string::npos ? 0 : std::stoi(r.errorOutput.substr(at + tag.size()));
}

void WithoutVk2rcCapture(const Tree& tree) { fs::remove(tree.C() / "TPK/CAPTURE/VK2RC"); }

void Touch(const Tree& tree, const std::string& file) {
  fs::last_write_time(tree.root / file, fs::file_time_type::clock::now());
}

// The same files as a run for each BBS in turn, each result line under its
// BBS's name, and no cleaning-only run of the BBS without a capture.
TEST(EveryBbs, TheSameFilesAsARunForEachInTurn) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--tag=yes"}, std::vector<std::string>{"--clean=14", "--tag=yes"}}) {
    SCOPED_TRACE(options.size() == 1 ? "without cleaning" : "with cleaning");
    Tree each;
    CopyDemo(each);
    std::vector<std::string> eachLines;  // the lines of each run, under its BBS's name
    for (const char* bbs : {"VK2BBS", "VK2RC"}) {
      RunResult r = RunProgram(each, "", Batch(With({"--batch", bbs}, options)));
      ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
      for (const std::string& line : LinesOf(r.output))
        if (!line.empty()) eachLines.push_back(bbs + (": " + line));
    }
    Tree all;
    CopyDemo(all);
    RunResult r = RunProgram(all, "", Batch(With(kAll, options)));
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    ExpectFiles(all, each.Files());
    EXPECT_FALSE(all.Exists("C/TPK/LISTS/VK3BBS.LS_"));
    const std::vector<std::string> lines = LinesOf(r.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "VK2BBS: Automatically tag bulletins? [Y]es/[N]o [Q]uit Y");
    EXPECT_EQ(lines.back(), "VK2RC: 9 tagged message(s) for download. RXMSG.TPK updated.");
    EXPECT_EQ(lines, eachLines);  // the counts of the second run too
    for (const std::string& line : lines)
      EXPECT_TRUE(line.rfind("VK2BBS: ", 0) == 0 || line.rfind("VK2RC: ", 0) == 0) << line;
    EXPECT_EQ(r.keyBuffer, kTpkKeys);  // the home BBS's run is among them
  }
}

// A run that fails is put back and the others go on; the exit status is
// the highest of the runs'.
TEST(EveryBbs, AFailedRunDoesNotStopTheOthers) {
  Tree tree;
  CopyDemo(tree);
  fs::remove(tree.C() / "TPK/LISTS/VK2BBS.NUM");
  fs::create_directory(tree.C() / "TPK/LISTS/VK2BBS.NUM");  // not a file: that run fails before any change
  const std::string vk2bbs = tree.Read("C/TPK/LISTS/VK2BBS.LST");
  const std::string vk2rc = tree.Read("C/TPK/LISTS/VK2RC.LST");
  RunResult r = RunProgram(tree, "", Batch(kAll));
  EXPECT_EQ(r.exitCode, 1) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.rfind("VK2BBS: Error! ", 0), 0u) << r.errorOutput;
  EXPECT_EQ(tree.Read("C/TPK/LISTS/VK2BBS.LST"), vk2bbs);
  EXPECT_NE(tree.Read("C/TPK/LISTS/VK2RC.LST"), vk2rc);
  EXPECT_EQ(r.output.find("VK2BBS: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("VK2RC: 4 new header line(s) added to VK2RC.LST file."), std::string::npos) << r.output;
}

// Whatever step fails (a full disc), standard output holds a BBS's lines
// only when its run stands. A step that fails within VK2BBS's run, its
// tidy-up once it is complete included, does not stop VK2RC's run after it.
TEST(EveryBbs, AFailedStepAnywhereShowsOnlyWhatStandsAndStopsNoLaterRun) {
  const int all = FileSteps(kAll);
  const int firstRun = FileSteps(kAll, WithoutVk2rcCapture);  // up to the end of VK2BBS's run
  ASSERT_LT(firstRun, all);
  Tree start;
  CopyDemo(start);
  const std::string vk2bbs = start.Read("C/TPK/LISTS/VK2BBS.LST");
  const std::string vk2rc = start.Read("C/TPK/LISTS/VK2RC.LST");
  for (int step = 1; step <= all; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Tree tree;
    CopyDemo(tree);
    RunOptions o = Batch(kAll);
    o.environment["HDRSIFT_FAIL_STEP"] = std::to_string(step) + ":101";
    RunResult r = RunProgram(tree, "", o);
    const bool bbsStands = tree.Read("C/TPK/LISTS/VK2BBS.LST") != vk2bbs;
    const bool rcStands = tree.Read("C/TPK/LISTS/VK2RC.LST") != vk2rc;
    EXPECT_EQ(r.output.find("VK2BBS: ") != std::string::npos, bbsStands) << r.output << r.errorOutput;
    EXPECT_EQ(r.output.find("VK2RC: ") != std::string::npos, rcStands) << r.output << r.errorOutput;
    const bool vk2bbsRan = bbsStands || r.errorOutput.find("VK2BBS: ") != std::string::npos;
    if (step <= firstRun && vk2bbsRan) {
      EXPECT_TRUE(rcStands) << r.errorOutput;
    }
  }
}

// A signal once every run is complete undoes none of them: their lines are
// printed and logged, and the exit status is theirs.
TEST(EveryBbs, ASignalAfterEveryRunIsCompleteKeepsThemAll) {
  const int all = FileSteps(kAll);
  Tree normal;
  CopyDemo(normal);
  const RunResult n = RunProgram(normal, "", Batch(kAll));
  ASSERT_EQ(n.exitCode, 0) << n.errorOutput;
  Tree tree;
  CopyDemo(tree);
  RunOptions o = Batch(kAll);
  o.environment["HDRSIFT_FAIL_STEP"] = std::to_string(all) + ":term";
  RunResult r = RunProgram(tree, "", o);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.output, n.output);
  EXPECT_NE(r.errorOutput.find("hdr-sift: signal 15 came after every run had ended; their files stand; complete: "
                               "VK2BBS, VK2RC"),
            std::string::npos)
      << r.errorOutput;
  for (const char* list : {"C/TPK/LISTS/VK2BBS.LST", "C/TPK/LISTS/VK2RC.LST"})
    EXPECT_EQ(tree.Read(list), normal.Read(list)) << list;
  const std::string log = tree.Read("state/hdr-sift/runs.log");
  for (const char* bbs : {"\tVK2BBS\tcomplete\t", "\tVK2RC\tcomplete\t"})
    EXPECT_NE(log.find(bbs), std::string::npos) << log;
}

// A BBS of other software has its own configuration file beside the
// general one, and its run reads the capture with it.
TEST(EveryBbs, ABbsConfigurationBesideTheGeneralOneIsUsedForItsBbs) {
  Tree tree;
  CopyDemo(tree);
  const std::string fbb = "Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)";
  const std::string other = "Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Subject ----------------";
  std::string capture = tree.Read("C/TPK/CAPTURE/VK2RC");
  capture.replace(capture.find(fbb), fbb.size(), other);
  tree.Write("C/TPK/CAPTURE/VK2RC", capture);
  std::string config = tree.Read("cwd/HDR-SIFT.CFG");
  const std::string patternLine = "\r\n" + fbb + "\r\n";
  config.replace(config.find(patternLine), patternLine.size(), "\r\n" + other + "\r\n");
  tree.Write("cwd/VK2RC.CFG", config);
  RunResult r = RunProgram(tree, "", Batch(kAll));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(r.output.find("VK2RC: 4 new header line(s) added to VK2RC.LST file."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("VK2BBS: 15 new header line(s) added to VK2BBS.LST file."), std::string::npos);
  // The first line of VK2RC's run names the file it was read with.
  EXPECT_NE(r.output.find(tree.Rooted("VK2BBS: 5 tagged message(s) for download. RXMSG.TPK updated.\n"
                                      "VK2RC: Using configuration file ROOT/cwd/VK2RC.CFG\n")),
            std::string::npos)
      << r.output;
}

// A capture the terminal may still be writing is left for the next run.
TEST(EveryBbs, ACaptureThatJustChangedIsLeftForTheNextRun) {
  Tree tree;
  CopyDemo(tree);
  fs::last_write_time(tree.C() / "TPK/CAPTURE/VK2BBS", fs::file_time_type::clock::now() - std::chrono::hours(1));
  Touch(tree, "C/TPK/CAPTURE/VK2RC");
  const std::string vk2rc = tree.Read("C/TPK/LISTS/VK2RC.LST");
  RunResult r = RunProgram(tree, "", Batch({"--batch", "all"}));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.rfind("VK2RC: the capture changed ", 0), 0u) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("left for the next run"), std::string::npos) << r.errorOutput;
  EXPECT_EQ(tree.Read("C/TPK/LISTS/VK2RC.LST"), vk2rc);
  EXPECT_TRUE(tree.Exists("C/TPK/CAPTURE/VK2RC"));
  EXPECT_TRUE(tree.Exists("C/TPK/CAPTURE/VK2BB_"));
}

// No capture anywhere is an ordinary day: one notice and status 0. A
// capture directory that is not there is still an error.
TEST(EveryBbs, NothingToDoIsNoError) {
  struct Case {
    const char* name;
    bool removeDirectory;
    int exitCode;
    std::string errorOutput;
  } cases[] = {
      {"NoCapture", false, 0, "no capture file waiting in C:\\TPK\\CAPTURE\\ (ROOT/C/TPK/CAPTURE): nothing to do\n"},
      {"NoCaptureDirectory", true, 1, "Error! Path not found C:\\TPK\\CAPTURE\\ (ROOT/C/TPK/CAPTURE)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    CopyDemo(tree);
    fs::remove(tree.C() / "TPK/CAPTURE/VK2BBS");
    fs::remove(tree.C() / "TPK/CAPTURE/VK2RC");
    if (c.removeDirectory) fs::remove(tree.C() / "TPK/CAPTURE");
    const auto before = tree.Files();
    RunResult r = RunProgram(tree, "", Batch(With(kAll, {"--clean=14"})));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.errorOutput, tree.Rooted(c.errorOutput));
    EXPECT_EQ(r.output, "");
    ExpectFiles(tree, before);
  }
}

// A signal puts back the run under way, keeps the runs complete before it,
// and says which are which.
TEST(EveryBbs, ASignalPutsBackTheRunUnderWayAndKeepsTheCompleteOnes) {
  const int all = FileSteps(kAll);
  const int last = FileSteps({"--batch", "VK2RC"});
  ASSERT_GT(all, last);
  Tree tree;
  CopyDemo(tree);
  const std::string vk2bbs = tree.Read("C/TPK/LISTS/VK2BBS.LST");
  const auto vk2rcBefore = tree.Read("C/TPK/LISTS/VK2RC.LST");
  RunOptions o = Batch(kAll);
  o.environment["HDRSIFT_FAIL_STEP"] = std::to_string(all - last / 2) + ":term";  // inside VK2RC's run
  RunResult r = RunProgram(tree, "", o);
  EXPECT_EQ(r.exitCode, 128 + 15);
  EXPECT_NE(tree.Read("C/TPK/LISTS/VK2BBS.LST"), vk2bbs);
  EXPECT_EQ(tree.Read("C/TPK/LISTS/VK2RC.LST"), vk2rcBefore);
  EXPECT_TRUE(tree.Exists("C/TPK/CAPTURE/VK2RC"));
  EXPECT_NE(r.errorOutput.find("hdr-sift: stopped by signal 15; VK2RC was put back as it was before its run; "
                               "complete: VK2BBS"),
            std::string::npos)
      << r.errorOutput;
  EXPECT_NE(r.output.find("VK2BBS: 15 new header line(s) added to VK2BBS.LST file."), std::string::npos);
  EXPECT_EQ(r.output.find("VK2RC: "), std::string::npos) << r.output;
}

}  // namespace
}  // namespace scenario
