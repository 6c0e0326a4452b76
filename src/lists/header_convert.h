// The bridge between a captured BBS header line and a list record: reading
// the message number, and building, marking and inserting the record.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "config/run_context.h"

struct RunPass;

inline constexpr size_t kCaptureLineCapacity = 80;
// A captured line is read with room for a paging prompt before the header
// that follows it; the header itself keeps kCaptureLineCapacity characters.
inline constexpr size_t kCaptureReadCapacity = kCaptureLineCapacity + kConfigLineCapacity;

// The header text of a captured line: the line without the BBS's paging
// prompts in front of it (when the user's Enter at the prompt did not reach
// the capture, the next header follows the prompt on the same line), cut to
// kCaptureLineCapacity characters. A configuration without a paging prompt
// only cuts the line.
std::string_view HeaderText(const ProgramConfigRecord& config, std::string_view line);

// A field of the capture line by its entry of the field table (1-8), a
// view into the line; read where the line puts it, after any field that ran
// on past its columns (see ReadFields).
std::string_view CutField(const ProgramConfigRecord& config, std::string_view line, Field field);
// Every field of the line, in the order of Field.
std::array<std::string_view, kFieldCount> ReadFields(const ProgramConfigRecord& config, std::string_view line);
// The line's message-number field as a number: true when it holds a valid
// one; `number` is 0 otherwise.
bool ParseMsgNumber(const ProgramConfigRecord& config, std::string_view line, int32_t& number);
// Builds the record of the pass's capture line and holds it, unless it is
// left out (private mail at a BBS, another's mail in the private list, an
// excluded header).
[[nodiscard]] RunError ConvertHeaderLine(const RunContext& context, RunPass& pass);
// The line's date field, read in the layout's date format, gives a month
// 01-12 and a day 01-31: a sign that the line is a header of that layout.
// A line with a message number whose date does not read is one the layout
// cannot read: it is left out, never made a record.
bool DateFieldReads(const ProgramConfigRecord& config, std::string_view line);
// The captured line's first 40 characters equal the first-line pattern.
bool MatchesFirstLine(const ProgramConfigRecord& config, std::string_view line);
// The pass works on the private-mail list, however it was reached.
bool PrivateMailMode(const ProgramConfigRecord& config, const RunPass& pass);
// A captured header that the BR RXMSG lines of CONFIG.TPK ask to be tagged:
// its six-character To, From and @BBS fields.
bool TagTest(const TerminalConfigRecord& terminal, const std::string& to, const std::string& from,
             const std::string& atBbs);
