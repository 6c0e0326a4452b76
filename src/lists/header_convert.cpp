#include "lists/header_convert.h"

#include "base/text.h"
#include "config/program_config.h"
#include "config/terminal_config.h"
#include "console/screen.h"
#include "driver/run_state.h"
#include "lists/dates.h"
#include "lists/header_record.h"
#include "tpkfiles/tagging.h"

ConvertState Convert;

namespace {

const char* const kMonthNumbers[13] = {"",   "01", "02", "03", "04", "05", "06",
                                       "07", "08", "09", "10", "11", "12"};

std::string Slice(std::string_view text, int position, size_t length) {
  size_t start = position < 1 ? 0 : size_t(position - 1);
  if (start >= text.size()) return {};
  return std::string(text.substr(start, length));
}

std::string Key6(std::string_view field) { return PadTo6(field).substr(0, 6); }

std::string MonthDay(const std::string& date, std::string& monthText) {
  const ProgramConfigRecord& c = ProgramConfig;
  monthText = date.substr(0, 2);
  if (c.MmddFormat) return date.substr(0, 4);
  if (c.MonthLetterCount == 3) {
    std::string name = Slice(date, c.MonthPos, 3);
    for (int m = 1; m <= 12; ++m)
      if (name == c.MonthNames[m]) {
        monthText = kMonthNumbers[m];
        break;
      }
  } else {
    monthText = Slice(date, c.MonthPos, 2);
  }
  return monthText + Slice(date, c.DayPos, 2);
}

// A BBS that gives no year: the clock's, moved back for a late month read
// early in the year and forward for an early month read late in the year.
std::string YearText(const std::string& date, const std::string& monthText) {
  if (ProgramConfig.YearPos != 0) return Slice(date, ProgramConfig.YearPos, 2);
  int year = CurrentYear2;
  int h = TextToNumber(monthText).value;
  if (CurrentMonth <= 2 && h > CurrentMonth + 6) --year;
  if (CurrentMonth >= 11 && h + 6 < CurrentMonth) ++year;
  return TwoDigits(year);
}

void InsertAtColumn(std::string& record, std::string_view text, size_t column) {
  size_t at = column - 1;
  if (at > record.size()) at = record.size();
  record.insert(at, text);
  if (record.size() > kRecordBytes) record.resize(kRecordBytes);
}

bool Excluded(const std::string& to6, const std::string& from6, const std::string& bbs6) {
  for (int i = 1; i <= TerminalConfig.ExclusionCount; ++i) {
    const std::string& e = TerminalConfig.ExclusionValues[i];
    if (e == to6 || e == from6 || e == bbs6) return true;
  }
  return false;
}

}  // namespace

std::string CutField(std::string_view line, int entry) {
  const FieldSpec& f = ProgramConfig.FieldTable[entry];
  return Slice(line, f.position, f.length);
}

bool PrivateMailMode() { return Run.SelectedBbs == ProgramConfig.PrivateListName; }

bool MatchesFirstLine(std::string_view line) {
  return line.substr(0, 40) == ProgramConfig.FirstLinePattern;
}

bool ParseMsgNumber(std::string_view line) {
  std::string field = CutField(line, 1).substr(0, 10);
  while (!field.empty() && field.back() == ' ') field.pop_back();
  NumberReading n = TextToNumber(field);
  Convert.CurrentMsgNumber = n.value;
  return n.valid;
}

RunError ConvertHeaderLine() {
  const std::string& line = Convert.CaptureLine;
  std::string record(1, char(kPlainMark));
  record.append(69, ' ');

  std::string type = CutField(line, 2).substr(0, 7);
  std::string to = CutField(line, 4).substr(0, 7);
  std::string at = CutField(line, 5).substr(0, 7);
  std::string from = CutField(line, 6).substr(0, 7);
  std::string to6 = Key6(to), from6 = Key6(from);
  std::string bbs6 = Key6(at.empty() ? std::string() : at.substr(1));

  uint8_t mark = kPlainMark;
  if (PrivateMailMode()) mark = NewMailMark;
  else if (Run.AutoTag && TagTest(to6, from6, bbs6)) mark = TaggedMark;

  bool leftOut = PrivateMailMode() ? to6 != TerminalConfig.MyCall
                                   : (!type.empty() && (type[0] == 'P' || type[0] == 'A'));

  std::string date = CutField(line, 7).substr(0, 10);
  std::string monthText;
  std::string mmdd = MonthDay(date, monthText);
  std::string recordDate = YearText(date, monthText) + mmdd;

  InsertAtColumn(record, CutField(line, 1), 2);
  InsertAtColumn(record, std::string(1, type.empty() ? ' ' : type[0]), 9);
  InsertAtColumn(record, CutField(line, 3), 11);
  InsertAtColumn(record, to, 18);
  InsertAtColumn(record, at, 24);
  InsertAtColumn(record, from, 32);
  InsertAtColumn(record, recordDate, 39);
  InsertAtColumn(record, CutField(line, 8), 46);
  record.resize(kRecordBytes, ' ');
  record[0] = char(mark);
  std::copy(record.begin(), record.end(), ListRecords.CurrentRecord.begin());

  if (leftOut || Excluded(to6, from6, bbs6)) return {};
  HeaderNode node;
  node.number = Convert.CurrentMsgNumber;
  node.record = ListRecords.CurrentRecord;
  if (RunError e = InsertHeader(node)) return e;
  ++Run.NewHeaderCount;
  return {};
}
