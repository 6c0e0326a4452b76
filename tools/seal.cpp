// Appends the seal to the program file, or renews a seal already there.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/seal_sum.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hdrsift_seal PROGRAM\n");
    return 2;
  }
  std::vector<unsigned char> data;
  if (!platform::ReadWholeFile(argv[1], data)) {
    std::perror(argv[1]);
    return 1;
  }
  using platform::kSealBytes;
  using platform::kSealMagic;
  if (data.size() >= kSealBytes &&
      std::memcmp(data.data() + data.size() - kSealBytes, kSealMagic, sizeof kSealMagic) == 0)
    data.resize(data.size() - kSealBytes);
  platform::SealSum sum;
  platform::AddToSeal(sum, data.data(), data.size());
  data.insert(data.end(), kSealMagic, kSealMagic + sizeof kSealMagic);
  for (int i = 0; i < 8; ++i) data.push_back((unsigned char)(sum.value >> (8 * i)));
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
