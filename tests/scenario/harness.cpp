/*
 * Sets up a temporary tree, forks the program into it with an environment built from scratch and
 * redirected streams, waits for it, and gathers what it left into a RunResult. A Tree comes first,
 * since its constructor makes the cwd/ directory the child changes into; Write, MakeDir and the
 * installation helpers then fill it. The program's screens, key buffer and streams are files
 * directly under the root, and Files() leaves them out, so that snapshots from before and after a
 * run compare only the files it worked on.
 */
#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "config/example_config.h"
#include "support/whole_file.h"

namespace scenario {

using support::ReadWholeFile;

Tree::Tree() {
  fs::create_directories(C());
  fs::create_directories(Cwd());
}

void Tree::Write(const std::string& path, const std::string& bytes) const {
  support::WriteWholeFile(root / path, bytes);
}

void Tree::MakeDir(const std::string& path) const { fs::create_directories(root / path); }

std::string Tree::Read(const std::string& path) const { return ReadWholeFile(root / path); }

bool Tree::Exists(const std::string& path) const { return fs::exists(root / path); }

namespace {

// The undo record names files by device, inode and time, which differ from
// tree to tree: compared as its lines with those columns blanked out.
std::string ComparableUndoRecord(const std::string& bytes) {
  std::string out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    // Only columns 2 and 3, counted from 0, are blanked, and a "-" stays, so that "-" against a
    // value still shows as a difference: of the fields a, b, 17 and -, the 17 is replaced.
    if (fields.size() == 4 || fields.size() == 5)  // a file's line, with or without its spelling
      for (size_t i = 2; i < 4; ++i)
        if (fields[i] != "-") fields[i] = "<identity>";
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
    out += "\n";
  }
  return out;
}

bool IsUndoRecord(const fs::path& path) {
  std::string name = path.filename().string();
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name == "HDR-SIFT.UND";
}

}  // namespace

std::string Tree::Rooted(std::string text) const {
  const std::string path = root.string();
  // The search resumes behind the inserted path; resuming at its start would replace a "ROOT"
  // inside the path again and never end.
  for (size_t at = 0; (at = text.find("ROOT", at)) != std::string::npos; at += path.size()) text.replace(at, 4, path);
  return text;
}

std::map<std::string, std::string> Tree::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Directories are passed over, so an empty one that a run makes or removes does not show in a
    // comparison.
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), root).string();
    if (rel == "screens.txt" || rel == "keybuffer" || rel == "stderr.txt" || rel == "stdout.txt") continue;
    if (rel.rfind("state/", 0) == 0) continue;  // the run log, outside the TPK tree
    files[rel] = ReadWholeFile(e.path());
    if (IsUndoRecord(e.path())) files[rel] = ComparableUndoRecord(files[rel]);
  }
  return files;
}

RunResult RunProgram(const Tree& tree, const std::string& keys, const RunOptions& options) {
  return RunProgramAt(HDRSIFT_PROGRAM, tree, keys, options);
}

RunResult RunProgramAt(const std::string& program, const Tree& tree, const std::string& keys,
                       const RunOptions& options) {
  fs::path screens = tree.root / "screens.txt";
  fs::path keyBuffer = tree.root / "keybuffer";
  fs::path errors = tree.root / "stderr.txt";
  fs::path output = tree.root / "stdout.txt";
  // One tree may serve several runs. If a run wrote neither file, a leftover would be read as its
  // result; the stream files are truncated when the child opens them.
  fs::remove(screens);
  fs::remove(keyBuffer);

  std::map<std::string, std::string> env = {
      {"HDRSIFT_KEYS", keys},
      {"HDRSIFT_SCREENS", screens.string()},
      {"HDRSIFT_DRIVE_C", tree.C().string()},
      {"HDRSIFT_KEYBUFFER", keyBuffer.string()},
      {"HDRSIFT_DATE", options.date},
      {"HOME", tree.C().string()},
      {"XDG_STATE_HOME", (tree.root / "state").string()},
      {"PATH", "/usr/bin:/bin"},
  };
  // In a sanitizer build the program must stop at its first report, with
  // the exit code the settings give it, rather than run on unchecked.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env[name] = v;
  // Coming after the defaults, these can replace them; an empty value takes a variable out,
  // because the child skips it when it sets its environment. The key script is the exception:
  // empty, it is still set, as a script without keys.
  for (const auto& [k, v] : options.environment) env[k] = v;
  if (!options.keyScript) {
    env.erase("HDRSIFT_KEYS");
    env.erase("HDRSIFT_SCREENS");
  }

  pid_t pid = fork();
  if (pid == 0) {
    // No terminal at all: a session of its own, no standard input.
    setsid();
    if (chdir(tree.Cwd().c_str()) != 0) _exit(127);
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    int out = open(options.discardOutput ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (options.closedOutput) {
      int p[2];
      if (pipe(p) != 0) _exit(127);
      // With the only reading end gone, the program's writes to the pipe fail.
      close(p[0]);
      out = p[1];
    }
    dup2(out, 1);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    clearenv();
    for (const auto& [k, v] : env)
      if (!v.empty() || k == "HDRSIFT_KEYS") setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Zero kills at once; a negative count, the default, lets the run finish. The child is not
  // reaped until wait4 below, so its pid cannot have passed to another process even if it has
  // already ended.
  if (options.killAfter.count() >= 0) {
    usleep(useconds_t(options.killAfter.count()));
    kill(pid, SIGKILL);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  RunResult result;
  result.peakKiB = usage.ru_maxrss;
  // A run ended by a signal reports 128 plus its number, as a shell does: 137 for SIGKILL.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.errorOutput = ReadWholeFile(errors);
  result.output = options.discardOutput ? std::string() : ReadWholeFile(output);
  // Assigns only the Transcript part of the result and leaves the fields set above.
  static_cast<support::Transcript&>(result) = support::ReadTranscript(screens);
  if (fs::exists(keyBuffer)) result.keyBuffer = ReadWholeFile(keyBuffer);
  return result;
}

RunOptions Batch(std::vector<std::string> arguments, std::string date) {
  RunOptions o;
  o.arguments = std::move(arguments);
  o.date = std::move(date);
  // Makes RunProgramAt drop the script and screens variables, so the keys given with such options
  // have no effect.
  o.keyScript = false;
  return o;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

void MakeInstallation(const Tree& tree, const std::vector<std::string>& bbsDirs,
                      const std::vector<std::string>& configLines) {
  std::vector<std::string> lines = configLines;
  if (lines.empty()) lines = {"MYCALL VK2XYZ", "FE VK2BBS"};
  tree.Write("C/TPK/CONFIG.TPK", CrLf(lines));
  tree.MakeDir("C/TPK/LISTS");
  tree.MakeDir("C/TPK/CAPTURE");
  for (const std::string& d : bbsDirs) tree.MakeDir("C/TPK/LISTS/" + d);
}

void InstallConfig(const Tree& tree) { tree.Write("cwd/HDR-SIFT.CFG", ExampleConfigText()); }

}  // namespace scenario
