// The rules for text that every layer above the platform shares: how a
// number is read from text, how a count is written, how names are cased,
// cut and marked, and how a text from outside is shown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct NumberReading {
  int32_t value = 0;  // 0 when the text is invalid
  bool valid = false;
};

// Leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, making up the whole text, within signed 32 bits: the
// one rule by which every number is read from text.
NumberReading TextToNumber(std::string_view text);

// Decimal text without leading blanks or zeros, as every count is shown.
std::string DecimalText(int64_t value);

// The text made six characters long with blanks (a longer one stays as it
// is): call signs, exclusion and tagging values are compared so.
std::string PadTo6(std::string_view text);

inline constexpr size_t kFileNameCapacity = 80;

// A copy with a-z turned into A-Z, the whole text: a name that must fit
// its 80 characters is cut by CutName as well.
std::string UpperCase(std::string_view text);
// The text without the blanks that end it: a field or a line padded to its
// width, as it is shown or written out.
std::string Trimmed(std::string_view text);
// A full file name cut to its 80 characters.
std::string CutName(std::string name);
// The name with its last character overwritten by `mark` ('_', '#', ...).
std::string MarkedName(std::string_view name, char mark);

// Where a text from outside is shown: on a terminal that reads UTF-8 (the
// batch run's lines, the screen run's scrollback copy), or in the screen's
// cells, where each byte is one code page 437 glyph.
enum class ShownOn { Terminal, Cells };

// A text from outside (a file, a journal, a configuration) with every byte
// that could act on a terminal or is not a character there shown as \xHH:
// the control characters (ESC, BEL, CR, DEL and the rest), and on a
// terminal also the C1 controls (CSI among them) and any byte that is not
// part of a valid UTF-8 character. In the screen's cells a byte from 80h up
// is its glyph. A text that is printable already comes back unchanged, so
// that the escaping may be applied again where a line is shown.
std::string Printable(std::string_view text, ShownOn where = ShownOn::Terminal);

// An error line made for the screen ("Error! " + message + text) as a line
// of text output: one blank after "Error!" (the screen's line has two for
// status 0, whose message is a blank), and printable on a terminal.
std::string ErrorLineAsText(std::string_view line);

// What a batch run's error line and --check both say of a capture that
// lacks the configuration's first line of the list, after its name.
inline constexpr std::string_view kNotACaptureText =
    "not a capture of the BBS's list (no line starts as the configuration's first line of the list)";

// The text broken into lines of at most `width` characters, at a blank
// where one is, the blank dropped.
std::vector<std::string> WrapWords(std::string_view text, size_t width);
