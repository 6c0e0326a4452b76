// The same bytes, whatever the speed: trees of every shape are generated from
// a fixed seed, run through the real program, and every file the run leaves
// (with the screens it showed) is compared with the SHA-256 recorded in
// identity_hashes.txt. Those figures were recorded from the program before
// its list merge was made to stream; a change of any byte fails here.
//
// HDRSIFT_IDENTITY_PRINT=1 prints the figures of the program as it is now,
// in the file's own form, for a change that is meant to alter the bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "harness.h"
#include "run_support.h"
#include "support/sha256.h"
#include "support/whole_file.h"

namespace scenario {
namespace {

using namespace run;

struct IdentityCase {
  const char* name;
  const char* generate;  // generate_tree's arguments after the folder
  const char* keys;
};

// Each shape of capture against a list that takes the streamed merge, and
// lists out of order or repeating numbers, which take the held one. Every
// tree holds killed records, plain headers older than the cut-off, tagged
// ones and new private mail for the home BBS's second pass.
const IdentityCase kCases[] = {
    {"Top", "20000 2000", "14{Down}{Enter}Y{Enter}"},
    {"Below", "20000 2000 --shape below", "14{Down}{Enter}Y{Enter}"},
    {"Spread", "20000 2000 --shape spread", "14{Down}{Enter}Y{Enter}"},
    {"TopNomsg", "20000 2000 --nomsg 16 --seed 7", "14{Down}{Enter}Y{Enter}"},
    {"SpreadNoCleaningNoTags", "8000 3000 --shape spread --nomsg 4 --seed 3", "{Down}{Enter}N{Enter}"},
    {"TopUnordered", "20000 4000 --unordered --seed 5", "14{Down}{Enter}Y{Enter}"},
    {"SpreadUnordered", "12000 2000 --shape spread --unordered", "30{Down}{Enter}Y{Enter}"},
    {"BelowUnordered", "6000 1000 --shape below --unordered --nomsg 2", "14{Down}{Enter}Y{Enter}"},
    // In order, with numbers twice: the first of the range's among them.
    {"BelowRepeats", "20000 2000 --shape below --repeats", "{Down}{Enter}Y{Enter}"},
    {"SpreadRepeats", "20000 4000 --shape spread --repeats --seed 9", "14{Down}{Enter}Y{Enter}"},
};

using Sums = std::map<std::string, std::string>;  // "case path" -> sha256

Sums RecordedSums() {
  Sums sums;
  std::ifstream in(HDRSIFT_IDENTITY_HASHES);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, path, sum;
    if (fields >> name >> path >> sum) sums[name + " " + path] = sum;
  }
  return sums;
}

// What the run left: every file of the tree, its screens and its output.
Sums RunSums(const IdentityCase& c) {
  Tree tree;
  const std::string command =
      std::string(HDRSIFT_GENERATE_TREE) + " " + tree.C().string() + " " + c.generate + " >/dev/null";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << command;
    return {};
  }
  fs::rename(tree.C() / "HDR-SIFT.CFG", tree.Cwd() / "HDR-SIFT.CFG");
  RunResult r = RunProgram(tree, c.keys, DemoOptions());
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  Sums sums;
  for (const auto& [path, bytes] : tree.Files()) sums[std::string(c.name) + " " + path] = support::Sha256Hex(bytes);
  sums[std::string(c.name) + " (screens)"] = support::Sha256Hex(tree.Read("screens.txt"));
  sums[std::string(c.name) + " (output)"] = support::Sha256Hex(r.output);
  return sums;
}

TEST(ByteIdentity, EveryShapeLeavesTheRecordedBytes) {
  const Sums recorded = RecordedSums();
  const bool print = std::getenv("HDRSIFT_IDENTITY_PRINT") != nullptr;
  if (!print) {
    ASSERT_FALSE(recorded.empty()) << "no figures in " << HDRSIFT_IDENTITY_HASHES;
  }
  Sums now;
  for (const IdentityCase& c : kCases) now.merge(RunSums(c));
  if (print) {
    for (const auto& [key, sum] : now) std::cout << key << " " << sum << "\n";
    return;
  }
  for (const auto& [key, sum] : recorded) {
    auto found = now.find(key);
    if (found == now.end()) {
      ADD_FAILURE() << key << ": no such file after the run";
    } else {
      EXPECT_EQ(found->second, sum) << key;
    }
  }
  for (const auto& [key, sum] : now) {
    if (!recorded.count(key)) ADD_FAILURE() << key << ": a file the recorded run did not leave";
  }
}

}  // namespace
}  // namespace scenario
