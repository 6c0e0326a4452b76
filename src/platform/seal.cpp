#include "platform/seal.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

// Where in the program file the seal object lies, from where the loader
// mapped it: the sealing tool made sure the magic is in the loaded segments
// once, and a second one added since changes the sum like any other byte,
// so the check need not search the file for it.
bool OwnSealOffset(size_t& offset) {
  struct Search {
    uintptr_t address;
    size_t offset;
    bool found;
  } search{reinterpret_cast<uintptr_t>(&kSeal), 0, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          if (s->address >= start && s->address - start + kSealBytes <= ph.p_filesz) {
            s->offset = size_t(s->address - start + ph.p_offset);
            s->found = true;
            return 1;
          }
        }
        return 0;
      },
      &search);
  offset = search.offset;
  return search.found;
}

bool SumMatches(std::span<const unsigned char> file, const unsigned char* seal, uint64_t stored) {
  std::vector<FileRange> ranges;
  if (!LoadedRanges(file, ranges)) return false;
  size_t at = 0;
  if (!OwnSealOffset(at)) return false;
  // The file's own headers must load the seal where the loader found it.
  bool loaded = false;
  for (const FileRange& r : ranges) loaded = loaded || (at >= r.offset && at + kSealBytes <= r.offset + r.size);
  if (!loaded || std::memcmp(file.data() + at, seal, kSealBytes) != 0) return false;
  return LoadedSum(file, ranges, at) == stored;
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
