#include "lists/header_convert.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/text.h"
#include "config/list_names.h"
#include "lists/dates.h"
#include "lists/header_record.h"
#include "lists/merge.h"
#include "lists/run_pass.h"

namespace {

// The part of the text from a 1-based position, as long as it reaches.
std::string_view Slice(std::string_view text, int position, size_t length) {
  // A position below 1 reads from the start of the text; one past the end gives an empty view,
  // where substr alone would throw.
  size_t start = position < 1 ? 0 : size_t(position - 1);
  if (start >= text.size()) return {};
  return text.substr(start, length);
}

std::string Key6(std::string_view field) { return PadTo6(field).substr(0, 6); }

// Gives MMDD and leaves the month part in monthText, which YearText needs afterwards. With
// monthPos 4, dayPos 1 and "Mar" as the third month name, "05-Mar" gives monthText "03" and the
// result "0305". The name must match exactly; an unknown one leaves the field's first two
// characters as the month.
std::string MonthDay(const ProgramConfigRecord& c, std::string_view date, std::string& monthText) {
  monthText = date.substr(0, 2);
  if (c.mmddFormat) return std::string(date.substr(0, 4));
  if (c.monthLetterCount == 3) {
    std::string_view name = Slice(date, c.monthPos, 3);
    for (int m = 0; m < 12; ++m)
      if (name == c.monthNames[m]) {
        monthText = TwoDigits(m + 1);
        break;
      }
  } else {
    monthText = Slice(date, c.monthPos, 2);
  }
  return monthText + std::string(Slice(date, c.dayPos, 2));
}

// A BBS that gives no year: the clock's, moved back for a late month read
// early in the year and forward for an early month read late in the year.
std::string YearText(const ProgramConfigRecord& c, const Today& today, std::string_view date,
                     const std::string& monthText) {
  if (c.yearPos != 0) return std::string(Slice(date, c.yearPos, 2));
  int year = today.year - 2000;
  // In January 2024 a header of month 12 gives "23", since 12 > 1 + 6; in November 2024 one of
  // month 01 gives "25", since 1 + 6 < 11.
  int h = TextToNumber(monthText).value;
  if (today.month <= 2 && h > today.month + 6) --year;
  if (today.month >= 11 && h + 6 < today.month) ++year;
  return TwoDigits(year);
}

// The record as it is built: each field is inserted at its column, pushing
// what follows it to the right, and the record is cut to 80 bytes after
// every insertion, so that a field wider than its room moves the later ones.
// A fixed buffer: no allocation for each captured line.
class RecordBuilder {
 public:
  RecordBuilder() {
    bytes_.fill(' ');
    bytes_[0] = char(kPlainMark);
    size_ = kStartBytes;
  }
  void InsertAt(std::string_view text, size_t column) {
    const size_t at = std::min(column - 1, size_);
    const size_t end = std::min(size_ + text.size(), kRecordBytes);
    const size_t copied = std::min(text.size(), end - at);
    // The tail must move before the text is copied over it, and only as much of it as still fits.
    // Six characters put at column 2 of a new record make end 76 and shift the 69 blanks from
    // index 1 to 7.
    if (at + copied < end) std::memmove(bytes_.data() + at + copied, bytes_.data() + at, end - at - copied);
    if (copied) std::memcpy(bytes_.data() + at, text.data(), copied);  // an empty field may have no data
    size_ = end;
  }
  // Blank-filled to its 80 bytes, with its mark.
  const HeaderRecord& Finish(uint8_t mark) {
    std::fill(bytes_.begin() + long(size_), bytes_.end(), ' ');
    bytes_[0] = char(mark);
    return bytes_;
  }

 private:
  static constexpr size_t kStartBytes = 70;  // the mark and 69 blanks
  HeaderRecord bytes_;
  size_t size_ = 0;
};

// Where a field is read from the line: 0-based start and length.
struct FieldSpan {
  size_t start = 0;
  size_t length = 0;
};

bool DigitAt(std::string_view line, size_t at) { return at < line.size() && std::isdigit((unsigned char)line[at]); }

// The 0-based column lies in no field of the layout: a gap between fields,
// which the BBS leaves blank.
bool GapColumn(const ProgramConfigRecord& config, size_t column) {
  for (const FieldSpec& f : config.fieldTable) {
    const size_t start = f.position < 1 ? 0 : size_t(f.position - 1);
    if (column >= start && column < start + f.length) return false;
  }
  return true;
}

// The fields in column order: the order in which one that runs on moves
// those after it. Eight fields: an insertion sort, stable as the table's
// own order for fields at one column, with no state kept between lines.
std::array<size_t, kFieldCount> ColumnOrder(const ProgramConfigRecord& config) {
  std::array<size_t, kFieldCount> order;
  for (size_t i = 0; i < kFieldCount; ++i) {
    size_t j = i;
    for (; j > 0 && config.fieldTable[order[j - 1]].position > config.fieldTable[i].position; --j) order[j] = order[j - 1];
    order[j] = i;
  }
  return order;
}

// A BBS prints a number wider than the columns its heading gives it (a
// size of 100,000 bytes and more where the heading has room for five
// digits) and moves the rest of that one line to the right. Such a number
// shows as a field that ends in a digit with a digit in the gap column
// after it. The digits that ran on belong to the field, which gives up as
// many of its leading blanks, and every field after it is read as many
// columns further right. The message number is read as the layout places
// it, since it decides what a header line is, and the last field in column
// order, the title, is free text. A field depends only on those before it
// in column order, so the spans stop at `last` once it is worked out.
std::array<FieldSpan, kFieldCount> FieldSpans(const ProgramConfigRecord& config, std::string_view line,
                                              size_t last = kFieldCount) {
  std::array<FieldSpan, kFieldCount> spans;
  const std::array<size_t, kFieldCount> order = ColumnOrder(config);
  size_t shift = 0;
  for (size_t k = 0; k < kFieldCount; ++k) {
    const FieldSpec& f = config.fieldTable[order[k]];
    FieldSpan span{(f.position < 1 ? 0 : size_t(f.position - 1)) + shift, f.length};
    const size_t after = span.start + span.length;  // the column after the field, as moved
    const bool mayRunOn = order[k] != size_t(Field::MsgNumber) && k + 1 < kFieldCount && span.length > 0;
    if (mayRunOn && DigitAt(line, after - 1) && DigitAt(line, after) && GapColumn(config, after - shift)) {
      size_t ranOn = 0;
      while (DigitAt(line, after + ranOn)) ++ranOn;
      size_t blanks = 0;
      while (blanks < ranOn && span.start + blanks < line.size() && line[span.start + blanks] == ' ') ++blanks;
      span = {span.start + blanks, span.length + ranOn - blanks};
      shift += ranOn;
    }
    spans[order[k]] = span;
    if (order[k] == last) break;
  }
  return spans;
}

std::string_view SpanOf(std::string_view line, FieldSpan span) {
  if (span.start >= line.size()) return {};
  return line.substr(span.start, span.length);
}

}  // namespace

std::string_view HeaderText(const ProgramConfigRecord& config, std::string_view line) {
  const std::string_view prompt = config.pagingPrompt;
  if (!prompt.empty())
    while (line.starts_with(prompt)) line.remove_prefix(prompt.size());
  return line.substr(0, kCaptureLineCapacity);
}

std::array<std::string_view, kFieldCount> ReadFields(const ProgramConfigRecord& config, std::string_view line) {
  const std::array<FieldSpan, kFieldCount> spans = FieldSpans(config, line);
  std::array<std::string_view, kFieldCount> fields;
  for (size_t i = 0; i < kFieldCount; ++i) fields[i] = SpanOf(line, spans[i]);
  return fields;
}

std::string_view CutField(const ProgramConfigRecord& config, std::string_view line, Field field) {
  return SpanOf(line, FieldSpans(config, line, size_t(field))[size_t(field)]);
}

// The day is not checked against its month, so "0231" passes; a field too short for four digits
// fails.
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
  return IsPrivateList(config, pass.selectedBbs);
}

bool MatchesFirstLine(const ProgramConfigRecord& config, std::string_view line) {
  return line.substr(0, 40) == config.firstLinePattern;
}

bool ParseMsgNumber(const ProgramConfigRecord& config, std::string_view line, int32_t& number) {
  // Only trailing blanks are dropped here; whatever else the field holds is left to TextToNumber.
  std::string_view field = CutField(config, line, Field::MsgNumber).substr(0, 10);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  NumberReading n = TextToNumber(field);
  number = n.value;
  return n.valid;
}

bool TagTest(const TerminalConfigRecord& terminal, const std::string& to, const std::string& from,
             const std::string& atBbs) {
  for (const std::string& v : terminal.tagValues) {
    // A value equal to To does not tag the user's own outgoing mail, though the same message can
    // still be tagged by its From or BBS.
    if (v == to && from != terminal.myCall) return true;
    if (v == from || v == atBbs) return true;
  }
  return false;
}

RunError ConvertHeaderLine(const RunContext& context, RunPass& pass) {
  const ProgramConfigRecord& config = context.config;
  const TerminalConfigRecord& terminal = context.terminal;
  const std::string_view line = pass.captureLine;

  const std::array<std::string_view, kFieldCount> fields = ReadFields(config, line);
  auto field = [&](Field f) { return fields[size_t(f)]; };
  const std::string_view type = field(Field::Type).substr(0, 7);
  const std::string_view to = field(Field::To).substr(0, 7);
  const std::string_view at = field(Field::AtBbs).substr(0, 7);
  const std::string_view from = field(Field::From).substr(0, 7);
  const std::string to6 = Key6(to), from6 = Key6(from);
  const std::string bbs6 = Key6(at.empty() ? std::string_view() : at.substr(1));

  const bool privateMode = PrivateMailMode(config, pass);
  uint8_t mark = kPlainMark;
  if (privateMode) mark = kNewMailMark;
  else if (pass.autoTag && TagTest(terminal, to6, from6, bbs6)) mark = kTaggedMark;

  bool leftOut = privateMode ? to6 != terminal.myCall : (!type.empty() && (type[0] == 'P' || type[0] == 'A'));

  const std::string_view date = field(Field::Date).substr(0, 10);
  std::string monthText;
  std::string mmdd = MonthDay(config, date, monthText);
  std::string recordDate = YearText(config, pass.cleaning.today, date, monthText) + mmdd;

  RecordBuilder record;
  const char typeLetter = type.empty() ? ' ' : type[0];
  record.InsertAt(field(Field::MsgNumber), 2);
  record.InsertAt(std::string_view(&typeLetter, 1), 9);
  record.InsertAt(field(Field::Size), 11);
  record.InsertAt(to, 18);
  record.InsertAt(at, 24);
  record.InsertAt(from, 32);
  record.InsertAt(recordDate, 39);
  record.InsertAt(field(Field::Text), 46);
  pass.records.currentRecord = record.Finish(mark);

  if (leftOut || ExclusionNames(terminal, to6, from6, bbs6)) return {};
  if (AgedOut(pass.cleaning, pass.records.currentRecord.data())) return {};
  HeaderNode node;
  node.number = pass.currentMsgNumber;
  node.record = pass.records.currentRecord;
  if (RunError e = InsertHeader(pass.headers, node)) return e;
  pass.CountAdded(node.number);
  return {};
}
