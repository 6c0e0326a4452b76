#include "lists/header_convert.h"

#include <cctype>

#include "base/text.h"
#include "lists/dates.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"

namespace {

std::string Slice(std::string_view text, int position, size_t length) {
  size_t start = position < 1 ? 0 : size_t(position - 1);
  if (start >= text.size()) return {};
  return std::string(text.substr(start, length));
}

std::string Key6(std::string_view field) { return PadTo6(field).substr(0, 6); }

std::string MonthDay(const ProgramConfigRecord& c, const std::string& date, std::string& monthText) {
  monthText = date.substr(0, 2);
  if (c.mmddFormat) return date.substr(0, 4);
  if (c.monthLetterCount == 3) {
    std::string name = Slice(date, c.monthPos, 3);
    for (int m = 0; m < 12; ++m)
      if (name == c.monthNames[m]) {
        monthText = TwoDigits(m + 1);
        break;
      }
  } else {
    monthText = Slice(date, c.monthPos, 2);
  }
  return monthText + Slice(date, c.dayPos, 2);
}

// A BBS that gives no year: the clock's, moved back for a late month read
// early in the year and forward for an early month read late in the year.
std::string YearText(const ProgramConfigRecord& c, const Today& today, const std::string& date,
                     const std::string& monthText) {
  if (c.yearPos != 0) return Slice(date, c.yearPos, 2);
  int year = today.year - 2000;
  int h = TextToNumber(monthText).value;
  if (today.month <= 2 && h > today.month + 6) --year;
  if (today.month >= 11 && h + 6 < today.month) ++year;
  return TwoDigits(year);
}

void InsertAtColumn(std::string& record, std::string_view text, size_t column) {
  size_t at = column - 1;
  if (at > record.size()) at = record.size();
  record.insert(at, text);
  if (record.size() > kRecordBytes) record.resize(kRecordBytes);
}

}  // namespace

std::string CutField(const ProgramConfigRecord& config, std::string_view line, Field field) {
  const FieldSpec& f = config.FieldOf(field);
  return Slice(line, f.position, f.length);
}

bool DateFieldReads(const ProgramConfigRecord& config, std::string_view line) {
  std::string monthText;
  const std::string mmdd = MonthDay(config, CutField(config, line, Field::Date).substr(0, 10), monthText);
  auto twoDigits = [&](size_t at, int highest) {
    if (mmdd.size() < at + 2 || !std::isdigit((unsigned char)mmdd[at]) || !std::isdigit((unsigned char)mmdd[at + 1]))
      return false;
    int value = (mmdd[at] - '0') * 10 + (mmdd[at + 1] - '0');
    return value >= 1 && value <= highest;
  };
  return twoDigits(0, 12) && twoDigits(2, 31);
}

bool PrivateMailMode(const ProgramConfigRecord& config, const RunPass& pass) {
  return pass.selectedBbs == config.privateListName;
}

bool MatchesFirstLine(const ProgramConfigRecord& config, std::string_view line) {
  return line.substr(0, 40) == config.firstLinePattern;
}

bool ParseMsgNumber(const ProgramConfigRecord& config, std::string_view line, int32_t& number) {
  std::string field = CutField(config, line, Field::MsgNumber).substr(0, 10);
  while (!field.empty() && field.back() == ' ') field.pop_back();
  NumberReading n = TextToNumber(field);
  number = n.value;
  return n.valid;
}

bool TagTest(const TerminalConfigRecord& terminal, const std::string& to, const std::string& from,
             const std::string& atBbs) {
  for (const std::string& v : terminal.tagValues) {
    if (v == to && from != terminal.myCall) return true;
    if (v == from || v == atBbs) return true;
  }
  return false;
}

RunError ConvertHeaderLine(const RunContext& context, RunPass& pass) {
  const ProgramConfigRecord& config = context.config;
  const TerminalConfigRecord& terminal = context.terminal;
  const std::string& line = pass.captureLine;
  std::string record(1, char(kPlainMark));
  record.append(69, ' ');

  std::string type = CutField(config, line, Field::Type).substr(0, 7);
  std::string to = CutField(config, line, Field::To).substr(0, 7);
  std::string at = CutField(config, line, Field::AtBbs).substr(0, 7);
  std::string from = CutField(config, line, Field::From).substr(0, 7);
  std::string to6 = Key6(to), from6 = Key6(from);
  std::string bbs6 = Key6(at.empty() ? std::string() : at.substr(1));

  const bool privateMode = PrivateMailMode(config, pass);
  uint8_t mark = kPlainMark;
  if (privateMode) mark = kNewMailMark;
  else if (pass.autoTag && TagTest(terminal, to6, from6, bbs6)) mark = kTaggedMark;

  bool leftOut = privateMode ? to6 != terminal.myCall : (!type.empty() && (type[0] == 'P' || type[0] == 'A'));

  std::string date = CutField(config, line, Field::Date).substr(0, 10);
  std::string monthText;
  std::string mmdd = MonthDay(config, date, monthText);
  std::string recordDate = YearText(config, pass.cleaning.today, date, monthText) + mmdd;

  InsertAtColumn(record, CutField(config, line, Field::MsgNumber), 2);
  InsertAtColumn(record, std::string(1, type.empty() ? ' ' : type[0]), 9);
  InsertAtColumn(record, CutField(config, line, Field::Size), 11);
  InsertAtColumn(record, to, 18);
  InsertAtColumn(record, at, 24);
  InsertAtColumn(record, from, 32);
  InsertAtColumn(record, recordDate, 39);
  InsertAtColumn(record, CutField(config, line, Field::Text), 46);
  record.resize(kRecordBytes, ' ');
  record[0] = char(mark);
  std::copy(record.begin(), record.end(), pass.records.currentRecord.begin());

  if (leftOut || ExclusionNames(terminal, to6, from6, bbs6)) return {};
  HeaderNode node;
  node.number = pass.currentMsgNumber;
  node.record = pass.records.currentRecord;
  if (RunError e = InsertHeader(pass.headers, node)) return e;
  pass.CountAdded(node.number);
  return {};
}
