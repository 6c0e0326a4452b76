// `hdr-sift --show BBS` and `--show-tags`: a list file, or RXMSG.TPK, one
// record a line, read under the tree's lock as a reader; nothing changes.
#pragma once
#include <string>

#include "driver/options.h"

// The lines on `out`, notes (a waiting journal) on `notes`; the exit
// status: 0, 75 while a run holds the tree, 1 for a file that cannot be
// read, 2 for no configuration.
int ShowFile(const CommandLine& line, std::string& out, std::string& notes);
