/*
 * Builds one tab-separated line per run and appends it to the log file that the log option
 * selects. WriteRunLog stamps a record with the local time and passes the finished line to
 * AppendRunLog, which gets the place from RunLogFile and makes the checks before writing. No state
 * is kept between calls, and trouble comes back only as text in `problem`.
 */
#include "driver/run_log.h"

#include "base/text.h"
#include "driver/fatal_error.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "platform/user_places.h"

namespace {

std::string Column(const std::string& text) {
  std::string out = text.empty() ? "-" : text;
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would turn
  // into '?' too.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

const char* OutcomeText(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Complete: return "complete";
    case RunOutcome::RolledBack: return "rolled back";
    case RunOutcome::Refused: return "refused";
    case RunOutcome::RunTimeError: return "run-time error";
    case RunOutcome::Interrupted: return "interrupted";
    case RunOutcome::DryRun: return "dry run";
    case RunOutcome::Undone: return "undone";
    case RunOutcome::Quit: return "quit";
  }
  return "?";
}

std::string RunLogLine(const std::string& time, const std::string& mainDirectory, const std::string& bbs,
                       const std::string& outcome, const std::array<uint64_t, 4>& counts, int exitStatus) {
  // The outcome goes in as it stands, so a caller's own words must hold no tab or line end.
  std::string line = Column(time) + "\t" + Column(mainDirectory) + "\t" + Column(bbs) + "\t" + outcome;
  for (uint64_t n : counts) line += "\t" + std::to_string(n);
  return line + "\t" + std::to_string(exitStatus);
}

std::string RunLogLine(const std::string& time, const RunRecord& r) {
  return RunLogLine(time, r.mainDirectory, r.bbs, OutcomeText(r.outcome), {r.added, r.removed, r.tagged, r.privateCarried},
                    r.exitStatus);
}

std::string RunLogFile(const std::string& logOption, bool& wanted) {
  wanted = logOption != "none";
  if (!wanted) return {};
  if (!logOption.empty()) return logOption;
  const std::string place = platform::UserStateDirectory();
  // An empty result with `wanted` still true means no place was found, unlike "none", which clears
  // `wanted`.
  return place.empty() ? std::string() : place + "/runs.log";
}

void WriteRunLog(const std::string& logOption, const RunRecord& record, std::string& problem) {
  AppendRunLog(logOption, RunLogLine(platform::LocalTimestamp(), record), problem);
}

void AppendRunLog(const std::string& logOption, const std::string& line, std::string& problem) {
  // Cleared first, so an empty `problem` afterwards means the line was appended or no log was
  // wanted.
  problem.clear();
  bool wanted = true;
  const std::string file = RunLogFile(logOption, wanted);
  if (!wanted) return;
  if (file.empty()) {
    problem = "no run log: neither XDG_STATE_HOME nor HOME is set (--log FILE names one)";
    return;
  }
  if (platform::HostThereButNotRegular(file)) {
    problem = "the run log " + file + " is not a regular file: no line was written to it";
    return;
  }
  if (platform::Status s = platform::HostAppendLine(file, line)) {
    const std::string why = Trimmed(ErrorMessage(s));
    problem = "the run log " + file + " cannot be written (" + why + ")";
  }
}
