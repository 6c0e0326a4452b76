// `--batch all`: a run for every BBS that has a capture waiting, each of
// them all or nothing, under one lock, the next one going on after a run
// that failed.
#pragma once
#include <string>

#include "base/run_error.h"
#include "config/run_files.h"

class Reporter;
struct ConfigFileChoice;
struct Program;
struct RunContext;

// The name of a BBS's own configuration file, which --batch all uses for it
// in place of the general configuration when it is there.
std::string BbsConfigName(const ConfigFileChoice& general, const std::string& bbs);
// Where a configuration file chosen is on this machine, for the line that
// names it.
std::string ConfigHostPath(const ConfigFileChoice& file);
// That file, when it is there (`found`), loaded into `context` with the
// directories it names.
[[nodiscard]] RunError LoadOwnContext(const ConfigFileChoice& general, const std::string& bbs, Reporter& view,
                                      RunContext& context, bool& found);

// The runs of every BBS with a capture file waiting, in the menu's order;
// each run's end is made here, and the program's exit status is the highest
// of theirs. An error returned stops before any run began.
[[nodiscard]] RunError RunEveryBbs(Program& program);

// The notice of a batch run that finds no capture and has no cleaning to do.
std::string NothingToDoText(const RunFile& capture);
