// The command line, read in one place.
//
//   hdr-sift [CONFIG]
//   hdr-sift --batch BBS|all [--clean DAYS] [--tag yes|no] [--private-mail yes|no] [--dry-run]
//            [--wait[=SECONDS]] [--settle SECONDS] [--fetch] [CONFIG]
//   hdr-sift --check [--fetch] [CONFIG]
//   hdr-sift --fetch BBS [--verbose] [--wait[=SECONDS]] [CONFIG]
//   hdr-sift --undo [--dry-run] [--wait[=SECONDS]] [CONFIG]
//   hdr-sift --show BBS | --show-tags [--format text|tsv|json] [CONFIG]
//   hdr-sift --serve [--log FILE|none] [CONFIG]
//   hdr-sift --help | --version
#pragma once
#include <cstdint>
#include <string>

#include "console/text_view.h"
#include "lists/record_view.h"

inline constexpr unsigned kDefaultWaitSeconds = 600;
// The terminal may still be writing a capture that changed this recently.
inline constexpr unsigned kDefaultSettleSeconds = 120;
// `--batch all`: every BBS with a capture waiting.
inline constexpr const char* kEveryBbs = "all";

struct CommandLine {
  enum class Mode { Screen, Batch, Help, Version, Check, Show, ShowTags, Undo, Serve, Fetch };
  Mode mode = Mode::Screen;
  std::string configName;  // as given; empty when none was
  std::string batchBbs;
  uint16_t cleanDays = 0;
  BatchAnswers answers;
  bool dryRun = false;
  unsigned waitSeconds = 0;  // --wait: how long a busy tree is waited for
  bool everyBbs = false;     // --batch all
  bool verbose = false;      // --verbose: the message numbers too
  bool demo = false;         // --demo: on a fresh copy of the demo installation
  std::string showBbs;       // --show BBS
  ShowFormat showFormat = ShowFormat::Text;  // --format
  std::string logFile;       // --log: the run log's file, "none", or empty for the XDG place
  unsigned settleSeconds = kDefaultSettleSeconds;  // --settle: a capture younger than this waits
  bool fetch = false;        // --fetch: the listing is fetched from the BBS first
  std::string fetchBbs;      // --fetch BBS: only the fetch, of this BBS
};

// False for bad usage, with the one line that says what is wrong.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error);
std::string UsageText();
std::string VersionText();
