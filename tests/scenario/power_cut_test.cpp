// Power cuts under a disc that keeps what was flushed, but may lose any one
// change of a directory that was not flushed yet while it keeps the changes
// made after it. A run is stopped at every file step in turn; each change of
// a name made before that step and not flushed since is then taken back on
// its own, and the next start must leave the tree exactly as before the run
// or exactly as after an undisturbed one: no file of the run left over, no
// journal, no copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

using Image = std::map<std::string, std::string>;

// A name's bytes and modification time, as the disc holds them.
struct Held {
  std::string bytes;
  std::string compared;  // as the tree's images have it: the undo record's identities blanked
  timespec mtime{};
  bool operator==(const Held& o) const { return compared == o.compared; }
};
using Disc = std::map<std::string, Held>;  // by path under the tree's root

bool Outside(const std::string& rel) {
  return rel == "screens.txt" || rel == "keybuffer" || rel == "stderr.txt" || rel == "stdout.txt" ||
         rel.rfind("state/", 0) == 0;
}

Disc ReadDisc(const Tree& tree) {
  const Image image = tree.Files();
  Disc disc;
  for (const auto& e : fs::recursive_directory_iterator(tree.root)) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), tree.root).string();
    if (Outside(rel)) continue;
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto compared = image.find(rel);
    disc[rel] = {bytes.str(), compared == image.end() ? bytes.str() : compared->second, st.st_mtim};
  }
  return disc;
}

// Every file of a fresh tree gets one time, so that trees installed one
// after the other hold the same journal and the same stamps.
void InstallAtOneTime(const Tree& tree) {
  CopyDemo(tree);
  const timespec times[2] = {{1798000000, 0}, {1798000000, 0}};
  for (const auto& e : fs::recursive_directory_iterator(tree.root))
    if (e.is_regular_file()) utimensat(AT_FDCWD, e.path().c_str(), times, 0);
}

// What one step changed in the names: a name made, removed, or given other
// bytes by a rename over it, all in one directory.
struct NameChange {
  std::set<std::string> names;
  std::string directory;  // under the tree's root
};

// A step changed names when a name came or went; bytes written into a file
// that keeps its name are data, not a change of its directory.
bool ChangeOf(const Disc& before, const Disc& after, NameChange& change) {
  bool cameOrWent = false;
  std::set<std::string> names;
  for (const auto& [name, held] : before) {
    auto it = after.find(name);
    if (it == after.end()) cameOrWent = true;
    if (it == after.end() || !(it->second == held)) names.insert(name);
  }
  for (const auto& [name, held] : after)
    if (!before.count(name)) {
      cameOrWent = true;
      names.insert(name);
    }
  if (!cameOrWent) return false;
  std::set<std::string> dirs;
  for (const std::string& n : names) dirs.insert(fs::path(n).parent_path().string());
  if (dirs.size() != 1) return false;  // not one change of one directory
  change.names = names;
  change.directory = *dirs.begin();
  return true;
}

// A line of HDRSIFT_FLUSH_LOG: "STEP dir PATH" or "STEP wait".
struct FlushLine {
  uint64_t step = 0;
  std::string what;
  std::string path;
};

std::vector<FlushLine> ReadFlushLog(const std::string& path) {
  std::vector<FlushLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    FlushLine line;
    fields >> line.step >> line.what;
    std::getline(fields >> std::ws, line.path);
    lines.push_back(line);
  }
  return lines;
}

struct PowerCutCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const PowerCutCase& c) { return o << c.name; }
  std::string keys;
  bool byteCopies = false;
};

const PowerCutCase kPowerCutCases[] = {
    // Cleaning, merge, tagging and a private-mail pass at the home BBS,
    // whose collected mail waits in the current directory.
    {"DemoRun", "14{Down}{Enter}Y{Enter}"},
    {"DemoRunWithByteCopies", "14{Down}{Enter}Y{Enter}", true},
};

class PowerCutTest : public ::testing::TestWithParam<PowerCutCase> {
 protected:
  RunOptions Options(const std::string& failStep) const {
    RunOptions o = DemoOptions(failStep);
    if (GetParam().byteCopies) o.environment["HDRSIFT_NO_LINKS"] = "1";
    return o;
  }
  // The run stopped before file step `step`, or not stopped at 0.
  RunResult StoppedAt(const Tree& tree, uint64_t step) const {
    InstallAtOneTime(tree);
    return RunProgram(tree, GetParam().keys, Options(step ? std::to_string(step) + ":kill" : ""));
  }
};

TEST_P(PowerCutTest, OneLostDirectoryChangeLeavesTheTreeBeforeOrAfterAtTheNextStart) {
  Tree start;
  InstallAtOneTime(start);
  const Image before = start.Files();
  // Beside the run log, outside what the images compare.
  fs::create_directories(start.root / "state");
  const std::string flushLog = (start.root / "state" / "flushes.txt").string();
  RunOptions counted = Options("count");
  counted.environment["HDRSIFT_FLUSH_LOG"] = flushLog;
  RunResult clean = RunProgram(start, GetParam().keys, counted);
  ASSERT_EQ(clean.exitCode, 0) << clean.errorOutput;
  const Image after = start.Files();
  unsigned long long steps = 0;
  const size_t at = clean.errorOutput.find("hdr-sift: ");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(clean.errorOutput.c_str() + at, "hdr-sift: %llu file steps", &steps), 1);

  // The directory flushes, by the step they were made in; the paths are
  // those of the first tree, and every tree has the same below its root.
  std::vector<std::pair<uint64_t, std::string>> flushes;
  for (const FlushLine& line : ReadFlushLog(flushLog))
    if (line.what == "dir") flushes.emplace_back(line.step, fs::relative(line.path, start.root).lexically_normal().string());

  // The disc when the run is stopped before each step; the last is the
  // finished run.
  std::vector<Disc> discs(steps + 2);
  for (uint64_t step = 1; step <= steps + 1; ++step) {
    Tree tree;
    StoppedAt(tree, step <= steps ? step : 0);
    discs[step] = ReadDisc(tree);
  }

  std::set<Image> tried;
  int cuts = 0, restored = 0, finished = 0;
  for (uint64_t stop = 2; stop <= steps + 1; ++stop) {
    for (uint64_t step = 1; step < stop; ++step) {
      NameChange change;
      if (!ChangeOf(discs[step], discs[step + 1], change)) continue;
      const std::string& dir = change.directory;
      bool flushed = false;
      for (const auto& [flushStep, flushedDir] : flushes)
        flushed = flushed || (flushStep > step && flushStep < stop && flushedDir == dir);
      if (flushed) continue;
      // Later changes of the same names depend on this one: it cannot be
      // lost alone.
      bool touchedLater = false;
      for (const std::string& n : change.names) {
        auto was = discs[step + 1].find(n), now = discs[stop].find(n);
        bool same = (was == discs[step + 1].end()) == (now == discs[stop].end()) &&
                    (was == discs[step + 1].end() || was->second == now->second);
        touchedLater = touchedLater || !same;
      }
      if (touchedLater) continue;

      // The disc at `stop` with the change of `step` taken back.
      Disc lost = discs[stop];
      for (const std::string& n : change.names) {
        auto old = discs[step].find(n);
        if (old == discs[step].end()) lost.erase(n);
        else lost[n] = old->second;
      }
      Image image;
      for (const auto& [n, held] : lost) image[n] = held.compared;
      if (!tried.insert(image).second) continue;

      ++cuts;
      SCOPED_TRACE("stopped at step " + std::to_string(stop) + ", the change of step " + std::to_string(step) +
                   " lost in " + dir);
      Tree tree;
      StoppedAt(tree, stop <= steps ? stop : 0);
      for (const std::string& n : change.names) {
        auto old = discs[step].find(n);
        fs::remove(tree.root / n);
        if (old == discs[step].end()) continue;
        tree.Write(n, old->second.bytes);
        const timespec times[2] = {old->second.mtime, old->second.mtime};
        utimensat(AT_FDCWD, (tree.root / n).c_str(), times, 0);
      }
      RunResult again = RunProgram(tree, "{Enter}{AltX}", Options(""));
      EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
      Image now = tree.Files();
      if (now == before) {
        ++restored;
      } else if (now == after) {
        ++finished;
      } else {
        ADD_FAILURE() << "the tree is neither before nor after: " << again.errorOutput;
        ExpectFiles(tree, after);
        return;
      }
    }
  }
  EXPECT_GT(cuts, 10);
  std::cout << GetParam().name << ": " << steps << " file steps, " << flushes.size() << " directory flushes; "
            << cuts << " power cuts: restored " << restored << ", finished " << finished << "\n";
}

INSTANTIATE_TEST_SUITE_P(PowerCut, PowerCutTest, ::testing::ValuesIn(kPowerCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenario

namespace scenario {
namespace {

using namespace run;

// The flushes of a run wait for the disc together where their order allows:
// a run that writes every file of the tree (the list, its .NUM, RXMSG.TPK,
// the private-mail list and .NUM, the capture, the undo record) waits a
// handful of times, not once for each file and directory.
TEST(FlushWaits, ARunThatChangesEveryFileWaitsForTheDiscAtMostSixTimes) {
  // Flushes are asked for together through the kernel's submission ring; a
  // kernel or sandbox without one gets them one by one.
  io_uring_params params{};
  const long ring = syscall(__NR_io_uring_setup, 2, &params);
  if (ring < 0) GTEST_SKIP() << "no io_uring here: the flushes are made one after the other";
  close(int(ring));
  Tree tree;
  CopyDemo(tree);
  fs::create_directories(tree.root / "state");
  const std::string flushLog = (tree.root / "state" / "flushes.txt").string();
  RunOptions o = DemoOptions();
  o.environment["HDRSIFT_FLUSH_LOG"] = flushLog;
  const Image before = tree.Files();
  RunResult r = RunProgram(tree, "14{Down}{Enter}Y{Enter}", o);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const Image after = tree.Files();
  for (const std::string& changed : {kLst, kNum, kRx, kLists + "MSG_PRIV.LST"})
    EXPECT_NE(before.at(changed), after.at(changed)) << changed;
  int waits = 0;
  for (const FlushLine& line : ReadFlushLog(flushLog)) waits += line.what == "wait";
  EXPECT_GT(waits, 0);
  EXPECT_LE(waits, 6);
}

}  // namespace
}  // namespace scenario
