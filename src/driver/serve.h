// `hdr-sift --serve [CONFIG]`: the host end of HDR-SIFT.COM. It watches the
// main TPK directory of the configuration's tree, and each start of
// HDR-SIFT.COM there (in DOSBox) becomes one normal screen run, shown on
// TPK's screen, with the same lock, journal, rollback copies and run log as
// any other. It ends on SIGINT or SIGTERM, a run under way put back first.
#pragma once

#include "driver/options.h"

// How each request is run: the program's entry, as a start by hand runs it.
using ProgramEntry = void (*)(int argc, char** argv);

// The exit status: 0 once stopped, 2 when there is no tree to serve.
int ServeTree(const CommandLine& line, const char* programName, ProgramEntry runProgram);
