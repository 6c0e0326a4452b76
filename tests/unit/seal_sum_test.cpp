// The seal's sum over a small ELF file of one loaded segment: every byte the
// loader maps counts, wherever it falls among the sum's blocks of words, and
// only the seal's own sum field and the section-header fields do not.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/seal_sum.h"

namespace {

// An ELF64 header, one PT_LOAD program header covering the whole file, and
// then `body` bytes of a pattern; the seal sits at `sealAt`.
std::vector<unsigned char> SmallProgram(size_t body, size_t sealAt) {
  std::vector<unsigned char> file(sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr) + body);
  for (size_t i = 0; i < file.size(); ++i) file[i] = (unsigned char)(i * 131 + 7);
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_phoff = sizeof(Elf64_Ehdr);
  eh.e_phentsize = sizeof(Elf64_Phdr);
  eh.e_phnum = 1;
  std::memcpy(file.data(), &eh, sizeof eh);
  Elf64_Phdr ph{};
  ph.p_type = PT_LOAD;
  ph.p_offset = 0;
  ph.p_filesz = file.size();
  std::memcpy(file.data() + sizeof eh, &ph, sizeof ph);
  std::memcpy(file.data() + sealAt, platform::kSealMagic, sizeof platform::kSealMagic);
  return file;
}

uint64_t Sum(const std::vector<unsigned char>& file, size_t sealAt) {
  std::vector<platform::FileRange> ranges;
  EXPECT_TRUE(platform::LoadedRanges(file, ranges));
  return platform::LoadedSum(file, ranges, sealAt);
}

TEST(SealSum, EveryLoadedByteCountsButTheSumFieldAndSectionHeaderFields) {
  // Bodies that end inside a block of words, on a block, and one byte past.
  for (size_t body : {200u, 248u, 249u, 1000u}) {
    SCOPED_TRACE("body of " + std::to_string(body) + " bytes");
    const size_t sealAt = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr) + 37;
    std::vector<unsigned char> file = SmallProgram(body, sealAt);
    const uint64_t sealed = Sum(file, sealAt);
    for (size_t at = 0; at < file.size(); ++at) {
      const bool hole = (at >= sealAt + platform::kSealSumAt && at < sealAt + platform::kSealBytes) ||
                        (at >= offsetof(Elf64_Ehdr, e_shoff) && at < offsetof(Elf64_Ehdr, e_shoff) + 8) ||
                        (at >= offsetof(Elf64_Ehdr, e_shentsize) && at < offsetof(Elf64_Ehdr, e_shentsize) + 6);
      file[at] ^= 0x01;
      // A byte the headers need to be read at all is checked by the reading.
      std::vector<platform::FileRange> ranges;
      if (!platform::LoadedRanges(file, ranges) || ranges.size() != 1 || ranges[0].size != file.size()) {
        file[at] ^= 0x01;
        continue;
      }
      if (hole) EXPECT_EQ(Sum(file, sealAt), sealed) << "byte " << at;
      else EXPECT_NE(Sum(file, sealAt), sealed) << "byte " << at;
      file[at] ^= 0x01;
    }
    // Two words changed in one lane so that each alone would cancel the
    // other in a plain sum.
    file[sealAt + 100] ^= 0x80;
    file[sealAt + 132] ^= 0x80;
    EXPECT_NE(Sum(file, sealAt), sealed);
  }
}

}  // namespace
