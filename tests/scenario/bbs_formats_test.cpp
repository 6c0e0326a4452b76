// The configurations shipped for the BBS software in wide use read the
// listings that software prints: each record a run makes from a capture in
// that format holds, field by field, the message it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "run_support.h"
#include "support/bbs_listings.h"
#include "support/whole_file.h"

namespace scenario {
namespace {

using support::BbsSoftware;
using support::ListedMessage;

constexpr const char* kMyCall = "VK2XYZ";
// January, so that December's messages belong to last year.
constexpr const char* kRunDate = "2027-01-05";

// Newest first, as the BBSs list them: bulletins with and without a via and
// with a hierarchical one, a long title, private mail for this station and
// for another, a message already read, and one of more than 100,000 bytes,
// whose size is wider than LinFBB's and LinBPQ's columns for it.
const std::vector<ListedMessage> kMessages = {
    {41523, 'B', 'N', 2140, "NEWS", "WW", "VK3DEF", 1, 4, 9, 12, "WIA News 3 January"},
    {41522, 'P', 'N', 812, kMyCall, "VK2BBS", "VK2ABC", 1, 3, 8, 45, "Re: Sked on 40m"},
    {41520, 'B', 'N', 1530, "ALL", "AUS", "VK4GHI", 1, 2, 7, 31,
     "Net control roster for January and February, with the backup stations"},
    {41519, 'P', 'N', 512, "VK2STU", "VK2BBS", "VK2ABC", 1, 1, 15, 1, "Antenna parts"},
    {41518, 'B', 'N', 104015, "FILES", "WW", "VK2AB", 12, 27, 11, 5, "Station log"},
    {41517, 'B', 'Y', 99812, "KEPS", "", "VK3VWX", 12, 31, 23, 0, "Keplerian elements 26354"},
    {41516, 'T', 'N', 655, "2000", "NTSNSW", "VK2PQR", 12, 30, 18, 10, "Radiogram for the net"},
    {41514, 'B', 'N', 7731, "TECH", "VK2BBS.#SYD.NSW.AUS.OC", "VK2DEF", 12, 29, 22, 44,
     "Home-brew 2m amplifier notes"},
    {41511, 'B', 'N', 1, "ALL", "VK2", "VK2JKL", 8, 15, 20, 10, "Old news from August"},
};

// The characters of a title that reach a record: the reader keeps 80 of a
// line, LinFBB sends at most 79, and the title starts in column 50 (FBB) or
// 48 (LinBPQ); the record has room for 35.
size_t TitleRoom(BbsSoftware software) {
  switch (software) {
    case BbsSoftware::Fbb700: return 80 - 49;
    case BbsSoftware::LinFbb: return 79 - 49;
    case BbsSoftware::LinBpq: return 80 - 47;
  }
  return 0;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The fields of a list record, each as the record holds it.
struct RecordFields {
  uint8_t mark = 0;
  std::string number, type, size, to, routing, from, date, title;
  bool operator==(const RecordFields&) const = default;
};

std::ostream& operator<<(std::ostream& o, const RecordFields& r) {
  char mark[8];
  std::snprintf(mark, sizeof mark, "%02X", r.mark);
  return o << "{" << mark << " #" << r.number << " " << r.type << " size " << r.size << " to " << r.to << " "
           << r.routing << " from " << r.from << " " << r.date << " '" << r.title << "'}";
}

RecordFields Decoded(const std::string& record) {
  RecordFields r;
  r.mark = uint8_t(record[0]);
  r.number = record.substr(1, record.find(' ', 1) - 1);
  r.type = record.substr(8, 1);
  r.size = Trimmed(record.substr(10, 7));
  r.size.erase(0, r.size.find_first_not_of(' '));
  r.to = Trimmed(record.substr(17, 6));
  r.routing = Trimmed(record.substr(23, 8));
  r.from = Trimmed(record.substr(31, 7));
  r.date = record.substr(38, 6);
  r.title = Trimmed(record.substr(45, 35));
  return r;
}

std::vector<RecordFields> DecodedList(const std::string& bytes) {
  EXPECT_EQ(bytes.size() % 80, 0u);
  std::vector<RecordFields> records;
  for (size_t at = 0; at + 80 <= bytes.size(); at += 80) records.push_back(Decoded(bytes.substr(at, 80)));
  return records;
}

// The record the message should become: the year from the clock of the
// run, less one for a month after July read in January.
RecordFields Expected(BbsSoftware software, const ListedMessage& m, uint8_t mark) {
  char date[8];
  std::snprintf(date, sizeof date, "%02d%02d%02d", m.month > 7 ? 26 : 27, m.month, m.day);
  const std::string via = support::ListedVia(m);
  return {mark,
          std::to_string(m.number),
          std::string(1, m.type),
          std::to_string(m.size),
          m.to.substr(0, 6),
          via.empty() ? "" : "@" + via,
          m.from,
          date,
          Trimmed(m.title.substr(0, std::min<size_t>(TitleRoom(software), 35)))};
}

// The lists a run should leave: the BBS's list holds every message but the
// private ones, the private-mail list the new private mail for this
// station, each in ascending number order.
void ExpectLists(const Tree& tree, BbsSoftware software, const std::vector<ListedMessage>& listed) {
  std::vector<ListedMessage> sorted = listed;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  std::vector<RecordFields> bbsList, privateList;
  for (const ListedMessage& m : sorted) {
    if (m.type != 'P') bbsList.push_back(Expected(software, m, 0x00));
    else if (m.to == kMyCall && m.status == 'N') privateList.push_back(Expected(software, m, 0x10));
  }
  EXPECT_EQ(DecodedList(tree.Read("C/TPK/LISTS/VK2BBS.LST")), bbsList);
  EXPECT_EQ(DecodedList(tree.Read("C/TPK/LISTS/MSG_PRIV.LST")), privateList);
}

// The shipped file as a user installs it for the BBS VK2BBS: copied to
// VK2BBS.CFG, and for a BBS without a heading, its prompt written in place
// of the placeholder call. Without `pagingPrompt`, its paging prompt line
// is left out, as in a file made before such lines were read.
void InstallShipped(const Tree& tree, const std::string& file, bool pagingPrompt = true) {
  std::string text = support::ReadWholeFile(fs::path(HDRSIFT_BBS_DIR) / file);
  if (size_t at = text.find("\r\nPROMPT="); !pagingPrompt && at != std::string::npos)
    text.erase(at + 2, text.find("\r\n", at + 2) - at);
  const std::string placeholder = "\r\nde CALL>\r\n";
  if (size_t at = text.find(placeholder); at != std::string::npos)
    text.replace(at, placeholder.size(), "\r\nde VK2BBS>\r\n");
  tree.Write("cwd/VK2BBS.CFG", text);
}

struct FormatCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const FormatCase& c) { return o << c.name; }
  BbsSoftware software;
  const char* shippedFile;
  bool enterCaptured;  // the Enter typed at each paging prompt reached the capture
  bool pagingPrompt = true;  // the configuration has its paging prompt line
};

class ShippedConfigTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ShippedConfigTest, EveryRecordHoldsTheMessageItCameFromAndASecondRunAddsNothing) {
  const FormatCase& c = GetParam();
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2RC"});
  InstallShipped(tree, c.shippedFile, c.pagingPrompt);
  support::ListingOptions listing;
  listing.enterCaptured = c.enterCaptured;
  tree.Write("C/TPK/CAPTURE/VK2BBS", support::ListingCapture(c.software, kMessages, listing));
  const RunOptions run = Batch({"--batch", "VK2BBS", "--private-mail", "yes", "VK2BBS.CFG"}, kRunDate);

  RunResult first = RunProgram(tree, "", run);
  ASSERT_EQ(first.exitCode, 0) << first.errorOutput;
  // Without the Enter, each paging prompt and the header line after it are
  // one line: read past the prompt the configuration knows; without that,
  // no header line, and those messages are missing.
  std::vector<ListedMessage> listed;
  for (size_t i = 0; i < kMessages.size(); ++i)
    if (c.enterCaptured || c.pagingPrompt || i % listing.pageLength != 0 || i == 0) listed.push_back(kMessages[i]);
  ExpectLists(tree, c.software, listed);

  const auto lists = tree.Files();
  fs::rename(tree.C() / "TPK/CAPTURE/VK2BB_", tree.C() / "TPK/CAPTURE/VK2BBS");
  RunResult second = RunProgram(tree, "", run);
  ASSERT_EQ(second.exitCode, 0) << second.errorOutput;
  EXPECT_NE(second.output.find("0 new header line(s) added to VK2BBS.LST file."), std::string::npos)
      << second.output;
  for (const char* list : {"C/TPK/LISTS/VK2BBS.LST", "C/TPK/LISTS/MSG_PRIV.LST"})
    EXPECT_EQ(tree.Read(list), lists.at(list)) << list;
}

// A header line whose date the configuration cannot find is never made a
// record: --check names it before the run, the run leaves it out, counts it
// and with --verbose names it. The line beside it with a six-digit size is
// read whole and keeps its tag.
TEST(BbsFormats, AnUnreadableHeaderLineIsLeftOutCountedAndNamed) {
  Tree tree;
  MakeInstallation(tree, {"VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2RC", "BR RXMSG TO FILES"});
  InstallShipped(tree, "LINFBB.CFG");
  const ListedMessage wide{41518, 'B', 'N', 104015, "FILES", "WW", "VK2AB", 12, 27, 11, 5, "Station log"};
  const ListedMessage plain{41516, 'B', 'N', 655, "ALL", "VK3", "VK3PQR", 12, 26, 18, 10, "Club meeting"};
  std::string capture = support::ListingCapture(BbsSoftware::LinFbb, {wide, plain});
  const std::string garbled = "41525  BN    2140 ALL   @WW     VK3DEF ??27/0911 Garbled";
  // New private mail for this station that does not read is no private
  // mail to ask about either.
  std::string garbledMail = support::HeaderLine(
      BbsSoftware::LinFbb, {41524, 'P', 'N', 812, kMyCall, "VK2BBS", "VK2ABC", 12, 27, 8, 45, "Re: Sked"});
  garbledMail.replace(garbledMail.find("1227/0845"), 4, "12?7");
  const std::string heading = "[LC-choice: *]\r";
  capture.insert(capture.find(heading) + heading.size(), garbled + "\r" + garbledMail + "\r");  // lines 7, 8
  tree.Write("C/TPK/CAPTURE/VK2BBS", capture);

  RunResult check = RunProgram(tree, "", Batch({"--check", "VK2BBS.CFG"}, kRunDate));
  EXPECT_NE(check.output.find("capture VK2BBS:   lines 7, 8 are header lines whose date VK2BBS.CFG cannot read; a "
                              "run leaves them out\n"),
            std::string::npos)
      << check.output;

  RunResult r =
      RunProgram(tree, "", Batch({"--batch", "VK2BBS", "--tag", "yes", "--private-mail", "yes", "--verbose", "VK2BBS.CFG"}, kRunDate));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(r.output.find("2 new header line(s) added to VK2BBS.LST file.\n2 header line(s) could not be read\n"
                          "Could not read line 7: " + garbled + "\nCould not read line 8: " + garbledMail + "\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("new P mail"), std::string::npos) << r.output;
  EXPECT_FALSE(tree.Exists("C/TPK/LISTS/MSG_PRIV.LST"));
  EXPECT_EQ(DecodedList(tree.Read("C/TPK/LISTS/VK2BBS.LST")),
            (std::vector<RecordFields>{Expected(BbsSoftware::LinFbb, plain, 0x00),
                                       Expected(BbsSoftware::LinFbb, wide, 0x04)}));
}

// A capture under the configuration of another BBS software is refused as
// a run refuses any capture without its pattern line, and is never misread.
TEST(BbsFormats, AnotherSoftwaresConfigurationRefusesTheCapture) {
  const std::vector<std::pair<BbsSoftware, std::string>> formats = {
      {BbsSoftware::Fbb700, "FBB700.CFG"}, {BbsSoftware::LinFbb, "LINFBB.CFG"}, {BbsSoftware::LinBpq, "LINBPQ.CFG"}};
  for (const auto& [software, own] : formats)
    for (const auto& [other, file] : formats) {
      if (file == own) continue;
      SCOPED_TRACE(own + " listing under " + file);
      Tree tree;
      MakeInstallation(tree, {"VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2RC"});
      InstallShipped(tree, file);
      tree.Write("C/TPK/CAPTURE/VK2BBS", support::ListingCapture(software, kMessages));
      const auto before = tree.Files();
      RunResult r = RunProgram(tree, "", Batch({"--batch", "VK2BBS", "VK2BBS.CFG"}, kRunDate));
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.errorOutput.find("not a capture of the BBS's list"), std::string::npos) << r.errorOutput;
      run::ExpectFiles(tree, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BbsFormats, ShippedConfigTest,
    ::testing::Values(FormatCase{"Fbb700", BbsSoftware::Fbb700, "FBB700.CFG", true},
                      FormatCase{"LinFbb", BbsSoftware::LinFbb, "LINFBB.CFG", true},
                      FormatCase{"LinBpq", BbsSoftware::LinBpq, "LINBPQ.CFG", true},
                      FormatCase{"LinFbbPagingWithoutTheEnter", BbsSoftware::LinFbb, "LINFBB.CFG", false},
                      FormatCase{"LinBpqPagingWithoutTheEnter", BbsSoftware::LinBpq, "LINBPQ.CFG", false},
                      FormatCase{"LinFbbPagingWithoutTheEnterNorAPromptLine", BbsSoftware::LinFbb, "LINFBB.CFG",
                                 false, false},
                      FormatCase{"LinBpqPagingWithoutTheEnterNorAPromptLine", BbsSoftware::LinBpq, "LINBPQ.CFG",
                                 false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenario
