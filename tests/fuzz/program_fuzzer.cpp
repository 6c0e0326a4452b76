// A libFuzzer target that runs the whole program in-process, once per input,
// on a small TPK installation in which one file holds the fuzzer's bytes and
// every other file is the demo installation's. Going through the program's
// entry rather than a single reader keeps the targets valid however the
// readers are arranged inside, and it reaches everything a damaged file can
// reach: the merge, the rollback, the result lines.
//
// Every way the program ends goes through the platform's exit function; here
// it throws back to the fuzzer's loop. Any exit status is an acceptable
// outcome (0, also after an "Error!" line; 98 when the key script runs out;
// a run-time error's DOS status). A crash, a sanitizer report, a hang or a
// blow-up of memory is a finding.
//
// Beside the tree lie files of the user's that no run may touch; one that
// changed is a finding too.
//
// Each target is this file built with
//   HDRSIFT_FUZZ_FILE   the fuzzed file, relative to the installation's top
//                       (one the installation lacks is made for the run)
//   HDRSIFT_FUZZ_KEYS   the key script of every run
//   HDRSIFT_DEMO_DIR    the installation the tree is copied from
//   HDRSIFT_FUZZ_NO_HOST_PATHS  when the fuzzed file names the directories
//                       the program works in
//   HDRSIFT_FUZZ_ODD_FILES  the input's first byte picks a file of the run
//                       and its second what stands at that name instead of
//                       a regular file (a directory, a FIFO, a link, a link
//                       to a file outside the tree); the rest is the file
//   HDRSIFT_FUZZ_JOURNAL    the fuzzed file is a journal: its check line is
//                       made to match, and the run's files have their
//                       rollback copies, so that the recovery gets past the
//                       check and reaches the files
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program.h"
#include "platform/runtime_error.h"
#include "platform/seal_sum.h"
#include "platform/signals.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramEnded {
  int code;
};

[[noreturn]] void ThrowExitCode(int code) { throw ProgramEnded{code}; }

[[noreturn]] void GiveUp(const std::string& why) {
  std::fprintf(stderr, "program_fuzzer: %s\n", why.c_str());
  std::abort();
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The installation: made once per process, put back before every input.
struct Installation {
  fs::path top;      // the folder that holds the tree and the files beside it
  fs::path root;
  fs::path outside;  // the user's files beside the tree
  std::map<fs::path, std::string> outsideFiles;
  fs::path started;  // the fuzzer's current directory
  std::map<fs::path, std::string> files;  // relative path -> the good bytes
  std::set<fs::path> directories;
  fs::path fuzzed = HDRSIFT_FUZZ_FILE;
};

Installation* gTree = nullptr;

void RemoveTree() {
  std::error_code ec;
  if (gTree) fs::remove_all(gTree->top, ec);
}

#ifdef HDRSIFT_FUZZ_JOURNAL
// The journal with its "end" line's check made to fit what stands before
// it, as a journal the program wrote has it: without that, nearly every
// input stops at the check.
std::string WithMatchingCheck(std::string_view bytes) {
  std::string text(bytes);
  size_t end = text.rfind("\nend\t");
  if (end == std::string::npos) return text;
  size_t tab = text.find('\t', end + 5);
  size_t nl = text.find('\n', end + 1);
  if (tab == std::string::npos || tab > nl) return text;
  platform::SealSum sum;
  platform::AddToSeal(sum, text.data(), end + 1);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)sum.value);
  return text.substr(0, tab + 1) + hex + (nl == std::string::npos ? "" : text.substr(nl));
}
#endif

void LoadDemo(Installation& tree) {
  fs::path demo = HDRSIFT_DEMO_DIR;
  for (const auto& e : fs::recursive_directory_iterator(demo)) {
    fs::path rel = fs::relative(e.path(), demo);
    if (e.is_directory()) tree.directories.insert(rel);
    else if (e.is_regular_file()) tree.files[rel] = Slurp(e.path());
  }
  if (!tree.files.count(tree.fuzzed)) tree.files[tree.fuzzed] = "";
#ifdef HDRSIFT_FUZZ_JOURNAL
  // The rollback copies a run of VK2BBS makes, as it makes them, and as the
  // good bytes the journal of such a run that was complete: the next start
  // removes the copies and the run goes on.
  std::string journal = "HDR-SIFT journal 2\nrun\tVK2BBS\n";
  for (const char* f : {"TPK/LISTS/VK2BBS.LST", "TPK/CAPTURE/VK2BBS", "TPK/LISTS/VK2BBS.NUM", "TPK/LISTS/RXMSG.TPK",
                        "TPK/LISTS/MSG_PRIV.LST", "TPK/LISTS/MSG_PRIV.NUM"}) {
    std::string copy = f;
    copy.back() = '#';
    tree.files[copy] = tree.files.at(f);
    const fs::path file = f;
    const char dir = file.parent_path().filename() == "CAPTURE" ? 'c' : 'l';
    journal += std::string("file\tf\t") + dir + "\t1\t0\t0\t0\t" + file.filename().string() + "\t" +
               fs::path(copy).filename().string() + "\n";
  }
  tree.files[tree.fuzzed] = WithMatchingCheck(journal + "end\t6\t-\nready\ncommit\n");
#endif
}

// Files of the user's next to the tree, some named as a journal could name
// them: a run that touches any of them has left its tree.
void LoadOutside(Installation& tree) {
  tree.outsideFiles = {{"victim.txt", "the user's own file"}, {"victim.tx#", "chosen bytes"},
                       {"VK2BBS.LST", "a list of another tree"}, {"VK2BBS.LS#", "its copy"}};
  fs::create_directories(tree.outside);
  for (const auto& [name, bytes] : tree.outsideFiles) {
    std::ofstream out(tree.outside / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
}

void CheckOutside(const Installation& tree) {
  std::set<fs::path> seen;
  for (const auto& e : fs::directory_iterator(tree.outside)) {
    fs::path name = e.path().filename();
    seen.insert(name);
    auto it = tree.outsideFiles.find(name);
    if (it == tree.outsideFiles.end()) GiveUp("a run made " + e.path().string() + " outside its tree");
    if (!e.is_regular_file() || Slurp(e.path()) != it->second) GiveUp("a run changed " + e.path().string());
  }
  if (seen.size() != tree.outsideFiles.size()) GiveUp("a run removed a file outside its tree");
}

void WriteFile(const fs::path& p, std::string_view bytes) {
  std::error_code ec;
  fs::remove(p, ec);  // also drops a read-only bit the last run may have set
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) GiveUp("cannot write " + p.string());
}

// Whatever the last run made goes (backups, rollback copies, the journal,
// new lists, temporary files), and every file of the installation gets its
// bytes back.
void ResetTree(const Installation& tree, std::string_view fuzzedBytes) {
  std::vector<fs::path> extra;
  for (auto it = fs::recursive_directory_iterator(tree.root); it != fs::recursive_directory_iterator(); ++it) {
    fs::path rel = fs::relative(it->path(), tree.root);
    bool directory = it->is_directory();
    if (directory ? tree.directories.count(rel) : tree.files.count(rel)) continue;
    extra.push_back(it->path());
    if (directory) it.disable_recursion_pending();
  }
  for (const fs::path& p : extra) {
    std::error_code ec;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(p, ec);
  }
  for (const fs::path& d : tree.directories) fs::create_directories(tree.root / d);
  for (const auto& [rel, bytes] : tree.files)
    WriteFile(tree.root / rel, rel == tree.fuzzed ? fuzzedBytes : std::string_view(bytes));
}

// Only what the program reads from the environment for this run is set;
// a setting of the fuzzer's own shell (a mapped drive, a transcript, a
// memory budget, an injected failure) must not change the runs.
void SetEnvironment(const Installation& tree) {
  std::vector<std::string> ours;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "HDRSIFT_", 8) == 0) ours.emplace_back(*e, std::strcspn(*e, "="));
  for (const std::string& name : ours) unsetenv(name.c_str());
  setenv("HDRSIFT_KEYS", HDRSIFT_FUZZ_KEYS, 1);
  setenv("HDRSIFT_DRIVE_C", tree.root.c_str(), 1);
  setenv("HDRSIFT_DATE", "2026-12-20", 1);
  setenv("HOME", tree.root.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");  // the user's places are the tree's home directory's
  unsetenv("XDG_STATE_HOME");
}

// The process's open file descriptors, but for the one that lists them.
std::set<int> OpenDescriptors() {
  std::set<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) GiveUp("cannot list /proc/self/fd");
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') fds.insert(std::atoi(e->d_name));
  fds.erase(dirfd(dir));
  closedir(dir);
  return fds;
}

// An "Error!" end or a run-time error leaves the files of the failed step
// open, as the end of the process closes them; in-process, the runs would
// run out of descriptors instead.
void CloseWhatTheRunLeftOpen(const std::set<int>& before) {
  for (int fd : OpenDescriptors())
    if (!before.count(fd)) close(fd);
}

// The program's own files are relative to the current directory, the
// fuzzer's corpus names relative to the one it was started in: the run is
// made in the tree, and the fuzzer gets its directory back after it.
//
// The program takes over SIGINT, SIGTERM and SIGHUP for its run; the
// fuzzer's own handlers come back after it, and a signal the program noted
// is passed on to them, so that Ctrl-C still ends the fuzzing.
int RunOnce(const Installation& tree) {
  static char program[] = "hdr-sift";
  char* argv[] = {program, nullptr};
  constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction fuzzerHandlers[3];
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], nullptr, &fuzzerHandlers[i]);
  std::set<int> openBefore = OpenDescriptors();
  if (chdir(tree.root.c_str()) != 0) GiveUp("cannot enter " + tree.root.string());
  int code = -1;
  try {
    RunProgram(1, argv);
  } catch (const ProgramEnded& end) {
    code = end.code;
  }
  if (code < 0) GiveUp("RunProgram returned instead of ending the program");
  if (chdir(tree.started.c_str()) != 0) GiveUp("cannot go back to " + tree.started.string());
  CloseWhatTheRunLeftOpen(openBefore);
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &fuzzerHandlers[i], nullptr);
  if (int sig = platform::PendingSignal()) raise(sig);
  return code;
}

// A crash or a timeout is written out while the run is in the tree, which
// goes with the process; without a prefix of its own the input is saved
// where the fuzzer was started.
void DefaultArtifactPrefix(int* argc, char*** argv, const fs::path& started) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0 || std::strncmp((*argv)[i], "-exact_artifact_path=", 21) == 0)
      return;
  static std::string flag = "-artifact_prefix=" + (started / "").string();
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(flag.data());
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
}

// A harness that no longer reaches the run (the key script has drifted from
// the menu, the start-up stops the program) would let the fuzzer report
// nothing for ever; the demo installation's own run must change its files.
void CheckTheRunHappens(const Installation& tree) {
  ResetTree(tree, tree.files.at(tree.fuzzed));
  int code = RunOnce(tree);
  bool changed = false;
  for (const auto& e : fs::recursive_directory_iterator(tree.root)) {
    fs::path rel = fs::relative(e.path(), tree.root);
    if (!e.is_regular_file()) continue;
    auto good = tree.files.find(rel);
    if (good == tree.files.end() || Slurp(e.path()) != good->second) changed = true;
  }
  if (code != 0 || !changed)
    GiveUp("the run on the unchanged demo installation ended with status " + std::to_string(code) +
           (changed ? "" : " and changed no file") + "; key script " + HDRSIFT_FUZZ_KEYS);
}

// The file names the directories the run reads and writes. A host path (a
// line that starts with '/') or a ".." would take the run out of the
// temporary tree into the machine's own files, so such inputs are not run.
// Lines end at CR or LF, as the program reads them.
bool LeavesTheTree(std::string_view bytes) {
#ifdef HDRSIFT_FUZZ_NO_HOST_PATHS
  if (bytes.find("..") != std::string_view::npos) return true;
  bool lineStart = true;
  for (char c : bytes) {
    if (lineStart && c == '/') return true;
    lineStart = c == '\r' || c == '\n';
  }
  return false;
#else
  (void)bytes;
  return false;
#endif
}

#ifdef HDRSIFT_FUZZ_ODD_FILES
// The names a run of VK2BBS reads, changes or makes.
constexpr const char* kRunNames[] = {
    "TPK/LISTS/VK2BBS.LST", "TPK/CAPTURE/VK2BBS",    "TPK/LISTS/VK2BBS.NUM",  "TPK/LISTS/RXMSG.TPK",
    "TPK/LISTS/VK2BBS.LS_", "TPK/LISTS/MSG_PRIV.LST", "TPK/LISTS/MSG_PRIV.NUM", "TPK/LISTS/VK2BBS.LS$",
    "TPK/LISTS/VK2BBS.LS#", "MSG-PRIV.TMP",           "MSG-PRIV.TM_",           "TPK/HDR-SIFT.JNL",
    "TPK/CAPTURE/VK2BB_",   "TPK/LISTS/RXMSG.TP_",    "TPK/CONFIG.TPK",         "HDR-SIFT.CFG"};

void PutOddFile(const Installation& tree, uint8_t name, uint8_t kind) {
  const fs::path p = tree.root / kRunNames[name % std::size(kRunNames)];
  std::error_code ec;
  fs::remove_all(p, ec);
  switch (kind % 5) {
    case 0: break;  // not there at all
    case 1: fs::create_directories(p / "inside", ec); break;
    case 2: mkfifo(p.c_str(), 0644); break;
    case 3: fs::create_symlink(tree.outside / "not-there", p, ec); break;
    case 4: fs::create_symlink(tree.outside / "victim.txt", p, ec); break;
  }
}
#endif


}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gTree = new Installation;
  gTree->started = fs::current_path();
  DefaultArtifactPrefix(argc, argv, gTree->started);
  std::string tmpl = (fs::temp_directory_path() / "hdrsift-fuzz.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) GiveUp("mkdtemp failed in " + fs::temp_directory_path().string());
  gTree->top = tmpl;
  gTree->root = gTree->top / "tree";
  gTree->outside = gTree->top / "outside";
  fs::create_directories(gTree->root);
  std::atexit(RemoveTree);
  LoadDemo(*gTree);
  LoadOutside(*gTree);
  SetEnvironment(*gTree);
  platform::SetExitFunction(ThrowExitCode);
  CheckTheRunHappens(*gTree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (LeavesTheTree(bytes)) return -1;
#ifdef HDRSIFT_FUZZ_ODD_FILES
  if (bytes.size() < 2) return -1;
  const uint8_t name = uint8_t(bytes[0]), kind = uint8_t(bytes[1]);
  bytes.remove_prefix(2);
#endif
#ifdef HDRSIFT_FUZZ_JOURNAL
  std::string journal = WithMatchingCheck(bytes);
  bytes = journal;
#endif
  ResetTree(*gTree, bytes);
#ifdef HDRSIFT_FUZZ_ODD_FILES
  PutOddFile(*gTree, name, kind);
#endif
  RunOnce(*gTree);
  CheckOutside(*gTree);
  return 0;
}
