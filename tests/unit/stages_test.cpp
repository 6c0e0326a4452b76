// The stages of a run, each called in-process on a small tree in a temporary
// drive C: the pre-scan of the capture, the merge of the old list, the read
// of the capture and the rebuild of RXMSG.TPK.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/reporter.h"
#include "base/text.h"
#include "config/run_context.h"
#include "config/run_files.h"
#include "config/terminal_config.h"
#include "lists/capture_reader.h"
#include "lists/dates.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "lists/run_pass.h"
#include "platform/record_file.h"
#include "support/tpk_writers.h"
#include "test_support.h"
#include "tpkfiles/prescan.h"
#include "tpkfiles/tagging.h"

namespace {

namespace fs = std::filesystem;

// Notes what the stages tell the user. The counts that grow while a file is
// read are kept apart from the other events, value by value.
class Recorder final : public Reporter {
 public:
  std::vector<std::string> events;
  std::vector<uint32_t> oldListCounts;
  std::vector<uint32_t> captureCounts;
  RunError helpResult;  // what the help viewer gives back

  void DisplayRefused(bool) override { events.push_back("DisplayRefused"); }
  void ProgramFileChanged() override { events.push_back("ProgramFileChanged"); }
  void ConfigMissing(std::string_view) override { events.push_back("ConfigMissing"); }
  void ExampleConfig(bool) override { events.push_back("ExampleConfig"); }
  void TerminalConfigUnusable(std::string_view, bool) override { events.push_back("TerminalConfigUnusable"); }
  void InterruptedRunRestored(std::string_view) override { events.push_back("InterruptedRunRestored"); }
  void NoBbsDirectories(std::string_view) override { events.push_back("NoBbsDirectories"); }
  void ListNotAllowed(std::string_view) override { events.push_back("ListNotAllowed"); }
  void RunFor(std::string_view) override { events.push_back("RunFor"); }
  void Notice(std::string_view) override { events.push_back("Notice"); }
  void RunEnded() override { events.push_back("RunEnded"); }
  void RunPutBack() override { events.push_back("RunPutBack"); }
  void ConfigurationUsed(std::string_view) override {}
  void MessageNumbers(std::string_view, const std::vector<int32_t>&) override {}
  void RunStarts() override { events.push_back("RunStarts"); }
  void CountStarts(Count count) override {
    events.push_back(count == Count::OldList ? "CountStarts old" : "CountStarts capture");
  }
  void CountSoFar(Count count, uint32_t value) override {
    (count == Count::OldList ? oldListCounts : captureCounts).push_back(value);
  }
  void CaptureCounted() override { events.push_back("CaptureCounted"); }
  Answer Ask(Question) override {
    events.push_back("Ask");
    return Answer::No;
  }
  void PrivateMailSettled() override { events.push_back("PrivateMailSettled"); }
  void InvalidCapture() override { events.push_back("InvalidCapture"); }
  void HeadersRemoved(uint32_t count, std::string_view list) override {
    events.push_back("HeadersRemoved " + std::to_string(count) + " " + std::string(list));
  }
  void HeadersAdded(uint32_t count, std::string_view list) override {
    events.push_back("HeadersAdded " + std::to_string(count) + " " + std::string(list));
  }
  void CaptureRenamed(std::string_view name) override { events.push_back("CaptureRenamed " + std::string(name)); }
  void TaggedForDownload(int count) override { events.push_back("TaggedForDownload " + std::to_string(count)); }
  void HeaderLinesUnread(uint32_t count, const std::vector<std::string>&) override {
    events.push_back("HeaderLinesUnread " + std::to_string(count));
  }
  void DryRunPutBack() override { events.push_back("DryRunPutBack"); }
  void Registered(Registration) override { events.push_back("Registered"); }
  void Error(std::string_view line, std::string_view name) override {
    events.push_back("Error " + std::string(line) + " " + std::string(name));
  }
  void NotPutBack(std::string_view line) override { events.push_back("NotPutBack " + std::string(line)); }
  void Pause() override { events.push_back("Pause"); }
  RunError Help(uint8_t page) override {
    events.push_back("Help " + std::to_string(page));
    return helpResult;
  }
  void Finish() override { events.push_back("Finish"); }
};

// A stage's result in one line: "None", "Quit", "File STATUS NAME[ | NOTE]"
// ("File STATUS TEXT" for a line that names no file) or "RunTime STATUS PLACE".
std::string Show(const RunError& e) {
  switch (e.kind) {
    case RunError::Kind::None: return "None";
    case RunError::Kind::Quit: return "Quit";
    case RunError::Kind::Refused: return "Refused " + e.note;
    case RunError::Kind::File:
      if (e.name.empty()) return "File " + std::to_string(e.status) + " " + e.note;
      return "File " + std::to_string(e.status) + " " + e.name + (e.note.empty() ? "" : " | " + e.note);
    case RunError::Kind::RunTime: return "RunTime " + std::to_string(e.status) + " " + e.place;
  }
  return "?";
}

// A record of an old list as TPK writes it: its mark in column 1, the
// number from column 2, the type at 9, To at 18, the BBS at 24, From at 32,
// the date at 39 and the title at 46.
struct Rec {
  uint8_t mark;
  std::string number;
  std::string date = "051220";
  std::string to = "ALL";
  std::string title = "Old title";
};

HeaderRecord RecordOf(const Rec& r) {
  HeaderRecord out;
  support::RenderRecord({r.mark, r.number, 'B', "102730", r.to, "@WW", "VK3DEF", r.date, r.title}, out.data());
  return out;
}

std::string ListBytes(const std::vector<Rec>& records) {
  std::string bytes;
  for (const Rec& r : records) {
    HeaderRecord h = RecordOf(r);
    bytes.append(h.begin(), h.end());
  }
  return bytes;
}

// A record as its mark and number: ".100" plain, "T" tagged, "N" new mail,
// otherwise the mark's own character ("K120", "P130").
std::string Describe(const HeaderRecord& r) {
  uint8_t mark = uint8_t(r[0]);
  std::string out = mark == kPlainMark ? "." : mark == kTaggedMark ? "T" : mark == kNewMailMark ? "N" : std::string(1, char(mark));
  return out + std::to_string(RecordNumber(r).value);
}

std::string DescribeList(const std::string& bytes) {
  std::string out;
  for (size_t at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
    HeaderRecord r;
    std::copy(bytes.begin() + long(at), bytes.begin() + long(at + kRecordBytes), r.begin());
    out += (out.empty() ? "" : " ") + Describe(r);
  }
  return out;
}

// A captured header line from VK3DEF, in the built-in field layout.
std::string Line(const std::string& number, const std::string& type, const std::string& to,
                 const std::string& date = "1220", const std::string& title = "New title",
                 const std::string& at = "@WW") {
  return unit::CaptureLine(number, type, to, at, "VK3DEF", date, title);
}

const std::string kFirstLine = "Msg#   TSLD  Dim  To    @ BBS   From   Date  Title";

std::string TextLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// A tree with TPK's lists and capture directories, the station VK2XYZ at
// home on VK2BBS, "SALE" excluded and "NEWS" tagged, and a pass over one
// list as the run's set-up starts it, on 15 January 2006.
struct StageFixture : ::testing::Test {
  unit::TempDrive drive;
  RunContext context;
  RunPass pass;
  Recorder report;

  void SetUp() override {
    context.terminal.myCall = "VK2XYZ";
    context.terminal.homeBbs = "VK2BBS";
    context.terminal.exclusionValues = {"SALE  "};
    context.terminal.tagValues = {"NEWS  "};
    DeriveDateFormat(context.config);
    fs::create_directories(drive.root / "TPK/LISTS");
    fs::create_directories(drive.root / "TPK/CAPTURE");
    StartPass("VK2BBS");
  }
  void TearDown() override {
    CloseFiles();
    ClearHeaderList(pass.headers);
  }

  // The private-mail pass takes the collected mail as its capture.
  void StartPass(const std::string& bbs, bool privateMailPass = false) {
    CloseFiles();
    ClearHeaderList(pass.headers);
    pass = RunPass{};
    pass.selectedBbs = bbs;
    pass.privateMailPass = privateMailPass;
    const RunFile mail{kPrivateMailFile, {}, RunDir::Work};
    BuildRunFiles(context.config, bbs, privateMailPass ? mail : CaptureFileOf(context.config, bbs), pass.files,
                  pass.backups);
    pass.privateMail = mail;
    pass.downloadBbs = "VK2BBS";
    pass.cleaning.today = {2006, 1, 15};
  }
  void CleanOlderThan30Days() {
    pass.cleaning.on = true;
    pass.cleaning.days = 30;
    pass.cleaning.cutoff = DateDaysAgo(30, pass.cleaning.today);  // 051216
  }
  // Closes what a stage left open; a created file takes its name.
  void CloseFiles() {
    for (platform::RecordFile* f : {&pass.records.newList, &pass.records.oldBackup})
      if (f->file.fd >= 0) (void)platform::RecordClose(*f);
  }
  std::string Held() {
    std::string out;
    for (const HeaderNode& n : OrderedHeaders(pass.headers)) out += (out.empty() ? "" : " ") + Describe(n.record);
    return out;
  }
  std::string Lists(const std::string& name) const { return "TPK/LISTS/" + name; }
};

// ---- the merge of the old list ----

using MergeTest = StageFixture;

TEST_F(MergeTest, CopiesHoldsAndDropsTheOldRecords) {
  struct Case {
    const char* what;
    const char* bbs;
    bool cleaning;
    int32_t lowestNew;
    std::vector<Rec> old;
    std::string copied;  // the new list as the merge of the old list leaves it
    bool streamed;       // the capture's range is left in the file, in number order
    std::string merged;  // the new list once that range is written, with no new headers
    uint32_t removed;    // with the killed records of the range, dropped as it is written
    uint32_t copiedCount;
  } cases[] = {
      {"without cleaning only killed records go; the capture's range is merged",
       "VK2BBS",
       false,
       200,
       {{kPlainMark, "100", "051101"},
        {kPlainMark, "110", "051220", "SALE"},  // exclusion goes with cleaning
        {kKilledMark, "120"},
        {kTaggedMark, "130", "051101"},
        {kPlainMark, "12x"},  // no number: reads as 0, copied in place
        {kPlainMark, "200", "051101"},
        {kKilledMark, "210"},  // held: it blocks a captured line of its number
        {kPlainMark, "220", "051220", "SALE"}},
       ".100 .110 T130 .0",
       true,
       ".100 .110 T130 .0 .200 .220",
       2,
       4},
      {"cleaning drops old plain and excluded plain records on both sides",
       "VK2BBS",
       true,
       200,
       {{kPlainMark, "100", "051101"},
        {kPlainMark, "110", "051220", "SALE"},
        {kTaggedMark, "120", "051101"},  // marked: kept however old
        {'P', "130", "051101"},
        {kTaggedMark, "140", "051220", "SALE"},  // only plain records are excluded
        {kKilledMark, "150"},
        {kPlainMark, "160", "051216"},  // on the cut-off day: not older
        {kPlainMark, "200", "051215"},
        {kPlainMark, "210", "051220", "SALE"},
        {kTaggedMark, "220", "051101"},
        {kKilledMark, "230"},
        {kPlainMark, "240", "051220"}},
       "T120 P130 T140 .160",
       true,
       "T120 P130 T140 .160 T220 .240",
       6,
       4},
      {"no header lines in the capture: the whole list is below the range",
       "VK2BBS",
       true,
       kNoNewNumber,
       {{kPlainMark, "100"}, {kKilledMark, "110"}, {kPlainMark, "999999"}},
       ".100 .999999",
       false,
       ".100 .999999",
       1,
       2},
      {"the private-mail list is copied whole: no cleaning, '+' becomes 'P'",
       "MSG_PRIV",
       true,
       150,
       {{kPlainMark, "100", "051101"},
        {kKilledMark, "110"},
        {kPlusMark, "120"},
        {kNewMailMark, "130", "051101"},
        {kPlainMark, "200", "051101", "SALE"}},
       ".100 P120 N130 .200",
       false,
       ".100 P120 N130 .200",
       1,
       3},  // new mail is not counted as copied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartPass(c.bbs);
    report = Recorder{};
    if (c.cleaning) CleanOlderThan30Days();
    pass.lowestNewNumber = c.lowestNew;
    const std::string oldBytes = ListBytes(c.old);
    const std::string list = std::string(c.bbs) + ".LST";
    const std::string backup = std::string(c.bbs) + ".LS_";
    drive.Write(Lists(list), oldBytes);

    ASSERT_EQ(Show(MergeOldList(context, pass, report)), "None");
    EXPECT_EQ(pass.oldListStatus, 0);
    EXPECT_EQ(pass.records.streamedZone, c.streamed);
    EXPECT_EQ(Held(), "");  // nothing of an old list in number order is held
    EXPECT_EQ(pass.copiedRecordCount, c.copiedCount);
    EXPECT_EQ(report.events, std::vector<std::string>{"CountStarts old"});
    // Every 256th figure and the last: a short list shows only its length.
    EXPECT_EQ(report.oldListCounts, std::vector<uint32_t>{uint32_t(c.old.size())});
    (void)platform::RecordClose(pass.records.newList);
    EXPECT_EQ(DescribeList(drive.Read(Lists(list))), c.copied);

    StartPass(c.bbs);
    if (c.cleaning) CleanOlderThan30Days();
    pass.lowestNewNumber = c.lowestNew;
    drive.Write(Lists(list), oldBytes);
    ASSERT_EQ(Show(MergeOldList(context, pass, report)), "None");
    bool written = false;
    ASSERT_EQ(Show(MergeNewHeaders(context, pass, written)), "None");
    EXPECT_EQ(written, c.streamed);
    EXPECT_FALSE(pass.records.streamedZone);
    EXPECT_EQ(pass.removedHeaderCount, c.removed);
    EXPECT_EQ(pass.copiedRecordCount, c.copiedCount);  // the range's records are merged, not copied
    CloseFiles();
    EXPECT_EQ(DescribeList(drive.Read(Lists(list))), c.merged);
    EXPECT_EQ(drive.Read(Lists(backup)), oldBytes);  // the old list under its kept-backup name
  }
}

// With the most exclusion values TERMINAL.CFG can give, each is found in each
// of a record's three fields, whether the record is copied below the
// capture's range or merged within it; a field that differs in any of its six
// characters, or that only begins with a value, names none.
TEST_F(MergeTest, EveryExclusionValueIsFoundInEachOfTheThreeFields) {
  context.terminal.exclusionValues.clear();
  for (int i = 0; i < kMaxExclusionValues; ++i)
    context.terminal.exclusionValues.push_back(std::string("X") + char('A' + i) + "7" + char('Z' - i) + "Q" + "1");
  std::string oldBytes, kept;
  int number = 100;
  auto add = [&](const std::string& field, size_t column, bool named) {
    HeaderRecord r = RecordOf({kPlainMark, std::to_string(number)});
    field.copy(r.data() + column - 1, 6);
    oldBytes.append(r.begin(), r.end());
    if (!named) kept += (kept.empty() ? "." : " .") + std::to_string(number);
    ++number;
  };
  for (const std::string& v : context.terminal.exclusionValues) {
    for (size_t column : {18, 25, 32}) {
      add(v, column, true);
      for (size_t k = 0; k < 6; ++k) {
        std::string near = v;
        near[k] = near[k] == 'X' ? 'Y' : 'X';
        add(near, column, false);
      }
      add(v.substr(0, 5) + " ", column, false);
    }
  }
  for (int32_t lowestNew : {kNoNewNumber, 100}) {
    SCOPED_TRACE(lowestNew == 100 ? "merged within the range" : "copied below the range");
    StartPass("VK2BBS");
    CleanOlderThan30Days();
    pass.lowestNewNumber = lowestNew;
    drive.Write(Lists("VK2BBS.LST"), oldBytes);
    ASSERT_EQ(Show(MergeOldList(context, pass, report)), "None");
    bool written = false;
    ASSERT_EQ(Show(MergeNewHeaders(context, pass, written)), "None");
    CloseFiles();
    EXPECT_EQ(DescribeList(drive.Read(Lists("VK2BBS.LST"))), kept);
  }
}

// An old list out of number order where the capture's range begins is held
// as nodes from there on, and the new headers are inserted after its records
// by the list's order rule, as if nothing had been streamed. A number twice
// keeps that rule while streamed: the records of the range's first number
// come out last first, the others in their order.
TEST_F(MergeTest, AnOldListOutOfOrderIsHeldFromTheCapturesRange) {
  struct Case {
    const char* what;
    std::vector<Rec> old;
    bool streamed;       // the range was merged in one pass, none of it held
    std::string list;    // written to the new list by the stages
    std::string held;    // the nodes the pipeline writes after it
    uint32_t copiedCount;
    uint32_t added;      // 200 is not added where the old list holds it
  } cases[] = {
      {"a record below the range after it",
       {{kPlainMark, "100"}, {kPlainMark, "200"}, {kTaggedMark, "150"}, {kPlainMark, "210"}},
       false, ".100 T150", ".200 .205 .210", 2, 1},
      {"a number falling within the range",
       {{kPlainMark, "100"}, {kPlainMark, "220"}, {kPlainMark, "210"}, {kKilledMark, "230"}},
       false, ".100", ".200 .205 .210 .220 K230", 1, 2},
      {"the range's first number twice: the later one goes first, the head's rule",
       {{kPlainMark, "100"}, {kPlainMark, "200", "051220", "ALL", "First"}, {kKilledMark, "200"},
        {kTaggedMark, "200"}, {kPlainMark, "210"}},
       true, ".100 T200 .200 .205 .210", "", 1, 1},
      {"a later number twice keeps its order",
       {{kPlainMark, "100"}, {kPlainMark, "200"}, {kPlainMark, "210"}, {kTaggedMark, "210"}},
       true, ".100 .200 .205 .210 T210", "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartPass("VK2BBS");
    report = Recorder{};
    pass.lowestNewNumber = 200;
    drive.Write(Lists("VK2BBS.LST"), ListBytes(c.old));
    drive.Write("TPK/CAPTURE/VK2BB_", TextLines({kFirstLine, Line("205", "B", "ALL"), Line("200", "B", "ALL")}));
    ASSERT_EQ(Show(MergeOldList(context, pass, report)), "None");
    EXPECT_TRUE(pass.records.streamedZone);
    ASSERT_EQ(Show(ReadCaptureFile(context, pass, report)), "None");
    bool written = !c.streamed;
    ASSERT_EQ(Show(MergeNewHeaders(context, pass, written)), "None");
    EXPECT_EQ(written, c.streamed);
    if (!c.streamed) {
      EXPECT_EQ(Held(), c.held);
    }
    EXPECT_EQ(pass.newHeaderCount, c.added);
    EXPECT_EQ(pass.copiedRecordCount, c.copiedCount);
    EXPECT_EQ(pass.records.oldBackup.file.fd, -1);
    CloseFiles();
    const std::string list = drive.Read(Lists("VK2BBS.LST"));
    EXPECT_EQ(DescribeList(list), c.list);
    if (c.streamed && c.old[1].title == "First") {
      EXPECT_EQ(list.substr(2 * 80 + 45, 5), "First");
    }
  }
}

// The count of the old list on screen: every 256th figure and the last,
// whether the records are read one by one or left in the file for the merge.
TEST_F(MergeTest, TheOldListIsCountedEvery256thRecordAndAtTheEnd) {
  for (int32_t lowestNew : {kNoNewNumber, 300}) {
    SCOPED_TRACE(lowestNew);
    StartPass("VK2BBS");
    report = Recorder{};
    pass.lowestNewNumber = lowestNew;
    std::vector<Rec> old;
    for (int n = 1; n <= 600; ++n) old.push_back({kPlainMark, std::to_string(n)});
    drive.Write(Lists("VK2BBS.LST"), ListBytes(old));
    ASSERT_EQ(Show(MergeOldList(context, pass, report)), "None");
    EXPECT_EQ(report.oldListCounts, (std::vector<uint32_t>{256, 512, 600}));
    CloseFiles();
  }
}

TEST_F(MergeTest, MissingOrUnreadableOldList) {
  struct Case {
    const char* what;
    std::function<void(StageFixture&)> prepare;
    bool noCapture;
    std::string result;
    uint16_t oldListStatus;
    bool listMade;  // VK2BBS.LST is there, empty, once the pass closes it
  } cases[] = {
      {"no old list: the new list starts empty", [](StageFixture&) {}, false, "None", 2, true},
      {"no old list in a cleaning-only run", [](StageFixture&) {}, true, "File 2 C:\\TPK\\LISTS\\VK2BBS.LST", 2,
       false},
      {"the list is a directory",
       [](StageFixture& f) { fs::create_directories(f.drive.root / "TPK/LISTS/VK2BBS.LST"); }, false,
       "File 5 C:\\TPK\\LISTS\\VK2BBS.LST", 5, false},
      {"the old list ends in a short record",
       [](StageFixture& f) {
         f.drive.Write(f.Lists("VK2BBS.LST"), ListBytes({{kPlainMark, "100"}}) + std::string(40, ' '));
       },
       false, "File 100 C:\\TPK\\LISTS\\VK2BBS.LS_", 0, false},
      {"no lists directory: the new list cannot be made",
       [](StageFixture& f) { fs::remove_all(f.drive.root / "TPK/LISTS"); }, false,
       "File 3 C:\\TPK\\LISTS\\VK2BBS.LST", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive.root / "TPK/LISTS");
    fs::create_directories(drive.root / "TPK/LISTS");
    StartPass("VK2BBS");
    report = Recorder{};
    pass.noCapture = c.noCapture;
    pass.lowestNewNumber = 50;
    c.prepare(*this);
    EXPECT_EQ(Show(MergeOldList(context, pass, report)), c.result);
    EXPECT_EQ(pass.oldListStatus, c.oldListStatus);
    CloseFiles();
    if (c.listMade) {
      EXPECT_TRUE(drive.Exists(Lists("VK2BBS.LST")));
      EXPECT_EQ(drive.Read(Lists("VK2BBS.LST")), "");
      EXPECT_TRUE(report.events.empty());  // no old list, nothing counted
    }
  }
}

// The three stages of a pass over a BBS list in the run's order: the
// capture's range decides which old records are held, and the captured
// headers merge around them without replacing one.
TEST_F(MergeTest, PrescanMergeAndCaptureTogether) {
  CleanOlderThan30Days();
  const std::string oldBytes = ListBytes({{kPlainMark, "100"},
                                          {kPlainMark, "110", "051101"},
                                          {kTaggedMark, "120", "051101"},
                                          {kKilledMark, "130"},
                                          {kPlainMark, "140", "051220", "SALE"},
                                          {kPlainMark, "200"},
                                          {kPlainMark, "210", "051101"},
                                          {kKilledMark, "220"},
                                          {kTaggedMark, "230", "051101"}});
  drive.Write(Lists("VK2BBS.LST"), oldBytes);
  drive.Write("TPK/CAPTURE/VK2BBS", TextLines({kFirstLine, Line("250", "B", "ALL"), Line("240", "B", "ALL"),
                                               Line("230", "B", "ALL"), Line("220", "B", "ALL"),
                                               Line("210", "B", "ALL", "1101"), Line("200", "B", "ALL")}));

  ASSERT_EQ(Show(PrescanCapture(context, pass, report)), "None");
  EXPECT_TRUE(pass.captureValid);
  EXPECT_EQ(pass.lowestNewNumber, 200);
  EXPECT_EQ(pass.highestNewNumber, 250);
  ASSERT_EQ(Show(MergeOldList(context, pass, report)), "None");
  EXPECT_TRUE(pass.records.streamedZone);  // from 200 on the old list waits in its file
  ASSERT_EQ(Show(ReadCaptureFile(context, pass, report)), "None");
  // The captured headers alone, but for 210: dated before the cut-off, it
  // does not enter the list that cleaning took it from.
  EXPECT_EQ(Held(), ".200 .220 .230 .240 .250");
  EXPECT_NE(pass.records.oldBackup.file.fd, -1);
  bool written = false;
  ASSERT_EQ(Show(MergeNewHeaders(context, pass, written)), "None");
  EXPECT_TRUE(written);

  // 230, 220 (killed) and 200 are the old list's; 210 was cleaned from the
  // old list and does not come back from the capture.
  EXPECT_EQ(pass.newHeaderCount, 2u);
  EXPECT_EQ(pass.removedHeaderCount, 5u);  // with the killed 220, dropped as the list is written
  EXPECT_EQ(pass.records.oldBackup.file.fd, -1);  // the merge closed the old list
  EXPECT_EQ(report.events, (std::vector<std::string>{"CountStarts old", "CountStarts capture", "CaptureCounted"}));
  EXPECT_EQ(report.oldListCounts, std::vector<uint32_t>{9});
  EXPECT_EQ(report.captureCounts, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
  CloseFiles();
  const std::string merged = drive.Read(Lists("VK2BBS.LST"));
  EXPECT_EQ(DescribeList(merged), ".100 T120 .200 T230 .240 .250");
  ASSERT_EQ(merged.size(), 6u * 80);
  EXPECT_EQ(merged.substr(2 * 80 + 45, 9), "Old title");
  EXPECT_EQ(merged.substr(3 * 80 + 38, 6), "051101");  // tagged: kept whatever its age
  EXPECT_EQ(merged.substr(5 * 80 + 45, 9), "New title");
  EXPECT_EQ(drive.Read(Lists("VK2BBS.LS_")), oldBytes);
  EXPECT_FALSE(drive.Exists("TPK/CAPTURE/VK2BBS"));
  EXPECT_TRUE(drive.Exists("TPK/CAPTURE/VK2BB_"));
}

// ---- the read of the capture ----

using CaptureTest = StageFixture;

TEST_F(CaptureTest, TakesTheHeaderLinesAfterTheFirstLine) {
  const std::vector<std::string> body = {
      Line("300", "B", "ALL"),
      Line("299", "PN", "VK2XYZ"),  // private mail is not a BBS list's
      Line("298", "B", "SALE"),     // excluded
      "-- more --",                 // not a header line: not counted
      Line("300", "B", "ALL", "1220", "Again"),  // a number already held
      Line("297", "A", "ALL"),
      Line("296", "B", "NEWS"),
  };
  std::vector<std::string> withFirstLine = {Line("50", "B", "ALL"), kFirstLine};
  withFirstLine.insert(withFirstLine.end(), body.begin(), body.end());
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool autoTag;
    std::string held;
    uint32_t added;
    std::vector<uint32_t> counts;
  } cases[] = {
      {"lines before the first line are passed over", withFirstLine, false, ".296 .300", 2,
       {0, 1, 2, 3, 3, 4, 5, 6}},
      {"tagging answered yes marks the tagged ones", withFirstLine, true, "T296 .300", 2, {0, 1, 2, 3, 3, 4, 5, 6}},
      {"a capture without the first line gives nothing", body, false, "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartPass("VK2BBS");
    report = Recorder{};
    pass.autoTag = c.autoTag;
    drive.Write("TPK/CAPTURE/VK2BB_", TextLines(c.lines));
    ASSERT_EQ(Show(ReadCaptureFile(context, pass, report)), "None");
    EXPECT_EQ(Held(), c.held);
    EXPECT_EQ(pass.newHeaderCount, c.added);
    EXPECT_EQ(report.captureCounts, c.counts);
    EXPECT_EQ(report.events, (std::vector<std::string>{"CountStarts capture", "CaptureCounted"}));
    // Of two lines of one number the first one's record is held.
    if (!c.held.empty()) {
      EXPECT_EQ(std::string(OrderedHeaders(pass.headers).back().record.data() + 45, 9), "New title");
    }
  }
}

// In the private-mail pass the collected mail is checked against the tail of
// the old private-mail list, from the first record the merge did not count
// as copied; the pass counts nothing on the screen.
TEST_F(CaptureTest, PrivateMailPassSkipsMailInTheOldListsTail) {
  StartPass("MSG_PRIV", true);
  drive.Write(Lists("MSG_PRIV.LST"), ListBytes({{kPlainMark, "5", "051220", "VK2XYZ"},
                                                {kNewMailMark, "7", "051220", "VK2XYZ"},
                                                {kKilledMark, "8", "051220", "VK2XYZ"}}));
  ASSERT_EQ(Show(MergeOldList(context, pass, report)), "None");
  EXPECT_EQ(pass.copiedRecordCount, 1u);  // the tail starts at 7
  drive.Write("MSG-PRIV.TM_", TextLines({kFirstLine, Line("9", "PN", "VK2XYZ"), Line("7", "PN", "VK2XYZ"),
                                         Line("8", "PN", "VK2XYZ"), Line("5", "PN", "VK2XYZ"),
                                         Line("10", "PN", "VK2ABC")}));
  ASSERT_EQ(Show(ReadCaptureFile(context, pass, report)), "None");
  // 5 lies before the tail and is taken again; 10 is another station's.
  EXPECT_EQ(Held(), "N5 N9");
  EXPECT_EQ(pass.newHeaderCount, 2u);
  EXPECT_EQ(report.events, std::vector<std::string>{"CountStarts capture"});
  EXPECT_TRUE(report.oldListCounts.empty());
  EXPECT_TRUE(report.captureCounts.empty());
  EXPECT_EQ(pass.records.oldBackup.file.fd, -1);
  CloseFiles();
  EXPECT_EQ(DescribeList(drive.Read(Lists("MSG_PRIV.LST"))), ".5 N7");
}

TEST_F(CaptureTest, UnreadableFiles) {
  struct Case {
    const char* what;
    std::function<void(StageFixture&)> prepare;
    std::string result;
  } cases[] = {
      {"no capture under its kept-backup name", [](StageFixture&) {}, "RunTime 2 capture open"},
      {"the capture is a directory",
       [](StageFixture& f) { fs::create_directories(f.drive.root / "TPK/CAPTURE/VK2BB_"); },
       "RunTime 5 capture open"},
      {"the old private-mail list ends in a short record",
       [](StageFixture& f) {
         f.StartPass("MSG_PRIV", true);
         f.drive.Write(f.Lists("MSG_PRIV.LS_"), ListBytes({{kNewMailMark, "7"}}) + "short");
         ASSERT_EQ(platform::RecordOpen(f.pass.records.oldBackup, f.pass.backups.list.Name(), kRecordBytes), 0);
         f.pass.oldListStatus = 0;
         f.drive.Write("MSG-PRIV.TM_", TextLines({kFirstLine, Line("9", "PN", "VK2XYZ")}));
       },
       "File 100 C:\\TPK\\LISTS\\MSG_PRIV.LS_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartPass("VK2BBS");
    c.prepare(*this);
    EXPECT_EQ(Show(ReadCaptureFile(context, pass, report)), c.result);
    EXPECT_EQ(Held(), "");
  }
}

// ---- the pre-scan ----

using PrescanTest = StageFixture;

TEST_F(PrescanTest, FindsTheRangeAndCollectsNewPrivateMail) {
  const std::string newMail = Line("250", "PN", "VK2XYZ");
  const std::string newBulletin = Line("280", "BN", "VK2XYZ");
  const std::vector<std::string> lines = {
      Line("100", "PN", "VK2XYZ"),  // before the first line
      kFirstLine,
      Line("300", "B", "ALL"),
      newMail,
      Line("260", "PY", "VK2XYZ"),  // read already
      Line("270", "PN", "VK2ABC"),  // another station's
      newBulletin,                  // only the new mark and the addressee count
      "-- more --",
  };
  struct Case {
    const char* what;
    const char* bbs;
    bool privateMailPass;
    bool captureThere;
    bool valid;
    uint32_t headerLines;
    int32_t lowest, highest;
    bool newMail;
    std::string mailFile;  // MSG-PRIV.TMP; empty: not made
  } cases[] = {
      {"a BBS's capture", "VK2BBS", false, true, true, 5, 250, 300, true,
       TextLines({kFirstLine.substr(0, 40), newMail, newBulletin})},
      {"the private-mail list's own capture collects nothing", "MSG_PRIV", false, true, true, 5, 250, 300, false, ""},
      {"nor does the private-mail pass", "MSG_PRIV", true, true, true, 5, 250, 300, false, ""},
      {"no capture: nothing to do", "VK2BBS", false, false, false, 0, kNoNewNumber, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartPass(c.bbs, c.privateMailPass);
    report = Recorder{};
    for (const char* name : {"MSG-PRIV.TMP", "MSG-PRIV.TM_", "TPK/CAPTURE"}) fs::remove_all(drive.root / name);
    fs::create_directories(drive.root / "TPK/CAPTURE");
    const std::string capture = c.privateMailPass ? "MSG-PRIV.TMP" : "TPK/CAPTURE/" + std::string(c.bbs);
    const std::string backup = MarkedName(capture, '_');
    if (c.captureThere) drive.Write(capture, TextLines(lines));

    ASSERT_EQ(Show(PrescanCapture(context, pass, report)), "None");
    EXPECT_EQ(pass.captureValid, c.valid);
    EXPECT_EQ(pass.captureHeaderLines, c.headerLines);
    EXPECT_EQ(pass.lowestNewNumber, c.lowest);
    EXPECT_EQ(pass.highestNewNumber, c.highest);
    EXPECT_EQ(pass.newPrivateMail, c.newMail);
    EXPECT_TRUE(report.events.empty());
    if (!c.privateMailPass) {
      EXPECT_EQ(drive.Read("MSG-PRIV.TMP"), c.mailFile);
    }
    EXPECT_EQ(drive.Exists(capture), false);
    EXPECT_EQ(drive.Read(backup), c.captureThere ? TextLines(lines) : "");  // moved to its kept-backup name
  }
}

TEST_F(PrescanTest, RefusalsAndUnreadableFiles) {
  const std::string valid = TextLines({kFirstLine, Line("300", "PN", "VK2XYZ")});
  struct Case {
    const char* what;
    const char* bbs;
    std::string capture;  // written as the capture file
    std::function<void(StageFixture&)> prepare;
    std::string result;
    std::vector<std::string> events;
    bool captureMoved;
  } cases[] = {
      {"a capture without the first line", "VK2BBS", TextLines({Line("300", "B", "ALL")}), [](StageFixture&) {},
       "File 0 C:\\TPK\\CAPTURE\\VK2BBS", {"InvalidCapture", "Help 4"}, true},
      {"Ctrl-C in the help it opens", "VK2BBS", TextLines({Line("300", "B", "ALL")}),
       [](StageFixture& f) { f.report.helpResult = QuitByUser(); }, "Quit", {"InvalidCapture", "Help 4"}, true},
      {"uploads wait for the private-mail list", "MSG_PRIV", valid,
       [](StageFixture& f) { f.drive.Write(f.Lists("TXMSG.TPK"), "reply"); },
       "File 0 Messages for upload. Can't update MSG_PRIV", {}, false},
      {"the upload queue cannot be looked at", "MSG_PRIV", valid,
       [](StageFixture& f) { fs::create_directories(f.drive.root / "TPK/LISTS/TXMSG.TPK"); },
       "File 5 C:\\TPK\\LISTS\\TXMSG.TPK", {}, false},
      {"the capture is a directory", "VK2BBS", "",
       [](StageFixture& f) { fs::create_directories(f.drive.root / "TPK/CAPTURE/VK2BBS"); },
       "File 5 C:\\TPK\\CAPTURE\\VK2BBS", {}, false},
      {"the collected mail cannot be made", "VK2BBS", valid,
       [](StageFixture& f) { f.pass.privateMail = {"C:\\NODIR\\MSG-PRIV.TMP", {}, RunDir::Work}; },
       "File 3 C:\\NODIR\\MSG-PRIV.TMP", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive.root / "TPK");
    fs::create_directories(drive.root / "TPK/LISTS");
    fs::create_directories(drive.root / "TPK/CAPTURE");
    StartPass(c.bbs);
    report = Recorder{};
    const std::string capture = "TPK/CAPTURE/" + std::string(c.bbs);
    if (!c.capture.empty()) drive.Write(capture, c.capture);
    c.prepare(*this);
    EXPECT_EQ(Show(PrescanCapture(context, pass, report)), c.result);
    EXPECT_EQ(report.events, c.events);
    if (!c.capture.empty()) {
      // The rollback of the run gives a moved capture its name back.
      EXPECT_EQ(drive.Exists(capture), !c.captureMoved);
      EXPECT_EQ(drive.Exists(MarkedName(capture, '_')), c.captureMoved);
    }
  }
}

// ---- the rebuild of RXMSG.TPK ----

// "FLAG DOWNLOAD LIST MESSAGE@RECORD", one an entry.
std::string DescribeEntries(const std::string& bytes) {
  std::string out;
  auto name = [](const std::string& field) { return field.substr(0, field.find_last_not_of(' ') + 1); };
  for (size_t at = 0; at + kTagEntryBytes <= bytes.size(); at += kTagEntryBytes) {
    TagEntry e;
    std::copy(bytes.begin() + long(at), bytes.begin() + long(at + kTagEntryBytes), e.begin());
    out += (out.empty() ? "" : "; ") + std::to_string(int(e[0])) + " " + name(bytes.substr(at + 1, kTagNameBytes)) +
           " " + name(bytes.substr(at + 1 + kTagNameBytes, kTagNameBytes)) + " " +
           std::to_string(TagEntryNumber(e)) + "@" + std::to_string(platform::LoadInt32(e.data() + 23));
  }
  return out;
}

using TaggingTest = StageFixture;

TEST_F(TaggingTest, EntriesForTheMarkedRecordsOfTheNewList) {
  const std::vector<Rec> bbsList = {{kPlainMark, "10"}, {kTaggedMark, "11"}, {kPlainMark, "12"},
                                    {kNewMailMark, "13"}, {kTaggedMark, "14"}};
  const std::string others =
      support::TagEntry(0, "VK4BBS", "VK4BBS", 30, 3) + support::TagEntry(1, "VK4BBS", "VK4BBS", 31, 4);
  struct Case {
    const char* what;
    const char* bbs;
    std::vector<Rec> list;  // the new list as the pass wrote it
    bool oldThere;
    std::string old;  // RXMSG.TPK before
    int32_t scanStart;
    bool newPrivateMail;
    std::string entries;  // RXMSG.TPK after; empty: no such file
    std::vector<std::string> events;
  } cases[] = {
      {"no RXMSG.TPK yet", "VK2BBS", bbsList, false, "", 0, false,
       "0 VK2BBS VK2BBS 11@2; 0 VK2BBS VK2BBS 13@4; 0 VK2BBS VK2BBS 14@5", {"TaggedForDownload 3"}},
      {"from the download scan's start on", "VK2BBS", bbsList, false, "", 4, false,
       "0 VK2BBS VK2BBS 13@4; 0 VK2BBS VK2BBS 14@5", {"TaggedForDownload 2"}},
      {"other lists' entries stay unless flagged, this list's are rebuilt", "VK2BBS", bbsList, true,
       others + support::TagEntry(0, "VK2BBS", "VK2BBS", 11, 7), 0, false,
       "0 VK4BBS VK4BBS 30@3; 0 VK2BBS VK2BBS 11@2; 0 VK2BBS VK2BBS 13@4; 0 VK2BBS VK2BBS 14@5",
       {"TaggedForDownload 4"}},
      {"new private mail to come: the count waits for its pass", "VK2BBS", bbsList, false, "", 0, true,
       "0 VK2BBS VK2BBS 11@2; 0 VK2BBS VK2BBS 13@4; 0 VK2BBS VK2BBS 14@5", {}},
      {"nothing marked and nothing carried over: no file", "VK2BBS", {{kPlainMark, "10"}}, true,
       support::TagEntry(0, "VK2BBS", "VK2BBS", 11, 2), 0, false, "", {}},
      {"the private-mail list keeps its entries' flag and download BBS", "MSG_PRIV",
       {{kPlainMark, "20"}, {kNewMailMark, "21"}, {kNewMailMark, "22"}}, true,
       support::TagEntry(1, "VK3BBS", "MSG_PRIV", 21, 9) + others, 0, false,
       "0 VK4BBS VK4BBS 30@3; 1 VK3BBS MSG_PRIV 21@2; 0 VK2BBS MSG_PRIV 22@3", {"TaggedForDownload 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive.root / "TPK/LISTS");
    fs::create_directories(drive.root / "TPK/LISTS");
    StartPass(c.bbs);
    report = Recorder{};
    for (const Rec& r : c.list) {
      HeaderRecord record = RecordOf(r);
      NoteWrittenRecord(pass.records.written, uint8_t(record[0]), RecordNumber(record));
    }
    pass.downloadScanStart = c.scanStart;
    pass.newPrivateMail = c.newPrivateMail;
    if (c.oldThere) drive.Write(Lists("RXMSG.TPK"), c.old);

    ASSERT_EQ(Show(UpdateTagFile(context, pass, report)), "None");
    EXPECT_EQ(drive.Exists(Lists("RXMSG.TPK")), !c.entries.empty());
    EXPECT_EQ(DescribeEntries(drive.Read(Lists("RXMSG.TPK"))), c.entries);
    EXPECT_EQ(report.events, c.events);
    EXPECT_EQ(drive.Exists(Lists("RXMSG.TP_")), c.oldThere);
    if (c.oldThere) {
      EXPECT_EQ(drive.Read(Lists("RXMSG.TP_")), c.old);
    }
  }
}

// The private-mail pass leaves the first pass's RXMSG.TPK as its new list's
// base, but the kept backup is to hold the file from before the run.
TEST_F(TaggingTest, PrivateMailPassKeepsTheFileFromBeforeTheRun) {
  StartPass("MSG_PRIV", true);
  pass.tagFileCopy = {"C:\\TPK\\LISTS\\RXMSG.TP#", {}, RunDir::Lists};
  const std::string before = support::TagEntry(0, "VK4BBS", "VK4BBS", 30, 3);
  const std::string firstPass = before + support::TagEntry(0, "VK2BBS", "VK2BBS", 11, 2);
  drive.Write(Lists("RXMSG.TP#"), before);
  drive.Write(Lists("RXMSG.TPK"), firstPass);
  HeaderRecord record = RecordOf({kNewMailMark, "21"});
  NoteWrittenRecord(pass.records.written, uint8_t(record[0]), RecordNumber(record));
  pass.lastLiveNumber = 99;

  ASSERT_EQ(Show(UpdateTagFile(context, pass, report)), "None");
  EXPECT_EQ(DescribeEntries(drive.Read(Lists("RXMSG.TPK"))),
            "0 VK4BBS VK4BBS 30@3; 0 VK2BBS VK2BBS 11@2; 0 VK2BBS MSG_PRIV 21@1");
  EXPECT_EQ(drive.Read(Lists("RXMSG.TP_")), before);
  EXPECT_EQ(report.events, std::vector<std::string>{"TaggedForDownload 3"});
  EXPECT_EQ(pass.lastLiveNumber, 99);  // the list holds no live record
}

TEST_F(TaggingTest, UnreadableOrUnwritableFiles) {
  struct Case {
    const char* what;
    bool privateMailPass;
    std::function<void(StageFixture&)> prepare;
    std::string result;
  } cases[] = {
      {"RXMSG.TPK is a directory", false,
       [](StageFixture& f) { fs::create_directories(f.drive.root / "TPK/LISTS/RXMSG.TPK"); },
       "File 5 C:\\TPK\\LISTS\\RXMSG.TPK"},
      {"the old RXMSG.TPK ends in a short entry", false,
       [](StageFixture& f) { f.drive.Write(f.Lists("RXMSG.TPK"), support::TagEntry(0, "VK4BBS", "VK4BBS", 30, 3) + "short"); },
       "File 100 C:\\TPK\\LISTS\\RXMSG.TP_"},
      {"no lists directory", false, [](StageFixture& f) { fs::remove_all(f.drive.root / "TPK/LISTS"); },
       "File 3 C:\\TPK\\LISTS\\RXMSG.TPK"},
      {"the rollback copy cannot be read", true,
       [](StageFixture& f) {
         f.pass.tagFileCopy = {"C:\\TPK\\LISTS\\RXMSG.TP#", {}, RunDir::Lists};
         fs::create_directories(f.drive.root / "TPK/LISTS/RXMSG.TP#");
       },
       "File 5 C:\\TPK\\LISTS\\RXMSG.TP#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive.root / "TPK/LISTS");
    fs::create_directories(drive.root / "TPK/LISTS");
    StartPass(c.privateMailPass ? "MSG_PRIV" : "VK2BBS", c.privateMailPass);
    HeaderRecord record = RecordOf({kTaggedMark, "11"});
    NoteWrittenRecord(pass.records.written, uint8_t(record[0]), RecordNumber(record));
    c.prepare(*this);
    EXPECT_EQ(Show(UpdateTagFile(context, pass, report)), c.result);
  }
}

}  // namespace
