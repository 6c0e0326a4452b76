// The batch run: the same update as the screen run, without the menu, the
// key waits or a terminal, its results as text lines and its end as an
// exit status that a script can rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "harness.h"
#include "hdrsift_version.h"
#include "run_support.h"
#include "support/whole_file.h"

namespace scenario {
namespace {

using namespace run;

// Puts a newline after each line, the last one too, so an exact comparison also proves that the
// output ends with a newline. An empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The screen run is the reference: its finished tree, not a stored list of files, is what the
// batch tree must equal. A change that affects both ways alike passes the file comparison, and
// only the expected text can show it.
TEST(Batch, TheSameFilesAsTheScreenRunWithTheSameAnswers) {
  Tree screen;
  CopyDemo(screen);
  ASSERT_EQ(RunProgram(screen, "14{Down}{Enter}Y{Enter}", DemoOptions()).exitCode, 0);

  Tree batch;
  CopyDemo(batch);
  // The name is in lower case while the result lines show VK2BBS, and the two options use both
  // spellings of a value, --clean=14 and --tag yes. The answers match those in the key script
  // above.
  RunResult r = RunProgram(batch, "", Batch({"--batch", "vk2bbs", "--clean=14", "--tag", "yes"}));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // The whole output is compared, so an extra line, a missing one or another order fails as well
  // as a wrong count.
  EXPECT_EQ(r.output, Lines({"Automatically tag bulletins? [Y]es/[N]o [Q]uit Y",
                             "Header lines in old LST file = 40",
                             "Header lines in capture file = 33",
                             "21 header line(s) removed from VK2BBS.LST file.",
                             "15 new header line(s) added to VK2BBS.LST file.",
                             "Capture file renamed to VK2BB_",
                             "2 new header line(s) added to MSG_PRIV.LST file.",
                             "8 tagged message(s) for download. RXMSG.TPK updated."}));
  EXPECT_EQ(r.errorOutput, "");
  EXPECT_EQ(r.screens.size(), 0u);  // no transcript: nothing was shown
  ExpectFiles(batch, screen.Files());
  EXPECT_EQ(r.keyBuffer, kTpkKeys);  // as after the screen run at the home BBS
}

// A question the command line does not answer gets its default, and says so.
TEST(Batch, AnUnansweredQuestionTakesTheDefault) {
  Tree tree;
  CopyDemo(tree);
  // With no --clean there is no removal, and the exact comparison below also proves that no line
  // about removed headers appears.
  RunResult r = RunProgram(tree, "", Batch({"--batch", "VK2RC"}));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.output, Lines({"Automatically tag bulletins? [Y]es/[N]o [Q]uit N (the default; --tag yes tags them)",
                             "You have new P mail at this BBS; download here? [Y]es/[N]o N (the default; "
                             "--private-mail yes takes it)",
                             "Header lines in capture file = 6",
                             "4 new header line(s) added to VK2RC.LST file.",
                             "Capture file renamed to VK2R_",
                             "3 tagged message(s) for download. RXMSG.TPK updated."}));
  EXPECT_FALSE(tree.Exists("C/TPK/LISTS/MSG_PRIV.LS_"));  // no private-mail pass
  EXPECT_EQ(r.keyBuffer, "");                              // not the home BBS
}

TEST(Batch, ADryRunShowsTheResultsAndPutsEveryFileBack) {
  Tree tree;
  CopyDemo(tree);
  // Taken after the demo is copied and before the run, so the comparison at the end covers
  // changed, added and removed files.
  const auto before = tree.Files();
  RunResult r = RunProgram(tree, "", Batch({"--batch", "VK2BBS", "--clean", "14", "--tag=yes", "--dry-run"}));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(r.output.find("15 new header line(s) would be added to VK2BBS.LST file.\n"), std::string::npos);
  EXPECT_NE(r.output.find("Capture file would be renamed to VK2BB_\n"), std::string::npos);
  EXPECT_NE(r.output.find("Dry run: every file is as it was before the run.\n"), std::string::npos);
  ExpectFiles(tree, before);
  // The same BBS leaves kTpkKeys in the buffer after a real run; a dry run must leave the buffer
  // empty.
  EXPECT_EQ(r.keyBuffer, "");
}

// One way for a batch run to end. The arguments go through Batch() unchanged, and the name also
// becomes the last part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct EndCase {
  const char* name;
  // GoogleTest prints a parameter through this operator; without it a failure would show the raw
  // bytes of the struct.
  friend std::ostream& operator<<(std::ostream& o, const EndCase& c) { return o << c.name; }
  std::vector<std::string> arguments;
  int exitCode;
  std::string errorOutput;  // its first line, with the tree's root as ROOT
};

class BatchEnd : public ::testing::TestWithParam<EndCase> {};

// Every end but a finished run leaves the tree as it was.
TEST_P(BatchEnd, ExitStatusAndItsLine) {
  const EndCase& c = GetParam();
  Tree tree;
  CopyDemo(tree);
  // Only the case refused by the BBS configuration names this file, but each case gets it, and
  // before the snapshot, so that it does not count as a change made by the run.
  fs::copy(fs::path(HDRSIFT_DEMO_DIR) / "VK2BBS.CFG", tree.Cwd() / "VK2BBS.CFG");
  const auto before = tree.Files();
  RunResult r = RunProgram(tree, "", Batch(c.arguments));
  EXPECT_EQ(r.exitCode, c.exitCode) << r.errorOutput;
  // The tree's place differs from run to run, so the expected text says ROOT and the real path is
  // put in here.
  const std::string expected = tree.Rooted(c.errorOutput);
  // Only the first line counts. Without a newline find gives npos and substr takes the whole text,
  // so an empty error output compares as an empty line.
  EXPECT_EQ(r.errorOutput.substr(0, r.errorOutput.find('\n')), expected);
  ExpectFiles(tree, before);
}

// The cases keep the statuses apart: 0 when there is nothing to do, 3 for a BBS that cannot be
// run, 2 for a command line that is wrong in itself.
INSTANTIATE_TEST_SUITE_P(
    Batch, BatchEnd,
    ::testing::Values(
        // An ordinary day for a script: nothing captured, no cleaning asked for.
        EndCase{"NothingToDo",
                {"--batch", "VK3BBS"},
                0,
                "no capture file C:\\TPK\\CAPTURE\\VK3BBS (ROOT/C/TPK/CAPTURE/VK3BBS) and no cleaning: nothing to do"},

        EndCase{"NotAMenuItem",
                {"--batch", "VK9XX"},
                3,
                "hdr-sift: VK9XX is not a BBS of the menu (a sub-directory of C:\\TPK\\LISTS\\)"},
        EndCase{"RefusedByTheBbsConfiguration",
                {"--batch", "VK2RC", "VK2BBS.CFG"},
                3,
                "hdr-sift: VK2BBS.CFG allows only VK2BBS and MSG_PRIV, not VK2RC"},
        EndCase{"UnknownOption", {"--batch", "VK2BBS", "--cleen=3"}, 2,
                "hdr-sift: unknown option '--cleen=3' (see 'hdr-sift --help')"},
        EndCase{"BadValue", {"--batch", "VK2BBS", "--tag", "maybe"}, 2,
                "hdr-sift: option '--tag' needs yes or no, not 'maybe' (see 'hdr-sift --help')"},
        EndCase{"OptionWithoutBatch", {"--clean", "3"}, 2,
                "hdr-sift: option '--clean' belongs to a batch run (--batch BBS) (see 'hdr-sift --help')"}),
    [](const auto& info) { return std::string(info.param.name); });

// --verbose names the messages behind the counts, in number order.
TEST(Batch, VerboseNamesTheMessagesBehindTheCounts) {
  Tree tree;
  CopyDemo(tree);
  RunResult r = RunProgram(tree, "", Batch({"--batch", "VK2BBS", "--clean=14", "--tag=yes", "--verbose"}));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // Gives the numbers listed after one heading, or an empty vector when the heading is absent, so
  // that a missing line shows as a wrong size or list.
  auto numbers = [&](const std::string& what) {
    const std::string head = "Message numbers " + what + ": ";
    size_t at = r.output.find(head);
    if (at == std::string::npos) return std::vector<std::string>{};
    std::vector<std::string> out;
    std::string rest = r.output.substr(at + head.size(), r.output.find('\n', at) - at - head.size());
    // Splits at single spaces. For "542878 542884" the first space is at 6, so k goes from 0 to 7;
    // then no space is found, substr stops at the end of the text and k becomes 13, which ends the
    // loop.
    for (size_t k = 0; k < rest.size();) {
      size_t end = rest.find(' ', k);
      out.push_back(rest.substr(k, end - k));
      k = end == std::string::npos ? rest.size() : end + 1;
    }
    return out;
  };
  const auto removed = numbers("removed from VK2BBS.LST");
  const auto added = numbers("added to VK2BBS.LST");
  // These are the same 21 and 15 that the result lines report for the same options in the first
  // test.
  EXPECT_EQ(removed.size(), 21u);
  EXPECT_EQ(added.size(), 15u);
  // The numbers are compared as text, which agrees with number order only while they have equally
  // many digits, as 542857 and 542885 do.
  EXPECT_TRUE(std::is_sorted(added.begin(), added.end()));
  EXPECT_EQ(added.front(), "542857");
  EXPECT_EQ(numbers("tagged in VK2BBS.LST"), (std::vector<std::string>{"542879", "542880", "542885"}));
  EXPECT_EQ(numbers("added to MSG_PRIV.LST"), (std::vector<std::string>{"542878", "542884"}));
}

// Lines fit for a log: no screen phrase, the cause of the error, and where
// the file is, or what its drive is when it cannot be found.
TEST(Batch, ErrorLinesSayWhatIsWrongAndWhere) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    bool invalidCapture;
    std::string errorOutput;
  } cases[] = {
      {"InvalidCapture", {"--batch", "VK2RC"}, {}, true,
       "Error! C:\\TPK\\CAPTURE\\VK2RC: not a capture of the BBS's list (no line starts as the configuration's "
       "first line of the list) (ROOT/C/TPK/CAPTURE/VK2RC)\n"},
      {"NoDriveC", {"--batch", "VK2BBS"}, {{"HDRSIFT_DRIVE_C", ""}, {"HOME", ""}}, false,
       "Error! No such drive! C: (C: is not mapped: set HDRSIFT_DRIVE_C or name it in the drives file)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    CopyDemo(tree);
    if (c.invalidCapture) tree.Write("C/TPK/CAPTURE/VK2RC", "*** Connected to VK2RC\r\nVK2XYZ de VK2RC BBS>\r\n");
    const auto before = tree.Files();
    RunOptions o = Batch(c.arguments);
    for (const auto& [k, v] : c.environment) o.environment[k] = v;
    RunResult r = RunProgram(tree, "", o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errorOutput, tree.Rooted(c.errorOutput));
    EXPECT_EQ(r.output, "");
    ExpectFiles(tree, before);
  }
}

// A name from a journal reaches the terminal escaped: its control
// characters and every byte that is not UTF-8 text.
TEST(Batch, AJournalsNamesAreEscapedOnTheErrorLine) {
  Tree tree;
  CopyDemo(tree);
  tree.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 2\nrun\tAB\xFF\x1B[2J\a\n");
  RunResult r = RunProgram(tree, "", Batch({"--batch", "VK2BBS"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.errorOutput, tree.Rooted("Error! C:\\TPK\\HDR-SIFT.JNL is not undone: it is for AB\\xFF\\x1B[2J\\x07, "
                                       "not a list here (ROOT/C/TPK/HDR-SIFT.JNL)\n"));
}

// A step that the program does not check itself: exit status 4, the report
// names the DOS status, and the files are put back.
TEST(Batch, ARunTimeErrorIsStatusFourAndPutsTheFilesBack) {
  // Which step ends in a run-time error is not fixed here, so the failure is injected at step 1,
  // 2, 3 and so on until a run ends with status 4. Each try needs a fresh tree, because an earlier
  // run may have finished and changed its files.
  for (int step = 1; step < 300; ++step) {
    Tree tree;
    CopyDemo(tree);
    const auto before = tree.Files();
    RunOptions o = Batch({"--batch", "VK2BBS", "--clean=14", "--tag=yes"});
    o.environment["HDRSIFT_FAIL_STEP"] = std::to_string(step) + ":162";
    RunResult r = RunProgram(tree, "", o);
    if (r.exitCode != 4) continue;
    // Looking backwards from position 0 tests for a prefix only; what follows "at " is left open.
    EXPECT_EQ(r.errorOutput.rfind("Runtime error 162 at ", 0), 0u) << r.errorOutput;
    ExpectFiles(tree, before);
    return;
  }
  ADD_FAILURE() << "no step of the run gave a run-time error";
}

// The screen run's report: the DOS status is the exit status, the report
// is the last line on standard error, and the files are put back.
TEST(Batch, AScreenRunTimeErrorExitsWithItsDosStatus) {
  for (int step = 1; step < 300; ++step) {
    Tree tree;
    CopyDemo(tree);
    const auto before = tree.Files();
    RunOptions o;
    o.environment["HDRSIFT_FAIL_STEP"] = std::to_string(step) + ":162";
    RunResult r = RunProgram(tree, "14{Down}{Enter}Y{Enter}", o);
    if (r.exitCode != 162) continue;
    EXPECT_NE(r.errorOutput.find("Runtime error 162 at "), std::string::npos) << r.errorOutput;
    ExpectFiles(tree, before);
    return;
  }
  ADD_FAILURE() << "no step of the screen run gave a run-time error";
}

// --demo runs on a fresh copy and says where it is; the bundled demo
// stays as it is.
TEST(Options, DemoRunsOnAFreshCopy) {
  Tree tree;
  // Maps each regular file's path to its full bytes, so that a changed, added or removed file of
  // the bundled demo shows in the comparison.
  auto bundled = [] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(HDRSIFT_DEMO_DIR))
      if (e.is_regular_file()) files[e.path().string()] = support::ReadWholeFile(e.path());
    return files;
  };
  const auto before = bundled();
  RunOptions o = Batch({"--demo", "--batch", "VK2BBS", "--clean=14", "--tag=yes"});
  // Sends the temporary copy into this test's own tree, which the check of the copy's parent
  // directory depends on.
  o.environment["TMPDIR"] = tree.root.string();
  RunResult r = RunProgram(tree, "", o);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(r.output.find("15 new header line(s) added to VK2BBS.LST file."), std::string::npos) << r.output;
  const std::string head = "hdr-sift: the demo ran in ";
  ASSERT_EQ(r.errorOutput.rfind(head, 0), 0u) << r.errorOutput;
  // The path runs from the end of the heading to the next space, so the heading is asserted first
  // and the tree's path must hold no space.
  const fs::path copy = r.errorOutput.substr(head.size(), r.errorOutput.find(' ', head.size()) - head.size());
  EXPECT_EQ(copy.parent_path(), tree.root);
  EXPECT_TRUE(fs::exists(copy / "TPK/CAPTURE/VK2BB_"));  // the run was in the copy
  EXPECT_TRUE(fs::exists(copy / "runs.log"));
  EXPECT_EQ(bundled(), before);
}

TEST(Options, HelpAndVersionOnStandardOutput) {
  // The demo is deliberately not copied here: the tree starts empty, so the count of 0 files at
  // the end shows that neither option wrote one.
  Tree tree;
  RunResult help = RunProgram(tree, "", Batch({"--help"}));
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output.rfind("Usage: hdr-sift [--demo] [--log FILE|none] [CONFIG]\n", 0), 0u);
  for (const char* word : {"--batch BBS", "--clean DAYS", "--tag yes|no", "--private-mail yes|no", "--dry-run",
                           "HDRSIFT_DRIVE_A", "NO_COLOR", "128+N", "--batch all", "--check", "--wait", "--settle",
                           "--log", "--verbose", "XDG_STATE_HOME", "75 "})
    EXPECT_NE(help.output.find(word), std::string::npos) << word;
  // Measures each line without its newline. The usage line has its newline at 51, so its length is
  // 51 and the next line starts at 52.
  for (size_t at = 0, end; at < help.output.size(); at = end + 1) {
    end = help.output.find('\n', at);
    EXPECT_LE(end - at, 80u) << help.output.substr(at, end - at);
  }
  RunResult version = RunProgram(tree, "", Batch({"--version"}));
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output.rfind("hdr-sift " HDRSIFT_VERSION "\n", 0), 0u) << version.output;
  EXPECT_EQ(tree.Files().size(), 0u);  // neither reads nor writes a file
}

}  // namespace
}  // namespace scenario
