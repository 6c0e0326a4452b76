// The records of TPK's files as a person or a script reads them: each fixed
// field of a list record or an RXMSG.TPK entry as text, and the three forms
// of a line (aligned text, tab-separated values, JSON Lines). Nothing of a
// record reaches a line raw: control bytes are escaped in each form's own
// way, and the bytes above 7Fh are code page 437 written as UTF-8.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum class ShowFormat { Text, Tsv, Json };

// The fields of one record, in the order of the columns.
struct ShownRecord {
  std::vector<std::string> values;  // raw bytes of each field, the blanks at its end trimmed
};

// The columns of a list record and of an RXMSG.TPK entry.
const std::vector<std::string>& ListColumns();
const std::vector<std::string>& TagColumns();

// One 80-byte list record, or a short one at the end of a damaged file:
// the mark in words (plain, tagged, new private mail, killed) or as its
// byte in hex, the number, type, size, To, @BBS, From, the date as
// 20YY-MM-DD, the title. A damaged record has the mark "damaged" and all
// its bytes as its title.
ShownRecord ShowListRecord(std::string_view bytes);
// One 27-byte RXMSG.TPK entry: the flag, the download BBS, the list, the
// message and record numbers.
ShownRecord ShowTagEntry(std::string_view bytes);

// The header row of tsv, or the column heads of text; none for json.
std::string HeaderLine(const std::vector<std::string>& columns, ShowFormat format);
std::string RecordLine(const std::vector<std::string>& columns, const ShownRecord& record, ShowFormat format);
