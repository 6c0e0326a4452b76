// --check: what a run would use, whether it could start, and the first
// problem in words a new user can act on; it changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "harness.h"
#include "platform/seal_sum.h"
#include "run_support.h"
#include "support/bbs_listings.h"
#include "support/whole_file.h"

namespace scenario {
namespace {

using namespace run;

// ROOT stands for the tree, BBSDIR for the folder of the shipped BBS
// configurations that the program finds (the source's, from the build).
std::string WithRoot(std::string text, const Tree& tree) {
  // ROOT is replaced first, by the tree's own method; the loop below then handles BBSDIR. It
  // searches from the start after each replacement, so it ends only as long as HDRSIFT_BBS_DIR
  // does not itself contain the text BBSDIR.
  text = tree.Rooted(text);
  for (size_t at; (at = text.find("BBSDIR")) != std::string::npos;) text.replace(at, 6, HDRSIFT_BBS_DIR);
  return text;
}

// A listing of VK3BBS, which has no capture in the demo, as the software
// prints it.
void CaptureFor(const Tree& tree, support::BbsSoftware software) {
  // Newest first, as in a real listing. The number of messages matters: the case TheAdviceTaken
  // expects "4 header line(s)" from this capture, so a message added or removed here changes that
  // text too.
  const std::vector<support::ListedMessage> messages = {
      {41523, 'B', 'N', 2140, "NEWS", "WW", "VK3DEF", 12, 19, 9, 12, "WIA News"},
      {41520, 'B', 'N', 1530, "ALL", "", "VK4GHI", 12, 18, 7, 31, "Net control roster"},
      {41519, 'B', 'N', 512, "TECH", "AUS", "VK2ABC", 12, 17, 15, 1, "Antenna parts"},
      {41516, 'B', 'N', 655, "ALL", "VK3", "VK3PQR", 12, 16, 18, 10, "Club meeting"}};
  // The call is passed because the listing must be that of VK3BBS: the advice for a LinBPQ capture
  // quotes the prompt line with this call, "de VK3BBS>".
  tree.Write("C/TPK/CAPTURE/VK3BBS", support::ListingCapture(software, messages, {.bbsCall = "VK3BBS"}));
}

// One trailing newline is dropped so that the text after the last remaining one is the last line:
// "a\nb\n" gives "b". With no newline left, find_last_of returns npos, and npos + 1 wraps to 0,
// which yields the whole text; empty text yields an empty string.
std::string LastLine(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  return t.substr(t.find_last_of('\n') + 1);
}

// One state of the demo tree and what --check should say of it. Both expected texts go through
// WithRoot before they are compared, so they may use ROOT and BBSDIR.
struct CheckCase {
  const char* name;
  // Without this, gtest would print a failing parameter as raw bytes; with it the case's name
  // appears.
  friend std::ostream& operator<<(std::ostream& o, const CheckCase& c) { return o << c.name; }
  // Runs on the fresh copy of the demo, before the files are recorded, and may change the tree,
  // the options of the run, or both. Null leaves the demo as it is.
  std::function<void(const Tree&, RunOptions&)> setup;
  int exitCode;
  std::string lastLine;   // or empty: the exit status says enough
  std::string alsoShown;  // a line of the report, or empty
};

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

// Copies the demo, lets the case alter it, runs --check once, and compares the exit status, the
// last line and one line of the report. The comparison of the files at the end holds for the good
// cases as well as the failing ones.
TEST_P(CheckTest, SaysWhetherARunCouldStartAndChangesNothing) {
  const CheckCase& c = GetParam();
  Tree tree;
  CopyDemo(tree);
  RunOptions o = Batch({"--check"});
  if (c.setup) c.setup(tree, o);
  // Taken after the setup, so that the setup's own changes are not mistaken for something --check
  // did.
  const auto before = tree.Files();
  int fd = -1;
  // This case is made here and not in a setup function because the lock lasts only while its
  // descriptor is open, and it has to stay open across the run. The name ties the case to this
  // branch: renaming one without the other leaves the tree unlocked.
  if (std::string(c.name) == "Busy") {
    fd = open((tree.C() / "TPK").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // LOCK_NB makes a lock held elsewhere fail the test at once instead of blocking it.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  RunResult r = RunProgram(tree, "", o);
  if (fd >= 0) close(fd);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
  if (!c.lastLine.empty()) {
    // The whole line is compared, so a case must give the text in full, down to the advice at its
    // end.
    EXPECT_EQ(LastLine(r.output), WithRoot(c.lastLine, tree)) << r.output;
  }
  if (!c.alsoShown.empty()) {
    // The newline appended here ties the expected text to the end of a line; its beginning is not
    // tied, so the text may also be the tail of a longer line.
    EXPECT_NE(r.output.find(WithRoot(c.alsoShown, tree) + "\n"), std::string::npos) << r.output;
  }
  // Problems, too, are part of the report on standard output; nothing may go to the error output
  // even when the status is not 0.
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
                    // All three directories have to go, since the expected problem is that no BBS
                    // directory is left at all.
                    for (const char* d : {"VK2BBS", "VK2RC", "VK3BBS"}) fs::remove_all(t.C() / "TPK/LISTS" / d);
                  },
                  1, "problem: no BBS directory under C:\\TPK\\LISTS\\: make one sub-directory there for each BBS",
                  ""},
        CheckCase{"Busy", nullptr, 75, "busy: HDR-SIFT is already running on C:\\TPK\\: try again when it has ended", ""},
        CheckCase{"ALinFbbCaptureUnderTheFbb700Configuration",
                  [](const Tree& t, RunOptions&) { CaptureFor(t, support::BbsSoftware::LinFbb); }, 1,
                  "problem: a run of VK3BBS ends with \"Error! C:\\TPK\\CAPTURE\\VK3BBS: not a capture of the BBS's "
                  "list (no line starts as the configuration's first line of the list)\": it is a LinFBB "
                  "listing, which HDR-SIFT.CFG does not read: use BBSDIR/LINFBB.CFG as the advice says",
                  "advice:           copy BBSDIR/LINFBB.CFG to ROOT/cwd/VK3BBS.CFG; hdr-sift VK3BBS.CFG then reads "
                  "it, and --batch all uses it for VK3BBS by itself"},
        CheckCase{"ALinBpqCaptureNamesItsPromptLine",
                  [](const Tree& t, RunOptions&) { CaptureFor(t, support::BbsSoftware::LinBpq); }, 1,
                  "problem: a run of VK3BBS ends with \"Error! C:\\TPK\\CAPTURE\\VK3BBS: not a capture of the BBS's "
                  "list (no line starts as the configuration's first line of the list)\": it is a LinBPQ "
                  "listing, which HDR-SIFT.CFG does not read: use BBSDIR/LINBPQ.CFG as the advice says",
                  "advice:           copy BBSDIR/LINBPQ.CFG to ROOT/cwd/VK3BBS.CFG, with the pattern line \"de "
                  "VK3BBS>\" in place of \"de CALL>\"; hdr-sift VK3BBS.CFG then reads it, and --batch all uses it "
                  "for VK3BBS by itself"},
        CheckCase{"ATreeElsewhereNeedsItsDirectoryLinesInTheCopy",
                  [](const Tree& t, RunOptions& o) {
                    std::string text = ExampleConfigText();
                    for (size_t at; (at = text.find("C:\\TPK\\")) != std::string::npos;) text[at] = 'D';
                    t.Write("cwd/HDR-SIFT.CFG", text);
                    // D: is mapped to the very directory that holds the demo's C: files, so the
                    // same tree is found and only the configuration's directory lines differ. That
                    // difference is what makes the advice mention them.
                    o.environment["HDRSIFT_DRIVE_D"] = t.C().string();
                    CaptureFor(t, support::BbsSoftware::LinFbb);
                  },
                  1, "",
                  "advice:           copy BBSDIR/LINFBB.CFG to ROOT/cwd/VK3BBS.CFG, with the directory lines of "
                  "HDR-SIFT.CFG; hdr-sift VK3BBS.CFG then reads it, and --batch all uses it for VK3BBS by itself"},
        CheckCase{"TheAdviceTaken",
                  [](const Tree& t, RunOptions&) {
                    // The steps that the advice in ALinFbbCaptureUnderTheFbb700Configuration
                    // names: the same capture, then the shipped file copied under the BBS's name.
                    // The report must then show that VK3BBS.CFG was used for it.
                    CaptureFor(t, support::BbsSoftware::LinFbb);
                    fs::copy(fs::path(HDRSIFT_BBS_DIR) / "LINFBB.CFG", t.Cwd() / "VK3BBS.CFG");
                  },
                  0, "ok: a run can start",
                  "capture VK3BBS:   C:\\TPK\\CAPTURE\\VK3BBS: 4 header line(s) (read with VK3BBS.CFG)"},
        CheckCase{"ACaptureNoConfigurationReads",
                  [](const Tree& t, RunOptions&) { t.Write("C/TPK/CAPTURE/VK3BBS", "VK3BBS> L\rNo messages\r"); },
                  1,
                  "problem: a run of VK3BBS ends with \"Error! C:\\TPK\\CAPTURE\\VK3BBS: not a capture of the BBS's "
                  "list (no line starts as the configuration's first line of the list)\": no line of it is the "
                  "pattern line \"Msg#   TSLD  Dim  To    @ BBS   From   D\" of HDR-SIFT.CFG: capture the listing from "
                  "the BBS's heading line on (its prompt, for a BBS that prints none), or write that line into the "
                  "configuration",
                  "capture VK3BBS:   C:\\TPK\\CAPTURE\\VK3BBS: no line matches the pattern of HDR-SIFT.CFG"},
        CheckCase{"AJournalWaits",
                  [](const Tree& t, RunOptions&) { t.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 2\n"); }, 0,
                  "ok: a run can start",
                  "interrupted run:  C:\\TPK\\HDR-SIFT.JNL waits: the next start puts its files back first"}),
    [](const auto& info) { return std::string(info.param.name); });

// Mounts made for a case in a mount namespace of this test's own, so that
// neither the machine nor another test sees them; each is taken away before
// its tree goes.
class Mounts {
 public:
  // False where this process may not make mounts (the case is then skipped).
  static bool Private() {
    // A static, so the process leaves its namespace once and later calls reuse the answer. The
    // second call is made only if unshare succeeded; it marks every mount from the root down as
    // private, because a new namespace inherits shared mounts, and through those a mount made here
    // would spread back to the machine.
    static const bool made =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return made;
  }
  // To be called once the mount at this place exists, so that the destructor has no place in its
  // list that was never mounted.
  void Add(const fs::path& where) { made_.push_back(where); }
  // Last made, first removed, so a mount lying inside or on top of an earlier one goes before it.
  // MNT_DETACH takes a mount out of the tree even while something still uses it.
  ~Mounts() {
    for (auto at = made_.rbegin(); at != made_.rend(); ++at) umount2(at->c_str(), MNT_DETACH);
  }

 private:
  std::vector<fs::path> made_;
};

// The directory's contents on a file system of `bytes` more than they take.
void OnSmallDisc(const Tree& tree, const fs::path& dir, uintmax_t bytes, Mounts& mounts) {
  // Beside the directory and not in it: a place inside would be moved along with it and then
  // hidden by the mount. It is under the same root, so a rename is enough.
  const fs::path aside = tree.root / "aside";
  fs::rename(dir, aside);
  fs::create_directory(dir);
  uintmax_t used = 0;
  // An estimate of the space the copy will take, in blocks of 4096 bytes: a file is rounded up to
  // whole blocks and given one more, a directory counts as one. A file of 5000 bytes takes two
  // blocks, 8192, and with the extra one counts 12288; an empty file counts 4096.
  for (const auto& e : fs::recursive_directory_iterator(aside))
    used += e.is_regular_file() ? (e.file_size() + 4095) / 4096 * 4096 + 4096 : 4096;
  const std::string options = "size=" + std::to_string(used + bytes);
  // A failed ASSERT leaves only this function, not the test that called the setup; the test
  // therefore asks HasFatalFailure afterwards.
  ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()), 0);
  mounts.Add(dir);
  // Comes after the mount, so that the files land on the small file system; copied earlier they
  // would lie hidden beneath it.
  fs::copy(aside, dir, fs::copy_options::recursive);
  fs::remove_all(aside);
}

// Binds the directory onto itself and makes that mount read-only. Unlike taking away the write
// permission, this also holds for a test run as root.
void ReadOnlyDirectory(const fs::path& dir, Mounts& mounts) {
  ASSERT_EQ(mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr), 0);
  mounts.Add(dir);
  // A second call is needed because Linux ignores MS_RDONLY when a bind mount is first made. The
  // mount is already in the list by now, so it is removed even if this step fails.
  ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
}

// The path is relative to the tree's root, like kLst and kNum. The mode 0444 leaves reading
// allowed, so the fault shows when something is to be written.
void ReadOnly(const Tree& tree, const std::string& path) { ASSERT_EQ(chmod((tree.root / path).c_str(), 0444), 0); }

// A list far larger than what the demo's run adds to it.
std::string BigList(int records) {
  // The numbers rise from 400000 by one, keeping the list in ascending order and without
  // duplicates; 8000 records end at 407999, still six digits.
  std::string list;
  for (int i = 0; i < records; ++i)
    list += Record(0, std::to_string(400000 + i), 'B', "1000", "ALL", "@WW", "VK2AB", "261120", "An old bulletin");
  return list;
}

// One fault that should stop a run. It needs no exit status of its own: --check must give 1 and
// the run anything but 0.
struct StartCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const StartCase& c) { return o << c.name; }
  std::function<void(const Tree&, Mounts&)> setup;
  // True for a setup that calls mount; such a case is skipped where Mounts::Private says no.
  bool needsMounts;
  std::string problem;  // what the problem line holds
};

class CheckStartTest : public ::testing::TestWithParam<StartCase> {};

// --check says a run cannot start exactly when the run of the same tree
// then fails: each fault is found by --check, and the run then stops at it.
TEST_P(CheckStartTest, ReportsWhatStopsTheRunAndTheRunStops) {
  const StartCase& c = GetParam();
  // needsMounts is asked first, so a case without mounts does not move the process into a new
  // namespace.
  if (c.needsMounts && !Mounts::Private()) GTEST_SKIP() << "no mounts can be made here";
  Tree tree;
  // Declared after the tree and so destroyed before it: the mounts are gone when the tree's
  // directory is removed.
  Mounts mounts;
  CopyDemo(tree);
  c.setup(tree, mounts);
  // A setup that failed halfway has not produced its fault, and running on would only add
  // misleading failures.
  if (::testing::Test::HasFatalFailure()) return;
  const auto before = tree.Files();

  RunResult check = RunProgram(tree, "", Batch({"--check"}));
  EXPECT_EQ(check.exitCode, 1) << check.output;
  const std::string last = LastLine(check.output);
  // rfind with position 0 can match only at the beginning, so this asks whether the line starts
  // with "problem: ".
  EXPECT_EQ(last.rfind("problem: ", 0), 0u) << check.output;
  EXPECT_NE(last.find(WithRoot(c.problem, tree)), std::string::npos) << check.output;
  // Checked before the real run below, which may change files.
  ExpectFiles(tree, before);

  RunResult run = RunProgram(tree, "", Batch({"--batch", "all", "--settle", "0"}));
  EXPECT_NE(run.exitCode, 0) << run.errorOutput;
  // The run's error line is the one --check quotes.
  const size_t from = last.find("\"Error! "), to = last.find("\": ", from);
  // The quoted error runs from the quote before Error! to the quote before the next colon. From a
  // line with "Error! Access denied C:\TPK\LISTS\VK2BBS.LST": it is read-only, the part taken is
  // the text between the two quotes, without them. If no error is quoted, from is npos, the search
  // for the end then finds nothing either, and this one check catches both.
  ASSERT_NE(to, std::string::npos) << last;
  EXPECT_NE(run.errorOutput.find(last.substr(from + 1, to - from - 1)), std::string::npos) << run.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(
    Check, CheckStartTest,
    ::testing::Values(
        StartCase{"AReadOnlyList", [](const Tree& t, Mounts&) { ReadOnly(t, kLst); }, false,
                  "a run of VK2BBS ends with \"Error! Access denied C:\\TPK\\LISTS\\VK2BBS.LST\": it is read-only: "
                  "make it writable (chmod u+w ROOT/C/TPK/LISTS/VK2BBS.LST)"},
        StartCase{"AReadOnlyNumFile", [](const Tree& t, Mounts&) { ReadOnly(t, kNum); }, false,
                  "\"Error! Access denied C:\\TPK\\LISTS\\VK2BBS.NUM\": it is read-only"},
        StartCase{"AReadOnlyTagFile", [](const Tree& t, Mounts&) { ReadOnly(t, kRx); }, false,
                  "\"Error! Access denied C:\\TPK\\LISTS\\RXMSG.TPK\": it is read-only"},
        StartCase{"AReadOnlyKeptCopy",
                  [](const Tree& t, Mounts&) {
                    // The copy is written with the list's own contents before it is made
                    // read-only; the other way round, the write could be refused.
                    t.Write(kLists + "VK2BBS.LS_", t.Read(kLst));
                    ReadOnly(t, kLists + "VK2BBS.LS_");
                  },
                  false, "\"Error! Access denied C:\\TPK\\LISTS\\VK2BBS.LS_\": it is read-only"},
        StartCase{"AReadOnlyCapture", [](const Tree& t, Mounts&) { ReadOnly(t, kCapture + "VK2RC"); }, false,
                  "a run of VK2RC ends with \"Error! Access denied C:\\TPK\\CAPTURE\\VK2RC\": it is read-only"},
        StartCase{"ANameInTwoSpellings", [](const Tree& t, Mounts&) { t.Write(kLists + "vk2bbs.lst", ""); }, false,
                  "a run of VK2BBS ends with \"Error! C:\\TPK\\LISTS\\VK2BBS.LST is there as VK2BBS.LST and as "
                  "vk2bbs.lst\": DOS, and TPK, see one file where this directory holds two: keep one of them"},
        StartCase{"ASymbolicLinkAtARunFile",
                  [](const Tree& t, Mounts&) {
                    // The contents are kept and merely reached through a link, so the kind of file
                    // is the one thing wrong with the .NUM file.
                    t.Write("elsewhere.num", t.Read(kNum));
                    fs::remove(t.root / kNum);
                    fs::create_symlink(t.root / "elsewhere.num", t.root / kNum);
                  },
                  false,
                  "\"Error! Access denied C:\\TPK\\LISTS\\VK2BBS.NUM\": it is not a plain file (a symbolic link, a "
                  "directory, a FIFO or a device), and a run takes only plain files: put the file itself at "
                  "ROOT/C/TPK/LISTS/VK2BBS.NUM"},
        StartCase{"AUsersFileAtARollbackCopysName",
                  [](const Tree& t, Mounts&) { t.Write(kLists + "vk2bbs.ls#", "mine"); }, false,
                  "a run of VK2BBS ends with \"Error! C:\\TPK\\LISTS\\VK2BBS.LS# is in the way: the run needs that "
                  "name\": move that file elsewhere or remove it"},
        StartCase{"ANumFileCutShort", [](const Tree& t, Mounts&) { t.Write(kNum, t.Read(kNum).substr(0, 8)); }, false,
                  "\"Error! Disc read error C:\\TPK\\LISTS\\VK2BBS.NU_\": C:\\TPK\\LISTS\\VK2BBS.NUM is cut short (8 "
                  "bytes, less than 12): copy C:\\TPK\\LISTS\\VK2BBS.NU_ over it if that copy is whole, or remove it "
                  "for the run to make it anew"},
        StartCase{"ATagFileCutShort", [](const Tree& t, Mounts&) { t.Write(kRx, t.Read(kRx).substr(0, 40)); }, false,
                  "\"Error! Disc read error C:\\TPK\\LISTS\\RXMSG.TP_\": C:\\TPK\\LISTS\\RXMSG.TPK is cut short (40 "
                  "bytes, not whole entries of 27): copy C:\\TPK\\LISTS\\RXMSG.TP_ over it if that copy is whole, or "
                  "cut it to its whole entries (truncate -s 27 ROOT/C/TPK/LISTS/RXMSG.TPK)"},
        StartCase{"ADamagedJournal",
                  [](const Tree& t, Mounts&) {
                    // The first two lines have the form JournalWithACopyOfTheList writes; the
                    // third does not, and so the journal as a whole must be rejected.
                    t.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 2\nrun\tVK2BBS\nnonsense\n");
                  },
                  false,
                  "problem: the next start ends with \"Error! C:\\TPK\\HDR-SIFT.JNL is not undone: not a journal of "
                  "this program\": the next start changes nothing and stops"},
        StartCase{"ACurrentDirectoryThatCannotBeWritten",
                  [](const Tree& t, Mounts& m) { ReadOnlyDirectory(t.Cwd(), m); }, true,
                  "cannot be written by this user, and the run writes MSG-PRIV.TMP there"},
        StartCase{"TooLittleRoomForTheNewList",
                  [](const Tree& t, Mounts& m) {
                    // The old list is counted in what the contents take, so the 400 KiB, 409600
                    // bytes, are the room left beside it. A second list of 8000 records of 80
                    // bytes needs 640000 and does not fit.
                    t.Write(kLst, BigList(8000));
                    OnSmallDisc(t, t.C(), 400 * 1024, m);
                  },
                  true, "KiB free: make room there"}),
    [](const auto& info) { return std::string(info.param.name); });

// The journal of a run stopped just after its copies were made, as the
// program writes it: the list and its copy (a link to it).
void JournalWithACopyOfTheList(const Tree& tree) {
  // The size and the modification time go into the journal's file line, so the list must not be
  // written between this call and the run that reads the journal.
  struct stat st;
  ASSERT_EQ(stat((tree.root / kLst).c_str(), &st), 0);
  // A hard link is a second name for the same file, so the list and its copy have the same size
  // and modification time, and making the link changes neither.
  fs::create_hard_link(tree.root / kLst, tree.root / kLists / "VK2BBS.LS#");
  std::string text = "HDR-SIFT journal 2\nrun\tVK2BBS\n";
  text += "file\tf\tl\t1\t" + std::to_string(st.st_size) + "\t" + std::to_string(st.st_mtim.tv_sec) + "\t" +
          std::to_string(st.st_mtim.tv_nsec) + "\tVK2BBS.LST\tVK2BBS.LS#\n";
  // The sum covers the text from the heading to the file line. Anything added to the text has to
  // come before this point; the end and ready lines follow the sum and are not part of it.
  platform::SealSum sum;
  platform::AddToSeal(sum, text.data(), text.size());
  // Sixteen hexadecimal digits, padded with zeros, and the terminating null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)sum.value);
  tree.Write("C/TPK/HDR-SIFT.JNL", text + "end\t1\t" + hex + "\nready\n");
}

// The runs are looked at as they start: after the next start has put an
// interrupted run back, so its copies are in no run's way, and what else
// stops a run is still found.
TEST(CheckWithAJournal, TheRunsAreLookedAtAsTheRecoveryLeavesThem) {
  // A fresh tree for each pass, because the run at the end of a pass uses up the journal and may
  // change the lists.
  for (bool readOnlyNum : {false, true}) {
    SCOPED_TRACE(readOnlyNum ? "a read-only .NUM" : "nothing else");
    Tree tree;
    CopyDemo(tree);
    JournalWithACopyOfTheList(tree);
    // The .NUM file is not named in the journal, so putting the interrupted run back does not
    // concern it and its fault remains for the run to meet.
    if (readOnlyNum) ReadOnly(tree, kNum);
    // Comes before the real run, which removes the journal: --check has to judge the tree while
    // the journal is still waiting.
    RunResult check = RunProgram(tree, "", Batch({"--check"}));
    RunResult run = RunProgram(tree, "", Batch({"--batch", "all", "--settle", "0"}));
    if (readOnlyNum) {
      EXPECT_EQ(check.exitCode, 1) << check.output;
      EXPECT_EQ(LastLine(check.output), "problem: a run of VK2BBS ends with \"Error! Access denied "
                                        "C:\\TPK\\LISTS\\VK2BBS.NUM\": it is read-only: make it writable (chmod u+w " +
                                            (tree.root / kNum).string() + ")");
      EXPECT_NE(run.exitCode, 0) << run.errorOutput;
    } else {
      EXPECT_EQ(check.exitCode, 0) << check.output;
      EXPECT_EQ(LastLine(check.output), "ok: a run can start");
      EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    }
    // Holds in both passes: the journal is dealt with even when the run then stops at the
    // read-only file.
    EXPECT_FALSE(tree.Exists("C/TPK/HDR-SIFT.JNL"));
  }
}

// While another run holds the tree, its journal is the live one of that
// run, not one waiting to be put back.
TEST(CheckBusy, AnotherRunsJournalIsNotAnInterruptedRun) {
  Tree tree;
  CopyDemo(tree);
  // A journal still being written: it has a heading and a run line but no end or ready line. Its
  // state must not matter here, because the lock is what tells a live journal from one left
  // behind.
  tree.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 2\nrun\tVK2BBS\n");
  const int fd = open((tree.C() / "TPK").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Held until the close after the run. If it were released earlier, --check would find the tree
  // free and look into the journal.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  RunResult r = RunProgram(tree, "", Batch({"--check"}));
  close(fd);
  // Busy has a status of its own, 75, apart from the 1 of a problem.
  EXPECT_EQ(r.exitCode, 75) << r.output;
  EXPECT_EQ(LastLine(r.output), "busy: HDR-SIFT is already running on C:\\TPK\\: try again when it has ended");
  const std::string line = "interrupted run:  not looked at: C:\\TPK\\HDR-SIFT.JNL is the journal of the run under way";
  EXPECT_NE(r.output.find(line + "\n"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace scenario
