/*
 * Takes flock locks on a set of directories: opens each one, sorts the descriptors by device and
 * inode, and locks them in that order without blocking. Descriptors that hold a lock stay in
 * gLockFds until ReleaseDirectoryLocks() closes them. The process keeps one set at a time, as a
 * new attempt gives up the previous set before it locks.
 */
#include "platform/tree_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/file_steps.h"
#include "platform/signals.h"

namespace platform {
namespace {

std::vector<int> gLockFds;

struct Candidate {
  dev_t device;
  ino_t inode;
  int fd;
  const std::string* name;
};

}  // namespace

namespace {

Status Lock(const std::vector<std::string>& hostDirectories, std::string& busy, int mode);

}  // namespace

Status LockDirectories(const std::vector<std::string>& hostDirectories, std::string& busy) {
  return Lock(hostDirectories, busy, LOCK_EX);
}

Status LockDirectoriesToRead(const std::vector<std::string>& hostDirectories, std::string& busy) {
  return Lock(hostDirectories, busy, LOCK_SH);
}

namespace {

Status Lock(const std::vector<std::string>& hostDirectories, std::string& busy, int mode) {
  busy.clear();
  if (Status s = FileStep()) return s;
  // A flock lock belongs to the open file, so a directory still locked by an earlier call would
  // refuse this same process.
  ReleaseDirectoryLocks();
  std::vector<Candidate> dirs;
  Status failed = kOk;
  for (const std::string& dir : hostDirectories) {
    // Without O_CLOEXEC a program started by exec would inherit the descriptor and keep the lock
    // alive after its release here.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      failed = StatusFromErrno(errno);
      busy = dir;
      break;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
      failed = StatusFromErrno(errno);
      busy = dir;
      close(fd);
      break;
    }
    dirs.push_back({st.st_dev, st.st_ino, fd, &dir});
  }
  std::sort(dirs.begin(), dirs.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
  });
  // Goes on after a failure, since the remaining descriptors must still be closed. Sorting has put
  // repeats side by side: of inodes 7, 7, 9 on one device the second 7 is closed unlocked, as a
  // second exclusive lock would clash with the first.
  for (size_t i = 0; i < dirs.size(); ++i) {
    bool again = i > 0 && dirs[i].device == dirs[i - 1].device && dirs[i].inode == dirs[i - 1].inode;
    if (failed || again) {
      close(dirs[i].fd);
      continue;
    }
    int r;
    while ((r = flock(dirs[i].fd, mode | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      failed = errno == EWOULDBLOCK ? kAccessDenied : StatusFromErrno(errno);
      busy = *dirs[i].name;
      close(dirs[i].fd);
      continue;
    }
    gLockFds.push_back(dirs[i].fd);
  }
  if (failed) ReleaseDirectoryLocks();
  return failed;
}

}  // namespace

// Nothing is held during a pause, because a failed attempt drops its locks. With 0 seconds there
// is a single attempt.
Status LockDirectoriesWaiting(const std::vector<std::string>& hostDirectories, std::string& busy,
                              unsigned seconds) {
  constexpr long kPauseNs = 200'000'000;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    Status s = LockDirectories(hostDirectories, busy);
    if (s != kAccessDenied) return s;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 1.9 s to 2.1 s it is 1,000,000,000 - 800,000,000 =
    // 200,000,000.
    const int64_t waitedNs = int64_t(now.tv_sec - start.tv_sec) * 1'000'000'000 + (now.tv_nsec - start.tv_nsec);
    if (waitedNs >= int64_t(seconds) * 1'000'000'000) return s;
    timespec pause{0, kPauseNs};
    nanosleep(&pause, nullptr);
    TakePendingSignal();
  }
}

void ReleaseDirectoryLocks() {
  for (int fd : gLockFds) close(fd);
  gLockFds.clear();
}

}  // namespace platform
