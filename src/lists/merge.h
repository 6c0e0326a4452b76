// The pass over a BBS's existing list: drop killed, aged and excluded
// headers, copy the older records straight to the new list, and hold the
// ones the capture overlaps so that the captured headers merge around them.
#pragma once
#include <cstdint>

#include "base/run_error.h"

struct MergeState {
  uint16_t OldListStatus = 2;  // 0: the old list exists under its backup name
};

extern MergeState Merge;

[[nodiscard]] RunError MergeOldList();
