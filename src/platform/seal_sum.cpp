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

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;

uint64_t Rotate(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;  // the machines this runs on are little-endian, as the ELF check asks
}

// A lane takes a word: one-to-one in the word for any state, and in the
// state for any word, so no later word can cancel a change.
uint64_t Step(uint64_t lane, uint64_t word) { return Rotate(lane ^ (word * kPrime2), 31) * kPrime1; }

uint64_t Mix(uint64_t v) {
  v ^= v >> 33;
  v *= 0xFF51AFD7ED558CCDULL;
  v ^= v >> 33;
  v *= 0xC4CEB9FE1A85EC53ULL;
  v ^= v >> 33;
  return v;
}

// The loaded bytes as one stream, taken 32 at a time by four lanes.
class WideSum {
 public:
  void Add(const unsigned char* p, size_t n) {
    length_ += n;
    if (pending_ > 0) {
      size_t take = std::min(n, sizeof buffer_ - pending_);
      std::memcpy(buffer_ + pending_, p, take);
      pending_ += take;
      p += take;
      n -= take;
      if (pending_ < sizeof buffer_) return;
      Blocks(buffer_, 1);
      pending_ = 0;
    }
    size_t blocks = n / sizeof buffer_;
    Blocks(p, blocks);
    p += blocks * sizeof buffer_;
    n -= blocks * sizeof buffer_;
    std::memcpy(buffer_, p, n);
    pending_ = n;
  }
  uint64_t Value() const {
    uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
    // The last part block, padded with zeros; the length tells the padding
    // from bytes that were zeros.
    unsigned char tail[sizeof buffer_] = {};
    std::memcpy(tail, buffer_, pending_);
    for (size_t w = 0; w * 8 < pending_; ++w) lanes[w] = Step(lanes[w], Load64(tail + 8 * w));
    uint64_t h = Mix(length_ ^ kPrime2);
    for (uint64_t lane : lanes) h = Mix(h ^ lane) * kPrime1 + kPrime2;
    return h;
  }

 private:
  void Blocks(const unsigned char* p, size_t blocks) {
    uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (size_t i = 0; i < blocks; ++i, p += 32) {
      a = Step(a, Load64(p));
      b = Step(b, Load64(p + 8));
      c = Step(c, Load64(p + 16));
      d = Step(d, Load64(p + 24));
    }
    lanes_[0] = a, lanes_[1] = b, lanes_[2] = c, lanes_[3] = d;
  }

  uint64_t lanes_[4] = {kPrime1, kPrime2, ~kPrime1, ~kPrime2};
  unsigned char buffer_[32] = {};
  size_t pending_ = 0;
  uint64_t length_ = 0;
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
  WideSum sum;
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
        sum.Add(kZeros, next - at);
      else
        sum.Add(file.data() + at, next - at);
      at = next;
    }
  }
  // One sum in 2^64 would read as "never sealed"; move it aside.
  const uint64_t value = sum.Value();
  return value == kUnsealed ? kUnsealed + 1 : value;
}

}  // namespace platform
