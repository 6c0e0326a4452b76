// Whether a run on a list could start now, found with nothing changed: the
// checks the run's set-up and journal make before its first change, and the
// files it reads before it writes them. --check asks it for each BBS with a
// capture waiting, so that "a run can start" is true when it says so.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "config/run_context.h"

// What would stop the run: the error line it would end with, and why in
// words, with what to do about it.
struct StartProblem {
  RunError error;
  std::string reason;
  explicit operator bool() const { return bool(error); }
};

// The first thing that would stop a run on `bbs` before or as it begins, for
// a capture of `headerLines` header lines: a DOS name there in two
// spellings; a file of the run that is not a plain file, is read-only, or
// is in the way of its copies and new files; a current directory it cannot
// write the collected private mail in; a .NUM file or RXMSG.TPK cut short;
// less free space than its new files need. No problem when none of these
// holds. `freed`: the host paths that an interrupted run's recovery takes
// away first (CheckWaitingJournal gives them).
StartProblem CheckRunCouldStart(const RunContext& context, const std::string& bbs, uint32_t headerLines,
                                const std::vector<std::string>& freed);

// Whether the next start takes the journal that waits in the main
// directory: the refusal or the file that cannot come back, with what to
// do; when it takes it, the copies and temporary files it takes away.
StartProblem CheckWaitingJournal(const RunContext& context, std::vector<std::string>& freed);
