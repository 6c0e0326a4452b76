#include "config/program_config.h"

#include <string>
#include <string_view>

#include "base/reporter.h"
#include "base/text.h"
#include "config/example_config.h"
#include "config/run_context.h"
#include "platform/dos_files.h"
#include "platform/text_file.h"

namespace {

constexpr int kFirstNumberLine = 8;
constexpr int kLastNumberLine = 23;

std::string Cut(std::string_view text, size_t capacity) {
  return std::string(text.substr(0, capacity));
}

// The number lines carry the field's label after the number ("1  Msg#"), so
// everything behind the last digit is dropped before the number is read.
// Only the low byte is kept, as the field table holds bytes; 0 is no column.
RunError FieldNumber(const std::string& fileName, std::string_view line, uint8_t& value) {
  while (!line.empty() && (line.back() < '0' || line.back() > '9')) line.remove_suffix(1);
  value = uint8_t(TextToNumber(line).value);
  if (value == 0) return LineError(platform::kOk, "Numbers " + fileName);
  return {};
}

void StoreFieldNumber(ProgramConfigRecord& config, int numberIndex, uint8_t value) {
  FieldSpec& field = config.fieldTable[(numberIndex - 1) / 2];
  if (numberIndex % 2 == 1) field.position = value;
  else field.length = value;
}

// An empty line is an empty parameter line, not a comment: only "#" starts
// a comment, so the count of parameter lines never depends on blank lines
// disappearing.
RunError StoreParameterLine(const std::string& fileName, ProgramConfigRecord& config, int n,
                            const std::string& line) {
  switch (n) {
    case 0:
      if (UpperCase(Cut(line, 6)) != "CONFIG") return FileError(platform::kOk, fileName);
      config.terminalConfigName = Cut(line, 12);
      break;
    case 1: config.mainDir = Cut(UpperCase(line), 40); break;
    case 2: config.listsDir = Cut(UpperCase(line), 40); break;
    case 3: config.captureDir = Cut(UpperCase(line), 40); break;
    case 4: config.privateListName = Cut(UpperCase(line), 40); break;
    case 5: config.firstLinePattern = Cut(line, 40); break;
    case 6: config.dateFormat = Cut(UpperCase(line), 10); break;
    case 7: config.monthLine = line; break;
    default:
      if (n >= kFirstNumberLine && n <= kLastNumberLine) {
        uint8_t value = 0;
        if (RunError e = FieldNumber(fileName, line, value)) return e;
        StoreFieldNumber(config, n - kFirstNumberLine + 1, value);
      }
      else if (n > kLastNumberLine && UpperCase(Cut(line, kPagingPromptKey.size())) == kPagingPromptKey)
        config.pagingPrompt = line.substr(kPagingPromptKey.size());
      break;  // other lines after the sixteen numbers mean nothing
  }
  return {};
}

// Every parameter line of an open configuration file, and its close.
RunError ReadParameterLines(platform::TextFile& file, const std::string& fileName, ProgramConfigRecord& config) {
  int n = 0;
  std::string line;
  while (!platform::TextAtEnd(file)) {
    if (platform::Status status = platform::TextReadLine(file, line, kConfigLineCapacity))
      return FileError(status, fileName);
    if (!line.empty() && line[0] == '#') continue;
    if (RunError e = StoreParameterLine(fileName, config, n, line)) return e;
    ++n;
  }
  return Unchecked(platform::TextClose(file), "LoadProgramConfig");
}

RunError ReportMissingConfig(ConfigFileChoice& file, Reporter& report) {
  report.ConfigMissing(file.name);
  if (RunError e = WriteExampleConfig(report)) return e;
  file.missing = true;
  return {};
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The lists and the new files go where mainDir lies, so the run needs room
// there before anything is changed. "X:..." measures drive X; any other
// directory name (a host path "/..." in particular) is measured itself, and
// the error line then names that directory, as two characters of a path
// would name nothing.
RunError CheckFreeSpace(const ProgramConfigRecord& config) {
  const std::string& dir = config.mainDir;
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
void SplitMonthNames(ProgramConfigRecord& config) {
  const std::string& line = config.monthLine;
  for (size_t i = 0; i < config.monthNames.size(); ++i) {
    size_t start = 4 * i;
    config.monthNames[i] = start < line.size() ? line.substr(start, 3) : std::string();
  }
}

// 1-based; 0 when the letter is not in the format.
uint8_t FirstPosition(const std::string& format, char letter) {
  size_t at = format.find(letter);
  return uint8_t(at == std::string::npos ? 0 : at + 1);
}

// A name with a NUL or another control character in it would not name the
// file it seems to: two of the run's files could become one.
RunError RefuseControlCharacters(const ConfigFileChoice& file, const ProgramConfigRecord& c) {
  for (const std::string* name : {&c.terminalConfigName, &c.mainDir, &c.listsDir, &c.captureDir, &c.privateListName})
    for (unsigned char ch : *name)
      if (ch < 0x20 || ch == 0x7F) return LineError(platform::kOk, "Control character in a name in " + file.name);
  return {};
}

}  // namespace

RunError LoadProgramConfig(ConfigFileChoice& choice, ProgramConfigRecord& config, Reporter& report) {
  platform::TextFile file;
  platform::Status opened = platform::TextOpenRead(file, choice.name);
  if (platform::Absent(opened)) return ReportMissingConfig(choice, report);
  // A file that is there but cannot be read is not a missing one.
  if (opened) return FileError(opened, choice.name);
  if (RunError e = ReadParameterLines(file, choice.name, config)) return e;
  if (RunError e = RefuseControlCharacters(choice, config)) return e;
  if (RunError e = CheckFreeSpace(config)) return e;
  SplitMonthNames(config);
  return {};
}

RunError ReadConfigLayout(const std::string& name, ProgramConfigRecord& config) {
  platform::TextFile file;
  if (platform::Status opened = platform::TextOpenRead(file, name)) return FileError(opened, name);
  if (RunError e = ReadParameterLines(file, name, config)) return e;
  SplitMonthNames(config);
  DeriveDateFormat(config);
  return {};
}

void DeriveDateFormat(ProgramConfigRecord& config) {
  const std::string& format = config.dateFormat;
  if (format == "MMDD") {
    config.mmddFormat = true;
    return;
  }
  uint8_t count = 0;
  for (char c : format)
    if (c == 'M') ++count;
  config.monthLetterCount = count;
  config.dayPos = FirstPosition(format, 'D');
  config.monthPos = FirstPosition(format, 'M');
  config.yearPos = FirstPosition(format, 'Y');
}
