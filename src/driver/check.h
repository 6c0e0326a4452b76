// `hdr-sift --check [CONFIG]`: what a run would use and whether it could
// start, one line each, in words a new user can act on. It changes nothing.
#pragma once
#include <string>

#include "driver/options.h"

// The report, and its exit status: 0 when a run could start, 75 when
// another run holds the tree, 1 otherwise, the first problem named.
int CheckTree(const CommandLine& line, std::string& report);
