// The seal that the build appends to the program file: 8 bytes of magic and
// the 64-bit FNV-1a sum, little-endian, of every byte before the seal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr char kSealMagic[8] = {'H', 'D', 'R', 'S', 'E', 'A', 'L', '1'};
inline constexpr size_t kSealBytes = 16;

struct SealSum {
  uint64_t value = 0xcbf29ce484222325ULL;
};
void AddToSeal(SealSum& sum, const void* data, size_t n);

// The whole of a file; false when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& data);

}  // namespace platform
