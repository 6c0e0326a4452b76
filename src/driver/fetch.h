// Fetching a BBS's new headers over telnet into its capture file, as TPK
// would have captured them after the user typed the list command: the
// BBS's fetch file (BBSNAME.FET beside BBSNAME.CFG) says where and how, and
// the password comes from ~/.netrc. A fetch writes only the capture file,
// under a temporary name that is renamed into place once the listing is
// complete; a capture already waiting is never touched (the fetch is left
// for after its run).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_status.h"
#include "base/run_error.h"

class Reporter;
struct ConfigFileChoice;
struct Program;
struct RunContext;

// BBSNAME.FET, where BBSNAME.CFG is looked for.
std::string FetchFileName(const ConfigFileChoice& general, const std::string& bbs);

// What one fetch did, for its line and the run log.
struct FetchReport {
  int status = 0;        // 0, or one of the statuses above
  std::string outcome;   // the run log's word for it
  uint64_t bytes = 0;    // of the capture written
  uint32_t headerLines = 0;
  bool wrote = false;    // a capture is waiting now that was not before
  std::string text;      // the line that tells the user
};

// The fetch of `bbs` with `context`'s configuration, under the tree's lock
// that the caller holds; `fetchName` is its fetch file.
FetchReport FetchListing(const RunContext& context, const std::string& bbs, const std::string& fetchName,
                         bool verbose, Reporter& view);

// `hdr-sift --fetch BBS [CONFIG]`: the exit status.
int FetchOnly(Program& program);
// `--batch BBS --fetch`: the fetch before the run, once the tree is locked.
[[nodiscard]] RunError FetchBeforeRun(Program& program);
// `--batch all --fetch`: a fetch for each BBS with a fetch file, each with
// its own context; the BBSs that now have a capture waiting that they did
// not have. A failed fetch raises the program's status and does not stop
// the others.
std::vector<std::string> FetchEveryBbs(Program& program,
                                       const std::vector<std::pair<std::string, const RunContext*>>& bbsContexts);

// --check: a line for each BBS with a fetch file (what it names, whether
// ~/.netrc has a private entry for it), and with `connect` the outcome of a
// login and logout.
struct FetchCheckLine {
  std::string label, value, problem;
};
std::vector<FetchCheckLine> CheckFetchFiles(const RunContext& general, const std::vector<std::string>& names,
                                            bool connect);
