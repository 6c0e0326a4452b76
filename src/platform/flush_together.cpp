/*
 * Asks for the fsync of a batch of descriptors through one io_uring, so that the disc is waited
 * for once, with plain fsync calls to fall back on. A single descriptor or a batch in memory goes
 * straight to the plain calls; otherwise a ring is built for the batch. When it cannot be made or
 * gives up, the whole batch is flushed again by the plain loop. Each result lands in `errors` at
 * its descriptor's own index.
 */
#include "platform/flush_together.h"

#include <linux/io_uring.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/file_steps.h"

namespace platform {
namespace {

// One submission ring, made for one batch and closed after it.
class Ring {
 public:
  explicit Ring(unsigned entries) {
    io_uring_params p;
    std::memset(&p, 0, sizeof p);
    fd_ = int(syscall(__NR_io_uring_setup, entries, &p));
    if (fd_ < 0) return;
    // The offsets and entry counts are known only once the kernel has filled p, so the sizes are
    // worked out after the set-up call.
    sqSize_ = p.sq_off.array + p.sq_entries * sizeof(unsigned);
    cqSize_ = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
    sq_ = mmap(nullptr, sqSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_SQ_RING);
    cq_ = mmap(nullptr, cqSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_CQ_RING);
    sqesSize_ = p.sq_entries * sizeof(io_uring_sqe);
    sqes_ = mmap(nullptr, sqesSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_SQES);
    if (sq_ == MAP_FAILED || cq_ == MAP_FAILED || sqes_ == MAP_FAILED) return;
    params_ = p;
    // The kernel rounds the size up to a power of two, so 5 descriptors get 8 entries. Set last,
    // so that any early return above leaves the ring not ok.
    ok_ = p.sq_entries >= entries;
  }
  ~Ring() {
    // The constructor may have stopped early, so only what was really mapped or opened is given
    // back.
    if (sqes_ != MAP_FAILED) munmap(sqes_, sqesSize_);
    if (cq_ != MAP_FAILED) munmap(cq_, cqSize_);
    if (sq_ != MAP_FAILED) munmap(sq_, sqSize_);
    if (fd_ >= 0) close(fd_);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  bool Ok() const { return ok_; }

  // Submits an fsync of each descriptor and waits for them all. False when
  // the ring could not take them; then nothing is known to be flushed.
  bool FlushAll(const std::vector<int>& fds, std::vector<int>& errors) {
    auto* base = static_cast<char*>(sq_);
    auto* tail = reinterpret_cast<std::atomic<unsigned>*>(base + params_.sq_off.tail);
    const unsigned mask = *reinterpret_cast<unsigned*>(base + params_.sq_off.ring_mask);
    auto* array = reinterpret_cast<unsigned*>(base + params_.sq_off.array);
    auto* sqes = static_cast<io_uring_sqe*>(sqes_);
    unsigned t = tail->load(std::memory_order_relaxed);
    for (size_t i = 0; i < fds.size(); ++i, ++t) {
      // The tail is a running counter and the mask turns it into a slot: with 8 entries the mask
      // is 7, and tail 9 falls on slot 1.
      unsigned slot = t & mask;
      io_uring_sqe& e = sqes[slot];
      std::memset(&e, 0, sizeof e);
      e.opcode = IORING_OP_FSYNC;
      e.fd = fds[i];
      // Completions may come in any order; the index tells whose result one is.
      e.user_data = i;
      array[slot] = slot;
    }
    // Release order makes the filled entries visible to the kernel before the new tail.
    tail->store(t, std::memory_order_release);
    const unsigned n = unsigned(fds.size());
    unsigned submitted = 0, done = 0;
    auto* cbase = static_cast<char*>(cq_);
    auto* head = reinterpret_cast<std::atomic<unsigned>*>(cbase + params_.cq_off.head);
    auto* ctail = reinterpret_cast<std::atomic<unsigned>*>(cbase + params_.cq_off.tail);
    const unsigned cmask = *reinterpret_cast<unsigned*>(cbase + params_.cq_off.ring_mask);
    auto* cqes = reinterpret_cast<io_uring_cqe*>(cbase + params_.cq_off.cqes);
    while (done < n) {
      // Submits what is left and waits for what is still open: with 5 descriptors, all taken and 2
      // done, the next call submits 0 and waits for 3.
      long r = syscall(__NR_io_uring_enter, fd_, n - submitted, n - done, IORING_ENTER_GETEVENTS, nullptr, 0);
      if (r < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      submitted += unsigned(r);
      unsigned h = head->load(std::memory_order_relaxed);
      const unsigned end = ctail->load(std::memory_order_acquire);
      for (; h != end; ++h, ++done) {
        const io_uring_cqe& c = cqes[h & cmask];
        if (c.user_data < fds.size()) errors[c.user_data] = c.res < 0 ? -c.res : 0;
      }
      head->store(h, std::memory_order_release);
      // Entries are left but this call took none, so going round again might never end.
      if (submitted < n && r == 0) return false;
    }
    return true;
  }

 private:
  int fd_ = -1;
  io_uring_params params_{};
  void* sq_ = MAP_FAILED;
  void* cq_ = MAP_FAILED;
  void* sqes_ = MAP_FAILED;
  size_t sqSize_ = 0, cqSize_ = 0, sqesSize_ = 0;
  bool ok_ = false;
};

// A file system in memory has nothing to wait for: its flush returns at
// once, and handing it to the kernel's workers would cost more than it saves.
bool InMemory(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

}  // namespace

void FlushTogether(const std::vector<int>& fds, std::vector<int>& errors) {
  errors.assign(fds.size(), 0);
  if (fds.empty()) return;
  if (fds.size() > 1 && InMemory(fds.front())) {
    for (size_t i = 0; i < fds.size(); ++i)
      if (fsync(fds[i]) != 0) errors[i] = errno;
    NoteFlushWait();
    return;
  }
  if (fds.size() > 1) {
    Ring ring(unsigned(fds.size()));
    if (ring.Ok() && ring.FlushAll(fds, errors)) {
      NoteFlushWait();
      return;
    }
    // A ring that gave up midway may have left some results, so all start at 0 again before the
    // plain loop.
    errors.assign(fds.size(), 0);
  }
  // One after the other; a flush asked for twice costs little the second time.
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fsync(fds[i]) != 0) errors[i] = errno;
    NoteFlushWait();
  }
}

}  // namespace platform
