#include "console/result_log.h"

#include <algorithm>

#include "base/text.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"

namespace {

// Built by appending: g++ 12's -Wrestrict misreads "(" + a temporary string
// as an overlapping copy (GCC bug 105651).
std::string InBrackets(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '(';
  out += text;
  out += ')';
  return out;
}

}  // namespace

std::string DriveWord(char drive) {
  // Clearing bit 0x20 makes a letter upper case, so 'c' and 'C' both give "C:".
  const std::string letter = std::string(1, char(drive & ~0x20)) + ":";
  switch (platform::DriveMappingSource(drive)) {
    case platform::DriveSource::Environment: return letter + " is " + platform::DriveDirectory(drive);
    case platform::DriveSource::DrivesFile: return letter + " is " + platform::DriveDirectory(drive) + ", from the drives file";
    case platform::DriveSource::Home: return letter + " is the home directory " + platform::DriveDirectory(drive);
    case platform::DriveSource::None: break;
  }
  return letter + " is not mapped: set HDRSIFT_DRIVE_" + std::string(1, char(drive & ~0x20)) +
         " or name it in the drives file";
}

std::string WhereOnThisMachine(std::string_view name) {
  // A DOS name has no blank; a text in a name's place ("HDR-SIFT is
  // already running on C:\\TPK\\") has.
  const bool looksLikeName = (name.find('\\') != std::string_view::npos || (name.size() >= 2 && name[1] == ':')) &&
                             name.find(' ') == std::string_view::npos;
  if (!looksLikeName) return {};
  platform::HostName host = platform::ResolveDosName(name);
  if (host.status == 0) return InBrackets(platform::HostAbsolute(host.path));
  if (name.size() >= 2 && name[1] == ':') return InBrackets(DriveWord(name[0]));
  if (!name.empty() && name[0] == '\\') return InBrackets(DriveWord('C'));
  return InBrackets(std::string("in ").append(platform::HostAbsolute(".")));
}

void ResultLog::Label(uint8_t row, std::string_view label) {
  // The private-mail pass writes the capture count's label again over itself.
  for (const auto& [seenRow, seenLabel] : labelsSeen_)
    if (seenRow == row && seenLabel == label) return;
  labelsSeen_.emplace_back(row, std::string(label));
  counts_.push_back({row, std::string(label), false, 0});
}

void ResultLog::Value(uint8_t row, uint32_t value) {
  // A value for a row without an open count is dropped.
  for (Count& c : counts_)
    if (c.row == row) {
      c.counted = true;
      c.value = value;
    }
}

void ResultLog::EndCounts() {
  for (Count& c : counts_) {
    if (c.label.empty()) continue;
    // A label that never got a figure stands alone, without its trailing blanks.
    lines_.push_back(c.counted ? c.label + " " + std::to_string(c.value) : Trimmed(c.label));
    c.label.clear();  // done; the row may count again in a later pass
  }
  counts_.erase(std::remove_if(counts_.begin(), counts_.end(), [](const Count& c) { return c.label.empty(); }),
                counts_.end());
}

void ResultLog::Line(std::string_view line) {
  EndCounts();
  lines_.push_back(Trimmed(line));
}

std::vector<std::string> ResultLog::TakeNew() {
  EndCounts();
  // taken_ marks how many lines were handed out; the lines themselves stay until Clear.
  std::vector<std::string> out(lines_.begin() + long(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

void ResultLog::Clear() {
  counts_.clear();
  labelsSeen_.clear();
  lines_.clear();
  taken_ = 0;
}
