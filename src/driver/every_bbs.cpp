#include "driver/every_bbs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/reporter.h"
#include "driver/end_run.h"
#include "driver/fetch.h"
#include "driver/program_state.h"
#include "driver/tree.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "run/pipeline.h"
#include "run/run_setup.h"

namespace {

std::string WithHostPath(const std::string& dosName) {
  platform::HostName host = platform::ResolveDosName(dosName);
  if (host.status) return dosName;
  return dosName + " (" + platform::HostAbsolute(host.path) + ")";
}

struct Candidate {
  std::string bbs;
  const RunContext* context;
  bool fetched = false;  // its capture was fetched just now, not being written
};

// The context of each BBS: its own configuration when it has one, else the
// general one. A BBS whose configuration cannot be read fails alone.
RunError ContextFor(Program& program, const std::string& bbs, std::vector<std::unique_ptr<RunContext>>& own,
                    const RunContext*& context) {
  context = &program.context;
  auto c = std::make_unique<RunContext>();
  bool found = false;
  if (RunError e = LoadOwnContext(program.context.configFile, bbs, *program.view, *c, found)) return e;
  if (!found) return {};
  // Held by pointer, so a context keeps its address when the vector grows; candidates and the lock
  // list store that address.
  own.push_back(std::move(c));
  context = own.back().get();
  return {};
}

// The capture is left for the next time while the terminal may still be
// writing it.
bool StillBeingWritten(const Program& program, const RunFile& capture, int64_t& age) {
  if (program.line.settleSeconds == 0) return false;
  // With a limit of 10 seconds, a capture changed 9 seconds ago waits and one changed 10 seconds
  // ago runs. If no age can be had, the run goes ahead.
  return platform::SecondsSinceChange(capture.Name(), age) && age < int64_t(program.line.settleSeconds);
}

void Record(Program& program, const std::string& bbs, int status) {
  if (status > program.tally.highestStatus) program.tally.highestStatus = status;
  if (status == 0) program.tally.completedRuns.push_back(bbs);
}

// One BBS's run, from its set-up to its end. A journal an earlier run of
// this command left (a complete run whose copies could not all be removed,
// a rollback that could not finish) is dealt with first, as the next start
// would, so that it does not stand in this run's way.
int RunOneBbs(Program& program, const Candidate& c) {
  const RunContext& context = *c.context;
  program.run.journal = Journal{};
  program.run.runLogged = false;
  program.run.runContext = &context;
  program.run.choice = {c.bbs, CleaningFor(program.line.cleanDays), program.line.verbose};
  if (&context != &program.context) program.view->ConfigurationUsed(ConfigHostPath(context.configFile.name));
  RunError e;
  if (!WaitingJournal(context.config).empty()) e = RecoverEarlierRun(context, *program.view);
  SetUpResult result = SetUpResult::Accepted;
  if (!e) e = SetUpRun(context, program.run.choice, program.run.journal, *program.view, program.run.plan, result);
  if (!e) e = RunPipeline(context, program.run.plan, program.run.journal, *program.view);
  const int status = EndOneRun(program, context, e);
  program.run.runContext = &program.context;
  return status;
}

}  // namespace

std::string NothingToDoText(const RunFile& capture) {
  return "no capture file " + WithHostPath(capture.dos) + " and no cleaning: nothing to do";
}

RunError RunEveryBbs(Program& program) {
  Reporter& view = *program.view;
  const RunContext& general = program.context;
  std::vector<std::string> names;
  if (RunError e = ListBbsDirs(general.config, names)) return e;

  std::vector<std::unique_ptr<RunContext>> own;
  std::vector<Candidate> candidates;
  std::vector<const RunContext*> contexts = {&general};
  std::vector<std::string> failedDirectories;  // each missing capture directory is reported once
  const ConfigFileChoice& file = general.configFile;
  std::vector<std::pair<std::string, const RunContext*>> everyone;  // for --fetch
  for (const std::string& bbs : names) {
    if (!AllowsList(file, general.config, bbs)) continue;
    const RunContext* context = nullptr;
    if (RunError e = ContextFor(program, bbs, own, context)) {
      view.RunFor(bbs);
      program.run.choice = RunChoice{};
      program.run.choice.bbs = bbs;  // the run log's line is this BBS's
      Record(program, bbs, EndOneRun(program, program.context, e));
      program.run.choice = {};
      continue;
    }
    if (context != &general) contexts.push_back(context);
    everyone.emplace_back(bbs, context);
    const RunFile capture = CaptureFileOf(context->config, bbs);
    platform::Status there = platform::NameStatus(capture.Name());
    if (there == platform::kFileNotFound) continue;  // nothing captured for it
    if (there != platform::kOk) {
      // A capture directory that is missing or cannot be read is an error.
      const std::string& dir = context->config.captureDir;
      bool reported = false;
      for (const std::string& d : failedDirectories) reported = reported || d == dir;
      if (reported) continue;
      failedDirectories.push_back(dir);
      view.RunFor("");
      Record(program, bbs, EndOneRun(program, *context, FileError(there, dir)));
      continue;
    }
    candidates.push_back({bbs, context});
  }
  view.RunFor("");

  if (RunError e = LockRunDirectories(contexts, program.line.waitSeconds)) return e;
  std::vector<std::string> recovered;
  for (const RunContext* c : contexts) {
    bool seen = false;
    for (const std::string& main : recovered) seen = seen || main == c->tree.main;
    if (seen) continue;
    recovered.push_back(c->tree.main);
    if (RunError e = RecoverEarlierRun(*c, view)) return e;
  }
  if (program.line.fetch) {
    for (const std::string& bbs : FetchEveryBbs(program, everyone))
      for (const auto& [name, context] : everyone)
        if (name == bbs) candidates.push_back({bbs, context, true});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.bbs < b.bbs; });
  }

  if (candidates.empty() && program.tally.highestStatus == 0) {
    view.Notice("no capture file waiting in " + WithHostPath(general.config.captureDir) + ": nothing to do");
    return {};
  }
  for (const Candidate& c : candidates) {
    program.tally.lastRunUnderWay = &c == &candidates.back();
    view.RunFor(c.bbs);
    int64_t age = 0;
    if (!c.fetched && StillBeingWritten(program, CaptureFileOf(c.context->config, c.bbs), age)) {
      view.Notice("the capture changed " + std::to_string(age) + " s ago and may still be being written: left for "
                  "the next run");
      continue;
    }
    const int status = RunOneBbs(program, c);
    Record(program, c.bbs, status);
    if (status == 0 && !program.line.dryRun && c.bbs == c.context->terminal.homeBbs) program.tally.homeBbsRun = true;
  }
  program.tally.everyRunEnded = true;
  view.RunFor("");
  program.run.journal = Journal{};
  program.run.choice = {};
  if (program.tally.homeBbsRun) program.run.choice.bbs = general.terminal.homeBbs;
  return {};
}
