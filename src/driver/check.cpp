/*
 * Tells whether a run could start in the configured tree, as a text report of labelled lines that
 * ends in one verdict. CheckTree goes from the configuration to the drives, the directories, the
 * terminal configuration, the run lock, a waiting journal and then each BBS's capture, and hands
 * every finding to one Report. Report writes into the caller's string and keeps only the first
 * problem for its last line, so the order of the checks decides which problem the user is told to
 * mend. The lock and the journal are looked at before the captures, because they decide whether
 * the start of each run can be judged at all.
 */
#include "driver/check.h"

#include <optional>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "base/reporter.h"
#include "base/text.h"
#include "driver/every_bbs.h"
#include "driver/fatal_error.h"
#include "driver/fetch.h"
#include "driver/tree.h"
#include "lists/capture_format.h"
#include "lists/header_convert.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/program_data.h"
#include "platform/text_file.h"
#include "platform/user_places.h"
#include "run/recovery.h"
#include "run/run_start.h"

namespace {

// Collects the report: Line and End append to the caller's string, while Problem and Busy only set
// what End will say. End is called once, last, on every way out of CheckTree.
class Report {
 public:
  explicit Report(std::string& text) : text_(text) {}

  // Names and reasons may come from files: each line is escaped.
  void Line(const std::string& what, const std::string& value) {
    std::string label = what + ":";
    // The value starts in column 18, or one blank after a longer label: "lists:" is padded from 6
    // to 18 characters, while a label of 20 with its colon becomes 21.
    label.resize(std::max<size_t>(label.size() + 1, 18), ' ');
    text_ += Printable(label + value) + "\n";
  }
  // The first problem is the one the report ends with.
  void Problem(const std::string& text) {
    if (problem_.empty()) problem_ = Printable(text);
  }
  int End(int busyStatus) {
    // Busy is tested first because its text is kept in problem_ too; the other way round, a busy
    // tree would be reported as a failed check.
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
    // Busy counts only when nothing else was wrong: with a problem already kept, busy_ stays false
    // and the Problem call below changes nothing, so End returns kCheckFailed.
    busy_ = problem_.empty();
    Problem(text);
  }

 private:
  std::string& text_;
  std::string problem_;
  // True only when problem_ holds the text given to Busy.
  bool busy_ = false;
};

// The reason is read off the choice itself: a name with a slash in it is taken as the user's file,
// and a bare name as one in the current directory.
std::string WhyConfig(const ConfigFileChoice& file) {
  if (file.given) return "named on the command line";
  if (file.name.find('/') != std::string::npos) return "the user's, as none is in the current directory";
  return "the current directory's";
}

// Returns the value for the drive's report line. `problem` is written only for a drive that is not
// mapped, so the caller passes it in empty and tests it afterwards. The letter is used as it comes
// and must already be upper case.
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
  // The tests go from missing to not a directory to not writable, and stop at the first that
  // holds, so one directory gives one line and at most one problem. The host path is added only
  // for a name that was found.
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

// The capture's lines as a run reads them.
platform::Status ReadCaptureLines(const RunFile& capture, std::vector<std::string>& lines) {
  platform::TextFile file;
  if (platform::Status s = platform::TextOpenRead(file, capture.Name())) return s;
  std::string line;
  platform::Status status = platform::kOk;
  while (status == platform::kOk && !platform::TextAtEnd(file)) {
    status = platform::TextReadLine(file, line, kCaptureReadCapacity);
    if (status == platform::kOk) lines.push_back(line);
  }
  platform::Status closed = platform::TextClose(file);
  // The file is closed after a failed read too, and the read's status goes before the close's.
  // Lines read before a failure stay in `lines`, so the caller has to look at the status first.
  return status ? status : closed;
}

// The shipped configuration's directory lines are the example's; a tree
// set up elsewhere needs its own in the copy.
bool SameDirectories(const ProgramConfigRecord& a, const ProgramConfigRecord& b) {
  // The texts are compared as they are written: the same directory spelled another way counts as
  // different, and the advice then asks for the edit.
  return a.terminalConfigName == b.terminalConfigName && a.mainDir == b.mainDir && a.listsDir == b.listsDir &&
         a.captureDir == b.captureDir && a.privateListName == b.privateListName;
}

// What to do so that a run of `bbs` reads its capture: the shipped file
// copied to the BBS's own configuration, with the edits the copy needs.
std::string ShippedAdvice(const CaptureFormat& format, const std::string& shippedDir, const RunContext& general,
                          const RunContext& context, const std::string& bbs) {
  const ShippedConfig& shipped = *format.config;
  const std::string target = BbsConfigName(general.configFile, bbs);
  std::string text = "copy " + shippedDir + "/" + shipped.fileName + " to " + ConfigHostPath(target);
  std::vector<std::string> edits;
  // The comparison is with the configuration the BBS is read with now, which may be its own and
  // not the general one.
  if (!SameDirectories(shipped.layout, context.config))
    edits.push_back("the directory lines of " + context.configFile.name);
  if (HasCallPlaceholder(shipped.layout))
    edits.push_back("the pattern line \"" + format.reading.patternLine + "\" in place of \"" +
                    shipped.layout.firstLinePattern + "\"");
  // Joins the edits into the sentence: none adds nothing, one gives ", with A", two give ", with A
  // and B".
  for (size_t i = 0; i < edits.size(); ++i) text += (i == 0 ? ", with " : " and ") + edits[i];
  return text + "; hdr-sift " + target + " then reads it, and --batch all uses it for " + bbs + " by itself";
}

// The shipped configurations, read once, the first time a capture needs them.
class Shipped {
 public:
  const std::vector<ShippedConfig>& Configs() {
    if (!read_) {
      dir_ = platform::FindProgramData("bbs", HDRSIFT_SOURCE_BBS);
      if (!dir_.empty()) configs_ = ReadShippedConfigs(dir_);
      // Set even when no directory was found, so that the search is not made again for each
      // capture. Dir() is empty until Configs() has been called.
      read_ = true;
    }
    return configs_;
  }
  const std::string& Dir() const { return dir_; }

 private:
  bool read_ = false;
  std::string dir_;
  std::vector<ShippedConfig> configs_;
};

// The header lines a run leaves out, by their line numbers in the capture.
std::string UnreadLinesText(const std::vector<uint32_t>& lines, const std::string& configName) {
  std::string text = "line";
  if (lines.size() > 1) text += "s";
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? " " : ", ") + std::to_string(lines[i]);
  return text + (lines.size() > 1 ? " are header lines" : " is a header line") + " whose date " + configName +
         " cannot read; a run leaves " + (lines.size() > 1 ? "them" : "it") + " out";
}

// One waiting capture: read with the configuration its run would use, and
// when that finds no pattern line, with the shipped ones.
// Whether the run that reads it could start, once an interrupted run's
// copies and temporary files (`freed`) are gone.
void CheckRunStart(Report& report, const RunContext& context, const std::string& bbs, uint32_t headerLines,
                   const std::vector<std::string>& freed) {
  const StartProblem p = CheckRunCouldStart(context, bbs, headerLines, freed);
  // An empty StartProblem means that the run could start; nothing is written then, so the report
  // names only the runs that could not.
  if (!p) return;
  const std::string line = ErrorText(p.error.status, p.error.name + p.error.note);
  report.Line("run " + bbs, "cannot start: " + line);
  report.Problem("a run of " + bbs + " ends with \"" + line + "\": " + p.reason);
}

// `context` is what the BBS's run would use, and is the very object `general` when the BBS has no
// configuration of its own. `freed` is null when the start of a run cannot be judged; the capture
// is still read and reported.
void CheckCapture(Report& report, const RunContext& general, const RunContext& context, const std::string& bbs,
                  Shipped& shipped, const std::vector<std::string>* freed) {
  const RunFile capture = CaptureFileOf(context.config, bbs);
  platform::Status there = platform::NameStatus(capture.Name());
  if (platform::Absent(there)) return;  // nothing waits for this BBS
  const std::string label = "capture " + bbs;
  std::vector<std::string> lines;
  if (there == platform::kOk) there = ReadCaptureLines(capture, lines);
  // Catches both a name that could not be looked up and a capture that failed while being read,
  // since `there` carries either status.
  if (there != platform::kOk) {
    report.Line(label, capture.dos + ": cannot be read");
    report.Problem("the capture " + ErrorText(there, capture.dos));
    return;
  }
  const std::string& configName = context.configFile.name;
  const CaptureReading reading = ReadCaptureWith(context.config, lines);
  if (reading.patternFound) {
    // The addresses are compared, not the contents: a copy of the general context passed in here
    // would be reported as the BBS's own configuration.
    report.Line(label, capture.dos + ": " + std::to_string(reading.headerLines) + " header line(s)" +
                           (&context == &general ? "" : " (read with " + configName + ")"));
    // Unread header lines get a report line but no problem: the run still works without them, so
    // they do not fail the check.
    if (!reading.unreadLines.empty()) report.Line(label, UnreadLinesText(reading.unreadLines, configName));
    if (freed) CheckRunStart(report, context, bbs, uint32_t(reading.headerLines), *freed);
    return;
  }
  const std::string invalid =
      "a run of " + bbs + " ends with \"" + ErrorText(0, capture.dos) + ": " + std::string(kNotACaptureText) + "\": ";
  // Configs() is called here before Dir() is used below, which is what fills the directory in.
  if (std::optional<CaptureFormat> format = RecogniseCapture(shipped.Configs(), lines)) {
    const std::string software = format->config->software;
    const std::string advice = ShippedAdvice(*format, shipped.Dir(), general, context, bbs);
    report.Line(label, capture.dos + ": no line matches the pattern of " + configName + "; it is a " + software +
                           " listing");
    report.Line("advice", advice);
    report.Problem(invalid + "it is a " + software + " listing, which " + configName +
                   " does not read: use " + shipped.Dir() + "/" + format->config->fileName + " as the advice says");
    return;
  }
  report.Line(label, capture.dos + ": no line matches the pattern of " + configName);
  report.Problem(invalid + "no line of it is the pattern line \"" + context.config.firstLinePattern +
                 "\" of " + configName + ": capture the listing from the BBS's heading line on (its prompt, for "
                 "a BBS that prints none), or write that line into the configuration");
}

// Every waiting capture of the BBSs a run could choose, each with the
// configuration that --batch all would use for it; and, given what an
// interrupted run's recovery frees, whether each run could start.
void CheckCaptures(Report& report, const RunContext& general, const std::vector<std::string>& names,
                   const std::vector<std::string>* freed) {
  const ConfigFileChoice& file = general.configFile;
  Shipped shipped;
  for (const std::string& bbs : names) {
    if (!AllowsList(file, general.config, bbs)) continue;
    RunContext context;
    SilentReporter quiet;
    bool found = false;
    // A configuration that is already for one BBS is used as it is: no other is looked for and
    // `found` stays false. An own configuration that cannot be read costs only this BBS its check;
    // the loop goes on with the next.
    if (RunError e = file.bbsSpecific ? RunError{} : LoadOwnContext(file, bbs, quiet, context, found)) {
      report.Line("capture " + bbs, BbsConfigName(file, bbs) + " cannot be read");
      report.Problem("the configuration file of " + bbs + " cannot be read: " + ErrorText(e.status, e.name + e.note));
      continue;
    }
    // Both choices are existing objects, so this passes a reference and no copy; CheckCapture
    // relies on that when it compares addresses.
    CheckCapture(report, general, found ? context : general, bbs, shipped, freed);
  }
}

}  // namespace

// Appends the report to `text` and returns 0 when a run can start, kBatchBusy when another run is
// the only hindrance, and kCheckFailed otherwise. Without a configuration that can be read there
// is no tree to look at, so those two cases end the report early.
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
  report.Line("configuration", ConfigHostPath(file.name) + " (" + WhyConfig(file) + ")");
  // A drive that is not mapped is the drives' line to tell, with what to set.
  if (RunError e = LoadProgramConfig(file, context.config, quiet); e && e.status != platform::kInvalidDrive) {
    report.Problem("the configuration file cannot be read: " + ErrorText(e.status, e.name + e.note));
    return report.End(kBatchBusy);
  }
  DeriveDateFormat(context.config);
  const ProgramConfigRecord& config = context.config;

  std::vector<char> drives;
  for (const std::string* dir : {&config.mainDir, &config.listsDir, &config.captureDir}) {
    if (dir->size() < 2 || (*dir)[1] != ':') continue;
    // Clearing bit 20h makes the letter upper case, so that "c:" and "C:" are one drive. Each
    // drive is listed once, in the order of first use, and a directory without a drive letter is
    // passed over.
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

  // Another run's journal and copies are its own: while it holds the tree,
  // neither is an interrupted run's.
  context.tree = FindTreeDirectories(config);
  // An error here is not always another run: only exit status kBatchBusy means that, and any other
  // failure is reported as a problem further down.
  const RunError locked = LockRunDirectories({&context}, 0);
  const bool busy = locked && locked.exitStatus == kBatchBusy;
  const std::string journal = WaitingJournal(config);
  // The runs are looked at as they would start: after the recovery of an
  // interrupted run, and not while another run is under way.
  std::vector<std::string> freed;
  StartProblem journalProblem;
  if (!journal.empty() && !busy) journalProblem = CheckWaitingJournal(context, freed);
  // The start of a run is judged only with the lock obtained and no journal in the way. With no
  // journal waiting, `freed` is empty but still passed on.
  const bool runsChecked = !locked && !journalProblem;
  if (journalProblem) {
    // The next start stops at such a journal before any run.
    const RunError& e = journalProblem.error;
    // Reported before the captures are read, so that it comes ahead of their problems: it would
    // stop every run, not just one.
    report.Problem("the next start ends with \"" + ErrorText(e.status, e.name + e.note) + "\": " + journalProblem.reason);
  }

  std::vector<std::string> names;
  if (RunError e = ListBbsDirs(config, names); e || names.empty()) {
    report.Line("BBS", "none");
    report.Problem("no BBS directory under " + config.listsDir + ": make one sub-directory there for each BBS");
  } else {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : " ") + n;
    report.Line("BBS", list);
    CheckCaptures(report, context, names, runsChecked ? &freed : nullptr);
    for (const FetchCheckLine& f : CheckFetchFiles(context, names, line.fetch)) {
      report.Line(f.label, f.value);
      if (!f.problem.empty()) report.Problem(f.problem);
    }
  }

  // Left until after the captures on purpose: a fault in the tree, such as a missing lists
  // directory, is then already kept, and End gives that and not "busy".
  if (locked) {
    report.Line("other runs", locked.name + locked.note);
    if (busy) report.Busy(locked.name + locked.note + ": try again when it has ended");
    else report.Problem(ErrorText(locked.status, locked.name));
  } else {
    report.Line("other runs", "none");
  }
  if (journal.empty()) {
    report.Line("interrupted run", "none");
  } else if (busy) {
    report.Line("interrupted run", "not looked at: " + journal + " is the journal of the run under way");
  } else if (journalProblem) {
    // Only a line, as the problem itself was reported above. A journal that can be put back is no
    // problem, and the report can still end with "ok".
    report.Line("interrupted run", journal + " waits, and cannot be put back");
  } else {
    report.Line("interrupted run", journal + " waits: the next start puts its files back first");
  }
  return report.End(kBatchBusy);
}
