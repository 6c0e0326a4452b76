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
// Each target is this file built with
//   HDRSIFT_FUZZ_FILE   the fuzzed file, relative to the installation's top
//   HDRSIFT_FUZZ_KEYS   the key script of every run
//   HDRSIFT_DEMO_DIR    the installation the tree is copied from
//   HDRSIFT_FUZZ_NO_HOST_PATHS  when the fuzzed file names the directories
//                       the program works in
#include <dirent.h>
#include <signal.h>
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
  fs::path root;
  fs::path started;  // the fuzzer's current directory
  std::map<fs::path, std::string> files;  // relative path -> the good bytes
  std::set<fs::path> directories;
  fs::path fuzzed = HDRSIFT_FUZZ_FILE;
};

Installation* gTree = nullptr;

void RemoveTree() {
  std::error_code ec;
  if (gTree) fs::remove_all(gTree->root, ec);
}

void LoadDemo(Installation& tree) {
  fs::path demo = HDRSIFT_DEMO_DIR;
  for (const auto& e : fs::recursive_directory_iterator(demo)) {
    fs::path rel = fs::relative(e.path(), demo);
    if (e.is_directory()) tree.directories.insert(rel);
    else if (e.is_regular_file()) tree.files[rel] = Slurp(e.path());
  }
  if (!tree.files.count(tree.fuzzed)) GiveUp(std::string(HDRSIFT_FUZZ_FILE) + " is not in " + demo.string());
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
  ResetProgramState();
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gTree = new Installation;
  gTree->started = fs::current_path();
  DefaultArtifactPrefix(argc, argv, gTree->started);
  std::string tmpl = (fs::temp_directory_path() / "hdrsift-fuzz.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) GiveUp("mkdtemp failed in " + fs::temp_directory_path().string());
  gTree->root = tmpl;
  std::atexit(RemoveTree);
  LoadDemo(*gTree);
  SetEnvironment(*gTree);
  platform::SetExitFunction(ThrowExitCode);
  CheckTheRunHappens(*gTree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (LeavesTheTree(bytes)) return -1;
  ResetTree(*gTree, bytes);
  RunOnce(*gTree);
  return 0;
}
