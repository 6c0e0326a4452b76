/*
 * Builds list records, tag entries, number files and captures as byte strings. The forms that
 * return a string fill a fresh one through an appending or char-buffer writer, so both forms give
 * the same bytes.
 */
#include "support/tpk_writers.h"


namespace support {

std::string Pad(std::string_view text, size_t n) {
  std::string out(text.substr(0, n));
  out.resize(n, ' ');
  return out;
}

void AppendLe32(std::string& out, int64_t value) {
  // The cast keeps the value modulo 2^32, so -1 gives four FF bytes; shifting makes the order
  // independent of the host: 258 gives 02 01 00 00.
  const uint32_t v = uint32_t(value);
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

std::string Le32(int64_t value) {
  std::string out;
  AppendLe32(out, value);
  return out;
}

std::string Record(uint8_t status, std::string_view number, char type, std::string_view size, std::string_view to,
                   std::string_view at, std::string_view from, std::string_view yymmdd, std::string_view title) {
  // Sized beforehand, because RenderRecord writes all 80 bytes through a bare pointer.
  std::string record(kListRecordSize, ' ');
  RenderRecord({status, number, type, size, to, at, from, yymmdd, title}, record.data());
  return record;
}

std::string Header::Line() const {
  std::string out;
  AppendHeaderLine({number, type, size, to, at, from, date, title}, out);
  return out;
}

std::string Header::Rec(uint8_t status, std::string_view yymmdd) const {
  // Only the first letter of the type fits: "B$" gives 'B'. The date comes from the caller, not
  // from the header's own field.
  return Record(status, number, type.empty() ? ' ' : type[0], size, to, at, from, yymmdd, title);
}

void AppendTagEntry(std::string& out, uint8_t flag, std::string_view downloadBbs, std::string_view list,
                    int64_t number, int64_t record) {
  // 1 + 9 + 9 + 4 + 4 bytes make kTagEntrySize, 27.
  out += char(flag);
  out += Pad(downloadBbs, 9);
  out += Pad(list, 9);
  AppendLe32(out, number);
  AppendLe32(out, record);
}

std::string TagEntry(uint8_t flag, std::string_view downloadBbs, std::string_view list, int64_t number,
                     int64_t record) {
  std::string out;
  AppendTagEntry(out, flag, downloadBbs, list, number, record);
  return out;
}

std::string NumFile(int64_t a, int64_t b, int64_t c) {
  std::string out;
  AppendLe32(out, a);
  AppendLe32(out, b);
  AppendLe32(out, c);
  return out;
}

std::string Capture(const std::vector<std::string>& lines) {
  std::string out = "VK2BBS> L\r\n";
  out += kListHeading;
  out += "\r\n";
  for (const std::string& line : lines) out += line + "\r\n";
  out += "VK2BBS>\r\n";
  return out;
}

}  // namespace support
