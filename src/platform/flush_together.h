// Flushes many open files at once: one wait on the disc for all of them.
#pragma once
#include <vector>

namespace platform {

// Flushes every descriptor's data (and, for a directory, its names) to the
// disc, asking for all the flushes together and returning when every one has
// finished; errors[i] is 0 or the errno of descriptor i's flush. The kernel's
// submission ring takes them in one call where it has one; otherwise, and on
// a file system in memory (tmpfs), they are flushed one after the other.
void FlushTogether(const std::vector<int>& fds, std::vector<int>& errors);

}  // namespace platform
