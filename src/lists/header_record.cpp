#include "lists/header_record.h"

#include "platform/memory.h"

NumberReading TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return {};
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return {};
    value = value * base + digit;
    if (value > int64_t(INT32_MAX) + 1) return {};
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return {};
  return {int32_t(value), true};
}

int64_t HeaderCapacity() {
  return (platform::LargestFreeBlock() - kMemoryReserve) / kHeaderNodeBytes;
}
