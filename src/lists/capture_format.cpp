/*
 * Tries captured lines against the shipped BBS layouts to find which one reads them.
 * ReadShippedConfigs supplies the layouts, and RecogniseCapture runs ReadCaptureWith over the same
 * lines for each and keeps the best count of dated headers. Nothing is kept between calls, but the
 * result points into the caller's vector of configurations.
 */
#include "lists/capture_format.h"

#include "lists/header_convert.h"

namespace {

constexpr size_t kLongestCall = 10;  // a call sign with its SSID, "VK2ABC-15"

bool IsCallCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; }

// The line is the pattern with a call sign where the placeholder stands.
bool MatchesWithAnyCall(const std::string& pattern, std::string_view line) {
  // The pattern must hold the placeholder, which ReadCaptureWith checks first; only its first
  // occurrence is replaced.
  const size_t at = pattern.find(kCallPlaceholder);
  const std::string_view before = std::string_view(pattern).substr(0, at);
  const std::string_view after = std::string_view(pattern).substr(at + kCallPlaceholder.size());
  // Equal length is refused too, so the call has at least one character: with "de CALL>", "de >"
  // fails and "de VK2ABC>" leaves "VK2ABC".
  if (line.size() <= before.size() + after.size() || !line.starts_with(before) || !line.ends_with(after))
    return false;
  const std::string_view call = line.substr(before.size(), line.size() - before.size() - after.size());
  if (call.size() > kLongestCall) return false;
  for (char c : call)
    if (!IsCallCharacter(c)) return false;
  return true;
}

}  // namespace

std::vector<ShippedConfig> ShippedConfigs() {
  return {{"FBB700.CFG", "FBB 7.00", {}}, {"LINFBB.CFG", "LinFBB", {}}, {"LINBPQ.CFG", "LinBPQ", {}}};
}

std::vector<ShippedConfig> ReadShippedConfigs(const std::string& dir) {
  std::vector<ShippedConfig> read;
  for (ShippedConfig& shipped : ShippedConfigs())
    if (!ReadConfigLayout(dir + "/" + shipped.fileName, shipped.layout)) read.push_back(shipped);
  return read;
}

bool HasCallPlaceholder(const ProgramConfigRecord& layout) {
  return layout.firstLinePattern.find(kCallPlaceholder) != std::string::npos;
}

CaptureReading ReadCaptureWith(const ProgramConfigRecord& layout, const std::vector<std::string>& lines,
                               bool anyCall) {
  CaptureReading reading;
  const bool prompt = anyCall && HasCallPlaceholder(layout);
  uint32_t lineNumber = 0;
  for (const std::string& read : lines) {
    // Counted before any line is skipped, so unreadLines gives places in the whole capture.
    ++lineNumber;
    const std::string_view line = HeaderText(layout, read);
    if (!reading.patternFound) {
      reading.patternFound = prompt ? MatchesWithAnyCall(layout.firstLinePattern, line) : MatchesFirstLine(layout, line);
      if (reading.patternFound) reading.patternLine = std::string(line);
    }
    // The matching line itself goes on to the number test and may count as a header.
    if (!reading.patternFound) continue;
    int32_t number = 0;
    if (!ParseMsgNumber(layout, line, number)) continue;
    ++reading.headerLines;
    if (DateFieldReads(layout, line)) ++reading.datedLines;
    else reading.unreadLines.push_back(lineNumber);
  }
  return reading;
}

std::optional<CaptureFormat> RecogniseCapture(const std::vector<ShippedConfig>& shipped,
                                              const std::vector<std::string>& lines) {
  std::optional<CaptureFormat> best;
  for (const ShippedConfig& config : shipped) {
    CaptureReading reading = ReadCaptureWith(config.layout, lines, true);
    if (!reading.patternFound) continue;
    if (HasCallPlaceholder(config.layout) && reading.datedLines == 0) continue;
    // The pointer stays good only while `shipped` lives unchanged; the strict comparison keeps the
    // earlier layout on a tie.
    if (!best || reading.datedLines > best->reading.datedLines) best = CaptureFormat{&config, reading};
  }
  return best;
}
