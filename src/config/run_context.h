// What every stage of a run reads and none changes: both configuration
// files, read once at start-up, and where the tree's directories are.
#pragma once
#include <string>
#include <string_view>

#include "config/list_names.h"
#include "config/program_config.h"
#include "config/run_files.h"
#include "config/terminal_config.h"

// The general configuration file's name: a file of any other name is
// BBS-specific.
inline constexpr const char* kGeneralConfigName = "HDR-SIFT.CFG";

// The program's configuration file: the one the command line names, else
// HDR-SIFT.CFG in the current directory, else the user's own in the XDG
// configuration place.
struct ConfigFileChoice {
  std::string name = kGeneralConfigName;  // a DOS name of at most 12, or a host path
  bool given = false;                     // named on the command line
  bool missing = false;                   // not there: the built-in values are used
  // A file named for one BBS ("VK2BBS.CFG") allows only that BBS, `bbs`,
  // and the private-mail list.
  bool bbsSpecific = false;
  std::string bbs;
};

// Whether a run with this file may take `list`: a general file allows every
// list, a BBS's own file its BBS and the private-mail list.
inline bool AllowsList(const ConfigFileChoice& file, const ProgramConfigRecord& config, std::string_view list) {
  return !file.bbsSpecific || list == file.bbs || IsPrivateList(config, list);
}

struct RunContext {
  ConfigFileChoice configFile;
  ProgramConfigRecord config;
  TerminalConfigRecord terminal;
  TreeDirectories tree;
};
