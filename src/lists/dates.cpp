#include "lists/dates.h"

#include "platform/clock.h"

namespace {
constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}

Today ReadToday() {
  platform::DosDate d = platform::CurrentDate();
  return {d.year, d.month, d.day};
}

Cleaning CleaningFor(uint16_t days) {
  Cleaning c;
  c.today = ReadToday();
  c.days = days;
  c.on = days != 0;
  if (c.on) c.cutoff = DateDaysAgo(days, c.today);
  return c;
}

// Values outside 0-99 (a year moved past 2099 or before 2000) keep their
// last two digits: YYMMDD cannot say more.
std::string TwoDigits(int n) {
  n = ((n % 100) + 100) % 100;
  return {char('0' + n / 10), char('0' + n % 10)};
}

int DaysBeforeMonth(int month, int year) {
  int days = 0;
  for (int m = 1; m < month; ++m) days += kMonthLengths[m - 1];
  if (year % 4 == 0 && month >= 3) ++days;
  return days;
}

// Day numbers count from 31 December 1979 (1 January 1980 is day 1); every
// year divisible by 4 is a leap year, which holds for 1980-2099.
std::string DateDaysAgo(uint16_t n, const Today& today) {
  int32_t y = today.year, m = today.month, d = today.day;

  int32_t t = (y - 1980) * 365 + ((y - 1981) / 4) + DaysBeforeMonth(m, y) + d + 1;
  t -= n;
  int32_t q = 4 * t - 4;
  int32_t year = q / 1461 + 1980;
  int32_t j = (q % 1461) / 4 + 1;

  int32_t k = j;
  if (year % 4 == 0 && j >= 60) --k;
  int month = 0;
  while (month < 12) {
    k -= kMonthLengths[month++];
    if (k <= 0) break;
  }
  int32_t day = j - DaysBeforeMonth(month, year);
  return TwoDigits(year - 2000) + TwoDigits(month) + TwoDigits(day);
}
