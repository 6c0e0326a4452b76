#include "platform/seal.h"

#include <cstring>
#include <vector>

#include "platform/seal_sum.h"

namespace platform {

bool ExecutableIntact() {
  std::vector<unsigned char> data;
  if (!ReadWholeFile("/proc/self/exe", data) || data.size() < kSealBytes) return false;
  const unsigned char* seal = data.data() + data.size() - kSealBytes;
  if (std::memcmp(seal, kSealMagic, sizeof kSealMagic) != 0) return false;
  uint64_t stored = 0;
  for (int i = 7; i >= 0; --i) stored = (stored << 8) | seal[8 + i];
  SealSum sum;
  AddToSeal(sum, data.data(), data.size() - kSealBytes);
  return sum.value == stored;
}

}  // namespace platform
