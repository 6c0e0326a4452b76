// What the next start does with a run that did not finish, and the one run
// at a time on a tree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

const char* const kDemoKeys = "14{Down}{Enter}Y{Enter}";

// The demo run killed at its 150th file step, in the private-mail pass.
void KilledDemo(const Tree& tree) {
  RunResult r = RunProgram(tree, kDemoKeys, DemoOptions("150:kill"));
  ASSERT_EQ(r.exitCode, 128 + 9);
  ASSERT_TRUE(tree.Exists("C/TPK/HDR-SIFT.JNL"));
}

TEST(Recovery, TheNextStartPutsTheTreeBackAndSaysWhatCameBack) {
  Tree tree;
  CopyDemo(tree);
  const auto before = tree.Files();
  KilledDemo(tree);

  RunResult r = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_GE(r.screens.size(), 2u);
  // The line is centred, and broken where it would not fit.
  EXPECT_EQ(r.screens[0].Row(10), At(3, "Restored VK2BBS.LST, VK2BBS, VK2BBS.NUM, RXMSG.TPK and MSG_PRIV.LST from an"));
  EXPECT_EQ(r.screens[0].Row(11), At(32, "interrupted run."));
  EXPECT_EQ(r.screens[0].Row(13), PressAKeyRow());
  ExpectFiles(tree, before);

  // Once put back, there is nothing more to say.
  RunResult again = RunProgram(tree, "{AltX}", DemoOptions());
  ASSERT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.screens[0].Text(36, 11, 6), "VK2BBS");  // the menu at once
}

// A file that cannot be put back keeps the journal and everything else as
// it is, and the error line names it; once the cause is gone, the next
// start finishes the job.
TEST(Recovery, AFileThatCannotBePutBackIsNamedAndTheJournalStays) {
  Tree tree;
  CopyDemo(tree);
  const auto before = tree.Files();
  KilledDemo(tree);
  const std::string list = "C/TPK/LISTS/VK2BBS.LST";
  std::string written = tree.Read(list);
  fs::remove(tree.root / list);
  tree.Write(list + "/in-the-way", "x");  // a directory where the list was
  // Nothing is changed until every file can be put back.
  const auto stuck = tree.Files();

  RunResult r = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error! Access denied C:\\TPK\\LISTS\\VK2BBS.LST (undoing an interrupted run)");
  ExpectFiles(tree, stuck);

  fs::remove_all(tree.root / list);
  tree.Write(list, written);
  ASSERT_EQ(RunProgram(tree, "{Enter}{AltX}", DemoOptions()).exitCode, 0);
  ExpectFiles(tree, before);
}

TEST(Recovery, AJournalThatDoesNotCheckOutIsLeftAlone) {
  Tree tree;
  CopyDemo(tree);
  tree.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 1\nfile\tf\t1\t1\t1\t1\t1\t1\t/x\t/x#\tX\nend\t1\t0\nready\n");
  const auto before = tree.Files();
  RunResult r = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error!  C:\\TPK\\HDR-SIFT.JNL is not undone: not a journal of this program");
  ExpectFiles(tree, before);
}

// A journal is a few lines: a FIFO is not waited on, nor a 2 GiB file read.
TEST(Recovery, AJournalThatIsNoSmallFileIsLeftAlone) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "2 GiB");
    Tree tree;
    CopyDemo(tree);
    const std::string journal = (tree.C() / "TPK/HDR-SIFT.JNL").string();
    if (fifo) ASSERT_EQ(mkfifo(journal.c_str(), 0644), 0);
    else tree.Write("C/TPK/HDR-SIFT.JNL", ""), std::filesystem::resize_file(journal, uint64_t(2) << 30);
    const std::string list = tree.Read(kLst);
    RunResult r = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    ExpectErrorLine(r, fifo ? "Error!  C:\\TPK\\HDR-SIFT.JNL is not undone: it is not a file"
                            : "Error!  C:\\TPK\\HDR-SIFT.JNL is not undone: it is too large for a journal");
    EXPECT_TRUE(tree.Exists("C/TPK/HDR-SIFT.JNL"));
    EXPECT_EQ(tree.Read(kLst), list);
  }
}

TEST(OneRunAtATime, ASecondStartOnTheSameTreeIsRefused) {
  Tree tree;
  CopyDemo(tree);
  const auto before = tree.Files();
  int fd = open((tree.C() / "TPK").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // as a run going on would hold it
  RunResult r = RunProgram(tree, kDemoKeys, DemoOptions());
  close(fd);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error!  HDR-SIFT is already running on C:\\TPK\\");
  ExpectFiles(tree, before);
  // Released with the process that held it.
  EXPECT_EQ(RunProgram(tree, kDemoKeys, DemoOptions()).exitCode, 0);
  EXPECT_NE(tree.Files(), before);
}

// A batch run that finds the tree busy exits 75, for a script to try again;
// --wait waits for the other run first, as long as it is told.
TEST(OneRunAtATime, ABusyBatchRunExits75OrWaits) {
  struct Case {
    const char* name;
    std::vector<std::string> wait;
    int heldMs;  // how long the other run holds the tree; 0: until this run has ended
    int exitCode;
  } cases[] = {
      {"NoWait", {}, 0, 75},
      {"WaitedLongEnough", {"--wait=30"}, 500, 0},
      {"WaitedInVain", {"--wait=1"}, 0, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    CopyDemo(tree);
    const auto before = tree.Files();
    // Not inherited by the program: its copy would hold the lock too.
    int fd = open((tree.C() / "TPK/LISTS").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    std::thread other([fd, ms = c.heldMs] {
      if (ms == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      close(fd);
    });
    std::vector<std::string> args = {"--batch", "VK2BBS"};
    args.insert(args.end(), c.wait.begin(), c.wait.end());
    const auto start = std::chrono::steady_clock::now();
    RunResult r = RunProgram(tree, "", Batch(args));
    const auto took = std::chrono::steady_clock::now() - start;
    other.join();
    if (c.heldMs == 0) close(fd);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.errorOutput;
    if (c.exitCode == 75) {
      EXPECT_EQ(r.errorOutput, "Error! HDR-SIFT is already running on C:\\TPK\\LISTS\\\n");
      ExpectFiles(tree, before);
    } else {
      EXPECT_TRUE(tree.Files() != before);
    }
    if (!c.wait.empty()) {
      EXPECT_GE(took, std::chrono::milliseconds(c.heldMs ? c.heldMs : 1000));
    }
  }
}

}  // namespace
}  // namespace scenario
