// The seal of the program file, shared by the sealing tool and the start-up
// check. The seal is a 16-byte object inside one of the program's loaded
// segments: 8 bytes of magic, then a 64-bit sum, little-endian, of the file
// contents of every PT_LOAD segment. The sum covers what the loader maps and
// nothing else, so strip (which drops only sections that are never loaded)
// keeps it valid, while a changed byte of code or data breaks it.
//
// The sum takes the bytes eight at a time in four lanes that do not wait
// for each other, so that the start-up check costs a fraction of a
// byte-at-a-time pass; each step of a lane is one-to-one in the word it
// takes, so a change confined to one word always changes the sum, as a
// change of one byte did in the byte-wise sum it replaces (magic HDRSEAL2).
//
// SealSum and AddToSeal are the byte-wise 64-bit FNV-1a sum, kept for the
// run journal's check line, whose files must keep reading.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

inline constexpr char kSealMagic[8] = {'H', 'D', 'R', 'S', 'E', 'A', 'L', '3'};
inline constexpr size_t kSealBytes = 16;
inline constexpr size_t kSealSumAt = 8;
// The sum field of a program that was never sealed. LoadedSum never yields it.
inline constexpr uint64_t kUnsealed = 0;

struct SealSum {
  uint64_t value = 0xcbf29ce484222325ULL;
};
void AddToSeal(SealSum& sum, const void* data, size_t n);

// The whole of a file; false when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& data);

struct FileRange {
  size_t offset;
  size_t size;
};

// The file ranges of the PT_LOAD segments of an ELF64 little-endian file, in
// program-header order; false when the file is not one or its headers point
// outside it.
bool LoadedRanges(std::span<const unsigned char> file, std::vector<FileRange>& ranges);

// Every offset, once and in ascending order, at which a whole seal starting
// with the 8 bytes of magic lies inside one loaded range.
std::vector<size_t> FindSeals(std::span<const unsigned char> file, const std::vector<FileRange>& ranges,
                              const unsigned char* magic);

// The sum of the loaded ranges, taking as zeros the sum field of the seal at
// sealAt and the ELF header's section-header fields.
uint64_t LoadedSum(std::span<const unsigned char> file, const std::vector<FileRange>& ranges, size_t sealAt);

inline uint64_t ReadLittleEndian64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace platform
