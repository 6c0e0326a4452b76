#include "driver/tree.h"

#include <algorithm>

#include "base/exit_status.h"
#include "base/text.h"
#include "config/list_names.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/tree_lock.h"
#include "platform/user_places.h"
#include "run/journal.h"
#include "run/recovery.h"
#include "run/run_setup.h"

namespace {

constexpr size_t kConfigNameCapacity = 12;

// Insertion with a halving search: each name goes after every earlier name
// that is less than or equal to it.
void SortBbsList(MenuState& menu) {
  auto first = menu.bbsList.begin() + 1;
  auto last = menu.bbsList.begin() + menu.bbsCount;
  for (auto it = first + 1; it < last; ++it) {
    auto place = std::upper_bound(first, it, *it);
    std::rotate(place, it, it + 1);
  }
}

// The directory as the configuration names it, for the error line.
std::string DirectoryName(const RunContext& context, const std::string& hostDirectory) {
  const TreeDirectories& t = context.tree;
  if (hostDirectory == t.main) return context.config.mainDir;
  if (hostDirectory == t.lists) return context.config.listsDir;
  if (hostDirectory == t.capture) return context.config.captureDir;
  return hostDirectory;
}

bool ConfigFileThere(const std::string& name) { return platform::NameThere(name); }

// A plain name is a DOS name, upper-cased and cut to twelve characters; a
// name with a '/' is a host path, used as written. Either way a file name
// other than HDR-SIFT.CFG makes the file BBS-specific, and the part of it
// before the first "." names the BBS it is for.
void TakeNamedConfig(const std::string& given, ConfigFileChoice& file) {
  std::string name = given;
  std::string base = name;
  if (name.find('/') != std::string::npos) {
    base = CutName(UpperCase(name.substr(name.find_last_of('/') + 1)));
  } else {
    name = UpperCase(name);
    if (name.size() > kConfigNameCapacity) name.resize(kConfigNameCapacity);
    base = name;
  }
  file.name = name;
  size_t dot = base.find('.');
  file.bbs = dot == std::string::npos ? std::string() : base.substr(0, dot);
  file.bbsSpecific = base != kGeneralConfigName;
  file.given = true;
}

}  // namespace

// The configuration file of the run. A screen run without one goes on with
// the built-in values and writes the example; a batch run is told where
// the program looked, and nothing is written.
RunError ChooseConfigFile(const CommandLine& line, bool batch, ConfigFileChoice& file) {
  if (!line.configName.empty()) TakeNamedConfig(line.configName, file);
  // A host path is used as written; a plain name is looked for here, then
  // in the user's configuration place.
  const bool hostPath = file.name.find('/') != std::string::npos;
  const bool there = ConfigFileThere(file.name);
  if (hostPath || there) {
    if (batch && !there) return Refusal(kUsageError, "configuration file " + line.configName + " not found");
    return {};
  }
  const std::string place = platform::UserConfigDirectory();
  if (!place.empty() && ConfigFileThere(place + "/" + file.name)) {
    file.name = place + "/" + file.name;
    return {};
  }
  if (!batch) return {};
  std::string looked = platform::HostAbsolute(".");
  if (!place.empty()) looked += " and in " + place;
  if (file.given) return Refusal(kUsageError, "configuration file " + line.configName + " not found in " + looked);
  return Refusal(kUsageError, std::string("no configuration file: looked for ") + kGeneralConfigName + " in " + looked);
}

// Only a name that could be a BBS directory's is looked for: a '/', '\\',
// ':' or '.' in it would take the file from somewhere else.
bool TakeOwnConfig(const std::string& batchBbs, ConfigFileChoice& file) {
  if (file.given) return false;
  const std::string bbs = UpperCase(batchBbs).substr(0, kSelectedBbsCapacity);
  if (bbs.empty() || bbs.find_first_of("/\\:.") != std::string::npos) return false;
  const std::string name = BbsConfigName(file, bbs);
  if (!ConfigFileThere(name)) return false;
  file.name = name;
  file.given = true;
  file.missing = false;
  file.bbsSpecific = true;
  file.bbs = bbs;
  return true;
}

// Two runs that share a directory they write in would undo each other's
// work: a second start is refused while the first is running, before it
// changes anything.
// A batch run that finds the tree busy exits with its own status, so that
// a script can try again later; with --wait it waits for the tree first.
RunError LockRunDirectories(const std::vector<const RunContext*>& contexts, unsigned waitSeconds) {
  std::vector<std::string> dirs;
  for (const RunContext* c : contexts) {
    const TreeDirectories& t = c->tree;
    for (const std::string* d : {&t.main, &t.lists, &t.capture, &t.work})
      if (!d->empty()) dirs.push_back(*d);
  }
  const RunContext& context = *contexts.front();
  std::string busy;
  platform::Status s = waitSeconds ? platform::LockDirectoriesWaiting(dirs, busy, waitSeconds)
                                   : platform::LockDirectories(dirs, busy);
  if (s == platform::kAccessDenied) {
    RunError e = LineError(platform::kOk, "HDR-SIFT is already running on " + DirectoryName(context, busy));
    e.exitStatus = kBatchBusy;
    return e;
  }
  if (s) return FileError(s, DirectoryName(context, busy));
  return {};
}

// A run that was stopped part-way (a power cut, a kill) is undone before
// anything else happens, and the user is told what came back.
RunError RecoverEarlierRun(const RunContext& context, Reporter& view) {
  RecoveryResult r = RecoverInterruptedRun(context.config, context.tree, [&](std::string_view subject) {
    return RunFileSpecsFor(context.config, subject);
  });
  if (r.failure && r.failure.note.empty()) r.failure.note = " (undoing an interrupted run)";
  if (r.failure) return r.failure;
  if (r.restored.empty()) return {};
  view.InterruptedRunRestored(RestoredMessage(r.restored));
  return {};
}

RunError LoadContext(RunContext& context, Reporter& view) {
  if (RunError e = LoadProgramConfig(context.configFile, context.config, view)) return e;
  if (RunError e = ReadTerminalConfig(context.config, context.terminal, view)) return e;
  DeriveDateFormat(context.config);
  context.tree = FindTreeDirectories(context.config);
  return {};
}

RunError ListBbsDirs(const ProgramConfigRecord& config, std::vector<std::string>& names) {
  names.clear();
  platform::DirSearch search;
  platform::Status s = platform::FindFirst(config.listsDir + "*.", platform::kAttrDirectory, search);
  while (s == platform::kOk) {
    const platform::DirEntry& e = search.found;
    if ((e.attr & platform::kAttrDirectory) && e.name[0] != '.') names.push_back(ListItemName(e.name));
    s = platform::FindNext(search);
  }
  if (s != platform::kNoMoreFiles && !platform::Absent(s)) return FileError(s, config.listsDir);
  std::stable_sort(names.begin(), names.end());
  return {};
}

RunError FindBbsDirs(const ProgramConfigRecord& config, MenuState& menu, Reporter& view) {
  platform::DirSearch search;
  platform::Status s = platform::FindFirst(config.listsDir + "*.", platform::kAttrDirectory, search);
  while (s == platform::kOk) {
    const platform::DirEntry& e = search.found;
    if ((e.attr & platform::kAttrDirectory) && e.name[0] != '.' && menu.bbsCount < kMaxBbsDirs + 1) {
      menu.bbsList[menu.bbsCount++] = ListItemName(e.name);
    }
    s = platform::FindNext(search);
  }
  // A missing lists directory yields no entry; one that cannot be read is an
  // error of its own, not an empty menu.
  if (s != platform::kNoMoreFiles && !platform::Absent(s)) return FileError(s, config.listsDir);
  if (menu.bbsCount == 1) {
    view.NoBbsDirectories(config.listsDir);
    view.Pause();
    if (RunError e = view.Help(5)) return e;
  }
  SortBbsList(menu);
  menu.bbsList[menu.bbsCount++] = "ADD_EXEC";
  return {};
}

std::string ConfigHostPath(const std::string& name) {
  return platform::HostAbsolute(platform::FileName(name).Resolve().path);
}

// Beside the general one: in the same host directory, or in the current
// directory for a DOS name.
std::string BbsConfigName(const ConfigFileChoice& general, const std::string& bbs) {
  const std::string name = bbs + ".CFG";
  if (general.name.find('/') == std::string::npos) return name;
  return platform::HostDirectoryOf(general.name) + "/" + name;
}

RunError LoadOwnContext(const ConfigFileChoice& general, const std::string& bbs, Reporter& view, RunContext& context,
                        bool& found) {
  const std::string name = BbsConfigName(general, bbs);
  found = platform::NameThere(name);
  if (!found) return {};
  context.configFile.name = name;
  context.configFile.given = true;
  context.configFile.bbsSpecific = true;
  context.configFile.bbs = bbs;
  return LoadContext(context, view);
}
