#include "platform/seal_sum.h"

#include <cstdio>

namespace platform {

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

}  // namespace platform
