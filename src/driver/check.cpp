#include "driver/check.h"

#include <vector>

#include "base/reporter.h"
#include "driver/fatal_error.h"
#include "driver/program.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/user_places.h"
#include "run/rollback.h"

namespace {

constexpr int kCheckFailed = 1;

class Report {
 public:
  explicit Report(std::string& text) : text_(text) {}

  void Line(const std::string& what, const std::string& value) {
    std::string label = what + ":";
    label.resize(std::max<size_t>(label.size() + 1, 18), ' ');
    text_ += label + value + "\n";
  }
  // The first problem is the one the report ends with.
  void Problem(const std::string& text) {
    if (problem_.empty()) problem_ = text;
  }
  int End(int busyStatus) {
    if (busy_) {
      text_ += "busy: " + problem_ + "\n";
      return busyStatus;
    }
    if (!problem_.empty()) {
      text_ += "problem: " + problem_ + "\n";
      return kCheckFailed;
    }
    text_ += "ok: a run can start\n";
    return 0;
  }
  void Busy(const std::string& text) {
    busy_ = problem_.empty();
    Problem(text);
  }

 private:
  std::string& text_;
  std::string problem_;
  bool busy_ = false;
};

std::string WhyConfig(const ConfigFileChoice& file) {
  if (file.given) return "named on the command line";
  if (file.name.find('/') != std::string::npos) return "the user's, as none is in the current directory";
  return "the current directory's";
}

std::string DriveLine(char drive, std::string& problem) {
  const std::string dir = platform::DriveDirectory(drive);
  const std::string letter = std::string(1, drive) + ":";
  switch (platform::DriveMappingSource(drive)) {
    case platform::DriveSource::Environment: return dir + " (HDRSIFT_DRIVE_" + std::string(1, drive) + ")";
    case platform::DriveSource::DrivesFile: return dir + " (" + platform::DrivesFileName() + ")";
    case platform::DriveSource::Home: return dir + " (the home directory)";
    case platform::DriveSource::None: break;
  }
  problem = "drive " + letter + " is not mapped: set HDRSIFT_DRIVE_" + std::string(1, drive) +
            " to the directory that holds it, or write a line \"" + letter + " /its/directory\" into " +
            (platform::DrivesFileName().empty() ? "the drives file" : platform::DrivesFileName());
  return "not mapped";
}

// A directory the run reads from and writes in.
void CheckDirectory(Report& report, const std::string& what, const std::string& dosName) {
  platform::NameLook look = platform::LookAt(dosName);
  std::string where = dosName;
  if (look.status == platform::kOk) where += " = " + platform::HostAbsolute(look.hostPath);
  if (look.status != platform::kOk) {
    report.Line(what, where + ": missing");
    report.Problem(what + " " + dosName + " is missing: make it, or correct its line in the configuration file");
  } else if (!look.directory) {
    report.Line(what, where + ": not a directory");
    report.Problem(what + " " + dosName + " is not a directory");
  } else if (!look.writable) {
    report.Line(what, where + ": not writable");
    report.Problem(what + " " + dosName + " cannot be written by this user");
  } else {
    report.Line(what, where + ": there, writable");
  }
}

}  // namespace

int CheckTree(const CommandLine& line, std::string& text) {
  Report report(text);
  SilentReporter quiet;
  RunContext context;
  if (RunError e = ChooseConfigFile(line, true, context.configFile)) {
    report.Line("configuration", "none");
    report.Problem(e.note);
    return report.End(kBatchBusy);
  }
  ConfigFileChoice& file = context.configFile;
  report.Line("configuration", platform::HostAbsolute(platform::FileName(file.name).Resolve().path) + " (" +
                                   WhyConfig(file) + ")");
  // A drive that is not mapped is the drives' line to tell, with what to set.
  if (RunError e = LoadProgramConfig(file, context.config, quiet); e && e.status != platform::kInvalidDrive) {
    report.Problem("the configuration file cannot be read: " + ErrorLine(e.status, e.name + e.note));
    return report.End(kBatchBusy);
  }
  DeriveDateFormat(context.config);
  const ProgramConfigRecord& config = context.config;

  std::vector<char> drives;
  for (const std::string* dir : {&config.mainDir, &config.listsDir, &config.captureDir}) {
    if (dir->size() < 2 || (*dir)[1] != ':') continue;
    char d = char((*dir)[0] & ~0x20);
    bool seen = false;
    for (char k : drives) seen = seen || k == d;
    if (!seen) drives.push_back(d);
  }
  for (char d : drives) {
    std::string problem;
    report.Line("drive " + std::string(1, d), DriveLine(d, problem));
    if (!problem.empty()) report.Problem(problem);
  }

  CheckDirectory(report, "main directory", config.mainDir);
  if (RunError e = ReadTerminalConfig(config, context.terminal, quiet)) {
    report.Line(config.terminalConfigName, "not usable");
    report.Problem(config.mainDir + config.terminalConfigName +
                   (platform::Absent(e.status) ? " is missing" : " lacks a MYCALL line or an FE line naming the home BBS"));
  } else {
    report.Line(config.terminalConfigName,
                "call sign " + context.terminal.myCall + ", home BBS " + context.terminal.homeBbs);
  }
  CheckDirectory(report, "lists", config.listsDir);
  CheckDirectory(report, "capture", config.captureDir);

  std::vector<std::string> names;
  if (RunError e = ListBbsDirs(config, names); e || names.empty()) {
    report.Line("BBS", "none");
    report.Problem("no BBS directory under " + config.listsDir + ": make one sub-directory there for each BBS");
  } else {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : " ") + n;
    report.Line("BBS", list);
  }

  context.tree = FindTreeDirectories(config);
  if (RunError e = LockRunDirectories({&context}, 0)) {
    report.Line("other runs", e.name);
    if (e.batchExit == kBatchBusy) report.Busy(e.name + ": try again when it has ended");
    else report.Problem(ErrorLine(e.status, e.name));
  } else {
    report.Line("other runs", "none");
  }
  const bool journal = platform::LookAt(config.mainDir + kJournalName).status == platform::kOk;
  report.Line("interrupted run", journal ? config.mainDir + kJournalName +
                                               " waits: the next start puts its files back first"
                                         : "none");
  return report.End(kBatchBusy);
}
