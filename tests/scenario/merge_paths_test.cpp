// The two ways a BBS's old list is merged must give the same bytes. A list
// in number order is streamed past the sorted new headers; the moment the
// merge meets a record out of order it goes back to the capture's range and
// holds it as nodes. The same generated tree is run twice: once as it is
// (streamed), and once with one killed record out of order at the end of
// the old list, which sends the merge to the held nodes and is itself
// dropped. Every file the two runs write from the merge must be the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

constexpr size_t kRecord = 80;
const std::string kList = "C/TPK/LISTS/VK2BBS.LST";

// The generated tree, ready to run from cwd.
bool Generate(const Tree& tree, const std::string& arguments) {
  const std::string command =
      std::string(HDRSIFT_GENERATE_TREE) + " " + tree.C().string() + " " + arguments + " >/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  fs::rename(tree.C() / "HDR-SIFT.CFG", tree.Cwd() / "HDR-SIFT.CFG");
  return true;
}

// A killed copy of the last record but one, put after the last: its number
// is below the last one's, so the list is no longer in order there, and it
// lies in the capture's range in every shape generated here.
std::string WithKilledRecordOutOfOrder(const std::string& list) {
  std::string record = list.substr(list.size() - 2 * kRecord, kRecord);
  record[0] = 'K';
  return list + record;
}

TEST(MergePaths, TheStreamedAndTheHeldMergeLeaveTheSameFiles) {
  struct Shape {
    const char* generate;
    const char* keys;
  } shapes[] = {
      {"6000 800", "14{Down}{Enter}Y{Enter}"},
      {"6000 800 --shape below", "14{Down}{Enter}Y{Enter}"},
      {"6000 1500 --shape spread --nomsg 6 --seed 4", "14{Down}{Enter}Y{Enter}"},
      {"6000 800 --shape spread --repeats --seed 11", "{Down}{Enter}N{Enter}"},
      {"6000 800 --repeats --seed 2", "30{Down}{Enter}Y{Enter}"},
  };
  // What the merge writes: the list, the tag entries that name its records,
  // the number file and the private-mail list of the second pass.
  const std::vector<std::string> merged = {kList, "C/TPK/LISTS/RXMSG.TPK", "C/TPK/LISTS/VK2BBS.NUM",
                                           "C/TPK/LISTS/MSG_PRIV.LST"};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.generate);
    Tree streamed;
    Tree held;
    ASSERT_TRUE(Generate(streamed, shape.generate));
    ASSERT_TRUE(Generate(held, shape.generate));
    const std::string oldList = streamed.Read(kList);
    ASSERT_GE(oldList.size(), 2 * kRecord);
    held.Write(kList, WithKilledRecordOutOfOrder(oldList));

    const RunResult a = RunProgram(streamed, shape.keys, DemoOptions());
    const RunResult b = RunProgram(held, shape.keys, DemoOptions());
    ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
    ASSERT_EQ(b.exitCode, 0) << b.errorOutput;
    EXPECT_NE(streamed.Read(kList), oldList) << "the run changed nothing";
    for (const std::string& path : merged) {
      SCOPED_TRACE(path);
      ASSERT_EQ(streamed.Exists(path), held.Exists(path));
      EXPECT_TRUE(streamed.Read(path) == held.Read(path)) << "the two merges wrote different bytes";
    }
  }
}

}  // namespace
}  // namespace scenario
