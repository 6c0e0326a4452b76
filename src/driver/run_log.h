// The run log: one line for every run that changed or could have changed
// files, in a file of the user's own outside the tree, for a person or a
// script to read back what ran unattended.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// Quit: the user's Q at the tagging question ended the run with nothing
// changed.
enum class RunOutcome { Complete, RolledBack, Refused, RunTimeError, Interrupted, DryRun, Undone, Quit };

struct RunRecord {
  std::string mainDirectory;  // the tree's main directory, as a host path
  std::string bbs;            // the list of the run ("-" when none was chosen yet)
  RunOutcome outcome = RunOutcome::Complete;
  uint32_t added = 0;           // headers added to the list
  uint32_t removed = 0;         // headers removed from it
  uint32_t tagged = 0;          // entries the run added to RXMSG.TPK
  uint32_t privateCarried = 0;  // private messages carried into the private-mail list
  int exitStatus = 0;
};

// The words of the outcome column.
const char* OutcomeText(RunOutcome outcome);

// The line, without its end: the columns time, main directory, BBS,
// outcome, added, removed, tagged, private messages, exit status,
// separated by tabs. A tab or line end in a name would start a column or a
// line of its own, so control characters are written as '?'.
std::string RunLogLine(const std::string& time, const RunRecord& record);
// The same columns for a line that is not a run's (a fetch's): its outcome
// in words and its four counts.
std::string RunLogLine(const std::string& time, const std::string& mainDirectory, const std::string& bbs,
                       const std::string& outcome, const std::array<uint64_t, 4>& counts, int exitStatus);

// Where the log goes: the file --log names, none for "--log none", else
// $XDG_STATE_HOME/hdr-sift/runs.log (default ~/.local/state/...). Empty
// when there is no place for it.
std::string RunLogFile(const std::string& logOption, bool& wanted);

// Appends the record's line; a log that cannot be written gives the text of
// a notice in `problem` and never fails the run.
void WriteRunLog(const std::string& logOption, const RunRecord& record, std::string& problem);
// Appends a line of those columns, with the same checks of the log's place
// and file: a notice's text in `problem`, never a failure.
void AppendRunLog(const std::string& logOption, const std::string& line, std::string& problem);
