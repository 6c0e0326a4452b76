// Which BBS software printed a capture. The program ships a configuration
// for each BBS in wide use (share/hdr-sift/bbs/); when the configured
// pattern finds no line in a capture, each shipped layout is tried on it,
// so that the user can be told which file reads it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/program_config.h"

// A shipped configuration: its file in the program's bbs/ folder, the BBS
// software it fits, and once read, the layout it gives.
struct ShippedConfig {
  std::string fileName;
  std::string software;
  ProgramConfigRecord layout;
};

// FBB 7.00 (the example configuration itself), LinFBB and LinBPQ, in the
// order they are tried; their layouts not read.
std::vector<ShippedConfig> ShippedConfigs();
// Those of them that read without an error from the folder `dir`, with
// their layouts.
std::vector<ShippedConfig> ReadShippedConfigs(const std::string& dir);

// A BBS that prints no heading line has its prompt as the pattern line; the
// shipped file holds this word where the BBS's own call goes ("de CALL>").
inline constexpr std::string_view kCallPlaceholder = "CALL";

// What one layout makes of a capture's lines.
struct CaptureReading {
  bool patternFound = false;
  std::string patternLine;   // the capture's line that the pattern matched
  uint32_t headerLines = 0;  // lines from there on with a message number
  uint32_t datedLines = 0;   // those of them whose date field reads as a date
  // The others, which a run leaves out: their line numbers, from 1.
  std::vector<uint32_t> unreadLines;
};

// The capture read with `layout` as a run reads it: each line without the
// paging prompts before it, and its pattern matched exactly. With `anyCall`, a pattern holding kCallPlaceholder also matches a
// line with a call sign in that place, as the prompt of any BBS.
CaptureReading ReadCaptureWith(const ProgramConfigRecord& layout, const std::vector<std::string>& lines,
                               bool anyCall = false);

// The shipped configuration that reads the capture, if one does.
struct CaptureFormat {
  const ShippedConfig* config = nullptr;  // one of those given
  CaptureReading reading;
};

// A layout reads the capture when its pattern is found and, for a prompt
// pattern, which any chat could hold, at least one dated header line
// follows; of those, the one with the most dated header lines, the first
// on a tie.
std::optional<CaptureFormat> RecogniseCapture(const std::vector<ShippedConfig>& shipped,
                                              const std::vector<std::string>& lines);

// The layout's pattern line stands for a prompt, with kCallPlaceholder in it.
bool HasCallPlaceholder(const ProgramConfigRecord& layout);
