/*
 * Supplies the current date and a timestamp, both in local time. CurrentDate prefers a date from
 * the environment that ParseDateSetting accepts, while LocalTimestamp reads only the system clock.
 */
#include "platform/clock.h"

#include <cstdlib>
#include <ctime>

namespace platform {

bool ParseDateSetting(const std::string& text, DosDate& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  int y = std::atoi(text.substr(0, 4).c_str());
  int m = std::atoi(text.substr(5, 2).c_str());
  int d = std::atoi(text.substr(8, 2).c_str());
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1980 || y > 2099 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  // Dividing by 4 is enough here: 2000 is a leap year, and 1900 and 2100 are outside the accepted
  // years.
  if (m == 2 && d == 29 && y % 4 != 0) return false;
  date = {uint16_t(y), uint8_t(m), uint8_t(d)};
  return true;
}

DosDate CurrentDate() {
  DosDate date;
  // An unset, empty or invalid setting falls through to the system clock without a message.
  if (const char* v = std::getenv("HDRSIFT_DATE"); v && *v && ParseDateSetting(v, date))
    return date;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {uint16_t(local.tm_year + 1900), uint8_t(local.tm_mon + 1), uint8_t(local.tm_mday)};
}

}  // namespace platform

namespace platform {

std::string LocalTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return {};
  // +1100 is written +11:00.
  const std::string out = text;
  // strftime's %z ends in four digits, so the colon goes before the last two.
  if (out.size() < 5) return out;
  return out.substr(0, out.size() - 2) + ":" + out.substr(out.size() - 2);
}

}  // namespace platform
