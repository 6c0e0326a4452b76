// `hdr-sift --undo [--dry-run]`: the last complete run of the tree taken
// back, under the tree's lock and a journal of its own.
#pragma once

struct Program;

// Prints what was (or, with --dry-run, would be) put back on standard
// output and a refusal or error on standard error; the exit status: 0, 1
// for nothing to undo, a file changed since or a failed step (every file
// then as before the undo), 2 for no configuration, 4 for a run-time error,
// 75 while another run holds the tree.
int UndoLastRun(Program& program);
