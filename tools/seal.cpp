// Seals the program file: finds the seal object in its loaded segments and
// writes the sum of those segments into it, in place. Sealing a sealed file
// again writes the same sum.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/seal_sum.h"

namespace {

int Fail(const char* path, const char* why) {
  std::fprintf(stderr, "hdrsift_seal: %s: %s\n", path, why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hdrsift_seal PROGRAM\n");
    return 2;
  }
  const char* path = argv[1];
  std::vector<unsigned char> file;
  if (!platform::ReadWholeFile(path, file)) return Fail(path, std::strerror(errno));
  std::vector<platform::FileRange> ranges;
  if (!platform::LoadedRanges(file, ranges)) return Fail(path, "not an ELF64 little-endian program");

  const unsigned char* magic = reinterpret_cast<const unsigned char*>(platform::kSealMagic);
  std::vector<size_t> found = platform::FindSeals(file, ranges, magic);
  // With no seal, or more than one, there is no telling which one the
  // program reads at start-up.
  if (found.size() != 1) {
    char why[120];
    std::snprintf(why, sizeof why, "the seal's magic is in the loaded segments %zu times, not once", found.size());
    return Fail(path, why);
  }

  uint64_t sum = platform::LoadedSum(file, ranges, found[0]);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = (unsigned char)(sum >> (8 * i));
  FILE* f = std::fopen(path, "r+b");
  if (!f || std::fseek(f, long(found[0] + platform::kSealSumAt), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes) {
    int e = errno;
    if (f) std::fclose(f);
    return Fail(path, std::strerror(e));
  }
  if (std::fclose(f) != 0) return Fail(path, std::strerror(errno));
  return 0;
}
