#include "platform/tree_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_steps.h"

namespace platform {
namespace {

int gLockFd = -1;

}  // namespace

Status LockTree(const std::string& hostDirectory) {
  if (Status s = FileStep()) return s;
  ReleaseTreeLock();
  int fd = open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return StatusFromErrno(errno);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? kAccessDenied : StatusFromErrno(err);
  }
  gLockFd = fd;
  return kOk;
}

void ReleaseTreeLock() {
  if (gLockFd < 0) return;
  close(gLockFd);
  gLockFd = -1;
}

}  // namespace platform
