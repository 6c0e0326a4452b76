// --undo: the last complete run taken back as one step, only while nothing
// it left has changed, and as all or nothing as a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;
using Image = std::map<std::string, std::string>;

const std::vector<std::string> kDemoRun = {"--batch", "VK2BBS", "--clean=14", "--tag=yes"};

// Options in `more` follow --undo. `failStep` reaches the program through its environment: "count"
// makes it report its number of file steps, "5:kill" names step 5 and what happens there. When it
// is empty, no variable is added and the undo is an ordinary one.
RunResult Undo(const Tree& tree, std::vector<std::string> more = {}, const std::string& failStep = "") {
  std::vector<std::string> arguments = {"--undo"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  RunOptions o = Batch(arguments);
  if (!failStep.empty()) o.environment["HDRSIFT_FAIL_STEP"] = failStep;
  return RunProgram(tree, "", o);
}

// The demo after its run: the demo has no kept backups, so this is a
// tree's first run.
void DemoAfterItsRun(const Tree& tree) {
  // The ASSERT_ macros below need a function returning void, and they end only this helper, not
  // the test that calls it.
  CopyDemo(tree);
  RunResult r = RunProgram(tree, "", Batch(kDemoRun));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_TRUE(tree.Exists("C/TPK/HDR-SIFT.UND"));
}

// Other messages may start with the same prefix, so a match without a number after it, such as
// "hdr-sift: nothing to undo", only moves the search on by one character. If no count is found,
// the result is 0.
uint64_t StepCount(const RunResult& r) {
  unsigned long long n = 0;
  size_t at = r.errorOutput.find("hdr-sift: ");
  while (at != std::string::npos &&
         std::sscanf(r.errorOutput.c_str() + at, "hdr-sift: %llu file steps", &n) != 1)
    at = r.errorOutput.find("hdr-sift: ", at + 1);
  return n;
}

TEST(Undo, AFirstRunUndoneLeavesTheTreeByteForByteAsBeforeIt) {
  Tree tree;
  CopyDemo(tree);
  const Image before = tree.Files();
  RunResult run = RunProgram(tree, "", Batch(kDemoRun));
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  const Image after = tree.Files();

  // The dry run says what the undo would do, and does none of it.
  RunResult dry = Undo(tree, {"--dry-run"});
  EXPECT_EQ(dry.exitCode, 0) << dry.errorOutput;
  EXPECT_NE(dry.output.find("Would put back C:\\TPK\\LISTS\\VK2BBS.LST from C:\\TPK\\LISTS\\VK2BBS.LS_\n"),
            std::string::npos)
      << dry.output;
  EXPECT_NE(dry.output.find("Would put back C:\\TPK\\CAPTURE\\VK2BBS from C:\\TPK\\CAPTURE\\VK2BB_\n"),
            std::string::npos)
      << dry.output;
  EXPECT_NE(dry.output.find("Dry run: nothing was changed\n"), std::string::npos) << dry.output;
  // Compared with the tree after the run, since the dry run must leave even the undo record for
  // the real undo below.
  EXPECT_EQ(tree.Files(), after);

  RunResult undo = Undo(tree);
  EXPECT_EQ(undo.exitCode, 0) << undo.errorOutput;
  EXPECT_NE(undo.output.find("Undone: the run on VK2BBS\n"), std::string::npos) << undo.output;
  ExpectFiles(tree, before);
  EXPECT_FALSE(tree.Exists("C/TPK/HDR-SIFT.UND"));
  EXPECT_NE(tree.Read("state/hdr-sift/runs.log").find("\tVK2BBS\tundone\t"), std::string::npos);

  // The record went with the undo: there is nothing more to take back.
  RunResult again = Undo(tree);
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.errorOutput.find("hdr-sift: nothing to undo"), std::string::npos) << again.errorOutput;
  ExpectFiles(tree, before);
}

// A later run's undo gives each file the version the earlier run left.
TEST(Undo, ASecondRunUndoneGivesBackWhatTheFirstLeft) {
  Tree tree;
  DemoAfterItsRun(tree);
  const Image afterFirst = tree.Files();
  const std::string capture = "C/TPK/CAPTURE/VK2BBS";
  // The first run moved its capture to VK2BB_, so the second run needs a new one to have anything
  // to add.
  tree.Write(capture, CrLf({"Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)",
                            "542990 B$     120 ALL   @WW     VK2ABC 1220/1000 A new one", "VK2BBS>"}));
  const std::string newCapture = tree.Read(capture);
  RunResult second = RunProgram(tree, "", Batch({"--batch", "VK2BBS"}));
  ASSERT_EQ(second.exitCode, 0) << second.errorOutput;
  // With an unchanged list, the comparison after the undo would pass even if the undo did nothing.
  ASSERT_NE(tree.Read(kLst), afterFirst.at(kLst));

  RunResult undo = Undo(tree);
  EXPECT_EQ(undo.exitCode, 0) << undo.errorOutput;
  // Compared file by file, because the whole tree can't equal afterFirst: the list's backup and
  // the undo record are gone by now.
  EXPECT_EQ(tree.Read(kLst), afterFirst.at(kLst));
  EXPECT_EQ(tree.Read(kNum), afterFirst.at(kNum));
  EXPECT_EQ(tree.Read(capture), newCapture);
  EXPECT_FALSE(tree.Exists(kLists + "VK2BBS.LS_"));  // it is the list again
  EXPECT_FALSE(tree.Exists("C/TPK/HDR-SIFT.UND"));
}

// One reason to refuse an undo: `change` alters the tree after the run, and `says` must then
// appear in the error output. `name` becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct Refusal {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const Refusal& c) { return o << c.name; }
  void (*change)(const Tree&);
  const char* says;
};

const Refusal kRefusals[] = {
    {"TheListWasEdited", [](const Tree& t) { t.Write(kLst, t.Read(kLst) + std::string(80, ' ')); },
     "hdr-sift: cannot undo: C:\\TPK\\LISTS\\VK2BBS.LST has changed since the run on VK2BBS"},
    {"ItsBackupWasReplaced", [](const Tree& t) { t.Write(kLists + "VK2BBS.LS_", "other"); },
     "hdr-sift: cannot undo: C:\\TPK\\LISTS\\VK2BBS.LS_ has changed since the run on VK2BBS"},
    {"ANewCaptureWaits", [](const Tree& t) { t.Write("C/TPK/CAPTURE/VK2BBS", "new capture\r\n"); },
     "hdr-sift: cannot undo: C:\\TPK\\CAPTURE\\VK2BBS has changed since the run on VK2BBS"},
    {"AJournalWaits", [](const Tree& t) { t.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 2\n"); },
     "hdr-sift: cannot undo: an interrupted run's journal waits (C:\\TPK\\HDR-SIFT.JNL)"},
    {"TheRecordNamesAnotherFile",
     [](const Tree& t) {
       t.Write("C/TPK/HDR-SIFT.UND", "HDR-SIFT undo 1\nrun\tVK2BBS\nmade\tC:\\TPK\\CONFIG.TPK\t-\t-\nend\n");
     },
     "hdr-sift: cannot undo: C:\\TPK\\HDR-SIFT.UND names C:\\TPK\\CONFIG.TPK, which is not a file of a run here"},
    // A name from the record never reaches the terminal raw.
    {"TheRecordNamesAFileWithControlCharacters",
     [](const Tree& t) {
       t.Write("C/TPK/HDR-SIFT.UND", "HDR-SIFT undo 1\nrun\tVK2BBS\nmade\tC:\\TPK\\\x1B]0;x\a\x9B" "2J\t-\t-\nend\n");
     },
     "hdr-sift: cannot undo: C:\\TPK\\HDR-SIFT.UND names C:\\TPK\\\\x1B]0;x\\x07\\x9B2J, which is not a file of a run "
     "here"},
    {"TheRecordNamesAPath",
     [](const Tree& t) { t.Write("C/TPK/HDR-SIFT.UND", "HDR-SIFT undo 1\nrun\t../..\nend\n"); },
     "hdr-sift: cannot undo: C:\\TPK\\HDR-SIFT.UND names no list of this tree"},
    {"TheRecordNamesAListWithControlBytes",
     [](const Tree& t) { t.Write("C/TPK/HDR-SIFT.UND", "HDR-SIFT undo 1\nrun\tVK%1B[2J\nend\n"); },
     "hdr-sift: cannot undo: C:\\TPK\\HDR-SIFT.UND names no list of this tree"},
    {"TheRecordIsCutShort",
     [](const Tree& t) {
       const std::string r = t.Read("C/TPK/HDR-SIFT.UND");
       t.Write("C/TPK/HDR-SIFT.UND", r.substr(0, r.size() - 4));
     },
     "hdr-sift: cannot undo: C:\\TPK\\HDR-SIFT.UND is cut short"},
};

class UndoRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(UndoRefusalTest, ChangesNothingAndSaysWhy) {
  Tree tree;
  DemoAfterItsRun(tree);
  GetParam().change(tree);
  // Taken after the change, so the refused undo must leave the altered files as they are too.
  const Image before = tree.Files();
  RunResult r = Undo(tree);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errorOutput.find(GetParam().says), std::string::npos) << r.errorOutput;
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(tree.Files(), before);
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A record of an older version has no spelling of each file: it reads as
// it always did, and its undo is taken.
TEST(Undo, ARecordWithoutSpellingsIsTakenAsBefore) {
  Tree tree;
  CopyDemo(tree);
  const Image before = tree.Files();
  ASSERT_EQ(RunProgram(tree, "", Batch(kDemoRun)).exitCode, 0);
  const std::string record = tree.Read("C/TPK/HDR-SIFT.UND");
  std::string old;
  for (size_t at = 0, end; (end = record.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = record.substr(at, end - at);
    if (std::count(line.begin(), line.end(), '\t') == 4) line.erase(line.rfind('\t'));
    old += line + "\n";
  }
  ASSERT_NE(old, record);
  tree.Write("C/TPK/HDR-SIFT.UND", old);
  RunResult undo = Undo(tree);
  EXPECT_EQ(undo.exitCode, 0) << undo.errorOutput;
  ExpectFiles(tree, before);
}

// A record whose names hold control bytes or that is no small file: a
// clear refusal, the bytes escaped, never a wait or a read of it all.
TEST(Undo, ARecordThatIsNoSmallFileOrHoldsControlBytesIsRefusedClearly) {
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    const char* says;
  } kCases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "hdr-sift: cannot undo: C:\\TPK\\HDR-SIFT.UND is not a file\n"},
      {"2 GiB", [](const std::string& p) { std::filesystem::resize_file(p, uint64_t(2) << 30); },
       "hdr-sift: cannot undo: C:\\TPK\\HDR-SIFT.UND is too large for an undo record\n"},
      {"an escaped name",
       [](const std::string& p) {
         std::FILE* f = std::fopen(p.c_str(), "w");
         std::fputs("HDR-SIFT undo 1\nrun\tVK2BBS\nmade\tC:%1B[2J%09%07.LST\t-\t-\nend\n", f);
         std::fclose(f);
       },
       "hdr-sift: cannot undo: C:\\TPK\\HDR-SIFT.UND names C:\\x1B[2J\\x09\\x07.LST, which is not a file of a run "
       "here\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    DemoAfterItsRun(tree);
    const std::string list = tree.Read(kLst);
    const std::string path = (tree.C() / "TPK/HDR-SIFT.UND").string();
    std::filesystem::remove(path);
    std::ofstream(path).close();
    if (std::string(c.name) == "a FIFO") std::filesystem::remove(path);
    c.make(path);
    RunResult r = Undo(tree);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errorOutput, c.says);
    EXPECT_EQ(tree.Read(kLst), list);
  }
}

// An undo put back from byte copies (a file system without hard links)
// leaves each file a copy with its size and time: the undo can be taken
// again.
TEST(Undo, AnUndoPutBackFromByteCopiesCanBeTakenAgain) {
  Tree done;
  DemoAfterItsRun(done);
  RunOptions copies = Batch({"--undo"});
  copies.environment["HDRSIFT_NO_LINKS"] = "1";
  copies.environment["HDRSIFT_FAIL_STEP"] = "count";
  RunResult counted = RunProgram(done, "", copies);
  ASSERT_EQ(counted.exitCode, 0) << counted.errorOutput;
  const Image undone = done.Files();
  const uint64_t steps = StepCount(counted);
  ASSERT_GT(steps, 10u);

  // The last step that fails with the files changed and puts them back.
  bool putBack = false;
  for (uint64_t step = steps; step > 0 && !putBack; --step) {
    Tree tree;
    DemoAfterItsRun(tree);
    const Image ran = tree.Files();
    copies.environment["HDRSIFT_FAIL_STEP"] = std::to_string(step) + ":101";
    RunResult failed = RunProgram(tree, "", copies);
    if (failed.errorOutput.find("every file is as it was before the undo") == std::string::npos) continue;
    putBack = true;
    SCOPED_TRACE("failed at step " + std::to_string(step));
    ASSERT_EQ(tree.Files(), ran);
    copies.environment.erase("HDRSIFT_FAIL_STEP");
    RunResult again = RunProgram(tree, "", copies);
    EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
    EXPECT_EQ(tree.Files(), undone);
  }
  EXPECT_TRUE(putBack);
}

// The capture comes back under the name it had, whatever case the BBS's
// directory, which a name not there yet is spelled like, is in.
TEST(Undo, GivesTheCaptureBackItsOwnSpelling) {
  Tree tree;
  CopyDemo(tree);
  std::filesystem::rename(tree.C() / "TPK/LISTS/VK2RC", tree.C() / "TPK/LISTS/vk2rc");
  const Image before = tree.Files();
  RunResult run = RunProgram(tree, "", Batch({"--batch", "VK2RC"}));
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  ASSERT_FALSE(tree.Exists(kCapture + "VK2RC"));
  RunResult undo = Undo(tree);
  EXPECT_EQ(undo.exitCode, 0) << undo.errorOutput;
  EXPECT_FALSE(tree.Exists(kCapture + "vk2rc"));
  ExpectFiles(tree, before);
}

TEST(Undo, TakesOnlyTheOptionsThatFitIt) {
  Tree tree;
  CopyDemo(tree);
  const Image before = tree.Files();
  // The first element spells out its type because bare braces alone give the loop no type to
  // deduce.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--clean=3"}, {"--tag=yes"}, {"HDR-SIFT.CFG", "stray"}}) {
    RunResult r = Undo(tree, wrong);
    // The demo has no undo record yet, which by itself would give exit status 1; a 2 shows that
    // the options were refused instead.
    EXPECT_EQ(r.exitCode, 2) << wrong.front();
    EXPECT_NE(r.errorOutput.find("hdr-sift: "), std::string::npos);
  }
  EXPECT_EQ(tree.Files(), before);
}

// Every file step of the undo made to fail, or the process killed or
// stopped by a signal there:
// the tree is as the run left it or as the undo leaves it, at once or after
// the next start puts back an interrupted undo.
TEST(Undo, EveryStepFailedOrKilledLeavesTheRunOrItsUndo) {
  Tree start;
  DemoAfterItsRun(start);
  const Image ran = start.Files();
  RunResult clean = Undo(start, {}, "count");
  ASSERT_EQ(clean.exitCode, 0) << clean.errorOutput;
  const Image undone = start.Files();
  const uint64_t steps = StepCount(clean);
  // A missing count would be 0, and the loops below would then pass without testing anything.
  ASSERT_GT(steps, 10u) << clean.errorOutput;

  std::map<std::string, int> outcomes;
  for (const char* failure : {"101", "kill", "term"}) {
    for (uint64_t step = 1; step <= steps; ++step) {
      SCOPED_TRACE(std::string(failure) + " at step " + std::to_string(step));
      Tree tree;
      // Each step gets a fresh tree with its own finished run, as the tree before it may be half
      // undone. The failing step is given to Undo alone, so the run itself is not hit. With 11
      // steps this makes 33 undos.
      DemoAfterItsRun(tree);
      RunResult r = Undo(tree, {}, std::to_string(step) + ":" + failure);
      Image now = tree.Files();
      std::string outcome = now == ran ? "run" : now == undone ? "undone" : "";
      if (outcome.empty()) {
        RunResult again = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
        EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
        now = tree.Files();
        outcome = now == ran ? "run, after a restart" : now == undone ? "undone, after a restart" : "";
      }
      EXPECT_FALSE(outcome.empty()) << "exit " << r.exitCode << ": " << r.errorOutput;
      // A failed or signalled step's exit status tells whether the undo stands.
      if (std::string(failure) != "kill") {
        // `now` is the tree after the restart if one was needed. Exit status 0 thus requires a
        // finished undo, and an undo that was put back must end with another status. A killed
        // process can't report its result, so it is left out.
        EXPECT_EQ(r.exitCode == 0, now == undone) << r.errorOutput;
      }
      // The key joins failure and result, such as "kill: run, after a restart"; the map's order
      // keeps the results of one failure together in the printout.
      ++outcomes[std::string(failure) + ": " + outcome];
    }
  }
  std::cout << "Undo: " << steps << " file steps";
  for (const auto& [what, n] : outcomes) std::cout << "; " << what << " " << n;
  std::cout << "\n";
}

}  // namespace
}  // namespace scenario
