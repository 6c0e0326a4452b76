#include "platform/seal_sum.h"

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

}  // namespace platform
