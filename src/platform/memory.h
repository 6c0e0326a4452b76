// The memory budget that stands for the largest free block of DOS memory.
// HDRSIFT_HEAP sets it in bytes; each held list node takes its share.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// (budget - 1024) / 88 stays within 7 digits: the menu has room for no more.
inline constexpr int64_t kDefaultHeapBytes = 512LL * 1024 * 1024;

// Reads HDRSIFT_HEAP; the start of the display does it for each program run.
void LoadMemoryBudget();
int64_t LargestFreeBlock();
void TakeMemory(int64_t bytes);
void ReturnMemory(int64_t bytes);
bool ParseHeapSetting(const std::string& text, int64_t& bytes);

}  // namespace platform
