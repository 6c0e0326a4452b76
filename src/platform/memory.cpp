/*
 * Keeps a running account of bytes taken against a budget; nothing is allocated here.
 */
#include "platform/memory.h"

#include <cstdlib>

namespace platform {
namespace {

int64_t gTaken = 0;

int64_t gBudget = -1;  // read at the start: every insertion asks for it

int64_t Budget() {
  if (gBudget < 0) LoadMemoryBudget();
  return gBudget;
}

}  // namespace

void LoadMemoryBudget() {
  gBudget = kDefaultHeapBytes;
  // ParseHeapSetting() writes only on success, so a malformed value leaves the default in force.
  if (const char* v = std::getenv("HDRSIFT_HEAP"); v && *v) ParseHeapSetting(v, gBudget);
}

bool ParseHeapSetting(const std::string& text, int64_t& bytes) {
  // Fifteen digits always fit in int64_t, so the loop cannot overflow.
  if (text.empty() || text.size() > 15) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  bytes = value;
  return true;
}

int64_t LargestFreeBlock() {
  // More may be taken than the budget holds; the free block is then 0.
  int64_t free = Budget() - gTaken;
  return free < 0 ? 0 : free;
}

void TakeMemory(int64_t bytes) { gTaken += bytes; }

void ReturnMemory(int64_t bytes) {
  gTaken -= bytes;
  if (gTaken < 0) gTaken = 0;
}

}  // namespace platform
