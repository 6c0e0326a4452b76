#include "platform/seal_sum.h"

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

uint64_t ReadLittleEndian(const unsigned char* p, size_t n) {
  uint64_t v = 0;
  while (n-- > 0) v = (v << 8) | p[n];
  return v;
}

// Bytes of a loaded range that change without changing what runs: the seal's
// sum, written after the hashing, and the ELF header's pointers to the
// section headers, which strip moves. The loader reads neither.
struct Hole {
  size_t offset;
  size_t size;
};

}  // namespace

void AddToSeal(SealSum& sum, const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint64_t h = sum.value;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
  sum.value = h;
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>& data) {
  data.clear();
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) data.insert(data.end(), block, block + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool LoadedRanges(std::span<const unsigned char> file, std::vector<FileRange>& ranges) {
  ranges.clear();
  const unsigned char* f = file.data();
  if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(f, ELFMAG, SELFMAG) != 0 ||
      f[EI_CLASS] != ELFCLASS64 || f[EI_DATA] != ELFDATA2LSB)
    return false;
  uint64_t phoff = ReadLittleEndian(f + offsetof(Elf64_Ehdr, e_phoff), 8);
  uint64_t phentsize = ReadLittleEndian(f + offsetof(Elf64_Ehdr, e_phentsize), 2);
  uint64_t phnum = ReadLittleEndian(f + offsetof(Elf64_Ehdr, e_phnum), 2);
  if (phentsize < sizeof(Elf64_Phdr) || phnum == PN_XNUM || phoff > file.size() ||
      phnum * phentsize > file.size() - phoff)
    return false;
  for (uint64_t i = 0; i < phnum; ++i) {
    const unsigned char* ph = f + phoff + i * phentsize;
    if (ReadLittleEndian(ph + offsetof(Elf64_Phdr, p_type), 4) != PT_LOAD) continue;
    uint64_t offset = ReadLittleEndian(ph + offsetof(Elf64_Phdr, p_offset), 8);
    uint64_t size = ReadLittleEndian(ph + offsetof(Elf64_Phdr, p_filesz), 8);
    if (offset > file.size() || size > file.size() - offset) return false;
    if (size > 0) ranges.push_back({size_t(offset), size_t(size)});
  }
  return !ranges.empty();
}

std::vector<size_t> FindSeals(std::span<const unsigned char> file, const std::vector<FileRange>& ranges,
                              const unsigned char* magic) {
  std::vector<size_t> found;
  for (const FileRange& r : ranges) {
    if (r.size < kSealBytes) continue;
    const unsigned char* begin = file.data() + r.offset;
    const unsigned char* last = begin + r.size - kSealBytes;
    // The magic's first letter is common in machine code (0x48 begins most
    // 64-bit instructions): the search looks for the whole magic at once.
    for (const unsigned char* p = begin; p <= last; ++p) {
      p = static_cast<const unsigned char*>(memmem(p, size_t(last - p) + sizeof kSealMagic, magic, sizeof kSealMagic));
      if (!p) break;
      found.push_back(size_t(p - file.data()));
    }
  }
  // Segments may share bytes of the file; a seal there is still one seal.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

uint64_t LoadedSum(std::span<const unsigned char> file, const std::vector<FileRange>& ranges, size_t sealAt) {
  const Hole holes[] = {
      {sealAt + kSealSumAt, sizeof(uint64_t)},
      {offsetof(Elf64_Ehdr, e_shoff), sizeof(Elf64_Off)},
      {offsetof(Elf64_Ehdr, e_shentsize), sizeof(Elf64_Half) * 3},  // e_shentsize, e_shnum, e_shstrndx
  };
  static const unsigned char kZeros[8] = {};
  SealSum sum;
  for (const FileRange& r : ranges) {
    size_t at = r.offset;
    const size_t end = r.offset + r.size;
    while (at < end) {
      // Hash up to the next hole's start or end, whichever comes first.
      size_t next = end;
      const Hole* inside = nullptr;
      for (const Hole& h : holes) {
        if (at >= h.offset && at < h.offset + h.size) {
          inside = &h;
          next = std::min(end, h.offset + h.size);
          break;
        }
        if (h.offset > at) next = std::min(next, h.offset);
      }
      if (inside)
        AddToSeal(sum, kZeros, next - at);
      else
        AddToSeal(sum, file.data() + at, next - at);
      at = next;
    }
  }
  // One sum in 2^64 would read as "never sealed"; move it aside.
  return sum.value == kUnsealed ? kUnsealed + 1 : sum.value;
}

}  // namespace platform
