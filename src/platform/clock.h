// The current date: the system clock in local time, or HDRSIFT_DATE.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct DosDate {
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
};

DosDate CurrentDate();
// The system clock's local time in ISO 8601 with its offset from UTC,
// "2026-12-25T17:30:05+11:00"; HDRSIFT_DATE does not change it.
std::string LocalTimestamp();
// Reads YYYY-MM-DD; false when the text is not a real date of years 1980-2099.
bool ParseDateSetting(const std::string& text, DosDate& date);

}  // namespace platform
