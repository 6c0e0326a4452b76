// --check: what a run would use, whether it could start, and the first
// problem in words a new user can act on; it changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

std::string WithRoot(std::string text, const Tree& tree) {
  for (size_t at; (at = text.find("ROOT")) != std::string::npos;) text.replace(at, 4, tree.root.string());
  return text;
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
  std::string lastLine;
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
  EXPECT_EQ(LastLine(r.output), WithRoot(c.lastLine, tree)) << r.output;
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
        CheckCase{"AJournalWaits",
                  [](const Tree& t, RunOptions&) { t.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 2\n"); }, 0,
                  "ok: a run can start",
                  "interrupted run:  C:\\TPK\\HDR-SIFT.JNL waits: the next start puts its files back first"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenario
