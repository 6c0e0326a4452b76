#include "config/terminal_config.h"

#include <string>
#include <string_view>

#include "base/reporter.h"
#include "base/text.h"
#include "config/program_config.h"
#include "platform/text_file.h"

namespace {

// Every keyword and value stands within the first 40 columns of a line.
constexpr size_t kTerminalLineCapacity = 40;
constexpr uint8_t kInstallationHelpPage = 5;

// Up to `count` characters from 1-based `column`; nothing past the end.
std::string_view Columns(std::string_view line, size_t column, size_t count) {
  if (column > line.size()) return {};
  return line.substr(column - 1, count);
}

bool StartsWith(std::string_view line, std::string_view keyword) {
  return line.substr(0, keyword.size()) == keyword;
}

void StoreTagValue(TerminalConfigRecord& terminal, std::string_view line) {
  char kind = line.size() >= 10 ? line[9] : ' ';
  size_t column;
  switch (kind) {
    case 'T': column = 13; break;  // BR RXMSG TO
    case 'B': column = 14; break;  // BR RXMSG BBS
    case 'F': column = 15; break;  // BR RXMSG FROM
    default: return;               // some other kind: not a tagging line
  }
  terminal.tagValues.push_back(PadTo6(Columns(line, column, 6)));
}

// A home BBS name never reads as a number; an "FE" line whose name field
// does is a different kind of FE line and is passed over.
bool StoreHomeBbs(TerminalConfigRecord& terminal, std::string_view line) {
  std::string_view candidate = Columns(line, 4, 6);
  if (TextToNumber(candidate).valid) return false;
  while (!candidate.empty() && candidate.back() == ' ') candidate.remove_suffix(1);
  terminal.homeBbs = std::string(candidate);
  return true;
}

void ExamineLine(TerminalConfigRecord& terminal, std::string_view line, bool& homeFound) {
  if (StartsWith(line, "MYCALL ")) {
    terminal.myCall = PadTo6(Columns(line, 8, 6));  // the last one counts
  } else if (StartsWith(line, "# NOMSG")) {
    if (terminal.exclusionValues.size() < kMaxExclusionValues)
      terminal.exclusionValues.push_back(PadTo6(Columns(line, 9, 6)));
  } else if (StartsWith(line, "BR RXMSG")) {
    if (terminal.tagValues.size() < kMaxTagValues) StoreTagValue(terminal, line);
  } else if (StartsWith(line, "FE")) {
    if (!homeFound) homeFound = StoreHomeBbs(terminal, line);
  }
}

// Without a call sign and a home BBS no run can be made; the user is sent
// to the installation page of the help before the run ends.
RunError ReportUnusableConfig(const ProgramConfigRecord& config, platform::Status status,
                              const std::string& fullName, Reporter& report) {
  report.TerminalConfigUnusable(config.terminalConfigName, status == platform::kOk);
  report.Pause();
  if (RunError e = report.Help(kInstallationHelpPage)) return e;
  return FileError(status, fullName);
}

}  // namespace

RunError ReadTerminalConfig(const ProgramConfigRecord& config, TerminalConfigRecord& terminal, Reporter& report) {
  terminal.exclusionValues.clear();
  terminal.tagValues.clear();
  bool homeFound = false;
  std::string fullName = config.mainDir + config.terminalConfigName;

  platform::TextFile file;
  platform::Status status = platform::TextOpenRead(file, fullName);
  if (status != platform::kOk) return ReportUnusableConfig(config, status, fullName, report);

  std::string line;
  while (!platform::TextAtEnd(file)) {
    if (platform::Status readStatus = platform::TextReadLine(file, line, kTerminalLineCapacity))
      return FileError(readStatus, config.terminalConfigName);
    ExamineLine(terminal, UpperCase(line), homeFound);
  }
  if (RunError e = Unchecked(platform::TextClose(file), "ReadTerminalConfig")) return e;

  if (terminal.myCall.empty() || !homeFound) return ReportUnusableConfig(config, platform::kOk, fullName, report);
  return {};
}

bool ExclusionNames(const TerminalConfigRecord& terminal, std::string_view to6, std::string_view from6,
                    std::string_view bbs6) {
  for (const std::string& e : terminal.exclusionValues)
    if (e == to6 || e == from6 || e == bbs6) return true;
  return false;
}
