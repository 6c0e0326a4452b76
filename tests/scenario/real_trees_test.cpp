// The guarantee on the trees users really have: names in any case, trees
// moved or copied after a crash, journals that are damaged or planted, files
// in the way, links, FIFOs and other odd files, a closed output pipe, and
// two runs that share a directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "harness.h"
#include "platform/seal_sum.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

const char* const kDemoKeys = "14{Down}{Enter}Y{Enter}";
const std::vector<std::string> kDemoBatch = {"--batch", "VK2BBS", "--clean=14", "--tag=yes"};
const std::string kJournal = "C/TPK/HDR-SIFT.JNL";

using Image = std::map<std::string, std::string>;

// The names with their letters in lower case.
// The undo record ends the line of each file with the spelling it had.
std::string LoweredSpellings(const std::string& record) {
  std::string out;
  for (size_t at = 0, end; (end = record.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = record.substr(at, end - at);
    if (std::count(line.begin(), line.end(), '\t') == 4)
      for (size_t i = line.rfind('\t'); i < line.size(); ++i) line[i] = char(std::tolower((unsigned char)line[i]));
    out += line + "\n";
  }
  return out;
}

Image Lowered(const Image& image) {
  Image out;
  for (const auto& [path, bytes] : image) {
    std::string lower = path;
    // Only below C/: the current directory keeps its spelling.
    if (lower.rfind("C/", 0) == 0)
      for (size_t i = 2; i < lower.size(); ++i) lower[i] = char(std::tolower((unsigned char)lower[i]));
    out[lower] = bytes;
    if (lower.ends_with("hdr-sift.und")) out[lower] = LoweredSpellings(bytes);
  }
  return out;
}

// Every file of the tree, its bytes, and what the run did, after a batch run.
struct Outcome {
  Image before, after;
  RunResult result;
};

Outcome BatchDemo(const Tree& tree, void (*install)(const Tree&), RunOptions options = Batch(kDemoBatch)) {
  install(tree);
  Outcome o;
  o.before = tree.Files();
  o.result = RunProgram(tree, "", options);
  o.after = tree.Files();
  return o;
}

// A DOS name finds its file in any spelling; the files a run makes follow
// the spelling of those they belong to, and no name ends up in two spellings.
TEST(AnySpelling, ALowerCaseTreeGetsTheSameRunInLowerCase) {
  Tree upper, lower;
  Outcome u = BatchDemo(upper, CopyDemo);
  Outcome l = BatchDemo(lower, [](const Tree& t) { CopyDemoSpelled(t, Spelling::Lower); });
  ASSERT_EQ(u.result.exitCode, 0) << u.result.errorOutput;
  ASSERT_EQ(l.result.exitCode, 0) << l.result.errorOutput;
  EXPECT_EQ(l.result.output, u.result.output);
  ExpectFiles(lower, Lowered(u.after));

  // A dry run leaves exactly what was there, in the spelling it had.
  Tree dry;
  RunOptions o = Batch(kDemoBatch);
  o.arguments.push_back("--dry-run");
  Outcome d = BatchDemo(dry, [](const Tree& t) { CopyDemoSpelled(t, Spelling::Lower); }, o);
  ASSERT_EQ(d.result.exitCode, 0) << d.result.errorOutput;
  ExpectFiles(dry, d.before);
}

TEST(AnySpelling, ANameInTwoSpellingsIsRefusedBeforeAnyChange) {
  Tree tree;
  Outcome o = BatchDemo(tree, [](const Tree& t) {
    CopyDemo(t);
    t.Write("C/TPK/LISTS/vk2bbs.lst", "");  // as an earlier fault left it
  });
  EXPECT_EQ(o.result.exitCode, 1);
  EXPECT_EQ(o.result.errorOutput.substr(0, o.result.errorOutput.find(" (")),
            "Error! C:\\TPK\\LISTS\\VK2BBS.LST is there as VK2BBS.LST and as vk2bbs.lst");
  ExpectFiles(tree, o.before);
}

// A copy of a folder as `cp -a` makes it: times and hard links kept.
void CopyTree(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  const std::string command = "cp -a '" + from.string() + "' '" + to.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The tree made a copy of another, as `cp -a` copies it.
void Refresh(const Tree& tree, const Tree& from) {
  CopyTree(from.C(), tree.C());
  CopyTree(from.Cwd(), tree.Cwd());
}

// The demo run killed at its 150th file step, in the private-mail pass.
Image KillDemo(const Tree& tree) {
  CopyDemo(tree);
  RunResult r = RunProgram(tree, kDemoKeys, DemoOptions("150:kill"));
  EXPECT_EQ(r.exitCode, 128 + 9);
  EXPECT_TRUE(tree.Exists(kJournal));
  return tree.Files();
}

// After a crash the tree may be somewhere else: a disc mounted at another
// place, a move, a copy. It is put back where it is, and nothing else is
// touched.
TEST(MovedTrees, AKilledRunIsPutBackWhereTheTreeNowIs) {
  for (bool copied : {false, true}) {
    SCOPED_TRACE(copied ? "copied" : "moved");
    Tree original;
    Tree elsewhere;
    const Image killed = KillDemo(original);
    Tree clean;
    CopyDemo(clean);
    const Image before = clean.Files();
    Refresh(elsewhere, original);
    if (!copied) {
      fs::remove_all(original.C());
      fs::remove_all(original.Cwd());
    }
    RunResult r = RunProgram(elsewhere, "{Enter}{AltX}", DemoOptions());
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    ExpectFiles(elsewhere, before);
    if (copied) {
      EXPECT_EQ(original.Files(), killed);  // the old place stays as it was
    }
  }
}

// A journal as the program writes it, with its check line.
std::string JournalText(const std::string& subject, const std::vector<std::string>& entries,
                        const std::string& after = "ready\n") {
  std::string text = "HDR-SIFT journal 2\nrun\t" + subject + "\n";
  for (const std::string& e : entries) text += e + "\n";
  platform::SealSum sum;
  platform::AddToSeal(sum, text.data(), text.size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)sum.value);
  return text + "end\t" + std::to_string(entries.size()) + "\t" + hex + "\n" + after;
}

struct PlantedCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const PlantedCase& c) { return o << c.name; }
  std::string subject;
  std::string entry;   // ROOT stands for the root of the test's folder
  std::string reason;  // what the error line says after "is not undone: "
};

class PlantedJournalTest : public ::testing::TestWithParam<PlantedCase> {};

// Anyone who can write the main directory can leave a journal there. The
// next start takes it only when it names this tree's run files; otherwise
// it changes nothing, not even inside the tree, and names the journal.
TEST_P(PlantedJournalTest, NamesOutsideTheRunFilesAreRefusedAndNothingChanges) {
  const PlantedCase& c = GetParam();
  Tree tree;
  CopyDemo(tree);
  tree.Write("outside/victim.txt", "the user's own file");
  tree.Write("outside/victim.tx#", "chosen bytes");
  const std::string entry = tree.Rooted(c.entry);
  tree.Write(kJournal, JournalText(c.subject, {entry}));
  const Image before = tree.Files();

  RunResult r = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectFiles(tree, before);
  const std::string line = Final(r).Text(0, 9, 80) + Final(r).Text(0, 10, 80);
  EXPECT_NE(line.find("Error!  C:\\TPK\\HDR-SIFT.JNL is not undone: " + c.reason), std::string::npos) << line;
  for (const Screen& s : r.screens)
    for (const std::string& row : s.rows) EXPECT_EQ(row.find('\x1B'), std::string::npos) << row;
}

INSTANTIATE_TEST_SUITE_P(
    Journals, PlantedJournalTest,
    ::testing::Values(
        PlantedCase{"AbsolutePath", "VK2BBS", "file\tf\tl\t1\t19\t0\t0\tROOT/outside/victim.txt\tROOT/outside/victim.tx#",
                    "it names "},
        PlantedCase{"DotDot", "VK2BBS", "file\tf\tl\t1\t19\t0\t0\t../../../outside/victim.txt\t../../../outside/victim.tx#",
                    "it names ../../../outside/victim.txt, not a file of a run here"},
        PlantedCase{"AnotherListsFile", "VK2BBS", "file\tf\tl\t1\t1\t0\t0\tVK3BBS.LST\tVK3BBS.LS#",
                    "it names VK3BBS.LST, not a file of a run here"},
        PlantedCase{"ListInTheCaptureDirectory", "VK2BBS", "file\tf\tc\t1\t1\t0\t0\tVK2BBS.LST\tVK2BBS.LS#",
                    "it names VK2BBS.LST, not a file of a run here"},
        PlantedCase{"CopyOfAnotherName", "VK2BBS", "file\tf\tl\t1\t1\t0\t0\tVK2BBS.LST\tCONFIG.TPK",
                    "it names CONFIG.TPK as the copy of VK2BBS.LST"},
        PlantedCase{"SubjectThatIsAPath", "..%2F..%2Foutside", "file\tf\tl\t0\t0\t0\t0\tVK2BBS.LST\t-",
                    "it is for ../../outside, not a list here"},
        PlantedCase{"ControlCharactersAreShownEscaped", "VK2BBS", "file\tf\tl\t0\t0\t0\t0\tX%1B[31m.LST\t-",
                    "it names X\\x1B[31m.LST, not a file of a run here"}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal cut short anywhere, as a damaged disc or a hand may leave it:
// the next start puts the tree back only where the journal proves what
// happened; everywhere else it changes nothing and says so.
TEST(CutJournals, AJournalCutAnywhereIsRestoredOnlyWhenWhole) {
  Tree killedTree;
  const Image killed = KillDemo(killedTree);
  Tree clean;
  CopyDemo(clean);
  const Image before = clean.Files();
  const std::string journal = killed.at(kJournal);
  int refused = 0;
  Tree tree;
  Refresh(tree, killedTree);
  for (size_t length = 0; length <= journal.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(journal.size()));
    tree.Write(kJournal, journal.substr(0, length));
    Image cut = tree.Files();
    RunResult r = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    if (length == journal.size()) {
      ExpectFiles(tree, before);
      continue;
    }
    ASSERT_EQ(tree.Files(), cut) << "a cut journal changed the tree";
    EXPECT_EQ(Final(r).Text(1, 9, 7), "Error! ");
    ++refused;
  }
  EXPECT_EQ(refused, int(journal.size()));
}

// Killed while the copies were being made: nothing of the tree has changed,
// so a journal cut anywhere is either proven harmless and removed with the
// copies, or left alone.
TEST(CutJournals, ARunThatNeverBeganComesBackWhateverTheCut) {
  Tree clean;
  CopyDemo(clean);
  const Image before = clean.Files();
  // The first step at which the journal is there without its "ready" line.
  Tree preparing;
  for (int step = 1; step < 100; ++step) {
    fs::remove_all(preparing.C());
    fs::remove_all(preparing.Cwd());
    fs::create_directories(preparing.C());
    fs::create_directories(preparing.Cwd());
    CopyDemo(preparing);
    RunProgram(preparing, kDemoKeys, DemoOptions(std::to_string(step) + ":kill"));
    if (preparing.Exists(kJournal) && preparing.Read(kJournal).find("ready") == std::string::npos &&
        preparing.Exists("C/TPK/LISTS/VK2BBS.LS#"))
      break;
  }
  ASSERT_TRUE(preparing.Exists("C/TPK/LISTS/VK2BBS.LS#"));
  const std::string journal = preparing.Read(kJournal);
  Tree tree;
  bool stale = true;  // a start changed the tree: a fresh copy is needed
  for (size_t length = 0; length <= journal.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    if (stale) Refresh(tree, preparing);
    tree.Write(kJournal, journal.substr(0, length));
    const Image cut = tree.Files();
    RunResult r = RunProgram(tree, "{Enter}{AltX}", DemoOptions());
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    Image now = tree.Files();
    stale = now != cut;
    EXPECT_TRUE(now == before || now == cut) << "neither put back nor left alone";
    if (length == journal.size()) {
      EXPECT_EQ(now, before) << "a whole journal of a run that never began";
    }
  }
}

struct InTheWayCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const InTheWayCase& c) { return o << c.name; }
  std::vector<std::string> files;  // made before the run
  std::string named;               // the name the error line gives
};

class InTheWayTest : public ::testing::TestWithParam<InTheWayCase> {};

// A file of the user's that is named like a rollback copy, a temporary file
// or the journal is never replaced: the run stops before any change.
TEST_P(InTheWayTest, AUsersFileNamedLikeTheRunsOwnStopsTheRun) {
  const InTheWayCase& c = GetParam();
  Tree tree;
  Outcome o = BatchDemo(tree, CopyDemo);  // to know the run does not stop by itself
  ASSERT_EQ(o.result.exitCode, 0);
  Tree blocked;
  CopyDemo(blocked);
  for (const std::string& f : c.files) blocked.Write(f, "the user's own " + f);
  const Image before = blocked.Files();
  RunResult r = RunProgram(blocked, "", Batch(kDemoBatch));
  EXPECT_EQ(r.exitCode, 1);
  const std::string first = r.errorOutput.substr(0, r.errorOutput.find('\n'));
  EXPECT_EQ(first.substr(0, first.find(" (")), "Error! " + c.named + " is in the way: the run needs that name");
  ExpectFiles(blocked, before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, InTheWayTest,
    ::testing::Values(InTheWayCase{"ListCopy", {"C/TPK/LISTS/VK2BBS.LS#"}, "C:\\TPK\\LISTS\\VK2BBS.LS#"},
                      InTheWayCase{"ListCopyInLowerCase", {"C/TPK/LISTS/vk2bbs.ls#"}, "C:\\TPK\\LISTS\\VK2BBS.LS#"},
                      InTheWayCase{"CopyOfAKeptBackup", {"C/TPK/CAPTURE/VK2BB_", "C/TPK/CAPTURE/VK2BB~"},
                                   "C:\\TPK\\CAPTURE\\VK2BB~"},
                      InTheWayCase{"TemporaryName", {"C/TPK/LISTS/RXMSG.TP$"}, "C:\\TPK\\LISTS\\RXMSG.TP$"},
                      InTheWayCase{"CollectedMail", {"cwd/MSG-PRIV.TMP"}, "MSG-PRIV.TMP"}),
    [](const auto& info) { return std::string(info.param.name); });

// What can stand at a file's name besides a regular file.
enum class Odd { Directory, Fifo, Socket, DanglingLink, LinkOutside };

void MakeOdd(const Tree& tree, const std::string& path, Odd kind) {
  const fs::path p = tree.root / path;
  fs::remove(p);
  switch (kind) {
    case Odd::Directory: fs::create_directories(p / "inside"); break;
    case Odd::Fifo: ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); break;
    case Odd::Socket: {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      ASSERT_LT(p.string().size(), sizeof addr.sun_path);
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      close(fd);
      break;
    }
    case Odd::DanglingLink: fs::create_symlink(tree.root / "outside" / "not-there", p); break;
    case Odd::LinkOutside: fs::create_symlink(tree.root / "outside" / "target", p); break;
  }
}

// A directory, FIFO, socket or link at the name of a file the run reads or
// changes is an error of that file before any change; nothing blocks, and
// nothing is written through a link.
TEST(OddFiles, OnlyRegularFilesAreRunFiles) {
  const std::vector<std::string> names = {
      "C/TPK/LISTS/VK2BBS.LST", "C/TPK/CAPTURE/VK2BBS",   "C/TPK/LISTS/VK2BBS.NUM", "C/TPK/LISTS/RXMSG.TPK",
      "C/TPK/LISTS/VK2BBS.LS_", "C/TPK/LISTS/MSG_PRIV.LST", "C/TPK/LISTS/VK2BBS.LS$", "cwd/MSG-PRIV.TMP",
      "C/TPK/HDR-SIFT.JNL"};
  const char* kinds[] = {"directory", "FIFO", "socket", "dangling link", "link to a file outside"};
  for (const std::string& name : names)
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(std::string(kinds[k]) + " at " + name);
      Tree tree;
      CopyDemo(tree);
      tree.Write("outside/target", "a file outside the tree");
      MakeOdd(tree, name, Odd(k));
      const Image before = tree.Files();
      RunResult r = RunProgram(tree, "", Batch(kDemoBatch));
      // A journal that is no file is refused at the start; anything else
      // stops the run.
      EXPECT_NE(r.exitCode, 0) << r.output;
      EXPECT_EQ(r.errorOutput.rfind("Error! ", 0), 0u) << r.errorOutput;
      ExpectFiles(tree, before);
      EXPECT_TRUE(fs::exists(fs::symlink_status(tree.root / name)));
    }
}

// Standard output that nobody reads any more does not stop the run half-way.
TEST(Output, AClosedPipeDoesNotDecideTheFiles) {
  Tree normal, piped;
  Outcome n = BatchDemo(normal, CopyDemo);
  RunOptions o = Batch(kDemoBatch);
  o.closedOutput = true;
  Outcome p = BatchDemo(piped, CopyDemo, o);
  ASSERT_EQ(n.result.exitCode, 0);
  EXPECT_EQ(p.result.exitCode, 0) << p.result.errorOutput;
  EXPECT_EQ(p.after, n.after);
}

// A signal once the run is complete does not undo it: the results stand,
// are printed, and the exit status is 0. Before that, the files are put back
// and standard error says so.
TEST(Output, TheExitStatusOfASignalTellsWhatHappenedToTheFiles) {
  Tree counted;
  RunOptions count = Batch(kDemoBatch);
  count.environment["HDRSIFT_FAIL_STEP"] = "count";
  Outcome c = BatchDemo(counted, CopyDemo, count);
  unsigned long long steps = 0;
  ASSERT_EQ(std::sscanf(c.result.errorOutput.c_str(), "hdr-sift: %llu file steps", &steps), 1);

  Tree late;
  RunOptions lastStep = Batch(kDemoBatch);
  lastStep.environment["HDRSIFT_FAIL_STEP"] = std::to_string(steps) + ":term";
  Outcome l = BatchDemo(late, CopyDemo, lastStep);
  EXPECT_EQ(l.result.exitCode, 0);
  EXPECT_EQ(l.result.output, c.result.output);
  EXPECT_NE(l.result.errorOutput.find("came after the run was complete"), std::string::npos) << l.result.errorOutput;

  Tree early;
  RunOptions midway = Batch(kDemoBatch);
  midway.environment["HDRSIFT_FAIL_STEP"] = std::to_string(steps / 2) + ":term";
  Outcome e = BatchDemo(early, CopyDemo, midway);
  EXPECT_EQ(e.result.exitCode, 128 + 15);
  EXPECT_EQ(e.result.output, "");
  EXPECT_NE(e.result.errorOutput.find("every file was put back"), std::string::npos) << e.result.errorOutput;
  EXPECT_EQ(e.after, e.before);
}

struct SharedCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const SharedCase& c) { return o << c.name; }
  std::string directory;  // held by another run
  std::string named;      // as the error line names it; ROOT for the root
};

class SharedDirectoryTest : public ::testing::TestWithParam<SharedCase> {};

// Two runs that share any directory they write in (two configurations with
// one lists directory, one current directory) do not run at once; the start
// that is refused changes no file at all, not even the other run's
// collected mail in a shared current directory.
TEST_P(SharedDirectoryTest, ASecondRunSharingADirectoryIsRefusedAndChangesNothing) {
  const SharedCase& c = GetParam();
  Tree tree;
  CopyDemo(tree);
  // Another configuration: its own main directory, the same lists.
  std::string other = tree.Read("cwd/HDR-SIFT.CFG");
  const std::string main = "\r\nC:\\TPK\\\r\n";  // the line, not the example in a comment
  other.replace(other.find(main), main.size(), "\r\nC:\\TPK2\\\r\n");
  tree.Write("cwd/VK2BBS.CFG", other);
  tree.MakeDir("C/TPK2");
  tree.Write("C/TPK2/CONFIG.TPK", tree.Read("C/TPK/CONFIG.TPK"));
  tree.Write("cwd/MSG-PRIV.TMP", "the running run's collected mail");
  const Image before = tree.Files();
  int fd = open((tree.root / c.directory).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  std::vector<std::string> args = kDemoBatch;
  args.push_back("VK2BBS.CFG");
  RunResult r = RunProgram(tree, "", Batch(args));
  close(fd);
  const std::string named = tree.Rooted(c.named);
  EXPECT_EQ(r.errorOutput.substr(0, r.errorOutput.find('\n')), "Error! HDR-SIFT is already running on " + named);
  EXPECT_EQ(r.exitCode, 75);
  ExpectFiles(tree, before);
}

INSTANTIATE_TEST_SUITE_P(Directories, SharedDirectoryTest,
                         ::testing::Values(SharedCase{"Main", "C/TPK2", "C:\\TPK2\\"},
                                           SharedCase{"Lists", "C/TPK/LISTS", "C:\\TPK\\LISTS\\"},
                                           SharedCase{"Capture", "C/TPK/CAPTURE", "C:\\TPK\\CAPTURE\\"},
                                           SharedCase{"Current", "cwd", "ROOT/cwd"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file the run replaces keeps its owner, group and mode, also when a run
// as root puts it back from a byte copy: TPK must still be able to write it.
TEST(Owners, ReplacedAndRestoredFilesKeepOwnerGroupAndMode) {
  const bool root = geteuid() == 0;
  const std::vector<std::string> names = {"C/TPK/LISTS/VK2BBS.LST", "C/TPK/LISTS/VK2BBS.NUM",
                                          "C/TPK/LISTS/RXMSG.TPK", "C/TPK/LISTS/MSG_PRIV.LST",
                                          "C/TPK/LISTS/MSG_PRIV.NUM"};
  for (const char* failStep : {"", "140:101"}) {
    SCOPED_TRACE(*failStep ? "rolled back" : "finished");
    Tree tree;
    CopyDemo(tree);
    for (const std::string& n : names) {
      ASSERT_EQ(chmod((tree.root / n).c_str(), 0640), 0);
      if (root) {
        ASSERT_EQ(chown((tree.root / n).c_str(), 1234, 2345), 0);
      }
    }
    RunOptions o = Batch(kDemoBatch);
    o.environment["HDRSIFT_NO_LINKS"] = "1";
    if (*failStep) o.environment["HDRSIFT_FAIL_STEP"] = failStep;
    RunResult r = RunProgram(tree, "", o);
    EXPECT_EQ(r.exitCode, *failStep ? 1 : 0) << r.errorOutput;
    for (const std::string& n : names) {
      struct stat st;
      ASSERT_EQ(stat((tree.root / n).c_str(), &st), 0) << n;
      EXPECT_EQ(st.st_mode & 07777, 0640u) << n;
      if (root) {
        EXPECT_EQ(st.st_uid, 1234u) << n;
        EXPECT_EQ(st.st_gid, 2345u) << n;
      }
    }
  }
}

}  // namespace
}  // namespace scenario
