// The pass over the capture file: its header lines, less the numbers already
// known, become records of the list.
#pragma once

#include "base/run_error.h"
#include "config/run_context.h"

class Reporter;
struct RunPass;

[[nodiscard]] RunError ReadCaptureFile(const RunContext& context, RunPass& pass, Reporter& report);
