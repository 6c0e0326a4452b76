#include "config/example_config.h"

#include <string_view>

#include "base/reporter.h"
#include "platform/text_file.h"

namespace {

constexpr const char* kExampleName = "HDR_SIFT.CFG";

// The comment lines explain each parameter; the parameter lines hold the
// built-in FBB 7.00 values, so the file read back after renaming gives a
// working set-up. The number lines differ from the built-in field table in
// the type, @BBS and title lengths (4, 7, 35), as FBB 7.00 actually sends.
constexpr std::string_view kExampleLines[] = {
    "#  Configuration file for HDR-SIFT.  Rename to HDR-SIFT.CFG before use.",
    "#",
    "# DO NOT add or delete parameter lines.     Comment lines begin with a #",
    "#",
    "# CONFIG[-n].TPK name. Example 1: CONFIG.TPK    Please USE an ASCII editor!",
    "CONFIG.TPK",
    "#",
    "# Main TPK directory. No trailing spaces!   Example 2: C:\\TPK\\",
    "C:\\TPK\\",
    "#",
    "# Directory for lists of BBS messages.      Example 3: C:\\TPK\\LISTS\\",
    "C:\\TPK\\LISTS\\",
    "#",
    "# Directory for files written with ALT-S.   Example 4: C:\\TPK\\CAPTURE\\",
    "C:\\TPK\\CAPTURE\\",
    "#",
    "# N.B. Directory names above must have trailing \\  (40 characters maximum)",
    "# Private mail directory name.              Example 5: MSG_PRIV or ENV_PRIV",
    "MSG_PRIV",
    "#",
    "# First line from your BBS after using the L (list) command. (For FBB 7.00)",
    "# Example 6: Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)",
    "Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)",
    "#",
    "# Format of the Date part of a message header from your BBS.",
    "# Examples 7: MMDD  DD-MMM  DD/MM/YY   Ignore the time part!",
    "MMDD",
    "#",
    "# Three letter month name strings for dates using this format. Each month",
    "# MUST be 3 letters and MUST match those from your BBS. Case sensitive!",
    "#",
    "Jan/Feb/Mar/Apr/May/Jun/Jul/Aug/Sep/Oct/Nov/Dec",
    "#",
    "# The 16 numbers below are position and number of characters for various",
    "# parts of a message header.  Numbers run position, number of characters. ",
    "# Example 8: (For FBB 7.00).  The carets (^) show the starting positions.",
    "#542869 B$  102730 NEWS  @WW     VK2XYZ 1223/1655 Re: MAIN NEWS - 19th Dec",
    "#^      ^   ^      ^     ^       ^      ^         ^",
    "1  Msg#",
    "6",
    "8  B$",
    "4",
    "12 Size",
    "6",
    "19 To",
    "6",
    "25 @BBS",
    "7",
    "33 From",
    "6",
    "40 Date",
    "4",
    "50 Text",
    "35",
};

}  // namespace

std::string ExampleConfigText() {
  std::string text;
  for (std::string_view line : kExampleLines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The example gets a name of its own (underscore, not hyphen), so it is not
// taken for the configuration until the user has checked and renamed it. An
// example that is there already may be one the user is editing: it is kept.
RunError WriteExampleConfig(Reporter& report) {
  platform::TextFile file;
  platform::Status there = platform::TextOpenRead(file, kExampleName);
  if (there == platform::kOk) {
    if (RunError e = Unchecked(platform::TextClose(file), "WriteExampleConfig")) return e;
    report.ExampleConfig(false);
  } else if (platform::Absent(there) && platform::TextCreate(file, kExampleName) == platform::kOk) {
    for (std::string_view line : kExampleLines)
      if (RunError e = Unchecked(platform::TextWriteLine(file, line), "WriteExampleConfig")) return e;
    if (RunError e = Unchecked(platform::TextClose(file), "WriteExampleConfig")) return e;
    report.ExampleConfig(true);
  }
  // The user reads the notices before the run goes on, file or no file.
  report.Pause();
  return {};
}
