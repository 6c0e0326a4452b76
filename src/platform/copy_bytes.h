// The byte copy under the platform's copying steps: a file step of its own
// (CopyRest) and the rollback copy where a file system has no hard links.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dos_status.h"

namespace platform {

// Copies `in` from its offset to its end onto `out` at its offset; both
// offsets move on. The kernel copies where the file systems let it
// (copy_file_range, without the bytes passing through the program); plain
// reads and writes where it cannot. `copied` is what reached `out`, also
// when the copy fails; a full disc gives 101.
Status CopyFileBytes(int in, int out, uint64_t& copied);

// Writes all `n` bytes, again after a signal or a short write; a write that
// takes nothing is a full disc (101). `written` grows by what reached the
// file, also when it fails. It calls no more than write() and a status
// lookup, so that a signal handler may use it too.
Status WriteAll(int fd, const char* data, size_t n, uint64_t& written);

}  // namespace platform
