// Whole runs that end on an error and roll back, and captures with bad input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

const Header kNews{"542869", "B$", "102730", "NEWS", "@WW", "VK3AA", "1223/1655", "Re: MAIN NEWS"};

struct InvalidCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const InvalidCase& c) { return o << c.name; }
  std::string capture;
};

class RunInvalidCaptureTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(RunInvalidCaptureTest, WithoutTheHeadingNothingChangesAndHelpShowsTheCapturePage) {
  Tree tree;
  InstallTree(tree, {"VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"});
  tree.Write(kCapture + "VK2BBS", GetParam().capture);
  tree.Write(kLst, Record(0, "100", 'B', "1", "ALL", "@WW", "VK3AA", "261201", "old"));
  tree.Write(kNum, NumFile(100, 99, 0));
  const auto before = tree.Files();

  // The message's key, a key that leaves the help page, the error line's key.
  RunResult r = RunProgram(tree, "{Down}{Enter}kxx");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const Screen* invalid = FindScreen(r, 24, 9, "Invalid capture file. Press a key");
  ASSERT_NE(invalid, nullptr);
  EXPECT_EQ(invalid->Row(11), "");  // no tagging question for an invalid capture
  EXPECT_NE(FindScreen(r, 1, 24, "Page 4 "), nullptr);
  EXPECT_EQ(r.Beeps(), 1);
  ExpectErrorLine(r, "Error!  C:\\TPK\\CAPTURE\\VK2BBS");
  EXPECT_EQ(tree.Files(), before);
  EXPECT_EQ(r.keyBuffer, "");
}

INSTANTIATE_TEST_SUITE_P(RunInvalidCapture, RunInvalidCaptureTest,
    ::testing::Values(InvalidCase{"Empty", ""},
                      InvalidCase{"HeadingInLowerCase",
                                  CrLf({"msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title", kNews.Line()})},
                      InvalidCase{"HeadingOneCharacterShort", CrLf({kPattern.substr(0, 39), kNews.Line()})},
                      InvalidCase{"HeadingAfterCtrlZ", CrLf({"VK2BBS> L"}) + "\x1A" + CrLf({kPattern, kNews.Line()})}),
    [](const auto& info) { return std::string(info.param.name); });

// A home BBS whose capture holds new private mail, and a private-mail list.
void MailTree(const Tree& tree) {
  InstallTree(tree, {"MSG_PRIV", "VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"});
  tree.Write(kCapture + "VK2BBS",
             Capture({Header{"542901", "PN", "300", "VK2XYZ", "@VK2BBS", "VK3AA", "1222/0800", "Hello"}.Line(),
                      kNews.Line()}));
  tree.Write(kLists + "MSG_PRIV.LST", Record(0x10, "542000", 'P', "1", "VK2XYZ", "@VK2BBS", "VK3AA", "261201", "m"));
  tree.Write(kRx, TagEntry(0, "VK3BBS", "VK3BBS", 7, 1));
  tree.Write(kLists + "TXMSG.TPK", "queued");
}

TEST(RunUploadQueue, PrivatePassRefusedRollsBackTheWholeRun) {
  Tree tree;
  MailTree(tree);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}yx");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error!  Messages for upload. Can't update MSG_PRIV");
  // Every file as it was, the kept backups of the previous run too.
  ExpectFiles(tree, files);
  EXPECT_EQ(r.keyBuffer, "");
}

TEST(RunUploadQueue, PrivateListChosenFromTheMenuIsRefusedBeforeAnythingMoves) {
  Tree tree;
  MailTree(tree);
  tree.Write(kCapture + "MSG_PRIV", Capture({kNews.Line()}));
  const auto before = tree.Files();

  RunResult r = RunProgram(tree, "{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error!  Messages for upload. Can't update MSG_PRIV");
  EXPECT_EQ(tree.Files(), before);
  EXPECT_EQ(r.keyBuffer, "");
}

// A merge run at the home BBS with an old list, a .NUM file, RXMSG.TPK and a
// private-mail list, all of which the run may change.
struct MergeTree {
  std::string oldList = Record(0, "542700", 'B', "1", "ALL", "@WW", "VK3AA", "261201", "one") +
                        Record('R', "542710", 'B', "1", "ALL", "@WW", "VK3AA", "261202", "two");
  std::string num = NumFile(542800, 542798, 3);
  std::string tags = TagEntry(0, "VK3BBS", "VK3BBS", 7, 1) + TagEntry(0, "VK3BBS", "VK3BBS", 8, 2);
  std::string capture = Capture({kNews.Line()});

  void Install(const Tree& tree) const {
    InstallTree(tree, {"MSG_PRIV", "VK2BBS"});
    tree.Write(kLst, oldList);
    tree.Write(kNum, num);
    tree.Write(kRx, tags);
    tree.Write(kCapture + "VK2BBS", capture);
    tree.Write(kLists + "MSG_PRIV.LST", Record(0x10, "1", 'P', "1", "VK2XYZ", "@VK2BBS", "VK3AA", "261201", "m"));
  }
};

TEST(RunRollback, NumberFileOfEightBytesIsAReadErrorOfItsBackup) {
  MergeTree m;
  m.num = NumFile(542800, 542798, 3).substr(0, 8);
  Tree tree;
  m.Install(tree);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error! Disc read error C:\\TPK\\LISTS\\VK2BBS.NU_");
  ExpectFiles(tree, files);
  EXPECT_EQ(r.keyBuffer, "");
}

TEST(RunRollback, ListWithAPartialLastRecordIsAReadErrorOfItsBackup) {
  MergeTree m;
  m.oldList += "x";
  Tree tree;
  m.Install(tree);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error! Disc read error C:\\TPK\\LISTS\\VK2BBS.LS_");
  ExpectFiles(tree, files);
  EXPECT_EQ(r.keyBuffer, "");
}

TEST(RunRollback, TagFileWithAPartialEntryIsAReadErrorOfItsBackup) {
  MergeTree m;
  m.tags += "short";
  Tree tree;
  m.Install(tree);
  tree.Write(kLists + "VK2BBS.LS_", "the previous run's list");
  auto files = tree.Files();

  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error! Disc read error C:\\TPK\\LISTS\\RXMSG.TP_");
  ExpectFiles(tree, files);
  EXPECT_EQ(r.keyBuffer, "");
}

// Out of memory part-way: the list, the capture and the previous run's kept
// backups all come back; and a Q at the question leaves everything too.
TEST(RunRollback, OutOfMemoryAndQuitLeaveThePreviousBackupsAsTheyWere) {
  MergeTree m;
  m.capture = Capture({kNews.Line(), Header{"542870", "B$", "1", "ALL", "@WW", "VK3AA", "1223/1655", "two"}.Line()});
  Tree tree;
  m.Install(tree);
  tree.Write(kLists + "VK2BBS.LS_", "the previous run's list");
  tree.Write(kCapture + "VK2BB_", "the previous capture");
  tree.Write(kLists + "VK2BBS.NU_", "previous NUM");
  const auto files = tree.Files();

  RunOptions small;
  small.environment["HDRSIFT_HEAP"] = std::to_string(1024 + 87);  // room for one header
  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}x", small);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectErrorLine(r, "Error! Out of memory!");
  ExpectFiles(tree, files);

  tree.Write(kTpkCfg, CrLf({"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"}));
  const auto withTags = tree.Files();
  RunResult q = RunProgram(tree, "{Down}{Down}{Enter}qx");
  ASSERT_EQ(q.exitCode, 0) << q.errorOutput;
  ExpectFiles(tree, withTags);
}

// A read-only file is one the user keeps from change: a run that would
// change it, or replace it as a kept backup, stops before anything moves.
TEST(RunRollback, AReadOnlyFileOfTheRunStopsItBeforeAnythingChanges) {
  for (const char* file : {"MSG_PRIV.NUM", "VK2BBS.LST", "RXMSG.TP_"}) {
    SCOPED_TRACE(file);
    MergeTree m;
    Tree tree;
    m.Install(tree);
    tree.Write(kLists + "MSG_PRIV.NUM", NumFile(1, 1, 1));
    tree.Write(kLists + "RXMSG.TP_", "kept");
    ASSERT_EQ(chmod((tree.root / kLists / file).c_str(), 0444), 0);
    auto files = tree.Files();

    RunResult r = RunProgram(tree, "{Down}{Down}{Enter}x");
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    ExpectErrorLine(r, std::string("Error! Access denied C:\\TPK\\LISTS\\") + file);
    ExpectFiles(tree, files);
    struct stat st;
    ASSERT_EQ(stat((tree.root / kLists / file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
  }
}

// A run at the home BBS over the given capture; the list that results.
void ExpectListFromCapture(const Tree& tree, const std::string& capture, int headerLines,
                           const std::vector<std::pair<int64_t, std::string>>& records) {
  tree.Write(kCapture + "VK2BBS", capture);
  auto files = tree.Files();
  RunResult r = RunProgram(tree, "{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  std::string list;
  int64_t highest = records.empty() ? 0 : records.back().first;
  for (const auto& rec : records) list += rec.second;
  files.erase(kCapture + "VK2BBS");
  files[kCapture + "VK2BB_"] = capture;
  files[kLst] = list;
  files[kNum] = NumFile(highest, highest, 0);
  ExpectFiles(tree, files);
  ExpectRows(Final(r), {{9, At(22, "Header lines in capture file = " + std::to_string(headerLines))},
                        {11, At(17, std::to_string(records.size()) + " new header line(s) added to VK2BBS.LST file.")},
                        {13, At(24, "Capture file renamed to VK2BB_")},
                        {15, PressAKeyRow()}});
  EXPECT_EQ(r.keyBuffer, kTpkKeys);
}

TEST(RunBadInput, NulBytesLongLinesAndCtrlZ) {
  Tree tree;
  InstallTree(tree, {"VK2BBS"});
  const Header h1{"542801", "B$", "100", "ALL", "@WW", "VK3AA", "1222/0800", std::string("NUL\0in\0title", 12)};
  const Header h2{"542802", "B$", "100", "ALL", "@WW", "VK3AA", "1222/0801", "Long line"};
  const Header h3{"542803", "B$", "100", "ALL", "@WW", "VK3AA", "1222/0802", "after the long lines"};
  const Header h4{"542804", "B$", "100", "ALL", "@WW", "VK3AA", "1222/0803", "after Ctrl-Z"};
  const Header nulNumber{std::string("5428\0\0", 6), "B$", "100", "ALL", "@WW", "VK3AA", "1222/0804", "bad number"};
  // A line is kept to 80 characters: the title keeps its first 31.
  Header h2Kept = h2;
  h2Kept.title = "Long line" + std::string(22, 'x');
  const std::string capture = CrLf({"VK2BBS> L", kPattern, h1.Line(), std::string(6, '\0') + " B$  junk",
                                    nulNumber.Line(), h2.Line() + std::string(5000, 'x'), std::string(3000, 'x'),
                                    h3.Line()}) +
                              "\x1A" + CrLf({h4.Line()});
  ExpectListFromCapture(tree, capture, 3,
                        {{542801, h1.Rec(0, "261222")}, {542802, h2Kept.Rec(0, "261222")},
                         {542803, h3.Rec(0, "261222")}});
}

// A capture saved on Linux: a bare LF ends a line as CR and CR LF do.
TEST(RunBadInput, LineFeedsAloneEndALineToo) {
  Tree tree;
  InstallTree(tree, {"VK2BBS"});
  const Header h1{"542801", "B$", "100", "ALL", "@WW", "VK3AA", "1222/0800", "after a line feed"};
  const Header h2{"542802", "B$", "100", "ALL", "@WW", "VK3AA", "1222/0801", "after a carriage return"};
  const Header h3{"542803", "B$", "100", "ALL", "@WW", "VK3AA", "1222/0802", "after both"};
  const std::string capture =
      "VK2BBS> L\n" + kPattern + "\n" + h1.Line() + "\r" + h2.Line() + "\r\n" + h3.Line() + "\n";
  ExpectListFromCapture(tree, capture, 3,
                        {{542801, h1.Rec(0, "261222")}, {542802, h2.Rec(0, "261222")}, {542803, h3.Rec(0, "261222")}});
}

TEST(RunBadInput, NumbersBeyondThirtyTwoBitsAreNoHeaderLines) {
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"});
  // A ten-character number field; the other fields five columns further right.
  tree.Write(kCfg, ConfigWithFields({1, 10, 12, 4, 16, 6, 23, 6, 29, 7, 37, 6, 44, 4, 54, 26}));
  auto line = [](const std::string& number, const std::string& title) {
    return Pad(number, 10) + ' ' + Pad("B$", 4) + Pad("100", 6) + ' ' + Pad("NEWS", 6) + Pad("@WW", 7) + ' ' +
           Pad("VK3AA", 6) + ' ' + Pad("1222/0800", 10) + title;
  };
  const std::string capture =
      Capture({line("2147483648", "one too many"), line("4294967296", "two to the 32nd"),
               line("2147483647", "largest"), line("-17", "minus")});
  // The long number runs past its slot: each later field is inserted at its
  // column inside what came before.
  const std::string largest = std::string(1, '\0') + "2147483" + "B" + "6" + "100   " + "4" + "NEWS  " + "@WW    " +
                              "7" + "VK3AA " + " " + "261222" + " " + Pad("largest", 35);
  ExpectListFromCapture(tree, capture, 2,
                        {{-17, Record(0, "-17", 'B', "100", "NEWS", "@WW", "VK3AA", "261222", "minus")},
                         {2147483647, largest}});
}

}  // namespace
}  // namespace scenario
