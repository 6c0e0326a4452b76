/*
 * Tests the path of a message header from captured text to the list file. Numbers are parsed, a
 * captured line is cut into fields and turned into an 80-byte record, the record goes into an
 * ordered in-memory list, and list files are written and read back with counters kept in RunPass.
 * The conversion tests share a fixture whose context and pass live for one test, so settings and
 * inserted headers carry over from one converted line to the next. The memory test changes a
 * process-wide budget and has to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>

#include "config/run_context.h"
#include "lists/dates.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"
#include "platform/memory.h"
#include "platform/record_file.h"
#include "support/bbs_listings.h"
#include "test_support.h"

namespace {

// Leading blanks, one sign and a $ for hexadecimal are accepted; a trailing or inner blank, a
// stray letter, or a sign or $ without digits is not. Values must fit in int32_t: 2147483647 is
// read, 2147483648 is refused, and $FFFFFFFF is refused rather than wrapping to -1.
TEST(TextToNumber, TheOneRuleForNumbers) {
  struct Case {
    const char* text;
    bool valid;
    int32_t value;
  } cases[] = {
      {"1234", true, 1234},   {"  12", true, 12},        {"-5", true, -5},
      {"+7", true, 7},        {"$12", true, 18},         {"$fF", true, 255},
      {"$0", true, 0},        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"99999999999", false, 0}, {"12a", false, 0},
      {"12 ", false, 0},      {"", false, 0},            {"   ", false, 0},
      {"-", false, 0},        {"$", false, 0},           {"1 2", false, 0},
      {"$FFFFFFFF", false, 0},
  };
  for (const Case& c : cases) {
    NumberReading n = TextToNumber(c.text);
    EXPECT_EQ(n.valid, c.valid) << '"' << c.text << '"';
    // The value is compared for refused texts too: they must give 0, not the digits read before
    // the fault, so "12a" may not leave 12 behind.
    EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
  }
}

// Builds a blank record with the tag in byte 0. The tag plays no part in the ordering; it only
// tells nodes with equal numbers apart when the result is printed.
HeaderNode Node(int32_t number, char tag) {
  HeaderNode n;
  n.number = number;
  n.record.fill(' ');
  n.record[0] = tag;
  return n;
}

// Writes the list in its reading order as number and tag, such as "3b 5a ", so that one string
// comparison checks both the sorting and the order of ties.
std::string Order(HeaderListState& list) {
  std::string out;
  for (const HeaderNode& n : OrderedHeaders(list)) out += std::to_string(n.number) + n.record[0] + ' ';
  return out;
}

// A number not above the head's goes in front; any other goes before the first later node with a
// greater number. Inserting 5a, 5b, 2c, 5d shows both halves: 5b equals the head and goes before
// 5a, 2c becomes the new head, and 5d now passes both fives, giving 2c 5b 5a 5d.
TEST(HeaderList, OrderRuleOfInsertion) {
  struct Case {
    std::vector<std::pair<int32_t, char>> inserts;
    std::string expected;
  } cases[] = {
      {{{5, 'a'}}, "5a "},
      {{{5, 'a'}, {3, 'b'}, {9, 'c'}, {7, 'd'}}, "3b 5a 7d 9c "},
      {{{0, 'a'}, {-4, 'b'}}, "-4b 0a "},
      // Equal to the head: goes first. Equal to a later node: after all of them.
      {{{5, 'a'}, {5, 'b'}, {5, 'c'}}, "5c 5b 5a "},
      {{{3, 'a'}, {5, 'b'}, {5, 'c'}, {5, 'd'}}, "3a 5b 5c 5d "},
      // A group that was the head's keeps its order when it no longer is.
      {{{5, 'a'}, {5, 'b'}, {2, 'c'}, {5, 'd'}}, "2c 5b 5a 5d "},
  };
  for (const Case& c : cases) {
    HeaderListState list;
    for (auto [number, tag] : c.inserts) EXPECT_FALSE(InsertHeader(list, Node(number, tag)));
    EXPECT_EQ(Order(list), c.expected);
    for (auto [number, tag] : c.inserts) EXPECT_TRUE(HeaderListHolds(list, number));
    // No case inserts 4, but one inserts -4, so a lookup that lost the sign would be caught here.
    EXPECT_FALSE(HeaderListHolds(list, 4));
    ClearHeaderList(list);
  }
}

// Long inputs against the order rule walked out node by node: runs as a
// list and a listing give them (ascending, then newest first, repeats), and
// inputs of many short runs.
TEST(HeaderList, LongInputsKeepTheOrderRule) {
  // The rule in its plainest form, a linear walk over a linked list, as the yardstick for
  // InsertHeader. Each number is paired with its insertion index, so that equal numbers in the
  // wrong order also count as a difference.
  auto byTheRule = [](const std::vector<int32_t>& numbers) {
    std::list<std::pair<int32_t, size_t>> list;
    for (size_t i = 0; i < numbers.size(); ++i) {
      int32_t n = numbers[i];
      if (list.empty() || n <= list.front().first) {
        list.emplace_front(n, i);
        continue;
      }
      // The head is skipped because the test above has already shown it to be smaller than n. The
      // comparison is strict, so the walk passes nodes equal to n and the new one lands after
      // them; with no greater node it is appended.
      auto at = std::find_if(std::next(list.begin()), list.end(), [&](const auto& e) { return e.first > n; });
      list.emplace(at, n, i);
    }
    return std::vector<std::pair<int32_t, size_t>>(list.begin(), list.end());
  };
  std::vector<std::vector<int32_t>> inputs(3);
  for (int32_t n = 100; n < 3000; n += 2) inputs[0].push_back(n);          // the old records held
  // From 2998 down, the even numbers of this run are already held from the ascending run, so the
  // descending part meets ties as well as gaps.
  for (int32_t n = 4000; n > 1000; n -= 3) inputs[0].push_back(n);         // a listing, newest first
  for (int32_t n = 4000; n > 3990; --n) inputs[0].push_back(n);            // repeated at its end
  // 7919 leaves 112 when divided by 211, so the sequence runs 0, 112, 13, 125, 26 and so on: it
  // rises for a step or two and falls back. 3000 insertions share 211 values, so each value comes
  // up 14 or 15 times.
  for (int32_t n = 0; n < 3000; ++n) inputs[1].push_back((n * 7919) % 211);  // many short runs
  for (int32_t n = 0; n < 300; ++n) inputs[2].push_back(n % 3 == 0 ? 50 : n);  // ties with the head
  for (const std::vector<int32_t>& numbers : inputs) {
    HeaderListState list;
    for (size_t i = 0; i < numbers.size(); ++i) {
      HeaderNode node = Node(numbers[i], 'x');
      std::memcpy(node.record.data() + 1, &i, sizeof i);  // which insertion it was
      ASSERT_FALSE(InsertHeader(list, node));
    }
    std::vector<std::pair<int32_t, size_t>> got;
    for (const HeaderNode& n : OrderedHeaders(list)) {
      size_t i;
      // The index is copied out as bytes because it starts at byte 1 of the record, where a size_t
      // can't be relied on to be aligned.
      std::memcpy(&i, n.record.data() + 1, sizeof i);
      got.emplace_back(n.number, i);
    }
    EXPECT_EQ(got, byTheRule(numbers));
    ClearHeaderList(list);
  }
}

// The budget is 1111 bytes and one insertion takes 88 of them, leaving 1023. A capacity of 0
// therefore does not mean that the next insertion fails: the first one still goes in. The figures
// fit (free - 1024) / 88, where 87 / 88 and -1 / 88 both come to 0 in C++ integer division.
TEST(HeaderList, OutOfMemoryStopsBeforeTheInsertion) {
  HeaderListState list;
  // The variable has to be set before LoadMemoryBudget, which takes the new figure from it.
  setenv("HDRSIFT_HEAP", std::to_string(1024 + 88 - 1).c_str(), 1);
  platform::LoadMemoryBudget();
  EXPECT_EQ(HeaderCapacity(), 0);
  EXPECT_FALSE(InsertHeader(list, Node(1, 'a')));  // 1111 bytes free: fits
  EXPECT_EQ(HeaderCapacity(), 0);                  // truncated towards zero
  RunError e = InsertHeader(list, Node(2, 'b'));   // 1023 free: out of memory
  EXPECT_EQ(e.status, 203);
  EXPECT_EQ(e.name, "");  // the line names no file
  EXPECT_EQ(e.note, "!");
  // The refused insertion must leave the list as it was, with only the first node in it.
  EXPECT_EQ(list.nodes.size(), 1u);
  ClearHeaderList(list);
  // The environment and the budget belong to the whole process, so later tests would run with 1111
  // bytes if both were not reset. The checks above are EXPECT rather than ASSERT, so a failure
  // still gets as far as this cleanup.
  unsetenv("HDRSIFT_HEAP");
  platform::LoadMemoryBudget();
}

// Shorter text is padded with blanks and longer text is cut at 80. The padding matters to the
// number tests, since a blank is what ends the number; only a text that fills the record leaves
// none.
HeaderRecord RecordOf(const std::string& text) {
  HeaderRecord r;
  r.fill(' ');
  std::copy(text.begin(), text.begin() + std::min<size_t>(80, text.size()), r.begin());
  return r;
}

// Byte 0 holds the status and the number text starts at byte 1, so "R12 " gives "12". The first
// case adds its NUL byte as a separate string because "\0542869" in one literal would be read as
// the octal escape \054 followed by the remaining digits.
TEST(ListRecords, NumberTextRunsFromColumnTwoToTheFirstBlank) {
  struct Case {
    std::string text;
    bool valid;
    int32_t value;
  } cases[] = {
      {std::string(1, '\0') + "542869 B", true, 542869},
      {"R12 ", true, 12},
      {" 123 ", false, 0},       // blank in column 1
      {"x 123", false, 0},       // blank in column 2
      {"x12a ", false, 0},
      {std::string(80, 'x'), false, 0},  // no blank at all
  };
  for (const Case& c : cases) {
    NumberReading n = RecordNumber(RecordOf(c.text));
    EXPECT_EQ(n.valid, c.valid) << c.text.substr(0, 10);
    EXPECT_EQ(n.value, c.value) << c.text.substr(0, 10);
  }
}

// In these cases the copied count is the number of records whose status is not 0x10, and the scan
// start is the number with status 0x00. For 00 00 10 04 that gives 3 and 2; with no marked record,
// as in 00 00 00, both are 3.
TEST(ListRecords, CopiedCountAndDownloadScanStart) {
  unit::TempDrive drive;
  struct Case {
    std::vector<uint8_t> statuses;
    uint32_t copied;
    int32_t scanStart;
  } cases[] = {
      {{0x00, 0x00, 0x10, 0x04}, 3, 2},
      {{0x00, 0x04, 0x00}, 3, 2},
      {{0x00, 0x00, 0x00}, 3, 3},
  };
  for (const Case& c : cases) {
    // A new pass for each case, so that the counters start from their initial values and not from
    // the previous case's totals.
    RunPass pass;
    pass.files.list = {"C:\\NEW.LST", {}, RunDir::Lists};
    ASSERT_EQ(platform::RecordCreate(pass.records.newList, "C:\\NEW.LST", 80), 0);
    for (uint8_t s : c.statuses) {
      pass.records.recordStatus = s;
      pass.records.currentRecord.fill(char(s));
      ASSERT_FALSE(WriteListRecord(pass));
    }
    ASSERT_EQ(platform::RecordClose(pass.records.newList), 0);
    EXPECT_EQ(pass.copiedRecordCount, c.copied);
    EXPECT_EQ(pass.downloadScanStart, c.scanStart);
    // The file length counts each record written, including the one with status 0x10 that the
    // copied count passes over.
    EXPECT_EQ(drive.Read("NEW.LST").size(), 80 * c.statuses.size());
  }
}

// The records starting with NUL and P move the last live number on; those starting with 0x10 and K
// leave it at 11, although their own numbers are 12 and 13.
TEST(ListRecords, ReadSetsTheLastLiveNumberOnlyForLiveRecords) {
  unit::TempDrive drive;
  std::string file;
  // The escapes stand in literals of their own because a hexadecimal escape takes in as many hex
  // digits as follow it: "\x1012 " would not be the byte 0x10 followed by "12 ".
  for (const char* r : {"\x00" "10 ", "P11 ", "\x10" "12 ", "K13 "}) {
    // The length is given because the first text begins with a NUL byte, at which the plain string
    // constructor would stop and return an empty string.
    std::string rec(r, 4);
    if (rec[0] != '\0') rec = std::string(r);
    rec.resize(80, ' ');
    file += rec;
  }
  drive.Write("L.LST", file);
  RunPass pass;
  platform::RecordFile f;
  ASSERT_EQ(platform::RecordOpen(f, "C:\\L.LST", 80), 0);
  std::vector<int32_t> last;
  while (!platform::RecordAtEnd(f)) {
    int32_t number = 0;
    ASSERT_FALSE(ReadListRecord(pass, f, "C:\\L.LST", number));
    last.push_back(pass.lastLiveNumber);
  }
  EXPECT_EQ(platform::RecordClose(f), 0);
  EXPECT_EQ(last, (std::vector<int32_t>{10, 11, 11, 11}));
}

// The converter with the built-in field layout and a January 2006 clock.
struct ConvertFixture : ::testing::Test {
  RunContext context;
  RunPass pass;
  void SetUp() override {
    context.terminal.myCall = "VK2XYZ";
    pass.cleaning.today = {2006, 1, 15};
    // The date settings are derived from the configuration, so this call has to be repeated
    // whenever a test changes the date format.
    DeriveDateFormat(context.config);
    pass.selectedBbs = "VK2BBS";
  }
  void TearDown() override { ClearHeaderList(pass.headers); }
  // Converts one line; returns the record inserted, or "" when none was.
  std::string Convert(const std::string& line) {
    // The node count before the call is what tells an inserted line from one left out. The record
    // is then taken from the back of nodes, which relies on nodes growing in insertion order
    // whatever the message number; OrderedHeaders gives the sorted view.
    size_t before = pass.headers.nodes.size();
    pass.captureLine = line;
    // The number is parsed first because the conversion works with pass.currentMsgNumber. The
    // distinct result "invalid" keeps an unreadable number from passing for a line that was
    // deliberately left out.
    if (!ParseMsgNumber(context.config, line, pass.currentMsgNumber)) return "invalid";
    EXPECT_FALSE(ConvertHeaderLine(context, pass));
    if (pass.headers.nodes.size() == before) return "";
    const HeaderRecord& r = pass.headers.nodes.back().record;
    return std::string(r.begin(), r.end());
  }
  bool ParseNumber(const std::string& line) { return ParseMsgNumber(context.config, line, pass.currentMsgNumber); }
};

using unit::CaptureLine;

// Positions count from 0, with the status in byte 0. Of the type "B$" only the B is kept, as byte
// 9 must be blank. The date 1223/1655 loses its time and gains a year: December seen from January
// 2006 gives 051223.
TEST_F(ConvertFixture, BuildsTheRecordColumnByColumn) {
  std::string r = Convert(CaptureLine("542869", "B$", "NEWS", "@WW", "SENDER", "1223/1655", "Re: MAIN NEWS"));
  ASSERT_EQ(r.size(), 80u);
  EXPECT_EQ(r[0], '\0');
  EXPECT_EQ(r.substr(1, 6), "542869");
  EXPECT_EQ(r[8], 'B');
  EXPECT_EQ(r.substr(10, 6), "102730");
  EXPECT_EQ(r.substr(17, 4), "NEWS");
  EXPECT_EQ(r.substr(23, 3), "@WW");
  EXPECT_EQ(r.substr(31, 6), "SENDER");
  EXPECT_EQ(r.substr(38, 6), "051223");
  EXPECT_EQ(r.substr(45, 13), "Re: MAIN NEWS");
  for (int blank : {7, 9, 16, 37, 44}) EXPECT_EQ(r[blank], ' ') << blank;
  EXPECT_EQ(pass.newHeaderCount, 1u);
}

// A month more than six ahead of the clock's belongs to last year, one more than six behind it to
// next year. With the clock in January, 08 is seven ahead and gives 05, while 07 is six ahead and
// stays in 06. In November, 04 is seven behind and gives 07. The unreadable month xx gives 07 in
// December, as a month of 0 would.
TEST_F(ConvertFixture, YearRuleAroundNewYear) {
  struct Case {
    uint8_t clockMonth;
    const char* month;
    const char* year;
  } cases[] = {
      {1, "08", "05"}, {1, "12", "05"}, {1, "07", "06"}, {1, "01", "06"}, {2, "09", "05"},
      {2, "08", "06"}, {11, "04", "07"}, {11, "05", "06"}, {12, "05", "07"}, {12, "06", "06"},
      {6, "12", "06"}, {6, "01", "06"}, {12, "xx", "07"},
  };
  int number = 1;
  for (const Case& c : cases) {
    pass.cleaning.today.month = c.clockMonth;
    std::string r = Convert(CaptureLine(std::to_string(number++), "B", "ALL", "@WW", "VK3DEF", std::string(c.month) + "15"));
    EXPECT_EQ(r.substr(38, 6), std::string(c.year) + c.month + "15") << int(c.clockMonth) << " " << c.month;
  }
}

TEST_F(ConvertFixture, DateFormatsWithMonthNamesAndYears) {
  struct Case {
    const char* format;
    const char* date;
    const char* expected;
  } cases[] = {
      {"DD-MMM", "05-Dec", "061205"},
      {"DD-MMM", "05-DEC", "060505"},  // no month name matches: the text stays 05
      {"DD/MM/YY", "31/12/05", "051231"},
  };
  // Column 40 with nine columns, room enough for the longest date here, the eight characters of
  // 31/12/05.
  context.config.FieldOf(Field::Date) = {40, 9};
  int number = 1;
  for (const Case& c : cases) {
    context.config.dateFormat = c.format;
    context.config.mmddFormat = false;
    DeriveDateFormat(context.config);
    // Seen from June, December is exactly six months ahead and stays in 2006, so 05-Dec becomes
    // 061205. The year 05 in 31/12/05 can then only have come from the line itself.
    pass.cleaning.today.month = 6;
    std::string r = Convert(CaptureLine(std::to_string(number++), "B", "ALL", "@WW", "VK3DEF", c.date));
    EXPECT_EQ(r.substr(38, 6), c.expected) << c.format << " " << c.date;
  }
}

// Status 0x04 marks a tagged header, 0x10 one taken into the private list. Tag values are compared
// with the addressee, the routing without its @, and the sender. The station's own NEWS message is
// not tagged by its addressee, yet its message routed @WW is. An exclusion match drops the line
// even when its addressee has a tag.
TEST_F(ConvertFixture, MarksLeavesOutAndExcludes) {
  context.terminal.tagValues = {"NEWS  ", "WW    "};
  context.terminal.exclusionValues = {"SALE  "};
  struct Case {
    bool autoTag;
    bool privateMode;
    std::string line;
    int status;  // -1: not added
  } cases[] = {
      {true, false, CaptureLine("1", "B", "NEWS", "@AUS", "VK3DEF", "1201"), 0x04},
      {true, false, CaptureLine("2", "B", "NEWS", "@AUS", "VK2XYZ", "1201"), 0x00},  // sent by the station
      {true, false, CaptureLine("3", "B", "ALL", "@WW", "VK2XYZ", "1201"), 0x04},    // routing matches
      {true, false, CaptureLine("4", "B", "ALL", "@AUS", "WW", "1201"), 0x04},       // sender matches
      {true, false, CaptureLine("5", "B", "news", "@AUS", "VK3DEF", "1201"), 0x00},  // case counts
      {false, false, CaptureLine("6", "B", "NEWS", "@AUS", "VK3DEF", "1201"), 0x00},
      {true, false, CaptureLine("7", "P", "VK2XYZ", "", "VK3DEF", "1201"), -1},
      {true, false, CaptureLine("8", "A", "ALL", "@AUS", "VK3DEF", "1201"), -1},
      {true, false, CaptureLine("9", "B", "SALE", "@AUS", "VK3DEF", "1201"), -1},
      {true, false, CaptureLine("10", "B", "NEWS", "@SALE", "VK3DEF", "1201"), -1},  // exclusion wins
      {true, true, CaptureLine("11", "PN", "VK2XYZ", "", "VK3DEF", "1201"), 0x10},
      {true, true, CaptureLine("12", "PN", "VK2ABC", "", "VK3DEF", "1201"), -1},
  };
  for (const Case& c : cases) {
    pass.autoTag = c.autoTag;
    // The selected name alone switches the mode: MSG_PRIV is the default name of the private list.
    // There, only mail addressed to the station's own call is taken in.
    pass.selectedBbs = c.privateMode ? "MSG_PRIV" : "VK2BBS";
    std::string r = Convert(c.line);
    if (c.status < 0) EXPECT_EQ(r, "") << c.line;
    else {
      // Needed before looking at r[0]: an empty std::string gives NUL there, so a line that was
      // wrongly left out would pass for status 0x00.
      ASSERT_EQ(r.size(), 80u) << c.line;
      EXPECT_EQ(uint8_t(r[0]), c.status) << c.line;
    }
  }
}

// Blanks after the number are accepted here, although TextToNumber refuses them: the eight columns
// "  1234  " give 1234. An empty line and a field that starts beyond the line's end are refused.
TEST_F(ConvertFixture, MessageNumberField) {
  context.config.FieldOf(Field::MsgNumber) = {1, 8};
  EXPECT_TRUE(ParseNumber("  1234  B"));
  EXPECT_EQ(pass.currentMsgNumber, 1234);
  EXPECT_FALSE(ParseNumber("1234a   B"));
  EXPECT_FALSE(ParseNumber("        B"));
  EXPECT_FALSE(ParseNumber(""));
  context.config.FieldOf(Field::MsgNumber) = {1, 12};
  EXPECT_TRUE(ParseNumber("1234567890xy"));  // only the first ten are read
  context.config.FieldOf(Field::MsgNumber) = {90, 6};
  EXPECT_FALSE(ParseNumber(std::string(80, '1')));  // wholly past the end
}

// LinFBB's field table, as its shipped configuration gives it.
void UseLinFbbLayout(ProgramConfigRecord& config) {
  // Each pair is a first column, counted from 1, and a width, in the order number, type, size,
  // addressee, routing, sender, date and title.
  config.fieldTable = {FieldSpec{1, 6}, {8, 4}, {12, 6}, {19, 6}, {25, 7}, {33, 6}, {40, 4}, {50, 35}};
  config.firstLinePattern = "Msg#   TSLD  Size To    @Route  From   D";
}

// A number printed wider than its columns (LinFBB's size of 100,000 bytes
// and more, FBB 7.00's of a million) moves the rest of its line right: the
// line is read as moved, and only then.
TEST_F(ConvertFixture, ANumberWiderThanItsColumnsMovesTheFieldsAfterIt) {
  using support::BbsSoftware;
  // The messages differ only in software, size and title, so the other fields must read the same
  // however far the size has pushed them.
  auto line = [](BbsSoftware software, int32_t size, const std::string& title) {
    return support::HeaderLine(software, {41518, 'B', 'N', size, "NEWS", "WW", "VK2AB", 12, 27, 11, 5, title});
  };
  struct Case {
    const char* name;
    bool linFbb;
    std::string line;
    std::vector<std::string> fields;  // size, To, @BBS, From, date, title
  } cases[] = {
      {"LinFBB, five digits", true, line(BbsSoftware::LinFbb, 2730, "Title"),
       {"  2730", "NEWS  ", "@WW    ", "VK2AB ", "1227", "Title"}},
      {"LinFBB, six digits", true, line(BbsSoftware::LinFbb, 104015, "Title"),
       {"104015", "NEWS  ", "@WW    ", "VK2AB ", "1227", "Title"}},
      {"FBB 7.00, seven digits", false, line(BbsSoftware::Fbb700, 1027300, "Title"),
       {"1027300", "NEWS  ", "@WW   ", "VK2AB ", "1227", "Title"}},
      // The date's time after it and a title of digits are no overflow.
      {"digits in the title", true, line(BbsSoftware::LinFbb, 2730, "2027 plans"),
       {"  2730", "NEWS  ", "@WW    ", "VK2AB ", "1227", "2027 plans"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The configuration is new for each case, because the LinFBB layout would otherwise stay in
    // force for the FBB 7.00 line.
    ProgramConfigRecord config;
    if (c.linFbb) UseLinFbbLayout(config);
    const auto fields = ReadFields(config, c.line);
    std::vector<std::string> got;
    // The number and type are left out, as they stand before the size and don't move. Expected
    // texts keep their padding, because fields are returned at column width: "@WW" fills seven
    // columns for LinFBB and six otherwise.
    for (Field f : {Field::Size, Field::To, Field::AtBbs, Field::From, Field::Date, Field::Text})
      got.emplace_back(fields[size_t(f)]);
    EXPECT_EQ(got, c.fields);
    EXPECT_TRUE(DateFieldReads(config, c.line));
  }
}

// The record of a LinFBB line with a six-digit size: every field in its
// columns, and the tag its addressee asks for.
TEST_F(ConvertFixture, ASixDigitSizeKeepsTheRecordsColumnsAndTag) {
  UseLinFbbLayout(context.config);
  context.terminal.tagValues = {"KEPS  "};
  pass.autoTag = true;
  const std::string line = support::HeaderLine(
      support::BbsSoftware::LinFbb, {41518, 'B', 'N', 104015, "KEPS", "WW", "VK2AB", 12, 27, 11, 5, "Elements"});
  const std::string r = Convert(line);
  ASSERT_EQ(r.size(), 80u);
  EXPECT_EQ(r[0], '\x04');
  // The 52 characters of text and 27 blanks make up the 79 bytes after the status. The size fills
  // its six columns exactly, so the addressee still starts at byte 17.
  EXPECT_EQ(r.substr(1, 79), std::string("41518  B 104015 KEPS  @WW     VK2AB  051227 Elements") + std::string(27, ' '));
}

// The paging prompts before a header on its line are not part of it; the
// header keeps the capture line's 80 characters.
TEST(HeaderText, DropsThePagingPromptsBeforeTheHeader) {
  // The prompt has 54 characters, so the order of steps matters: cutting the line to 80 before
  // dropping the prompt would leave only 26 characters of the header. Repeated prompts are dropped
  // one after another, but only from the start of the line.
  const std::string prompt = "ENTER = continue, A = Abort, R/V # = Read message # ->";
  const std::string header = "41518  BN    2730 NEWS  @WW     VK2AB  1227/1105 " + std::string(30, 't');  // 79
  struct Case {
    const char* name;
    std::string configured, line, text;
  } cases[] = {
      {"no prompt configured", "", prompt + header, (prompt + header).substr(0, 80)},
      {"one prompt", prompt, prompt + header, header},
      {"two prompts", prompt, prompt + prompt + header, header},
      {"the prompt alone", prompt, prompt, ""},
      {"no prompt in the line", prompt, header + "xyz", (header + "xyz").substr(0, 80)},
      {"the prompt later in the line", prompt, "x" + prompt, ("x" + prompt)},
  };
  for (const Case& c : cases) {
    ProgramConfigRecord config;
    config.pagingPrompt = c.configured;
    EXPECT_EQ(HeaderText(config, c.line), c.text) << c.name;
  }
}

}  // namespace
