// What every stage of a run reads and none changes: both configuration
// files, read once at start-up, and where the tree's directories are.
#pragma once
#include <string>

#include "config/program_config.h"
#include "config/run_files.h"
#include "config/terminal_config.h"

// The program's configuration file, as the command line names it.
struct ConfigFileChoice {
  std::string name = "HDR-SIFT.CFG";  // a DOS name of at most 12, or a host path
  bool given = false;                 // named on the command line
  bool missing = false;               // not there: the built-in values are used
  std::string bbs;                    // a BBS-specific file's BBS ("VK2BBS.CFG")
};

struct RunContext {
  ConfigFileChoice configFile;
  ProgramConfigRecord config;
  TerminalConfigRecord terminal;
  TreeDirectories tree;
};
