#include "config/program_config.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "config/example_config.h"
#include "console/screen.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"
#include "driver/run_view.h"
#include "lists/header_record.h"
#include "platform/dos_files.h"
#include "platform/text_file.h"

ProgramConfigRecord ProgramConfig;

namespace {

constexpr size_t kConfigLineCapacity = 80;
constexpr int kFirstNumberLine = 8;
constexpr int kLastNumberLine = 23;

std::string Cut(std::string_view text, size_t capacity) {
  return std::string(text.substr(0, capacity));
}

// The number lines carry the field's label after the number ("1  Msg#"), so
// everything behind the last digit is dropped before the number is read.
// Only the low byte is kept, as the field table holds bytes; 0 is no column.
RunError FieldNumber(std::string_view line, uint8_t& value) {
  while (!line.empty() && (line.back() < '0' || line.back() > '9')) line.remove_suffix(1);
  value = uint8_t(TextToNumber(line).value);
  if (value == 0) return FileError(platform::kOk, "Numbers " + Run.ConfigFileName);
  return {};
}

void StoreFieldNumber(int numberIndex, uint8_t value) {
  FieldSpec& field = ProgramConfig.FieldTable[(numberIndex + 1) / 2];
  if (numberIndex % 2 == 1) field.position = value;
  else field.length = value;
}

// An empty line is an empty parameter line, not a comment: only "#" starts
// a comment, so the count of parameter lines never depends on blank lines
// disappearing.
RunError StoreParameterLine(int n, const std::string& line) {
  switch (n) {
    case 0:
      if (UpperCase(Cut(line, 6)) != "CONFIG") return FileError(platform::kOk, Run.ConfigFileName);
      ProgramConfig.TerminalConfigName = Cut(line, 12);
      break;
    case 1: ProgramConfig.MainDir = Cut(UpperCase(line), 40); break;
    case 2: ProgramConfig.ListsDir = Cut(UpperCase(line), 40); break;
    case 3: ProgramConfig.CaptureDir = Cut(UpperCase(line), 40); break;
    case 4: ProgramConfig.PrivateListName = Cut(UpperCase(line), 40); break;
    case 5: ProgramConfig.FirstLinePattern = Cut(line, 40); break;
    case 6: ProgramConfig.DateFormat = Cut(UpperCase(line), 10); break;
    case 7: ProgramConfig.MonthLine = line; break;
    default:
      if (n >= kFirstNumberLine && n <= kLastNumberLine) {
        uint8_t value = 0;
        if (RunError e = FieldNumber(line, value)) return e;
        StoreFieldNumber(n - kFirstNumberLine + 1, value);
      }
      break;  // lines after the sixteen numbers mean nothing
  }
  return {};
}

RunError ReportMissingConfig() {
  View().Notice(25, 3, Run.ConfigFileName + " file is missing!");
  View().Beep();
  View().Notice(21, 5, "FBB 7.00 and C:\\ defaults will be used");
  if (RunError e = WriteExampleConfig()) return e;
  Run.ConfigMissing = true;
  return {};
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The lists and the new files go where MainDir lies, so the run needs room
// there before anything is changed. "X:..." measures drive X; any other
// directory name (a host path "/..." in particular) is measured itself, and
// the error line then names that directory, as two characters of a path
// would name nothing.
RunError CheckFreeSpace() {
  const std::string& dir = ProgramConfig.MainDir;
  bool driveName = dir.size() >= 2 && IsDriveLetter(dir[0]) && dir[1] == ':';
  std::string place = driveName ? dir.substr(0, 2) : dir;
  uint32_t sectors = 0;
  platform::Status status = dir.empty() ? platform::kInvalidDrive
                                        : platform::FreeSectors(place, sectors);
  if (status != platform::kOk) return FileError(status, place);
  if (sectors < kFreeSpaceMinimum) return FileError(platform::kWriteError, place);
  return {};
}

// Three letters per month and one separator of any kind between them; a
// short month line gives short or empty names.
void SplitMonthNames() {
  const std::string& line = ProgramConfig.MonthLine;
  for (size_t i = 1; i <= 12; ++i) {
    size_t start = 4 * i - 4;
    ProgramConfig.MonthNames[i] = start < line.size() ? line.substr(start, 3) : std::string();
  }
}

// 1-based; 0 when the letter is not in the format.
uint8_t FirstPosition(const std::string& format, char letter) {
  size_t at = format.find(letter);
  return uint8_t(at == std::string::npos ? 0 : at + 1);
}

// A name with a NUL or another control character in it would not name the
// file it seems to: two of the run's files could become one.
RunError RefuseControlCharacters() {
  const ProgramConfigRecord& c = ProgramConfig;
  for (const std::string* name : {&c.TerminalConfigName, &c.MainDir, &c.ListsDir, &c.CaptureDir, &c.PrivateListName})
    for (unsigned char ch : *name)
      if (ch < 0x20 || ch == 0x7F)
        return FileError(platform::kOk, "Control character in a name in " + Run.ConfigFileName);
  return {};
}

}  // namespace

RunError LoadProgramConfig() {
  platform::TextFile file;
  platform::Status opened = platform::TextOpenRead(file, Run.ConfigFileName);
  if (platform::Absent(opened)) return ReportMissingConfig();
  // A file that is there but cannot be read is not a missing one.
  if (opened) return FileError(opened, Run.ConfigFileName);
  int n = 0;
  std::string line;
  while (!platform::TextAtEnd(file)) {
    if (platform::Status status = platform::TextReadLine(file, line, kConfigLineCapacity))
      return FileError(status, Run.ConfigFileName);
    if (!line.empty() && line[0] == '#') continue;
    if (RunError e = StoreParameterLine(n, line)) return e;
    ++n;
  }
  if (RunError e = Unchecked(platform::TextClose(file), "LoadProgramConfig")) return e;
  if (RunError e = RefuseControlCharacters()) return e;
  if (RunError e = CheckFreeSpace()) return e;
  SplitMonthNames();
  return {};
}

void DeriveDateFormat() {
  const std::string& format = ProgramConfig.DateFormat;
  if (format == "MMDD") {
    ProgramConfig.MmddFormat = true;
    return;
  }
  uint8_t count = 0;
  for (char c : format)
    if (c == 'M') ++count;
  ProgramConfig.MonthLetterCount = count;
  ProgramConfig.DayPos = FirstPosition(format, 'D');
  ProgramConfig.MonthPos = FirstPosition(format, 'M');
  ProgramConfig.YearPos = FirstPosition(format, 'Y');
}
