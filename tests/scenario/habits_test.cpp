// The habits of a Linux command in the screen run.
#include <gtest/gtest.h>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

// Ctrl-C at the menu, the help or a question ends the program as Alt+X
// does; at the question a run has begun, and it is put back.
TEST(LinuxHabits, CtrlCEndsAsAltX) {
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {{"menu", "{x03}"}, {"help", "{F1}{x03}"}, {"question", "14{Down}{Enter}{x03}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    CopyDemo(tree);
    tree.Write("C/TPK/CAPTURE/VK2BB_", "the previous capture");
    const auto before = tree.Files();
    RunResult r = RunProgram(tree, c.keys, DemoOptions());
    EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
    for (int row = 0; row < 25; ++row) EXPECT_EQ(Final(r).Row(row).find("Press a key"), std::string::npos);
    ExpectFiles(tree, before);
    EXPECT_EQ(r.keyBuffer, "");
  }
}

// A configuration file named by its host path is used as written: neither
// upper-cased nor cut, and its name still says which BBS it is for.
TEST(LinuxHabits, AConfigurationFileGivenAsAHostPath) {
  Tree tree;
  CopyDemo(tree);
  fs::create_directories(tree.root / "configs");
  fs::copy(fs::path(HDRSIFT_DEMO_DIR) / "VK2BBS.CFG", tree.root / "configs" / "vk2bbs.cfg");
  RunOptions o = DemoOptions();
  o.arguments = {(tree.root / "configs" / "vk2bbs.cfg").string()};
  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}{AltX}", o);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.screens[0].Text(22, 17, 42), "Using vk2bbs.cfg   Home BBS = VK2BBS      ");
  EXPECT_EQ(r.Beeps(), 1);  // VK2RC is not the file's BBS
}

}  // namespace
}  // namespace scenario
