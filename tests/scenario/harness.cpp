#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "config/example_config.h"
#include "platform/cp437.h"

namespace scenario {
namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// UTF-8 back to code page 437 bytes, one per cell.
std::string ToCp437(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = (unsigned char)utf8[i];
    char32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += n;
    int b = cp == U' ' ? ' ' : platform::UnicodeToCp437(cp);
    out += char(b < 0 ? '?' : b);
  }
  return out;
}

uint8_t HexByte(const std::string& s, size_t at) {
  return uint8_t(std::stoi(s.substr(at, 2), nullptr, 16));
}

void ParseTranscript(const std::string& text, RunResult& result) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "=== beep ===") {
      result.events.push_back("beep");
      continue;
    }
    if (line.rfind("=== screen ", 0) != 0) continue;
    Screen s;
    size_t colon = line.find(": ");
    s.event = line.substr(colon + 2, line.size() - colon - 6);
    for (int r = 0; r < 25 && std::getline(in, line); ++r) s.rows.push_back(ToCp437(line));
    std::getline(in, line);  // --- attributes ---
    for (int r = 0; r < 25 && std::getline(in, line); ++r) {
      std::vector<uint8_t> a;
      for (size_t k = 0; k + 1 < line.size(); k += 2) a.push_back(HexByte(line, k));
      s.attributes.push_back(a);
    }
    std::getline(in, line);  // --- cursor C R visible ---
    std::istringstream c(line.substr(11));
    std::string vis;
    c >> s.cursorColumn >> s.cursorRow >> vis;
    s.cursorVisible = vis == "visible";
    result.screens.push_back(std::move(s));
    result.events.push_back("screen");
  }
}

}  // namespace

std::string Screen::Text(int column, int row, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) {
    int cell = row * 80 + column + i;
    if (cell >= 25 * 80) break;
    out += rows[cell / 80][cell % 80];
  }
  return out;
}

std::string Screen::Row(int row) const {
  std::string r = rows[row];
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

uint8_t Screen::Attribute(int column, int row) const { return attributes[row][column]; }

int RunResult::Beeps() const {
  int n = 0;
  for (const std::string& e : events) n += e == "beep";
  return n;
}

Tree::Tree() {
  std::string tmpl = (fs::temp_directory_path() / "hdrsift-scenario.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root = tmpl;
  fs::create_directories(C());
  fs::create_directories(Cwd());
}

Tree::~Tree() {
  std::error_code ec;
  // Give back write bits that a test took away, so the tree can be removed.
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

void Tree::Write(const std::string& path, const std::string& bytes) const {
  fs::path p = root / path;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void Tree::MakeDir(const std::string& path) const { fs::create_directories(root / path); }

std::string Tree::Read(const std::string& path) const { return Slurp(root / path); }

bool Tree::Exists(const std::string& path) const { return fs::exists(root / path); }

std::map<std::string, std::string> Tree::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), root).string();
    if (rel == "screens.txt" || rel == "keybuffer" || rel == "stderr.txt" || rel == "stdout.txt") continue;
    files[rel] = Slurp(e.path());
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
  fs::remove(screens);
  fs::remove(keyBuffer);

  std::map<std::string, std::string> env = {
      {"HDRSIFT_KEYS", keys},
      {"HDRSIFT_SCREENS", screens.string()},
      {"HDRSIFT_DRIVE_C", tree.C().string()},
      {"HDRSIFT_KEYBUFFER", keyBuffer.string()},
      {"HDRSIFT_DATE", options.date},
      {"HOME", tree.C().string()},
      {"PATH", "/usr/bin:/bin"},
  };
  // In a sanitizer build the program must stop at its first report, with
  // the exit code the settings give it, rather than run on unchecked.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env[name] = v;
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
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  if (options.killAfter.count() >= 0) {
    usleep(useconds_t(options.killAfter.count()));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.errorOutput = Slurp(errors);
  result.output = Slurp(output);
  ParseTranscript(Slurp(screens), result);
  if (fs::exists(keyBuffer)) result.keyBuffer = Slurp(keyBuffer);
  return result;
}

RunOptions Batch(std::vector<std::string> arguments, std::string date) {
  RunOptions o;
  o.arguments = std::move(arguments);
  o.date = std::move(date);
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
