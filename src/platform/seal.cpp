#include "platform/seal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/seal_sum.h"

namespace platform {

namespace {

struct Seal {
  char magic[8];
  unsigned char sum[8];
};

// In a section of its own, which the linker places in a loaded segment: the
// sealing tool finds it in the file by its magic and writes the sum into it.
// The magic exists nowhere else in the program, not even as a constant to
// compare with; the check below takes it from this object.
[[gnu::section(".hdrsift_seal"), gnu::used]] const Seal kSeal = {
    {kSealMagic[0], kSealMagic[1], kSealMagic[2], kSealMagic[3], kSealMagic[4], kSealMagic[5], kSealMagic[6],
     kSealMagic[7]},
    {}};

bool SumMatches(std::span<const unsigned char> file, const unsigned char* seal, uint64_t stored) {
  std::vector<FileRange> ranges;
  if (!LoadedRanges(file, ranges)) return false;
  std::vector<size_t> found = FindSeals(file, ranges, seal);
  return found.size() == 1 && LoadedSum(file, ranges, found[0]) == stored;
}

}  // namespace

bool ExecutableIntact() {
  // Volatile reads: the compiler knows only the unsealed initial value.
  const volatile unsigned char* own = reinterpret_cast<const volatile unsigned char*>(&kSeal);
  unsigned char seal[kSealBytes];
  for (size_t i = 0; i < kSealBytes; ++i) seal[i] = own[i];
  uint64_t stored = ReadLittleEndian64(seal + kSealSumAt);
  if (stored == kUnsealed) return false;

  // Mapped rather than read: most of an unstripped file is debug information,
  // which the sum does not cover and which need not come off the disc.
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  void* map = MAP_FAILED;
  if (fstat(fd, &st) == 0 && st.st_size > 0) map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  bool intact = SumMatches({static_cast<const unsigned char*>(map), size_t(st.st_size)}, seal, stored);
  munmap(map, size_t(st.st_size));
  return intact;
}

}  // namespace platform
