#include "lists/record_view.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "lists/header_record.h"
#include "platform/cp437.h"
#include "platform/record_file.h"

namespace {

// An RXMSG.TPK entry, as tpkfiles/tagging.h lays it out (that layer is above
// this one).
constexpr size_t kTagBytes = 27;

std::string Hex(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

// Positions count from 1 and both ends are included: 2 to 8 gives the 7 bytes from offset 1.
// `first` must be at least 1, since 0 would wrap round in the subtraction.
std::string_view Columns(std::string_view record, size_t first, size_t last) {
  if (first > record.size()) return {};
  return record.substr(first - 1, last - first + 1);
}

bool Digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

// YYMMDD in the years 2000-2099, as the program writes it; anything else as
// it stands.
std::string IsoDate(std::string_view yymmdd) {
  // "261220" becomes 2026-12-20. A blank or partly blank date fails the digit test and is only
  // trimmed.
  if (yymmdd.size() != 6 || !Digits(yymmdd)) return Trimmed(yymmdd);
  return "20" + std::string(yymmdd.substr(0, 2)) + "-" + std::string(yymmdd.substr(2, 2)) + "-" +
         std::string(yymmdd.substr(4, 2));
}

std::string MarkWords(uint8_t mark) {
  switch (mark) {
    case kPlainMark: return "plain";
    case kTaggedMark: return "tagged";
    case kNewMailMark: return "new private mail";
    case kKilledMark: return "killed";
    default: return Hex(mark);
  }
}

std::string FlagWords(uint8_t flag) {
  switch (flag) {
    case 0: return "to download";
    case 1: return "downloaded";
    default: return Hex(flag);
  }
}

// A byte above 7Fh is its code page 437 glyph; control bytes go to the
// escape of each form.
void AppendEscaped(std::string& out, std::string_view text, ShowFormat format) {
  for (char ch : text) {
    // Where char is signed, a byte from 80h up would be negative without this cast: it would miss
    // the code page branch and be escaped as a control byte.
    const uint8_t b = static_cast<uint8_t>(ch);
    if (b >= 0x80) {
      platform::AppendUtf8(out, platform::Cp437ToUnicode(b));
      continue;
    }
    if (format == ShowFormat::Json) {
      if (b == '"' || b == '\\') {
        out += '\\';
        out += char(b);
      } else if (b < 0x20 || b == 0x7F) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", b);
        out += u;
      } else {
        out += char(b);
      }
      continue;
    }
    // Only the tab-separated form doubles a backslash, so that a reader can tell an escaped tab
    // from a title holding a backslash and a "t". Aligned text leaves it single.
    if (b == '\\' && format == ShowFormat::Tsv) out += "\\\\";
    else if (b == '\t') out += "\\t";
    else if (b == '\n') out += "\\n";
    else if (b == '\r') out += "\\r";
    else if (b < 0x20 || b == 0x7F) {
      char x[8];
      std::snprintf(x, sizeof x, "\\x%02X", b);
      out += x;
    } else {
      out += char(b);
    }
  }
}

// The display width of a UTF-8 text: its characters.
size_t Width(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: a two-byte letter such as
  // C3 A9 adds 1.
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The widths of the text columns; the last one runs to the end.
constexpr size_t kTextWidths[] = {18, 9, 4, 8, 7, 8, 7, 11, 0};
// One width for each name in TagColumns, in that order; RecordLine indexes this table by column
// number. The closing 0 means no padding.
constexpr size_t kTagTextWidths[] = {13, 10, 10, 9, 0};

}  // namespace

const std::vector<std::string>& ListColumns() {
  static const std::vector<std::string> kColumns = {"mark", "number", "type", "size", "to",
                                                    "at", "from", "date", "title"};
  return kColumns;
}

const std::vector<std::string>& TagColumns() {
  static const std::vector<std::string> kColumns = {"flag", "download", "list", "message", "record"};
  return kColumns;
}

ShownRecord ShowListRecord(std::string_view r) {
  ShownRecord s;
  if (r.size() != kRecordBytes) {
    // The bytes go in the last column, which has no fixed width, and the blanks between keep the
    // value count equal to the column count.
    s.values = {"damaged", "", "", "", "", "", "", "", std::string(r)};
    return s;
  }
  // Each field as it is stored, without the blanks that pad it to its
  // width; blanks before its text are the record's own (a title that begins
  // with blanks, a field pushed right by a longer one before it).
  s.values = {MarkWords(uint8_t(r[0])),
              Trimmed(Columns(r, 2, 8)),
              Trimmed(Columns(r, 9, 9)),
              Trimmed(Columns(r, 11, 17)),
              Trimmed(Columns(r, 18, 23)),
              Trimmed(Columns(r, 24, 31)),
              Trimmed(Columns(r, 32, 38)),
              IsoDate(Columns(r, 39, 44)),
              Trimmed(Columns(r, 46, 80))};
  return s;
}

ShownRecord ShowTagEntry(std::string_view e) {
  ShownRecord s;
  if (e.size() != kTagBytes) {
    s.values = {"damaged", "", "", "", std::string(e)};
    return s;
  }
  // The layout is flag at 0, two 9-byte texts at 1 and 10, and two 4-byte integers at 19 and 23.
  // The last ends at 27, so the size test above keeps both loads inside the entry.
  s.values = {FlagWords(uint8_t(e[0])), Trimmed(e.substr(1, 9)), Trimmed(e.substr(10, 9)),
              std::to_string(platform::LoadInt32(e.data() + 19)), std::to_string(platform::LoadInt32(e.data() + 23))};
  return s;
}

std::string HeaderLine(const std::vector<std::string>& columns, ShowFormat format) {
  if (format == ShowFormat::Json) return {};
  ShownRecord heads{columns};
  return RecordLine(columns, heads, format);
}

std::string RecordLine(const std::vector<std::string>& columns, const ShownRecord& record, ShowFormat format) {
  std::string line;
  // The kind of record is told by the number of columns alone, 5 against 9. Giving both lists the
  // same length would pick the wrong width table.
  const bool tags = columns.size() == TagColumns().size();
  if (format == ShowFormat::Json) line += "{";
  for (size_t i = 0; i < columns.size() && i < record.values.size(); ++i) {
    std::string value;
    AppendEscaped(value, record.values[i], format);
    switch (format) {
      case ShowFormat::Tsv: line += (i ? "\t" : "") + value; break;
      case ShowFormat::Json: line += (i ? ",\"" : "\"") + columns[i] + "\":\"" + value + "\""; break;
      case ShowFormat::Text: {
        const size_t width = tags ? kTagTextWidths[i] : kTextWidths[i];
        line += value;
        // Width is measured on the escaped value, as it will be seen. "plain" in a column of 18
        // gets 13 blanks; a value that fills or overruns its column still gets one, so neighbours
        // never run together.
        if (width) line += std::string(width > Width(value) ? width - Width(value) : 1, ' ');
        break;
      }
    }
  }
  if (format == ShowFormat::Json) line += "}";
  while (format == ShowFormat::Text && !line.empty() && line.back() == ' ') line.pop_back();
  return line;
}
