// The pass over a BBS's existing list: drop killed, aged and excluded
// headers, copy the older records straight to the new list, and merge the
// ones the capture overlaps with the captured headers, so that no captured
// header replaces one. An old list in number order is streamed past the
// sorted new headers; one out of order is held in memory.
#pragma once

#include "base/run_error.h"
#include "config/run_context.h"

class Reporter;
struct Cleaning;
struct RunPass;

// Cleaning's rule for an 80-byte record: a plain one dated before the
// cut-off has no place in the list. An old record so dated leaves it, and a
// captured header so dated does not enter it, so that what cleaning removed
// does not come back from the capture.
bool AgedOut(const Cleaning& cleaning, const char* record);

[[nodiscard]] RunError MergeOldList(const RunContext& context, RunPass& pass, Reporter& report);
// When MergeOldList left the rest of an old list in the file (streamedZone),
// streams it past the sorted new headers into the new list and closes the
// old list; `written` is then true. A rest that is not in number order is
// held instead, as MergeOldList would have held it, with the new headers
// inserted after it, and `written` stays false: the held nodes are written
// as they always are.
[[nodiscard]] RunError MergeNewHeaders(const RunContext& context, RunPass& pass, bool& written);
