// All or nothing, step by step: every file step of a run is made to fail in
// turn (disc full, hardware failure), or the process is killed or stopped
// by a signal there. After that run, and at most one further start, the tree
// must be exactly as before the run or exactly as after an undisturbed one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

struct SweepCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const SweepCase& c) { return o << c.name; }
  void (*install)(const Tree&);
  std::string keys;
  bool byteCopies = false;  // rollback copies as on a file system without hard links
  std::vector<std::string> batch = {};  // a batch run with these arguments instead of keys
};

const SweepCase kSweepCases[] = {
    // Cleaning, merge, tagging and a private-mail pass at the home BBS.
    {"DemoRun", CopyDemo, "14{Down}{Enter}Y{Enter}"},
    {"DemoRunWithByteCopies", CopyDemo, "14{Down}{Enter}Y{Enter}", true},
    // The same tree as a DOS emulator's host directory may spell it.
    {"LowerCaseDemoRun", [](const Tree& t) { CopyDemoSpelled(t, Spelling::Lower); }, "14{Down}{Enter}Y{Enter}"},
    {"MixedCaseDemoRun", [](const Tree& t) { CopyDemoSpelled(t, Spelling::Mixed); }, "14{Down}{Enter}Y{Enter}"},
    {"BatchDemoRun", CopyDemo, "", false, {"--batch", "VK2BBS", "--clean=14", "--tag=yes"}},
    // A BBS without a list yet, and its private mail taken there.
    {"FirstRunWithoutAList", CopyDemo, "{Down}{Down}{Enter}YY{Enter}"},
    {"CleaningOnly", CopyDemo, "10{Down}{Down}{Down}{Enter}{Enter}"},
    {"AddExecMakesTheFile", CopyDemo, "{Up}{Enter}{Enter}{AltX}"},
    {"AddExecAddsTheEntry",
     [](const Tree& tree) {
       CopyDemo(tree);
       tree.Write("C/TPK/EXECAUTO.TPK", CrLf({"OTHER", "NON", "1", "", "", "/W", "/X"}));
       tree.Write("C/TPK/EXECAUTO.TP_", "the previous version");
     },
     "{Up}{Enter}{Enter}{AltX}"},
};

using Image = std::map<std::string, std::string>;

uint64_t StepCount(const RunResult& r) {
  unsigned long long n = 0;
  size_t at = r.errorOutput.find("hdr-sift: ");
  if (at == std::string::npos || std::sscanf(r.errorOutput.c_str() + at, "hdr-sift: %llu file steps", &n) != 1)
    return 0;
  return n;
}

RunOptions CaseOptions(const SweepCase& c, const std::string& failStep) {
  RunOptions o = DemoOptions(failStep);
  if (!c.batch.empty()) {
    o.arguments = c.batch;
    o.keyScript = false;
  }
  if (c.byteCopies) o.environment["HDRSIFT_NO_LINKS"] = "1";
  return o;
}

// A start that only opens and closes the program: it finds what a run left.
RunResult StartAgain(const Tree& tree, const SweepCase& c) {
  RunOptions o = DemoOptions();
  if (c.byteCopies) o.environment["HDRSIFT_NO_LINKS"] = "1";
  return RunProgram(tree, "{Enter}{AltX}", o);
}

// The exit status tells the truth: a signal ends with 128 + its number only
// when every file was put back; a run that is complete ends with 0, and a
// batch run prints its results then and only then.
void ExpectTruthfulEnd(const SweepCase& c, const std::string& failure, const RunResult& r, bool complete) {
  if (failure == "kill") return;
  if (complete) {
    EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  } else if (failure == "term") {
    EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.errorOutput;
  } else if (!c.batch.empty()) {
    EXPECT_NE(r.exitCode, 0) << r.errorOutput;
  }
  if (!c.batch.empty()) {
    EXPECT_EQ(r.output.find(" added to VK2BBS.LST") != std::string::npos, complete) << r.output;
  }
}

struct Tally {
  int before = 0, after = 0, afterRestart = 0;
};

class SweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepTest, EveryStepFailedKilledOrSignalledLeavesTheTreeBeforeOrAfter) {
  const SweepCase& c = GetParam();
  Tree start;
  c.install(start);
  const Image before = start.Files();
  RunResult clean = RunProgram(start, c.keys, CaseOptions(c, "count"));
  ASSERT_EQ(clean.exitCode, 0) << clean.errorOutput;
  const Image after = start.Files();
  const uint64_t steps = StepCount(clean);
  ASSERT_GT(steps, 10u) << clean.errorOutput;

  std::map<std::string, Tally> tallies;
  for (const char* failure : {"101", "162", "kill", "term"}) {
    Tally& t = tallies[failure];
    for (uint64_t step = 1; step <= steps; ++step) {
      SCOPED_TRACE(std::string(failure) + " at step " + std::to_string(step));
      Tree tree;
      c.install(tree);
      RunResult r = RunProgram(tree, c.keys, CaseOptions(c, std::to_string(step) + ":" + failure));
      Image now = tree.Files();
      if (now == before) {
        ++t.before;
        ExpectTruthfulEnd(c, failure, r, false);
        continue;
      }
      if (now == after) {
        ++t.after;
        ExpectTruthfulEnd(c, failure, r, true);
        continue;
      }
      RunResult again = StartAgain(tree, c);
      EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
      now = tree.Files();
      if (now == before || now == after) {
        ++t.afterRestart;
        ExpectTruthfulEnd(c, failure, r, now == after);
        continue;
      }
      ADD_FAILURE() << "exit " << r.exitCode << ", " << r.errorOutput << "; the tree is neither before nor after";
      ExpectFiles(tree, before);
      return;
    }
  }
  std::cout << c.name << ": " << steps << " file steps";
  for (const auto& [failure, t] : tallies)
    std::cout << "; " << failure << ": before " << t.before << ", after " << t.after << ", after a restart "
              << t.afterRestart;
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Sweep, SweepTest, ::testing::ValuesIn(kSweepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A large list, killed at points spread over its run, and at moments in
// time while it runs: the next start brings back one of the two images.
class KillTest : public ::testing::Test {
 protected:
  static void Generate(const Tree& tree) {
    const std::string command = std::string(HDRSIFT_GENERATE_TREE) + " " + tree.C().string() + " 200000 20000 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::rename(tree.C() / "HDR-SIFT.CFG", tree.Cwd() / "HDR-SIFT.CFG");
  }
  static const char* Keys() { return "14{Down}{Enter}Y{Enter}"; }
};

TEST_F(KillTest, ALargeRunKilledAnywhereIsBeforeOrAfterAtTheNextStart) {
  Tree start;
  Generate(start);
  const Image before = start.Files();
  RunResult clean = RunProgram(start, Keys(), DemoOptions("count"));
  ASSERT_EQ(clean.exitCode, 0) << clean.errorOutput;
  const Image after = start.Files();
  const uint64_t steps = StepCount(clean);
  ASSERT_GT(steps, 100u);

  int restored = 0, finished = 0;
  auto check = [&](const Tree& tree, const std::string& how) {
    RunResult again = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
    EXPECT_EQ(again.exitCode, 0) << how << ": " << again.errorOutput;
    Image now = tree.Files();
    if (now == before) ++restored;
    else if (now == after) ++finished;
    else ADD_FAILURE() << how << ": the tree is neither before nor after";
  };
  for (int i = 1; i <= 12; ++i) {
    uint64_t step = steps * uint64_t(i) / 13;
    Tree tree;
    Generate(tree);
    RunResult r = RunProgram(tree, Keys(), DemoOptions(std::to_string(step) + ":kill"));
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    check(tree, "killed at step " + std::to_string(step));
  }
  // Real kills at moments of the run: pauses from 0 to the run's own length.
  const auto runTime = [&] {
    Tree tree;
    Generate(tree);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(RunProgram(tree, Keys(), DemoOptions()).exitCode, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  }();
  for (int i = 0; i <= 5; ++i) {
    Tree tree;
    Generate(tree);
    RunOptions o = DemoOptions();
    o.killAfter = runTime * i / 5;
    RunProgram(tree, Keys(), o);
    check(tree, "killed after " + std::to_string(i) + "/5 of a run");
  }
  std::cout << "KillTest: " << steps << " file steps; restored " << restored << ", finished " << finished << "\n";
}

}  // namespace
}  // namespace scenario
