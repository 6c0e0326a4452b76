// `hdr-sift --show BBS` and `--show-tags`: a list file, or RXMSG.TPK, one
// record a line, read under the tree's lock as a reader; nothing changes.
#pragma once
#include <cstdio>

#include "driver/options.h"

// The lines on `out` as the records are read, a list of any length in the
// same small memory; notes (a waiting journal) and errors on `notes`. The
// exit status: 0, 75 while a run holds the tree, 1 for a file that cannot
// be read (or a name there in two spellings), 2 for no configuration.
int ShowFile(const CommandLine& line, std::FILE* out, std::FILE* notes);
