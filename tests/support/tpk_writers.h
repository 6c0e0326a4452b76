// Writers of TPK's files and of captures, byte by byte, for the unit tests,
// the scenario tests and the benchmark's tree generator: an 80-byte list
// record, a 27-byte RXMSG.TPK entry, a 12-byte .NUM file, a header line as
// the BBS lists it in the built-in layout, and a capture around given lines.
// Each field is cut or blank-filled to its width. The char-buffer forms
// allocate nothing, so that the generator can write millions of records.
// Nothing here depends on the test framework: the generator links it too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace support {

inline constexpr size_t kListRecordSize = 80;
inline constexpr size_t kTagEntrySize = 27;

// The BBS's list heading, the first line of a listing in the example set-up.
inline constexpr std::string_view kListHeading =
    "Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)";

// The text cut or blank-filled to n characters.
std::string Pad(std::string_view text, size_t n);

// Four bytes, least significant first, of the value's low 32 bits.
std::string Le32(int64_t value);
void AppendLe32(std::string& out, int64_t value);

// A list record in the converter's layout: status, number in 7, type letter
// and a blank, size in 7, To in 6, routing in 8, From in 7, YYMMDD, a blank,
// title in 35.
struct RecordFields {
  uint8_t status = 0;
  std::string_view number;
  char type = ' ';
  std::string_view size, to, at, from, yymmdd, title;
};
inline void RenderRecord(const RecordFields& fields, char* record);
std::string Record(uint8_t status, std::string_view number, char type, std::string_view size, std::string_view to,
                   std::string_view at, std::string_view from, std::string_view yymmdd, std::string_view title);

// A header line as the BBS lists it with the built-in columns: Msg# 1/6,
// B$ 8/4, Size 12/6, To 19/6, @BBS 25/7, From 33/6, Date 40/10, then the
// title as given. No line end.
struct HeaderFields {
  std::string_view number, type, size, to, at, from, date, title;
};
inline void AppendHeaderLine(const HeaderFields& fields, std::string& out);

// The same, holding its text, and the record that the line becomes.
struct Header {
  std::string number, type, size, to, at, from, date, title;

  std::string Line() const;
  std::string Rec(uint8_t status, std::string_view yymmdd) const;
};

// A RXMSG.TPK entry: flag, download BBS in 9, list in 9, message number,
// record number.
void AppendTagEntry(std::string& out, uint8_t flag, std::string_view downloadBbs, std::string_view list,
                    int64_t number, int64_t record);
std::string TagEntry(uint8_t flag, std::string_view downloadBbs, std::string_view list, int64_t number,
                     int64_t record);

// A .NUM file: its three numbers.
std::string NumFile(int64_t a, int64_t b, int64_t c);

// A capture of one listing: the prompt and L, the heading, the given lines
// and the prompt again, each line ended with CR LF.
std::string Capture(const std::vector<std::string>& lines);

// ---- the char-buffer forms, inline so that the generator's loop keeps them

namespace detail {
// The text at offset `at` of the line, cut to `width`; the rest of the field
// keeps the line's blanks.
inline void Put(char* line, size_t at, std::string_view text, size_t width) {
  std::memcpy(line + at, text.data(), text.size() < width ? text.size() : width);
}
}  // namespace detail

inline void RenderRecord(const RecordFields& f, char* record) {
  std::memset(record, ' ', kListRecordSize);
  record[0] = char(f.status);
  detail::Put(record, 1, f.number, 7);
  record[8] = f.type;
  detail::Put(record, 10, f.size, 7);
  detail::Put(record, 17, f.to, 6);
  detail::Put(record, 23, f.at, 8);
  detail::Put(record, 31, f.from, 7);
  detail::Put(record, 38, f.yymmdd, 6);
  detail::Put(record, 45, f.title, 35);
}

inline void AppendHeaderLine(const HeaderFields& f, std::string& out) {
  char line[49];
  std::memset(line, ' ', sizeof line);
  detail::Put(line, 0, f.number, 6);
  detail::Put(line, 7, f.type, 4);
  detail::Put(line, 11, f.size, 6);
  detail::Put(line, 18, f.to, 6);
  detail::Put(line, 24, f.at, 7);
  detail::Put(line, 32, f.from, 6);
  detail::Put(line, 39, f.date, 10);
  out.append(line, sizeof line);
  out += f.title;
}

}  // namespace support
