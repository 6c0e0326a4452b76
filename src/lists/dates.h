// Dates as YYMMDD text, the cleaning cut-off, and the clock's date that
// completes captured dates which have no year.
#pragma once
#include <cstdint>
#include <string>

// The clock's date, read when the run's cleaning age is set.
struct Today {
  int year = 2000;
  int month = 1;
  int day = 1;
};

Today ReadToday();

// The cleaning of a run: on or off, its age in days and the cut-off date
// from it ("000000" when off), with the date it was worked out on.
struct Cleaning {
  bool on = false;
  uint16_t days = 0;
  std::string cutoff = "000000";
  Today today;
};

// The cleaning for an age in days (0: no cleaning), as of the clock now.
Cleaning CleaningFor(uint16_t days);

std::string TwoDigits(int n);
int DaysBeforeMonth(int month, int year);
std::string DateDaysAgo(uint16_t n, const Today& today);
