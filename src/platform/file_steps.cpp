/*
 * Counts the file steps of a run in one shared state and compares each number with a plan from the
 * environment, to fail, kill or signal at the chosen step. The count also stamps the lines of the
 * flush log, so that a flush can be matched to its step. The check of the setting parses into a
 * plan of its own and leaves the running one alone.
 */
#include "platform/file_steps.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/signals.h"

namespace platform {
namespace {

enum class Action { None, Count, Fail, Kill, Raise };

struct FailPlan {
  Action action = Action::None;
  uint64_t step = 0;
  uint16_t status = 0;
  int signal = 0;
};

struct StepState {
  bool planned = false;
  FailPlan plan;
  uint64_t count = 0;
};

StepState gSteps;

bool ParsePlan(const std::string& text, FailPlan& plan, std::string& error) {
  plan = FailPlan{};
  if (text == "count") {
    plan.action = Action::Count;
    return true;
  }
  // Without a colon substr takes the whole text, so npos is tested as well. At most 12 digits keep
  // stoull from overflowing, and step 0 is refused because the count starts at 1. "7:5" gives step
  // 7 and status 5.
  size_t colon = text.find(':');
  std::string number = text.substr(0, colon);
  if (colon == std::string::npos || number.empty() || number.size() > 12 ||
      number.find_first_not_of("0123456789") != std::string::npos || std::stoull(number) == 0) {
    error = "expected count, or N:STATUS, N:kill, N:term, N:int or N:hup with a step N from 1";
    return false;
  }
  plan.step = std::stoull(number);
  std::string what = text.substr(colon + 1);
  if (what == "kill") {
    plan.action = Action::Kill;
  } else if (what == "term" || what == "int" || what == "hup") {
    plan.action = Action::Raise;
    plan.signal = what == "term" ? SIGTERM : what == "int" ? SIGINT : SIGHUP;
  } else if (!what.empty() && what.size() <= 3 && what.find_first_not_of("0123456789") == std::string::npos &&
             std::stoul(what) >= 1 && std::stoul(what) <= 255) {
    plan.action = Action::Fail;
    plan.status = uint16_t(std::stoul(what));
  } else {
    error = "the failure after N: must be a DOS status 1-255, kill, term, int or hup";
    return false;
  }
  return true;
}

// Reads the environment at the first call only. A malformed text leaves the action None, so no
// step is disturbed.
const FailPlan& Plan() {
  if (!gSteps.planned) {
    gSteps.planned = true;
    std::string error;
    if (const char* v = std::getenv("HDRSIFT_FAIL_STEP"); v && *v) ParsePlan(v, gSteps.plan, error);
  }
  return gSteps.plan;
}

}  // namespace

bool ParseFailStepSetting(const std::string& text, std::string& error) {
  FailPlan plan;
  return ParsePlan(text, plan, error);
}

Status FileStep() {
  TakePendingSignal();
  uint64_t n = ++gSteps.count;
  const FailPlan& plan = Plan();
  // In count mode the plan's step stays 0, which matches no step, so the run goes on undisturbed.
  if (plan.step != n) return kOk;
  switch (plan.action) {
    case Action::Fail: return plan.status;
    case Action::Kill: raise(SIGKILL); break;
    case Action::Raise:
      raise(plan.signal);
      // Lets the signal just raised take effect before this step acts, not at the next one.
      TakePendingSignal();
      break;
    default: break;
  }
  return kOk;
}

namespace {

void NoteFlush(const char* what, const std::string& path) {
  static const char* const kLog = std::getenv("HDRSIFT_FLUSH_LOG");
  if (!kLog || !*kLog) return;
  if (std::FILE* f = std::fopen(kLog, "a")) {
    // The log is opened and closed for each line, so that what was noted outlasts a kill at a
    // later step.
    std::fprintf(f, "%llu %s%s%s\n", (unsigned long long)gSteps.count, what, path.empty() ? "" : " ", path.c_str());
    std::fclose(f);
  }
}

}  // namespace

void NoteDirectoryFlush(const std::string& directory) { NoteFlush("dir", directory); }

void NoteFlushWait() { NoteFlush("wait", ""); }

void ReportFileSteps() {
  if (Plan().action != Action::Count) return;
  std::fprintf(stderr, "hdr-sift: %llu file steps\n", (unsigned long long)gSteps.count);
  std::fflush(stderr);
}

}  // namespace platform
