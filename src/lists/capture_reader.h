// The pass over the capture file: its header lines, less the numbers already
// known, become records of the list.
#pragma once

#include "base/run_error.h"

[[nodiscard]] RunError ReadCaptureFile();
