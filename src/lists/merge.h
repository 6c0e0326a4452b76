// The pass over a BBS's existing list: drop killed, aged and excluded
// headers, copy the older records straight to the new list, and hold the
// ones the capture overlaps so that the captured headers merge around them.
#pragma once

#include "base/run_error.h"
#include "config/run_context.h"

class Reporter;
struct RunPass;

[[nodiscard]] RunError MergeOldList(const RunContext& context, RunPass& pass, Reporter& report);
