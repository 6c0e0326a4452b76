#include "platform/seal.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/seal_sum.h"

namespace platform {

bool ExecutableIntact() {
  FILE* f = std::fopen("/proc/self/exe", "rb");
  if (!f) return false;
  std::vector<unsigned char> data;
  unsigned char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) data.insert(data.end(), block, block + n);
  std::fclose(f);
  if (data.size() < kSealBytes) return false;
  const unsigned char* seal = data.data() + data.size() - kSealBytes;
  if (std::memcmp(seal, kSealMagic, sizeof kSealMagic) != 0) return false;
  uint64_t stored = 0;
  for (int i = 7; i >= 0; --i) stored = (stored << 8) | seal[8 + i];
  SealSum sum;
  AddToSeal(sum, data.data(), data.size() - kSealBytes);
  return sum.value == stored;
}

}  // namespace platform
