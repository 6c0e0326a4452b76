// Runs the real program headless in a temporary tree and reads back what it
// left: its screens, exit status and files.
#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/screen_transcript.h"
#include "support/temp_dir.h"

namespace scenario {

namespace fs = std::filesystem;

using Screen = support::Screen;

// The run's exit status and output, and its screens and beeps.
struct RunResult : support::Transcript {
  int exitCode = -1;
  std::string output;       // standard output
  std::string errorOutput;
  std::string keyBuffer;    // bytes left for TPK
  long peakKiB = 0;         // the run's peak resident memory
};

// A temporary tree: C/ is drive C, cwd/ the current directory of the run.
struct Tree {
 private:
  support::TempDir dir_{"scenario"};

 public:
  fs::path root = dir_.Path();

  Tree();

  fs::path C() const { return root / "C"; }
  fs::path Cwd() const { return root / "cwd"; }
  // Paths are relative to the root ("C/TPK/CONFIG.TPK", "cwd/HDR-SIFT.CFG").
  void Write(const std::string& path, const std::string& bytes) const;
  void MakeDir(const std::string& path) const;
  std::string Read(const std::string& path) const;
  bool Exists(const std::string& path) const;
  // The text with every "ROOT" in it written as the tree's root directory.
  std::string Rooted(std::string text) const;
  // Every file under the root but the transcript, key buffer and the run's
  // output, with its bytes (the undo record's identities blanked out).
  std::map<std::string, std::string> Files() const;
};

struct RunOptions {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;  // added to, or overriding, the defaults
  std::string date = "2026-12-22";
  // When set, the run is killed with SIGKILL after this long.
  std::chrono::microseconds killAfter{-1};
  // Headless with the key script; false for a run without any (--batch).
  bool keyScript = true;
  // Standard output a pipe that nobody reads, as `hdr-sift ... | head -1` has
  // it once head is done.
  bool closedOutput = false;
  // Standard output thrown away unread, for a run that prints a great deal.
  bool discardOutput = false;
};

// A batch run: the arguments, and no key script or transcript.
RunOptions Batch(std::vector<std::string> arguments, std::string date = "2026-12-20");

RunResult RunProgram(const Tree& tree, const std::string& keys, const RunOptions& options = {});
// The same with another copy of the program file.
RunResult RunProgramAt(const std::string& program, const Tree& tree, const std::string& keys,
                       const RunOptions& options = {});

// Lines each ended with CR LF.
std::string CrLf(const std::vector<std::string>& lines);

// A minimal installation: CONFIG.TPK with a call sign and home BBS, a lists
// directory with the given BBS directories, and a capture directory.
void MakeInstallation(const Tree& tree, const std::vector<std::string>& bbsDirs,
                      const std::vector<std::string>& configLines = {});

// The example configuration file as the program writes it, installed as the
// configuration so that no start-up notice appears.
void InstallConfig(const Tree& tree);

}  // namespace scenario
