// --check: what a run would use, whether it could start, and the first
// problem in words a new user can act on; it changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include "harness.h"
#include "run_support.h"
#include "support/bbs_listings.h"
#include "support/whole_file.h"

namespace scenario {
namespace {

using namespace run;

// ROOT stands for the tree, BBSDIR for the folder of the shipped BBS
// configurations that the program finds (the source's, from the build).
std::string WithRoot(std::string text, const Tree& tree) {
  text = tree.Rooted(text);
  for (size_t at; (at = text.find("BBSDIR")) != std::string::npos;) text.replace(at, 6, HDRSIFT_BBS_DIR);
  return text;
}

// A listing of VK3BBS, which has no capture in the demo, as the software
// prints it.
void CaptureFor(const Tree& tree, support::BbsSoftware software) {
  const std::vector<support::ListedMessage> messages = {
      {41523, 'B', 'N', 2140, "NEWS", "WW", "VK3DEF", 12, 19, 9, 12, "WIA News"},
      {41520, 'B', 'N', 1530, "ALL", "", "VK4GHI", 12, 18, 7, 31, "Net control roster"},
      {41519, 'B', 'N', 512, "TECH", "AUS", "VK2ABC", 12, 17, 15, 1, "Antenna parts"},
      {41516, 'B', 'N', 655, "ALL", "VK3", "VK3PQR", 12, 16, 18, 10, "Club meeting"}};
  tree.Write("C/TPK/CAPTURE/VK3BBS", support::ListingCapture(software, messages, {.bbsCall = "VK3BBS"}));
}

std::string LastLine(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  return t.substr(t.find_last_of('\n') + 1);
}

struct CheckCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const CheckCase& c) { return o << c.name; }
  std::function<void(const Tree&, RunOptions&)> setup;
  int exitCode;
  std::string lastLine;   // or empty: the exit status says enough
  std::string alsoShown;  // a line of the report, or empty
};

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, SaysWhetherARunCouldStartAndChangesNothing) {
  const CheckCase& c = GetParam();
  Tree tree;
  CopyDemo(tree);
  RunOptions o = Batch({"--check"});
  if (c.setup) c.setup(tree, o);
  const auto before = tree.Files();
  int fd = -1;
  if (std::string(c.name) == "Busy") {
    fd = open((tree.C() / "TPK").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  RunResult r = RunProgram(tree, "", o);
  if (fd >= 0) close(fd);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
  if (!c.lastLine.empty()) {
    EXPECT_EQ(LastLine(r.output), WithRoot(c.lastLine, tree)) << r.output;
  }
  if (!c.alsoShown.empty()) {
    EXPECT_NE(r.output.find(WithRoot(c.alsoShown, tree) + "\n"), std::string::npos) << r.output;
  }
  EXPECT_EQ(r.errorOutput, "");
  ExpectFiles(tree, before);
}

INSTANTIATE_TEST_SUITE_P(
    Check, CheckTest,
    ::testing::Values(
        CheckCase{"AGoodTree", nullptr, 0, "ok: a run can start",
                  "lists:            C:\\TPK\\LISTS\\ = ROOT/C/TPK/LISTS: there, writable"},
        CheckCase{"TheWaitingCaptures", nullptr, 0, "ok: a run can start",
                  "capture VK2RC:    C:\\TPK\\CAPTURE\\VK2RC: 6 header line(s)"},
        CheckCase{"NoConfiguration", [](const Tree& t, RunOptions&) { fs::remove(t.Cwd() / "HDR-SIFT.CFG"); }, 1,
                  "problem: no configuration file: looked for HDR-SIFT.CFG in ROOT/cwd and in ROOT/C/.config/hdr-sift",
                  "configuration:    none"},
        CheckCase{"AnUnmappedDrive",
                  [](const Tree&, RunOptions& o) {
                    o.environment["HDRSIFT_DRIVE_C"] = "";
                    o.environment["HOME"] = "";
                  },
                  1,
                  "problem: drive C: is not mapped: set HDRSIFT_DRIVE_C to the directory that holds it, or write a "
                  "line \"C: /its/directory\" into the drives file",
                  "drive C:          not mapped"},
        CheckCase{"NoCallSign",
                  [](const Tree& t, RunOptions&) { t.Write("C/TPK/CONFIG.TPK", "FE VK2BBS\r\n"); }, 1,
                  "problem: C:\\TPK\\CONFIG.TPK lacks a MYCALL line or an FE line naming the home BBS",
                  "CONFIG.TPK:       not usable"},
        CheckCase{"NoCaptureDirectory",
                  [](const Tree& t, RunOptions&) { fs::remove_all(t.C() / "TPK/CAPTURE"); }, 1,
                  "problem: capture C:\\TPK\\CAPTURE\\ is missing: make it, or correct its line in the configuration "
                  "file",
                  ""},
        CheckCase{"NoBbsDirectory",
                  [](const Tree& t, RunOptions&) {
                    for (const char* d : {"VK2BBS", "VK2RC", "VK3BBS"}) fs::remove_all(t.C() / "TPK/LISTS" / d);
                  },
                  1, "problem: no BBS directory under C:\\TPK\\LISTS\\: make one sub-directory there for each BBS",
                  ""},
        CheckCase{"Busy", nullptr, 75, "busy: HDR-SIFT is already running on C:\\TPK\\: try again when it has ended", ""},
        CheckCase{"ALinFbbCaptureUnderTheFbb700Configuration",
                  [](const Tree& t, RunOptions&) { CaptureFor(t, support::BbsSoftware::LinFbb); }, 1,
                  "problem: a run of VK3BBS ends with \"Error! C:\\TPK\\CAPTURE\\VK3BBS: not a capture of the BBS's list (no "
                  "line starts as the configuration's first line of the list)\": it is a LinFBB "
                  "listing, which HDR-SIFT.CFG does not read: use BBSDIR/LINFBB.CFG as the advice says",
                  "advice:           copy BBSDIR/LINFBB.CFG to ROOT/cwd/VK3BBS.CFG; hdr-sift VK3BBS.CFG then reads "
                  "it, and --batch all uses it for VK3BBS by itself"},
        CheckCase{"ALinBpqCaptureNamesItsPromptLine",
                  [](const Tree& t, RunOptions&) { CaptureFor(t, support::BbsSoftware::LinBpq); }, 1,
                  "problem: a run of VK3BBS ends with \"Error! C:\\TPK\\CAPTURE\\VK3BBS: not a capture of the BBS's list (no "
                  "line starts as the configuration's first line of the list)\": it is a LinBPQ "
                  "listing, which HDR-SIFT.CFG does not read: use BBSDIR/LINBPQ.CFG as the advice says",
                  "advice:           copy BBSDIR/LINBPQ.CFG to ROOT/cwd/VK3BBS.CFG, with the pattern line \"de "
                  "VK3BBS>\" in place of \"de CALL>\"; hdr-sift VK3BBS.CFG then reads it, and --batch all uses it "
                  "for VK3BBS by itself"},
        CheckCase{"ATreeElsewhereNeedsItsDirectoryLinesInTheCopy",
                  [](const Tree& t, RunOptions& o) {
                    std::string text = ExampleConfigText();
                    for (size_t at; (at = text.find("C:\\TPK\\")) != std::string::npos;) text[at] = 'D';
                    t.Write("cwd/HDR-SIFT.CFG", text);
                    o.environment["HDRSIFT_DRIVE_D"] = t.C().string();
                    CaptureFor(t, support::BbsSoftware::LinFbb);
                  },
                  1, "",
                  "advice:           copy BBSDIR/LINFBB.CFG to ROOT/cwd/VK3BBS.CFG, with the directory lines of "
                  "HDR-SIFT.CFG; hdr-sift VK3BBS.CFG then reads it, and --batch all uses it for VK3BBS by itself"},
        CheckCase{"TheAdviceTaken",
                  [](const Tree& t, RunOptions&) {
                    CaptureFor(t, support::BbsSoftware::LinFbb);
                    fs::copy(fs::path(HDRSIFT_BBS_DIR) / "LINFBB.CFG", t.Cwd() / "VK3BBS.CFG");
                  },
                  0, "ok: a run can start",
                  "capture VK3BBS:   C:\\TPK\\CAPTURE\\VK3BBS: 4 header line(s) (read with VK3BBS.CFG)"},
        CheckCase{"ACaptureNoConfigurationReads",
                  [](const Tree& t, RunOptions&) { t.Write("C/TPK/CAPTURE/VK3BBS", "VK3BBS> L\rNo messages\r"); },
                  1,
                  "problem: a run of VK3BBS ends with \"Error! C:\\TPK\\CAPTURE\\VK3BBS: not a capture of the BBS's list (no "
                  "line starts as the configuration's first line of the list)\": no line of it is the pattern line \"Msg#   TSLD  Dim  To    @ BBS   From   D\" of HDR-SIFT.CFG: capture the "
                  "listing from the BBS's heading line on (its prompt, for a BBS that prints none), or write that line into "
                  "the configuration",
                  "capture VK3BBS:   C:\\TPK\\CAPTURE\\VK3BBS: no line matches the pattern of HDR-SIFT.CFG"},
        CheckCase{"AJournalWaits",
                  [](const Tree& t, RunOptions&) { t.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 2\n"); }, 0,
                  "ok: a run can start",
                  "interrupted run:  C:\\TPK\\HDR-SIFT.JNL waits: the next start puts its files back first"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenario
