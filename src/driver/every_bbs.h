// `--batch all`: a run for every BBS that has a capture waiting, each of
// them all or nothing, under one lock, the next one going on after a run
// that failed.
#pragma once
#include <string>

#include "base/run_error.h"
#include "config/run_files.h"

struct Program;

// The runs of every BBS with a capture file waiting, in the menu's order;
// each run's end is made here, and the program's exit status is the highest
// of theirs. An error returned stops before any run began.
[[nodiscard]] RunError RunEveryBbs(Program& program);

// The notice of a batch run that finds no capture and has no cleaning to do.
std::string NothingToDoText(const RunFile& capture);
