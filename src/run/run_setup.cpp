#include "run/run_setup.h"

#include <array>
#include <initializer_list>

#include "base/reporter.h"
#include "config/list_names.h"
#include "platform/dos_files.h"
#include "tpkfiles/execauto.h"

namespace {

using R = RunFileRole;

// The host paths found for the specs, given to every name of `files` and
// `backups` that a row of the table keeps there.
void TakeHostPaths(const std::vector<RunFileSpec>& specs, RunFileNames& files, KeptBackupNames& backups) {
  auto take = [&](RunFile& f) {
    for (const RunFileSpec& s : specs)
      if (s.file.dos == f.dos && s.file.dir == f.dir) f.host = s.file.host;
  };
  for (const RunFileRow& row : kRunFileTable) {
    if (row.name) take(files.*row.name);
    if (row.backup) take(backups.*row.backup);
  }
}

// The collected private mail, the capture of the private-mail pass.
RunFile PrivateMailFile() {
  return RunFileOf(RunFileRowOf(RunFileId::PrivateMail), ProgramConfigRecord{}, {}, RunFile{});
}

// A cleaning-only run needs no capture file; without cleaning there is
// nothing to do, and the missing file is the error. A capture that is there
// but cannot be read (or is no file) is an error either way.
RunError CheckCapture(RunPass& pass) {
  pass.noCapture = false;
  platform::Status s = platform::CheckReadable(pass.files.capture.Name());
  if (s != platform::kOk) {
    if (!platform::Absent(s) || !pass.cleaning.on) return FileError(s, pass.files.capture.dos);
    pass.noCapture = true;
  }
  return {};
}

// Resolves the subject's files and gives their host names to the passes;
// a file of `spelled` keeps the host path it has there.
RunError ResolvePasses(const RunContext& context, std::string_view subject, std::initializer_list<RunPass*> passes,
                       std::vector<RunFileSpec>& specs, const std::vector<RunFile>& spelled = {}) {
  specs = RunFileSpecsFor(context.config, subject);
  if (RunError e = ResolveRunFiles(context.config, specs, context.tree)) return e;
  for (RunFileSpec& s : specs)
    for (const RunFile& f : spelled)
      if (s.file.dos == f.dos && s.file.dir == f.dir && !f.host.empty()) s.file.host = f.host;
  for (RunPass* pass : passes) TakeHostPaths(specs, pass->files, pass->backups);
  return {};
}

// Resolves the subject's files, gives their host names to the passes, and
// starts the journal.
RunError StartJournal(const RunContext& context, std::string_view subject, Journal& journal,
                      std::initializer_list<RunPass*> passes, const std::vector<RunFile>& spelled = {}) {
  std::vector<RunFileSpec> specs;
  if (RunError e = ResolvePasses(context, subject, passes, specs, spelled)) return e;
  return journal.Begin(context.config, subject, specs, context.tree);
}

// The names of both passes of a run on `bbs`, not yet resolved.
void NamePlanFiles(const ProgramConfigRecord& config, const std::string& bbs, RunPlan& plan) {
  plan.first = RunPass{};
  plan.first.selectedBbs = bbs;
  BuildRunFiles(config, bbs, CaptureFileOf(config, bbs), plan.first.files, plan.first.backups);
  plan.second = RunPass{};
  plan.second.privateMailPass = true;
  plan.second.selectedBbs = ListItemName(config.privateListName);
  BuildRunFiles(config, plan.second.selectedBbs, PrivateMailFile(), plan.second.files, plan.second.backups);
}

// The registration changes EXECAUTO.TPK and its kept backup as a run of its
// own: all of it, or nothing.
RunError RegisterProgram(const RunContext& context, Journal& journal, Reporter& report, RunPass& pass) {
  report.RunStarts();
  RegistrationNeed need = RegistrationNeed::Nothing;
  if (RunError e = CheckRegistration(pass.files.execAuto, report, need)) return e;
  if (need != RegistrationNeed::Nothing) {
    if (RunError e = StartJournal(context, kRegistrationSubject, journal, {&pass})) return e;
    if (RunError e = need == RegistrationNeed::MakeFile
                         ? MakeExecAuto(pass.files.execAuto, report)
                         : AddExecAutoEntry(pass.files.execAuto, pass.backups.execAuto, report))
      return e;
    if (RunError e = journal.Finish()) return e;
  }
  report.Pause();
  return {};
}

}  // namespace

std::vector<RunFileSpec> RunFileSpecsFor(const ProgramConfigRecord& config, std::string_view subject) {
  RunFileNames f;
  KeptBackupNames k;
  const RunFile capture = CaptureFileOf(config, subject);
  BuildRunFiles(config, subject, capture, f, k);
  const RunKind run = subject == kRegistrationSubject ? RunKind::Registration : RunKind::List;
  // Each file of the run, then its kept backup, then the temporary name it
  // is written under; the two follow the file's spelling.
  std::vector<RunFileSpec> specs;
  std::array<int, kRunFileCount> at;
  at.fill(-1);
  for (const RunFileRow& row : kRunFileTable) {
    if (row.run != run) continue;
    const RunFile file = row.name ? f.*row.name : RunFileOf(row, config, subject, capture);
    const int place = int(specs.size());
    at[size_t(row.id)] = place;
    specs.push_back({file, row.copied ? R::File : R::Temporary, -1, {}});
    if (row.kept) specs.push_back({MarkedFile(file, '_'), row.copied ? R::Backup : R::Temporary, place, {}});
    if (row.writtenAnew)
      specs.push_back({{platform::TemporaryName(file.dos), {}, file.dir}, R::Temporary, place, {}});
  }
  // A name not there yet is spelled like the file its row names, or like the
  // list's directory in the menu.
  const std::string bbsDirectory = config.listsDir + std::string(subject);
  for (const RunFileRow& row : kRunFileTable) {
    if (at[size_t(row.id)] < 0) continue;
    RunFileSpec& spec = specs[size_t(at[size_t(row.id)])];
    if (row.like) spec.like = at[size_t(*row.like)];
    if (row.bbsStyle) spec.style = bbsDirectory;
  }
  return specs;
}

RunError ResolveRunPlan(const RunContext& context, const std::string& bbs, RunPlan& plan,
                        std::vector<RunFileSpec>& specs) {
  NamePlanFiles(context.config, bbs, plan);
  return ResolvePasses(context, bbs, {&plan.first, &plan.second}, specs);
}

RunError ResolveRunPlan(const RunContext& context, const std::string& bbs, RunPlan& plan) {
  std::vector<RunFileSpec> specs;
  return ResolveRunPlan(context, bbs, plan, specs);
}

RunError StartJournalFor(const RunContext& context, const std::string& bbs, Journal& journal, RunPlan& plan,
                         const std::vector<RunFile>& spelled) {
  NamePlanFiles(context.config, bbs, plan);
  return StartJournal(context, bbs, journal, {&plan.first, &plan.second}, spelled);
}

RunError SetUpRun(const RunContext& context, const RunChoice& choice, Journal& journal, Reporter& report,
                  RunPlan& plan, SetUpResult& result) {
  const ProgramConfigRecord& config = context.config;
  NamePlanFiles(config, choice.bbs, plan);
  RunPass& first = plan.first;
  first.keepNumbers = choice.verbose;
  first.cleaning = choice.cleaning;
  if (choice.bbs == kRegistrationSubject) {
    result = SetUpResult::Registered;
    return RegisterProgram(context, journal, report, first);
  }
  const ConfigFileChoice& file = context.configFile;
  if (!AllowsList(file, config, choice.bbs)) {
    result = SetUpResult::Refused;
    return {};
  }
  if (RunError e = CheckCapture(first)) return e;
  // The private-mail pass: its list, and the collected mail as its capture.
  RunPass& second = plan.second;
  second.keepNumbers = choice.verbose;
  second.cleaning.today = choice.cleaning.today;
  if (RunError e = StartJournal(context, choice.bbs, journal, {&first, &second})) return e;
  first.privateMail = second.files.capture;
  second.tagFileCopy = journal.CopyOf(second.files.tagFile);
  result = SetUpResult::Accepted;
  return {};
}
