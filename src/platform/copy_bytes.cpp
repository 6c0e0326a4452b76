#include "platform/copy_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

namespace platform {
namespace {

constexpr size_t kCopyChunk = 1 << 20;

// The kernel cannot copy between these files: another file system, one
// that has no copy of its own (FUSE, older kernels), or a file kind it does
// not copy. Nothing has been written when it says so.
bool KernelCopyUnsupported(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

}  // namespace

Status WriteAll(int fd, const char* data, size_t n, uint64_t& written) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return StatusFromErrno(errno);
    if (w == 0) return StatusFromErrno(ENOSPC);
    data += w;
    n -= size_t(w);
    written += uint64_t(w);
  }
  return kOk;
}

Status CopyFileBytes(int in, int out, uint64_t& copied) {
  copied = 0;
  for (;;) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, kCopyChunk, 0);
    if (n == 0) return kOk;
    if (n > 0) {
      copied += uint64_t(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (KernelCopyUnsupported(errno)) break;
    return StatusFromErrno(errno);
  }
  // Not cleared: only the pages a read reaches are ever touched.
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kCopyChunk);
  for (;;) {
    ssize_t n = read(in, buffer.get(), kCopyChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno);
    if (n == 0) return kOk;
    if (Status s = WriteAll(out, buffer.get(), size_t(n), copied)) return s;
  }
}

}  // namespace platform
